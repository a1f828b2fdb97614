#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetVPNConfig;
}

// The device's VPN client (type 33, 212 bytes): on/off, the account and the
// server, by name and port or by address as the device's record says. Each
// address field is saved from its own edit.
class CNetVPNConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 33;
    static constexpr int Length = 212;

    explicit CNetVPNConfig(QWidget *parent = nullptr);
    ~CNetVPNConfig() override;

public slots:
    void onStateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetVPNConfig> ui;
    char *m_pConfig = nullptr;
};
