/*
 * Binds the outside calls of the device models and wraps some of them with fallback answers.
 * Calling an empty std::function throws, so the wrappers test the member first; code that calls a
 * member directly has to do the same. standard() fills in settings, browser and toast, then leaves
 * the rest to bindLibrary.
 */
#include "DeviceModelServices.h"

#include "CMainIni.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QDesktopServices>
#include <QUrl>

DeviceStatusSummary DeviceStatusSummary::fromBlock(const QByteArray &block)
{
    constexpr size_t Size = HALVO_DEVICE_STATUS_BLOCK_SIZE;
    constexpr size_t VersionOffset = 168;
    constexpr size_t VersionSize = 64;
    DeviceStatusSummary summary;
    // A short block returns the defaults before any offset is used; the version text reaches up to
    // byte 232.
    if (block.size() < int(Size))
        return summary;
    summary.connections = RecordField::getInt32(block.constData(), Size, 0);
    summary.version = RecordField::getText(block.constData(), Size, VersionOffset, VersionSize);
    return summary;
}

DeviceModelServices DeviceModelServices::standard()
{
    DeviceModelServices s;
    // The setting is read at each call, not stored here, so a later change shows without binding
    // again.
    s.maxAlarmInfoNum = [] { return CMainIni::value(SettingsKeys::MaxAlarmInfoNum); };
    s.cloudName = [] { return CMainIni::value(SettingsKeys::CloudName); };
    s.defaultVendor = [] { return CMainIni::getDefaultVendor(); };
    s.defaultUser = [] { return CMainIni::value(SettingsKeys::DefaultUser); };
    s.openBrowser = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
    s.toast = [](const QString &text) { FancyMessageBox::showMessage(text); };
    bindLibrary(s);
    return s;
}

int DeviceModelServices::deviceInfo(long device, Halvo_DeviceInfo *out) const
{
    // Tested before the binding, so a null out gives -1 whether or not a function is set.
    if (!out)
        return -1;
    return getDeviceInfo ? getDeviceInfo(device, out) : -2;
}

int DeviceModelServices::groupInfo(long group, Halvo_DeviceGroupInfo *out) const
{
    if (!out)
        return -1;
    return getGroupInfo ? getGroupInfo(group, out) : -6;
}

QString DeviceModelServices::errorText(int result) const
{
    return getErrorText ? getErrorText(result) : QString::number(result);
}

int DeviceModelServices::vendorCap() const
{
    return getVendorCap ? getVendorCap() : 1;
}

DeviceStatusSummary DeviceModelServices::statusBlock(const Halvo_DeviceInfo &device) const
{
    DeviceStatusSummary summary;
    // The result is ignored: if the function reports no block and writes nothing, the summary
    // keeps 0 connections and an empty version.
    if (readStatusBlock)
        readStatusBlock(device, &summary);
    return summary;
}

bool DeviceModelServices::deviceItem(int device, int *vendor, bool *talking) const
{
    // When unset, vendor and talking are not written, so callers use them only after true.
    return getDeviceItem && getDeviceItem(device, vendor, talking);
}

int DeviceModelServices::maxAlarms() const
{
    int n = maxAlarmInfoNum ? maxAlarmInfoNum() : 30000;
    // A setting of 0 or below also falls back to 30000, so callers get a positive limit.
    return n > 0 ? n : 30000;
}
