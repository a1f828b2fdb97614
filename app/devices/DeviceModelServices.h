#pragma once

#include "HalvoClient.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What a device's status block shows in the device list.
struct DeviceStatusSummary
{
    int connections = 0;
    QString version;

    // The connection count and the version text of a status block
    // (HALVO_DEVICE_STATUS_BLOCK_SIZE bytes; a shorter one reads as zero).
    static DeviceStatusSummary fromBlock(const QByteArray &block);
};

// The calls the item models and the device tree make out of their own
// subsystem: device and group records of the library, result texts, the
// status block, the shared device state and a few settings. The program
// binds them to the facade; tests bind them to a scripted library. An unset
// function answers as a library without that record would.
struct DeviceModelServices
{
    std::function<int(long device, Halvo_DeviceInfo *out)> getDeviceInfo;
    std::function<int(long group, Halvo_DeviceGroupInfo *out)> getGroupInfo;
    std::function<int(Halvo_DeviceGroupInfo *out, int *count)> getGroupList;
    std::function<int(long group, Halvo_DeviceInfo *out, int *count)> getLocalDeviceList;
    // Queues a status query; may be called from any thread.
    std::function<int(long device)> getOemDeviceStatusInfo;
    std::function<QString(int result)> getErrorText;
    std::function<int()> getVendorCap;
    // The status block behind a device record; false when it has none.
    std::function<bool(const Halvo_DeviceInfo &device, DeviceStatusSummary *out)> readStatusBlock;
    // The shared per-device state (vendor, id, talking flag).
    std::function<void(int vendor, int device)> addDeviceItem;
    std::function<void(int device)> removeDeviceItem;
    // False when the shared state does not know the device.
    std::function<bool(int device, int *vendor, bool *talking)> getDeviceItem;
    std::function<int(long view)> removeViewProject;
    // Settings held in memory.
    std::function<int()> maxAlarmInfoNum;
    std::function<QString()> cloudName;
    std::function<QString()> defaultVendor;
    std::function<QString()> defaultUser;
    // Starts the web browser on a device's page, without waiting for it.
    std::function<void(const QString &url)> openBrowser;
    std::function<void(const QString &text)> toast;

    // Settings from the settings store, the toast and browser of the widget
    // kit, the library's record reads and the shared device state.
    static DeviceModelServices standard();
    // The library's record reads and the shared device state.
    static void bindLibrary(DeviceModelServices &services);

    // Safe wrappers: each answers the "not known" value when unset.
    int deviceInfo(long device, Halvo_DeviceInfo *out) const;
    int groupInfo(long group, Halvo_DeviceGroupInfo *out) const;
    QString errorText(int result) const;
    int vendorCap() const;
    DeviceStatusSummary statusBlock(const Halvo_DeviceInfo &device) const;
    bool deviceItem(int device, int *vendor, bool *talking) const;
    int maxAlarms() const;
};
