#pragma once

#include "HalvoClient.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

struct KorvelCloudDeviceInfo;

// The device operations of a cloud account, with the logged-in account's
// name and password. Each call blocks for its exchange with the cloud
// service and answers with the cloud library's own result code.
namespace CloudAccount {
// The port of the cloud and update services.
constexpr int kPort = 15010;
constexpr int kTimeoutMs = 5000;

bool IsLoggedIn();
// Stores the cloud server for the calls that follow (the library's Init).
int UseServer(const char *server);
// Runs an exchange with the update service, then points the library back at
// the account's cloud server, so that the account's later calls do not go to
// the update service.
int WithUpdateServer(const std::function<int()> &exchange);
int AddDevice(const Halvo_DeviceInfo &device);
int ChangeDevice(const QByteArray &cloudId, const Halvo_DeviceInfo &edited);
int DeleteDevice(const QByteArray &serial);
// The account's devices, at most the library's 100.
int FetchDevices(const char *name, const char *password, std::vector<KorvelCloudDeviceInfo> &out);
// The address text the registration record carries for every device.
QString PlaceholderAddress();
// Address of the update service.
QString UpdateServer();
} // namespace CloudAccount
