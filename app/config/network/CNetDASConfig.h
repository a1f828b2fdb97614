#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetDASConfig;
}

// The device's DAS service (type 3, 264 bytes): the switch, the server's
// address and port, the account the device presents and its serial number
// text. The password stays in its masked field and the record.
class CNetDASConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 3;
    static constexpr int Length = 264;

    explicit CNetDASConfig(QWidget *parent = nullptr);
    ~CNetDASConfig() override;

public slots:
    void onCheckEnabledChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetDASConfig> ui;
    char *m_pConfig = nullptr;
};
