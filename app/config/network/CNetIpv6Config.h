#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetIpv6Config;
}

// The device's fixed IPv6 address (type 34, 168 bytes): address, prefix
// length and default gateway, refused before a save unless both texts are
// IPv6 addresses and the gateway lies inside the prefix.
class CNetIpv6Config : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 34;
    static constexpr int Length = 168;

    explicit CNetIpv6Config(QWidget *parent = nullptr);
    ~CNetIpv6Config() override;

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetIpv6Config> ui;
    char *m_pConfig = nullptr;
};
