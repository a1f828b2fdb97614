/*
 * Drives simulated devices through the client library and the device tree by asking for something
 * and then polling until it shows. A device is added first, then logged in, and its channels can
 * be opened once their rows appear in the tree. Both later steps rest on waitFor, which keeps the
 * event loop turning on the calling thread. No state is kept here: login and picture size are read
 * from the library at each call.
 */
#include "LiveFleet.h"

#include "DefaultUser.h"

#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CModelManager.h"
#include "HalvoClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace LiveFleet {

namespace {

int firstGroup()
{
    // count goes in as the array's capacity and is read back as the number of groups. A negative
    // id from AddGroup is passed on, and addDevice turns it into 0.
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

// The channel's row of the device tree, or an invalid index.
QModelIndex channelRow(const QAbstractItemModel &model, int device, int channel)
{
    // Channel numbers repeat from device to device, so the search collects every match and the
    // loop picks the one with the right owner.
    const QModelIndexList rows = model.match(model.index(0, 0), DeviceRole::Id, channel, -1,
                                             Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap);
    for (const QModelIndex &row : rows) {
        if (row.data(DeviceRole::Kind).toInt() == 2 && row.data(DeviceRole::Owner).toInt() == device)
            return row;
    }
    return QModelIndex();
}

} // namespace

int addDevice(const char *address, int port, const char *name)
{
    const int group = firstGroup();
    if (group < 0) {
        std::fprintf(stderr, "LiveFleet: no device group (%d)\n", group);
        return 0;
    }
    const int device =
        Halvo_Client_AddDeviceByIP(address, port, DefaultUser::kName, "", HalvoVendor_Korvel, name, group, 0, 0, 0);
    if (device <= 0) {
        std::fprintf(stderr, "LiveFleet: adding %s:%d gave %d\n", address, port, device);
        return 0;
    }
    return device;
}

bool logIn(int device, int timeoutMs)
{
    // A device already logged in is not asked again, and the wait below then succeeds at its first
    // test.
    if (!loggedIn(device))
        Halvo_Client_DeviceLoginOrLogout(device, 1);
    if (!waitFor([device] { return loggedIn(device); }, timeoutMs)) {
        std::fprintf(stderr, "LiveFleet: device %d did not log in\n", device);
        return false;
    }
    return true;
}

bool doubleClickChannel(CDeviceTree &tree, int device, int channel, int timeoutMs)
{
    QTreeView *view = tree.view();
    const QAbstractItemModel &model = *view->model();
    // The rows of a device's channels come with the notice of its login.
    QModelIndex row;
    if (!waitFor([&] { return (row = channelRow(model, device, channel)).isValid(); }, timeoutMs))
        return false;
    // Ancestors are opened from the outside in, so that the row is visible before it is scrolled
    // to.
    view->expand(row.parent().parent());
    view->expand(row.parent());
    view->scrollTo(row);
    view->setCurrentIndex(row);
    // What the view says on a double-click on the row.
    emit view->doubleClicked(row);
    return true;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0. It runs again on every pass and should be cheap.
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
