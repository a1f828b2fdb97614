#pragma once

#include "ListCursor.h"
#include "UserDeviceInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One user's description (root "Userinfo") with the user's devices. The
// password is only ever the enciphered text form the user store keeps.
//
// No lock: the owner serialises access.
class CXmlUserInfo
{
public:
    // 0, or -101 (no path), -102 (not loadable: the model is unchanged),
    // -201, -401 (a number missing), -402 (a text missing).
    int loadFile(const char *path);
    int saveFile(const char *path) const;

    bool hasDevice(const char *deviceIp) const { return find(deviceIp) >= 0; }
    int addDevice(const UserDeviceInfo &device);
    int updateDevice(const UserDeviceInfo &device);
    int removeDevice(const char *deviceIp);
    int clearDevices();
    // 0 with the device at the cursor copied out; -1 at the end.
    int firstDevice(UserDeviceInfo *out);
    int nextDevice(UserDeviceInfo *out);
    int copyFrom(const CXmlUserInfo *other);
    std::unique_ptr<CXmlUserInfo> clone() const;

    int32_t UserID = 0;
    char UserName[256] = {};
    char UserPassword[256] = {};
    char PicturePath[256] = {}; // a name only: the model never opens it
    char UserPhone[128] = {};
    int32_t UserType = 0;
    int32_t UserPower = 0;

private:
    int find(const char *deviceIp) const;

    std::vector<UserDeviceInfo> m_devices;
    ListCursor m_cursor;
};
