#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetPPOEConfig;
}

// The device's PPPoE dial-up (type 11, 212 bytes): the switch, the account
// and the connection's address. The password stays in its masked field and
// the record.
class CNetPPOEConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 11;
    static constexpr int Length = 212;

    explicit CNetPPOEConfig(QWidget *parent = nullptr);
    ~CNetPPOEConfig() override;

public slots:
    void onCheckEnabledChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetPPOEConfig> ui;
    char *m_pConfig = nullptr;
};
