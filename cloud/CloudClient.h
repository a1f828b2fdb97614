#pragma once

#include "CloudMessages.h"
#include "CloudTransport.h"
#include "Vaskel.h"

#include <mutex>
#include <string>

// The process's one cloud client: the server address and the requests. Each
// request blocks its caller: a handshake connection, then a request
// connection, each bounded by the waits of CloudTiming.
class CloudClient
{
public:
    static CloudClient &instance();

    int init(const char *host, int port, int timeoutValue);
    std::string host() const;
    // Tests shorten the protocol's waits; nothing else changes them.
    void setTiming(const vaskel::CloudTiming &timing);

    int getDeviceByUserName(KorvelCloudDeviceInfo *devices, const char *userName, const char *password);
    int getDevicesState(const char *const *serials, int count, unsigned char *states);
    int getDeviceState(const char *serial);
    int userRegister(const char *userName, const char *password, const char *email);
    int userCheckValid(const char *userName);
    int changePsw(const char *userName, const char *oldPassword, const char *newPassword);
    int addDevice(const KorvelCloudAddDeviceInfo &device, const char *userName, const char *password);
    int changeDevInfo(const KorvelCloudDeviceInfo *device, const char *userName, const char *password);
    int deleteDevice(const char *serial, const char *userName, const char *password);
    int testUpdate(KorvelCloudUpdateInfo *update, KorvelCloudPicInfo *pics, int picCount);
    int restorePsw(const char *userName, const char *newPassword);
    int copyDeviceInfo(const char *serial, const char *sourceUser, const char *destUser, const char *deviceName);

private:
    CloudClient() = default;

    struct Target
    {
        std::string host;
        uint16_t port = 0;
        vaskel::CloudTiming timing;
    };
    Target target() const;

    // Handshake, then the request; the transport's result (0 with the answer
    // filled), -30 when the handshake failed, -1 when the request is too long.
    int exchange(const std::optional<vaskel::CloudRequest> &request, vaskel::CloudAnswer &answer,
                 size_t askedSerials = 0) const;
    // A request whose answer only reports success or failure.
    int reportOnly(const std::optional<vaskel::CloudRequest> &request) const;

    mutable std::mutex m_mutex;
    char m_host[256] = {};
    int32_t m_port = 0;
    int32_t m_timeoutValue = 0; // kept; the protocol's fixed waits apply
    vaskel::CloudTiming m_timing;
};
