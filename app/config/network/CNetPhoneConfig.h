#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetPhoneConfig;
}

// Alarm reports by phone (type 26, 56 bytes): on/off, three numbers of up
// to 16 bytes each (a full one without a NUL) and the send count.
class CNetPhoneConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 26;
    static constexpr int Length = 56;

    explicit CNetPhoneConfig(QWidget *parent = nullptr);
    ~CNetPhoneConfig() override;

public slots:
    void onStateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetPhoneConfig> ui;
    char *m_pConfig = nullptr;
};
