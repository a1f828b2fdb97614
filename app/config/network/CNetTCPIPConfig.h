#pragma once

#include "CConfigPageBase.h"

#include <memory>

class QIntValidator;
namespace Ui {
class CNetTCPIPConfig;
}

// The device's wired network settings in the common network record (type
// 2, 3024 bytes): DHCP, address, mask, gateway, DNS servers, service ports,
// transmission policy, high-speed download, ADAP and ONVIF protection, and
// its MAC address. Every other byte, the RTSP block among them, goes back
// as read.
class CNetTCPIPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 2;
    static constexpr int Length = 3024;

    explicit CNetTCPIPConfig(QWidget *parent = nullptr);
    ~CNetTCPIPConfig() override;

public slots:
    void onEnableDHCP(int state);
    void onEnableADAP(int state);
    void onTCPPortChanged(const QString &text);
    void onHttpPortChanged(const QString &text);
    void onOnvifPortChanged(const QString &text);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    void setAddressEditsEnabled(bool dhcp, bool adap);

    std::unique_ptr<Ui::CNetTCPIPConfig> ui;
    char *m_pConfig = nullptr;
    QIntValidator *m_portValidator = nullptr;
};
