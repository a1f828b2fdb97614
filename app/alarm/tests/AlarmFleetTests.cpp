// The alarm centre on the real library over the simulated fleet: a motion
// alarm script of the fleet's recorder, start and end, reaches the alarm
// list, the desktop tip, the alarm pop-up and the e-map.
#include "AlarmTestSupport.h"
#include "CAlarmInfoWidget.h"
#include "CAlarmPreviewFrame.h"
#include "CDesktopInfoTipWidget.h"
#include "CEMapView.h"
#include "CEMapWidget.h"
#include "CFuncWidgetManager.h"
#include "CMapLabelItem.h"
#include "CMapPreviewFrame.h"
#include "CMapScene.h"
#include "CModelManager.h"
#include "CSkinManager.h"
#include "DefaultUser.h"
#include "DevSimFleet.h"
#include "SettingsKeys.h"
#include "ShellTestSupport.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class AlarmFleetTest : public shelltest::FreshDataRoot
{
protected:
    void SetUp() override
    {
        FreshDataRoot::SetUp();
        CGlobalData::UnInstance();
        CSkinManager::loadSkin();
        FacadeEnvironment env = FacadeEnvironment::standard();
        env.addLog = [](const Halvo_LogInfo &) {};
        env.toast = [](const QString &) {};
        env.soundFactory = nullptr;
        CGlobalLogic::setEnvironment(env);
        facade = CGlobalLogic::Instance();
        DeviceModelServices services = DeviceModelServices::standard();
        services.toast = {};
        CModelManager::setServices(services);
        models = CModelManager::Instance();

        ASSERT_GT(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 0);
        Halvo_DeviceGroupInfo groups[8];
        int count = 8;
        if (Halvo_Client_GetGroupList(groups, &count) < 0 || count == 0) {
            ASSERT_GT(Halvo_Client_AddGroup("Fleet"), 0);
            count = 8;
            ASSERT_GT(Halvo_Client_GetGroupList(groups, &count), 0);
        }
        for (int i = 0; i < count; ++i)
            emit facade->groupAdded(groups[i]);
        device = Halvo_Client_AddDeviceByIP("127.0.0.12", 34567, DefaultUser::kName, "", HalvoVendor_Korvel, "Demo DVR",
                                            groups[count - 1].ID, 0, 0, 0);
        ASSERT_GT(device, 0);
        Halvo_DeviceInfo record{};
        ASSERT_EQ(Halvo_Client_GetDeviceInfo(device, &record), 1);
        emit facade->deviceAdded(record);
        Halvo_Client_DeviceLoginOrLogout(device, 1);
        ASSERT_TRUE(waitFor(
            [&] {
                Halvo_DeviceInfo r{};
                return Halvo_Client_GetDeviceInfo(device, &r) == 1 && r.LoginHandle > 0;
            },
            15000));
        fleetId = devsim::Fleet::instance().findByAddress("127.0.0.12", 34567);
        ASSERT_GT(fleetId, 0);
    }
    void TearDown() override
    {
        emap.reset();
        popup.reset();
        tip.reset();
        info.reset();
        if (device > 0)
            Halvo_Client_DeviceLoginOrLogout(device, 0);
        CFuncWidgetManager::UnInstance();
        CModelManager::UnInstance();
        CGlobalLogic::UnInstance();
        CGlobalLogic::resetEnvironment();
        CGlobalData::UnInstance();
        FreshDataRoot::TearDown();
    }

    CGlobalLogic *facade = nullptr;
    CModelManager *models = nullptr;
    int device = 0;
    int fleetId = 0;
    std::unique_ptr<CAlarmInfoWidget> info;
    std::unique_ptr<CDesktopInfoTipWidget> tip;
    std::unique_ptr<CAlarmPreviewFrame> popup;
    std::unique_ptr<CEMapWidget> emap;
};

