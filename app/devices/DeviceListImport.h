#pragma once

#include <QList>
#include <QString>

// One device of a device list file, as the import hands it to the facade.
struct ImportedDevice
{
    int group = 0;
    int loginType = 0;
    int port = 0;
    int vendor = 0;
    int channels = 0;
    int deviceType = 0;
    QString name;
    QString address;
    QString idText; // the serial, or the key serial + "_000000000000" for login type 2
    QString user;
    QString password;
};

// The device list file of the backup ("DeviceManager" with one "Device"
// element per device). Every entry passes the checks of typed input before
// it is offered; the others are counted, never added.
class DeviceListImport
{
public:
    static constexpr int MaxChannels = 64;

    struct Result
    {
        bool isDeviceList = false; // the file parsed and has the root element
        QList<ImportedDevice> devices;
        int rejected = 0; // elements of another name or with a value that fails a check
    };

    static Result read(const QString &path);
    // Whether the entry may be added: its name, address, serial, port and
    // numbers pass the checks that typed input passes.
    static bool isAcceptable(const ImportedDevice &device);
};
