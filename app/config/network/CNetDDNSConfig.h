#pragma once

#include "CConfigPageBase.h"
#include "CNetDirectRequest.h"

#include <memory>

namespace Ui {
class CNetDDNSConfig;
}

// The device's dynamic DNS clients (type 8, 2048 bytes): up to five services
// named by the device, each with its entry (switch, domain, account). The
// apply path checks the domain, sends the entries at once (type 10), tells
// the DDNS server's outcome and then reads the connection status (type 9)
// into the record's last 44 bytes.
class CNetDDNSConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 8;
    static constexpr int Length = 2048;
    static constexpr int StatusType = 9;
    static constexpr int ApplyType = 10;

    explicit CNetDDNSConfig(QWidget *parent = nullptr);
    ~CNetDDNSConfig() override;

    // The message of a DDNS server's outcome code.
    static QString applyMessage(int nResult);

public slots:
    void onSelectDDNS(int row);
    void onCheckEnabledChanged(int state);
    void onBtnApply();
    void onUpdateConfigByType(long lDeviceID, int nChannel, int nConfigType, char *pConfig, int nResult);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    // The entry of the selected service, or -1 while the list is empty.
    int selectedEntry() const;
    void setApplyControlsVisible(bool visible);

    std::unique_ptr<Ui::CNetDDNSConfig> ui;
    char *m_pConfig = nullptr;
    long m_lDeviceID = 0;
    int m_nChannel = 0;
    QString m_lastAppliedDomain;
    CNetDirectRequest m_apply;
};
