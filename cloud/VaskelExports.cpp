// The library's exported functions: thin entries into the one client object.
#include "CloudClient.h"
#include "Vaskel.h"

extern "C" {

// Sets the server for all the other exports at once, since they share the same client object.
VASKEL_API int KorvelCloudClient_Init(const char *host, int port, int timeoutValue)
{
    return CloudClient::instance().init(host, port, timeoutValue);
}

// No capacity is passed along, so the caller must provide room for 100 records.
VASKEL_API int KorvelCloudClient_GetDeviceByUserName(KorvelCloudDeviceInfo *devices, const char *userName,
                                                     const char *password)
{
    return CloudClient::instance().getDeviceByUserName(devices, userName, password);
}

// The two trailing integers are dropped; states must hold count bytes.
VASKEL_API int KorvelCloudClient_GetDevicesState(const char *const *serials, int count, unsigned char *states, int, int)
{
    return CloudClient::instance().getDevicesState(serials, count, states);
}

// Here 0 is a valid answer, so callers must test for a negative value to find errors.
VASKEL_API int KorvelCloudClient_GetDeviceState(const char *serial, int, int)
{
    return CloudClient::instance().getDeviceState(serial);
}

VASKEL_API int KorvelCloudClient_UserRegister(const char *userName, const char *password, const char *email)
{
    return CloudClient::instance().userRegister(userName, password, email);
}

VASKEL_API int KorvelCloudClient_UserCheckValid(const char *userName)
{
    return CloudClient::instance().userCheckValid(userName);
}

VASKEL_API int KorvelCloudClient_ChangePsw(const char *userName, const char *oldPassword, const char *newPassword)
{
    return CloudClient::instance().changePsw(userName, oldPassword, newPassword);
}

// The record arrives by value, so the caller's copy cannot change and there is no null case.
VASKEL_API int KorvelCloudClient_AddDevice(KorvelCloudAddDeviceInfo device, const char *userName, const char *password)
{
    return CloudClient::instance().addDevice(device, userName, password);
}

// Takes a pointer, unlike AddDevice; a null one gives -1.
VASKEL_API int KorvelCloudClient_ChangeDevInfo(const KorvelCloudDeviceInfo *device, const char *userName,
                                               const char *password)
{
    return CloudClient::instance().changeDevInfo(device, userName, password);
}

VASKEL_API int KorvelCloudClient_DeleteDevice(const char *serial, const char *userName, const char *password)
{
    return CloudClient::instance().deleteDevice(serial, userName, password);
}

// The record is both input and output: its version is sent and then overwritten. An answer to
// another request also returns 0 but leaves the record alone, so a caller can preset Flag to tell
// the two apart.
VASKEL_API int KorvelCloudClient_TestUpdate(KorvelCloudUpdateInfo *update, KorvelCloudPicInfo *pics, int picCount)
{
    return CloudClient::instance().testUpdate(update, pics, picCount);
}

// Unlike ChangePsw, this takes no old password.
VASKEL_API int KorvelCloudClient_RestorePsw(const char *userName, const char *newPassword)
{
    return CloudClient::instance().restorePsw(userName, newPassword);
}

// All four arguments have the same type, so swapping the source and destination users would
// compile unnoticed.
VASKEL_API int KorvelCloudClient_CopyDeviceInfo(const char *serial, const char *sourceUser, const char *destUser,
                                                const char *deviceName)
{
    return CloudClient::instance().copyDeviceInfo(serial, sourceUser, destUser, deviceName);
}

} // extern "C"
