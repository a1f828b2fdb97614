#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetLocalSDKPlatformConfig;
}

// The device's local SDK platform service (type 31, 144 bytes): the switch,
// the network operator, the server's IPv4 address and port, the service and
// ID texts and the account.
class CNetLocalSDKPlatformConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 31;
    static constexpr int Length = 144;

    explicit CNetLocalSDKPlatformConfig(QWidget *parent = nullptr);
    ~CNetLocalSDKPlatformConfig() override;

public slots:
    void onStateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetLocalSDKPlatformConfig> ui;
    char *m_pConfig = nullptr;
};
