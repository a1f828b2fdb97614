#pragma once

#include "CBoxDialog.h"
#include "HalvoClient.h"
#include "ui_CModifyDeviceIP.h"

#include <QPointer>

#include <memory>

class CGlobalLogic;

// The dialog box "Modify device IP": gives a device of the client's list a
// new IPv4 address, mask and gateway through the library, which may first
// propose a free address. The device manager page keeps one instance and
// prepares it with setDevice for every request. Both requests answer
// asynchronously through the facade's signals; GUI thread only.
class CModifyDeviceIP : public CBoxDialog, public Ui::CModifyDeviceIP
{
    Q_OBJECT
public:
    explicit CModifyDeviceIP(QWidget *parent = nullptr);
    ~CModifyDeviceIP() override;

    // Loads the network-search entry of the device serial + "_" + MAC:
    // greater than 0 when the dialog is ready, 0 (after a toast) when the
    // search results hold no entry for the device.
    int setDevice(const QString &serial, const QString &mac);

public slots:
    void onbtnAutoGetAddress();
    void onbtnModifyIPAddress();
    void onbtnClose();
    void onUpdateGetAutoGetAddressInfo(long device, int result);
    void onUpdateModifyDeviceIPResult(long device, int result);

private:
    // The library writes into these from its own thread while a request
    // runs, so they stay at one place until its answer has arrived.
    struct Records
    {
        Halvo_LanDeviceInfo lan;
        Halvo_AddressChange autoAddress;
        Halvo_AddressChange change;
    };

    QString deviceKey() const;
    int deviceIdOfKey() const;

    std::unique_ptr<Records> m_records;
    QPointer<CGlobalLogic> m_logic;
    QString m_serial;
    QString m_mac;
    bool m_autoPending = false;
    bool m_changePending = false;
};
