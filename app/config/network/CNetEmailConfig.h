#pragma once

#include "CConfigPageBase.h"
#include "CNetDirectRequest.h"

#include <memory>

namespace Ui {
class CNetEmailConfig;
}

// The device's alarm e-mail client (type 5, 716 bytes): server, port,
// secure mode, account, sender, recipient and subject. "Test" sends the
// form's values as type 6, which has the device try the mail server.
class CNetEmailConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 5;
    static constexpr int TestType = 6;
    static constexpr int Length = 716;

    explicit CNetEmailConfig(QWidget *parent = nullptr);
    ~CNetEmailConfig() override;

public slots:
    void onCheckEnabledChanged(int state);
    void onSSLCurrentChanged(int index);
    void onCheckSafeConnectionEnabledChanged(int state);
    void onbtnTest();
    void onUpdateNetEmailTestResult(long lDeviceID, int nChannel, int nResult);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    void setAccountEditsEnabled(bool on);

    std::unique_ptr<Ui::CNetEmailConfig> ui;
    char *m_pConfig = nullptr;
    long m_lDeviceID = 0;
    int m_nChannel = 0;
    CNetDirectRequest m_test;
};
