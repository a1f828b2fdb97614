/*
 * Keeps one user's data and device list and maps them to the root "Userinfo", with texts and
 * numbers on the root and one "UserDevice" element per device. Loading and saving take the path
 * each time; none is remembered. A device is identified by its DeviceIP, and add, update, remove
 * and hasDevice all rely on find for that.
 */
#include "CXmlUserInfo.h"

#include "FixedText.h"
#include "XmlModelIo.h"

#include <cstring>

using tinyxml2::XMLElement;
using namespace XmlModelIo;

int CXmlUserInfo::loadFile(const char *path)
{
    tinyxml2::XMLDocument doc;
    if (const int opened = openDocument(doc, path); opened != Ok)
        return opened;
    // From here on a failure leaves the device list empty or partly filled; only a document that
    // could not be opened keeps the old devices.
    m_devices.clear();
    const XMLElement *root = doc.FirstChildElement("Userinfo");
    if (!root)
        return NoRoot;
    // The texts are read into local buffers of the same sizes as the fields, so a missing one
    // cannot leave a mix of old and new texts.
    char name[sizeof UserName] = {};
    char picture[sizeof PicturePath] = {};
    char phone[sizeof UserPhone] = {};
    char password[sizeof UserPassword] = {};
    if (!readText(root, "UserName", name) || !readText(root, "PicturePath", picture) ||
        !readText(root, "UserPhone", phone) || !readText(root, "UserPassword", password))
        return NoText;
    if (!readUInt32Bits(root, "UserID", UserID) || !readInt32(root, "UserType", UserType) ||
        !readInt32(root, "UserPower", UserPower))
        return NoNumber;
    // The texts are taken over only after all texts and numbers of the root were found.
    std::memcpy(UserName, name, sizeof UserName);
    std::memcpy(PicturePath, picture, sizeof PicturePath);
    std::memcpy(UserPhone, phone, sizeof UserPhone);
    std::memcpy(UserPassword, password, sizeof UserPassword);
    // Devices are appended as they come, without a check for an equal DeviceIP. One that lacks a
    // value ends the load, and those before it stay.
    for (const XMLElement *d = root->FirstChildElement("UserDevice"); d; d = d->NextSiblingElement("UserDevice")) {
        UserDeviceInfo device{};
        if (!readText(d, "DeviceName", device.DeviceName) || !readText(d, "DeviceIP", device.DeviceIP))
            return NoText;
        if (!readInt32(d, "DeviceType", device.DeviceType) || !readInt32(d, "DevicePort", device.DevicePort))
            return NoNumber;
        m_devices.push_back(device);
    }
    return Ok;
}

int CXmlUserInfo::saveFile(const char *path) const
{
    if (!path || path[0] == '\0')
        return NoPath;
    tinyxml2::XMLDocument doc;
    begin(doc);
    XMLElement *root = doc.NewElement("Userinfo");
    doc.InsertEndChild(root);
    setText(root, "UserName", UserName);
    setText(root, "PicturePath", PicturePath);
    setText(root, "UserPhone", UserPhone);
    setText(root, "UserPassword", UserPassword);
    // UserID is written as unsigned, the form loadFile reads; the other numbers keep their sign.
    setUnsigned(root, "UserID", uint32_t(UserID));
    setInt(root, "UserType", UserType);
    setInt(root, "UserPower", UserPower);
    for (const UserDeviceInfo &device : m_devices) {
        XMLElement *d = root->InsertNewChildElement("UserDevice");
        setText(d, "DeviceName", device.DeviceName);
        setText(d, "DeviceIP", device.DeviceIP);
        setInt(d, "DeviceType", device.DeviceType);
        setInt(d, "DevicePort", device.DevicePort);
    }
    return save(doc, path) ? Ok : FileError;
}

// Gives the position of the first device with this address, or -1, also for a null address. The
// match is exact, and the comparison never reads beyond the field.
int CXmlUserInfo::find(const char *deviceIp) const
{
    if (!deviceIp)
        return -1;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        if (std::strncmp(m_devices[i].DeviceIP, deviceIp, sizeof m_devices[i].DeviceIP) == 0)
            return int(i);
    }
    return -1;
}

// A copy whose texts are terminated inside their fields, whatever the
// caller's record held.
static UserDeviceInfo terminated(const UserDeviceInfo &device)
{
    UserDeviceInfo copy = device;
    copy.DeviceName[sizeof copy.DeviceName - 1] = '\0';
    copy.DeviceIP[sizeof copy.DeviceIP - 1] = '\0';
    return copy;
}

int CXmlUserInfo::addDevice(const UserDeviceInfo &device)
{
    // The copy is terminated before the search, so the text compared is the very text that would
    // be stored.
    const UserDeviceInfo copy = terminated(device);
    if (find(copy.DeviceIP) >= 0)
        return -1;
    m_devices.push_back(copy);
    return 0;
}

int CXmlUserInfo::updateDevice(const UserDeviceInfo &device)
{
    const UserDeviceInfo copy = terminated(device);
    const int at = find(copy.DeviceIP);
    if (at < 0)
        return -1;
    // Replaces the whole record in place, so the device keeps its position. The address is the
    // search key, so an update cannot change it; that takes removeDevice and addDevice.
    m_devices[size_t(at)] = copy;
    return 0;
}

int CXmlUserInfo::removeDevice(const char *deviceIp)
{
    const int at = find(deviceIp);
    if (at < 0)
        return -1;
    // The position from find is valid here, and the devices behind it move up by one.
    m_devices.erase(m_devices.begin() + at);
    return 0;
}

int CXmlUserInfo::clearDevices()
{
    m_devices.clear();
    return 0;
}

int CXmlUserInfo::firstDevice(UserDeviceInfo *out)
{
    return copyOut(m_cursor.first(m_devices), out);
}

int CXmlUserInfo::nextDevice(UserDeviceInfo *out)
{
    return copyOut(m_cursor.next(m_devices), out);
}

// Copies the fields and the device list by value, so the two objects share nothing afterwards. A
// null source gives -1 and changes nothing; copying from itself succeeds without work.
int CXmlUserInfo::copyFrom(const CXmlUserInfo *other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    UserID = other->UserID;
    UserType = other->UserType;
    UserPower = other->UserPower;
    std::memcpy(UserName, other->UserName, sizeof UserName);
    std::memcpy(UserPassword, other->UserPassword, sizeof UserPassword);
    std::memcpy(PicturePath, other->PicturePath, sizeof PicturePath);
    std::memcpy(UserPhone, other->UserPhone, sizeof UserPhone);
    m_devices = other->m_devices;
    // The cursor is not taken from other; a position in the replaced list would have no meaning in
    // the new one.
    m_cursor.toEnd();
    return 0;
}

std::unique_ptr<CXmlUserInfo> CXmlUserInfo::clone() const
{
    auto copy = std::make_unique<CXmlUserInfo>();
    // The result needs no check: the source is not null and differs from the new object.
    copy->copyFrom(this);
    return copy;
}