TEST_F(AlarmFleetTest, MotionStartAndEndReachEveryAlarmPage)
{
    CMainIni::setValue(SettingsKeys::MotionDetect, true);
    // The channel's alarm settings, stored in the library: video for 8
    // seconds and the camera sent to preset 3.
    AlarmTypeSettings settings{};
    ASSERT_EQ(Halvo_Client_GetDeviceAlarmSettingConfig(device, 0, &settings), 1);
    settings.Entries[2].ShowVideo = 1;
    settings.Entries[2].ShowTime = 8;
    settings.Entries[2].PTZType = 1;
    settings.Entries[2].PTZParam = 3;
    ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(device, 0, &settings), 1);

    // Two maps; the recorder's first camera stands on the second.
    const QString user = CMainIni::userFolder(DefaultUser::kName);
    QDir().mkpath(root() + "/pictures");
    const QString plan = root() + "/pictures/plan.png";
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    ASSERT_TRUE(picture.save(plan));
    writeFile(user + "/map.xml", QString("<MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"Hall\" image=\"%1\"/>"
                                         "<Map id=\"2\" pos=\"0:0\" name=\"Yard\" image=\"%1\">"
                                         "<Camera id=\"%2_0\" type=\"1\" direction=\"0\" pos=\"300:200\"/></Map>"
                                         "</Maps><NextMap id=\"3\"/></MapInfo>")
                                     .arg(plan)
                                     .arg(device)
                                     .toUtf8());

    info = std::make_unique<CAlarmInfoWidget>();
    tip = std::make_unique<CDesktopInfoTipWidget>();
    QObject::connect(models, &CModelManager::updateUnprocessedAlarmNum, tip.get(),
                     &CDesktopInfoTipWidget::onUpdateUnprocessedInfoNum);
    popup = std::make_unique<CAlarmPreviewFrame>(nullptr, 1);
    emap = std::make_unique<CEMapWidget>();
    emap->resize(1000, 700);
    emap->show();
    info->show();
    tip->show();
    emap->view()->showMap("1");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(emap.get()));
    const QString markerId = QString("%1_0").arg(device);
    CMapLabelItem *marker = emap->view()->scenes().value("2")->item(markerId);
    ASSERT_TRUE(marker);

    // The marker as the end of the alarm leaves it, seen at once.
    bool blinkingAtEnd = false, stopPendingAtEnd = false;
    QObject::connect(facade, &CGlobalLogic::alarmInfo, emap.get(), [&](Halvo_LogInfo alarm) {
        if (alarm.AlarmState == 1) {
            blinkingAtEnd = marker->isBlinking();
            stopPendingAtEnd = marker->stopTimer().isActive();
        }
    });

    // Motion on channel 1 (event 4): starts at once, ends 6 s later.
    devsim::Fleet &fleet = devsim::Fleet::instance();
    fleet.update(fleetId, [](devsim::Device &d) { d.alarmScript = {{0, 4, 0, 0}, {6000, 4, 0, 1}}; });
    fleet.startAlarmScript(fleetId);

    QStandardItemModel *list = models->getModel(8);
    ASSERT_TRUE(waitFor([&] { return list->rowCount() >= 1; }, 10000));
    EXPECT_EQ(list->item(0, 2)->text(), "Motion Detect Happen ");
    EXPECT_EQ(list->item(0, 4)->text(), "Demo DVR");
    EXPECT_EQ(list->item(0, 5)->text(), "1");
    EXPECT_EQ(info->counter()->text(), "1/1");
    EXPECT_EQ(tip->infoLabel()->text(), "1");
    EXPECT_EQ(tip->infoLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(tip->movie()->state(), QMovie::Running);

    // The pop-up shows the alarm in its first window's row; the e-map brought
    // the camera's map into view, the marker blinks and its preview opened.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->tableModel()->item(0, 1)->text(), "Demo DVR");
    EXPECT_EQ(popup->tableModel()->item(0, 7)->text(), "Preset - 3");
    EXPECT_EQ(emap->view()->currentMapId(), "2");
    EXPECT_TRUE(marker->isBlinking());
    ASSERT_TRUE(emap->view()->preview());
    EXPECT_TRUE(emap->view()->preview()->isVisible());

    // The camera went to preset 3.
    EXPECT_TRUE(waitFor(
        [&] {
            for (const devsim::PtzCall &c : fleet.ptzCalls(fleetId))
                if (c.command == 19 && c.value == 3 && c.channel == 0)
                    return true;
            return false;
        },
        5000))
        << "the device saw no call of preset 3";

    // The end: a second row, the marker blinks on for its delay, then stops.
    ASSERT_TRUE(waitFor([&] { return list->rowCount() >= 2; }, 15000));
    EXPECT_EQ(list->item(1, 2)->text(), "Motion Detect Stop");
    EXPECT_EQ(info->counter()->text(), "2/2");
    EXPECT_TRUE(stopPendingAtEnd);
    EXPECT_TRUE(blinkingAtEnd);
    EXPECT_TRUE(waitFor([&] { return !marker->isBlinking(); }, 6000));
    // The pop-up's countdown closes the window after the show time.
    EXPECT_TRUE(waitFor([&] { return !popup->record(0)->busy; }, 10000)) << "the window stayed after its show time";
    EXPECT_EQ(popup->tableModel()->item(0, 1)->text(), "NONE");

    // Processing on the list page reaches the tip.
    emit info->table()->doubleClicked(list->index(0, 1));
    EXPECT_EQ(info->counter()->text(), "1/2");
    info->counter()->click();
    EXPECT_EQ(info->counter()->text(), "0/2");
    EXPECT_EQ(tip->infoLabel()->text(), "0");
    EXPECT_NE(tip->movie()->state(), QMovie::Running);
    info->clearButton()->click();
    EXPECT_EQ(info->counter()->text(), "0/0");
    QSignalSpy opened(tip.get(), &CDesktopInfoTipWidget::showFunction);
    QTest::mouseDClick(tip.get(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toInt(), 12);
}

} // namespace
