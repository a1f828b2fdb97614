#include "LiveFleet.h"

#include "HalvoClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace LiveFleet {

namespace {

int firstGroup()
{
    Halvo_DeviceGroupInfo groups[8];
    int count = 8;
    if (Halvo_Client_GetGroupList(groups, &count) >= 0 && count > 0)
        return groups[0].ID;
    return Halvo_Client_AddGroup("Demo");
}

bool loggedIn(int device)
{
    Halvo_DeviceInfo record{};
    return Halvo_Client_GetDeviceInfo(device, &record) == 1 && record.LoginHandle > 0;
}

} // namespace

int addDevice(const char *address, int port, const char *name, int timeoutMs)
{
    const int group = firstGroup();
    if (group < 0) {
        std::fprintf(stderr, "LiveFleet: no device group (%d)\n", group);
        return 0;
    }
    const int device = Halvo_Client_AddDeviceByIP(address, port, "admin", "", HalvoVendor_Korvel, name, group, 0, 0, 0);
    if (device <= 0) {
        std::fprintf(stderr, "LiveFleet: adding %s:%d gave %d\n", address, port, device);
        return 0;
    }
    Halvo_Client_DeviceLoginOrLogout(device, 1);
    if (!waitFor([device] { return loggedIn(device); }, timeoutMs)) {
        std::fprintf(stderr, "LiveFleet: %s:%d did not log in\n", address, port);
        return 0;
    }
    return device;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

bool hasPicture(int window)
{
    int width = 0, height = 0;
    return Halvo_Client_GetVideoSize(window, &width, &height) > 0 && width > 0 && height > 0;
}

} // namespace LiveFleet
