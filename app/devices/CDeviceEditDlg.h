#pragma once

#include "CBoxDialog.h"
#include "HalvoClient.h"
#include "ui_CDeviceEditDlg.h"

class CStrictIntValidator;
class QValidator;

// The dialog in which the operator adds a device by hand (device id -1) or
// changes one of the client's devices. The device manager page keeps one
// instance, sets the device id and runs exec(); the form is filled for the
// mode at every show. GUI thread only; the library calls behind the facade
// are synchronous. Every message is a toast.
class CDeviceEditDlg : public CBoxDialog, public Ui::CEditDeviceDlg
{
    Q_OBJECT
public:
    explicit CDeviceEditDlg(QWidget *parent = nullptr);

    // -1 adds a device, any other id edits that device; takes effect at the
    // next show.
    CDeviceEditDlg *setDeviceId(int id);
    int deviceId() const { return m_deviceId; }

protected slots:
    void onAccept();
    void onCancel();
    bool onSaveDeviceInfo();
    void onSelectedLoginType(int index);
    void onAddrChanged(const QString &text);
    void onCloudIDChanged(const QString &text);
    void onDeviceNameChanged(const QString &name);
    void onVendorChanged(int index);
    void onDeviceTypeChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void initForm();
    void fillGroups();
    void fillFromRecord(const Halvo_DeviceInfo &record);
    void selectLoginType(int type);
    void setControlsEnabled(bool enabled);
    void setRows(bool address, bool port, bool cloudId, bool uuid, bool ipv6);
    void setOnvifRowsVisible(bool visible);
    void useAddressValidator(int loginType);
    void buildVendorList();
    int selectedLoginType() const;

    int m_deviceId = -1;
    QString m_lastName;
    // The device being edited logs in by UUID, which the list has no entry
    // for; cleared once the operator picks another login type.
    bool m_uuidLogin = false;
    QValidator *m_ipv4Validator = nullptr;
    QValidator *m_domainValidator = nullptr;
    CStrictIntValidator *m_channelValidator = nullptr;
};
