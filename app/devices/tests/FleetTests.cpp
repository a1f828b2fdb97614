// The real library over the simulated fleet: a device added through the
// library's exports appears in the tree, and its login turns it online.
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

using namespace DeviceRole;

namespace {
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
} // namespace

TEST(DeviceTreeFleet, AddedDeviceAppearsAndTurnsOnline)
{
    CModelManager::searchedDevicesNum = CModelManager::allDevicesNum = CModelManager::onlineDevicesNum = 0;
    FacadeEnvironment env = FacadeEnvironment::standard();
    env.addLog = [](const Halvo_LogInfo &) {};
    env.toast = [](const QString &) {};
    CGlobalLogic facade(env); // starts the library with the facade's callback
    DeviceModelServices services = DeviceModelServices::standard();
    services.toast = {};
    CModelManager models(services);
    models.connectFacade(&facade);

    // The device store is the logged-in user's: a fresh installation's superuser.
    ASSERT_GT(Halvo_Client_UserLogin("admin", "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 0);
    Halvo_DeviceGroupInfo groups[8];
    int count = 8;
    if (Halvo_Client_GetGroupList(groups, &count) < 0 || count == 0) {
        ASSERT_GT(Halvo_Client_AddGroup("Fleet"), 0);
        count = 8;
        ASSERT_GT(Halvo_Client_GetGroupList(groups, &count), 0);
    }
    for (int i = 0; i < count; ++i)
        emit facade.groupAdded(groups[i]); // what the facade's load announces
    const int group = groups[count - 1].ID;

    const int id =
        Halvo_Client_AddDeviceByIP("127.0.0.12", 34567, "admin", "", HalvoVendor_Korvel, "Fleet DVR", group, 0, 0, 0);
    ASSERT_GT(id, 0);
    Halvo_DeviceInfo record{};
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(id, &record), 1);
    emit facade.deviceAdded(record); // what the facade's add announces
    QStandardItem *row = models.findItem(0, id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "Fleet DVR");
    EXPECT_EQ(row->data(Owner).toInt(), 0);

    Halvo_Client_DeviceLoginOrLogout(id, 1);
    ASSERT_TRUE(waitFor([&] { return row->data(Owner).toInt() == 1; }, 15000));
    EXPECT_GT(row->rowCount(), 0); // channel rows of the recorder
    EXPECT_EQ(models.getModel(6)->item(models.findItem(6, id)->row(), 6)->text(), "Connected");
    EXPECT_EQ(CModelManager::onlineDevicesNum, 1);

    Halvo_Client_DeviceLoginOrLogout(id, 0);
    waitFor([&] { return row->data(Owner).toInt() == 0; }, 5000);
    CGlobalData::UnInstance();
}
