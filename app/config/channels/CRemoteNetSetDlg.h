#pragma once

#include "CBoxDialog.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace Ui {
class CRemoteNetSetDlg;
}

// The network settings of a device an NVR found (or of a digital channel's
// device), changed through the NVR: address, mask and gateway (or "Auto"
// from the NVR's own), and the device's credentials. The caller sets the
// public members, runs exec() and on Accepted sends ipSetCfg as the address
// change record. GUI thread only.
class CRemoteNetSetDlg : public CBoxDialog
{
    Q_OBJECT
public:
    using Address = std::array<uint8_t, 4>; // first octet first

    static constexpr int NetCommonSize = 144;
    static constexpr int IpSetSize = 220;
    static constexpr int NameField = 32;

    explicit CRemoteNetSetDlg(QWidget *parent = nullptr);
    ~CRemoteNetSetDlg() override;

    // Standard Base64 (RFC 4648 alphabet, "=" padding) of count bytes; empty
    // for a count of 0 or less.
    static QByteArray base64Encode(const char *data, int count);
    // A dotted text into 4 bytes as the device takes it: split at the dots,
    // a missing part repeats what remains, each part's low 8 bits.
    static Address parseAddress(const QString &text);
    static QString dotted(const Address &a);
    // The address at offset of a 144-byte device entry.
    static Address addressAt(const QByteArray &entry, int offset);

    QString userName;
    QString password;
    QString address;
    bool fromSearch = false;
    int deviceType = 0;
    int channel = 0;
    QByteArray device = QByteArray(NetCommonSize, '\0');
    Address currentMask{};
    Address currentGateway{};
    Address nvrAddress{};
    Address nvrMask{};
    Address nvrGateway{};
    QByteArray ipSetCfg = QByteArray(IpSetSize, '\0');

public slots:
    void onBtnAuto();
    void onbtnOK();
    void onbtnCancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadOnShow();
    void showDevice();
    void showAddress();

    std::unique_ptr<Ui::CRemoteNetSetDlg> ui;
};
