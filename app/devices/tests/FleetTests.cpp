// The real library over the simulated fleet: a device added through the
// library's exports appears in the tree, and its login turns it online.
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "DefaultUser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <memory>

using namespace DeviceRole;

namespace {
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A fresh installation: the facade over the real library, the device models,
// and its superuser logged in with the default name.
class DeviceTreeFleet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CModelManager::searchedDevicesNum = CModelManager::allDevicesNum = CModelManager::onlineDevicesNum = 0;
        FacadeEnvironment env = FacadeEnvironment::standard();
        env.addLog = [](const Halvo_LogInfo &) {};
        env.toast = [](const QString &) {};
        facade = std::make_unique<CGlobalLogic>(env); // starts the library with the facade's callback
        DeviceModelServices services = DeviceModelServices::standard();
        services.toast = {};
        models = std::make_unique<CModelManager>(services);
        models->connectFacade(facade.get());

        ASSERT_GT(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 0);
        Halvo_DeviceGroupInfo groups[8];
        int count = 8;
        if (Halvo_Client_GetGroupList(groups, &count) < 0 || count == 0) {
            ASSERT_GT(Halvo_Client_AddGroup("Fleet"), 0);
            count = 8;
            ASSERT_GT(Halvo_Client_GetGroupList(groups, &count), 0);
        }
        for (int i = 0; i < count; ++i)
            emit facade->groupAdded(groups[i]); // what the facade's load announces
        group = groups[count - 1].ID;
    }
    void TearDown() override
    {
        for (int id : ids)
            Halvo_Client_DeviceLoginOrLogout(id, 0);
        models.reset();
        facade.reset();
        CGlobalData::UnInstance();
    }
    // Adds the device through the exports and announces it as the facade's
    // add does; its id, or 0.
    int add(const char *address, const char *user, const char *name)
    {
        const int id = Halvo_Client_AddDeviceByIP(address, 34567, user, "", HalvoVendor_Korvel, name, group, 0, 0, 0);
        Halvo_DeviceInfo record{};
        if (id <= 0 || Halvo_Client_GetDeviceInfo(id, &record) != 1)
            return 0;
        ids << id;
        emit facade->deviceAdded(record);
        return id;
    }
    QString listText(int id) const
    {
        const QStandardItem *row = models->findItem(6, id);
        return row ? models->getModel(6)->item(row->row(), 6)->text() : QStringLiteral("<no row>");
    }

    std::unique_ptr<CGlobalLogic> facade;
    std::unique_ptr<CModelManager> models;
    int group = 0;
    QList<int> ids;
};

} // namespace

// A device of the default fleet added with the preset user name logs in.
TEST_F(DeviceTreeFleet, AddedDeviceAppearsAndTurnsOnline)
{
    const int id = add("127.0.0.12", DefaultUser::kName, "Fleet DVR");
    ASSERT_GT(id, 0);
    QStandardItem *row = models->findItem(0, id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "Fleet DVR");
    EXPECT_EQ(row->data(Owner).toInt(), 0);

    Halvo_Client_DeviceLoginOrLogout(id, 1);
    ASSERT_TRUE(waitFor([&] { return row->data(Owner).toInt() == 1; }, 15000));
    EXPECT_GT(row->rowCount(), 0); // channel rows of the recorder
    EXPECT_EQ(listText(id), "Connected");
    EXPECT_EQ(CModelManager::onlineDevicesNum, 1);

    Halvo_Client_DeviceLoginOrLogout(id, 0);
    waitFor([&] { return row->data(Owner).toInt() == 0; }, 5000);
}

// The device list names a refused login by its result's text.
TEST_F(DeviceTreeFleet, RefusedLoginShowsItsResultText)
{
    const int id = add("127.0.0.11", "nobody", "Stranger's NVR");
    ASSERT_GT(id, 0);
    Halvo_Client_DeviceLoginOrLogout(id, 1);
    const QStandardItem *row = models->findItem(6, id);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(waitFor([&] { return row->data(Status).toInt() == HALVO_CLIENT_ERROR_USER_NOTEXIST; }, 15000));
    EXPECT_EQ(listText(id), "User Not Exist");
    EXPECT_EQ(CModelManager::onlineDevicesNum, 0);
}
