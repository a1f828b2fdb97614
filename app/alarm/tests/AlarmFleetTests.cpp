// The alarm centre on the real library over the simulated fleet: a motion
// alarm script of the fleet's recorder, start and end, reaches the alarm
// list, the desktop tip, the alarm pop-up and the e-map.
#include "AlarmTestSupport.h"
#include "CAlarmInfoWidget.h"
#include "CAlarmPreviewFrame.h"
#include "CAlarmRecord.h"
#include "CAlarmRecordHandle.h"
#include "CDesktopInfoTipWidget.h"
#include "CEMapView.h"
#include "CEMapWidget.h"
#include "CFuncWidgetManager.h"
#include "CMapLabelItem.h"
#include "CMapPreviewFrame.h"
#include "CMapScene.h"
#include "CModelManager.h"
#include "CSkinManager.h"
#include "CVideoWnd.h"
#include "DefaultUser.h"
#include "DevSimFleet.h"
#include "SettingsKeys.h"
#include "ShellTestSupport.h"
#include "api/CDataCenter.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QProcess>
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

// Mean absolute difference of the colour channels, 0..255; 255 for pictures
// of different sizes.
double meanDifference(const QImage &a0, const QImage &b0)
{
    const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                   std::abs(qBlue(pa[x]) - qBlue(pb[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

// The first window of a pop-up's grid, the widget the library draws into.
QWidget *firstVideoWindow(CVideoWnd *grid)
{
    return grid ? QWidget::find(WId(reinterpret_cast<uintptr_t>(grid->GetWnd(0)))) : nullptr;
}

// True once two pictures of the window taken apart differ: the fleet's clip
// moves, a window without video keeps its still idle look.
bool showsMovingPicture(QWidget *window, int timeoutMs)
{
    if (!window)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QImage before = window->grab().toImage();
        QTest::qWait(400);
        const QImage after = window->grab().toImage();
        if (before.size() == after.size() && meanDifference(before, after) > 1.0)
            return true;
    }
    return false;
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

        // The login loads the user's settings on a thread of its own; a
        // folder a test sets before that load ends is overwritten by it (in
        // the second case of a process the load is still running here).
        CDataCenter *center = CDataCenter::Instance();
        const int loads = center->CompletedLoads();
        ASSERT_GT(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 0);
        ASSERT_TRUE(waitFor([&] { return center->CompletedLoads() > loads; }, 15000)) << "the user's stores loaded";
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
        // The simulated device plays its alarm script again at each alarm
        // subscription: the next case's login must not replay this one's.
        if (fleetId > 0)
            devsim::Fleet::instance().update(fleetId, [](devsim::Device &d) { d.alarmScript.clear(); });
        CAlarmRecordHandle::UnInstance();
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

    // The motion entry of the first channel's alarm settings, changed and
    // stored in the library.
    bool setMotionSettings(const std::function<void(AlarmTypeSetting &)> &change)
    {
        AlarmTypeSettings settings{};
        if (Halvo_Client_GetDeviceAlarmSettingConfig(device, 0, &settings) != 1)
            return false;
        change(settings.Entries[2]);
        return Halvo_Client_SetDeviceAlarmSettingConfig(device, 0, &settings) == 1;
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
    ASSERT_TRUE(setMotionSettings([](AlarmTypeSetting &motion) {
        motion.ShowVideo = 1;
        motion.ShowTime = 8;
        motion.PTZType = 1;
        motion.PTZParam = 3;
    }));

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
    // Each page takes the alarm on its own path, not with the list's row.
    ASSERT_TRUE(waitFor([&] { return popup->isVisible() && popup->tableModel()->item(0, 7); }, 10000));
    EXPECT_EQ(popup->tableModel()->item(0, 1)->text(), "Demo DVR");
    EXPECT_EQ(popup->tableModel()->item(0, 7)->text(), "Preset - 3");
    EXPECT_TRUE(waitFor([&] { return emap->view()->currentMapId() == "2"; }, 10000));
    EXPECT_TRUE(waitFor([&] { return marker->isBlinking(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return emap->view()->preview() && emap->view()->preview()->isVisible(); }, 10000));
    // The pop-up and the map's preview ask for the same channel in windows of
    // one class: the library moves the video to the last one, the preview.
    EXPECT_TRUE(showsMovingPicture(firstVideoWindow(emap->view()->preview()->grid()), 8000))
        << "no video in the map's preview";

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
    EXPECT_EQ(tip->infoLabel()->text(), "2") << "the tip counts what the list counts";
    EXPECT_TRUE(stopPendingAtEnd);
    EXPECT_TRUE(blinkingAtEnd);
    EXPECT_TRUE(waitFor([&] { return !marker->isBlinking(); }, 6000));
    // The pop-up's countdown closes the window after the show time.
    EXPECT_TRUE(waitFor([&] { return !popup->record(0)->busy; }, 10000)) << "the window stayed after its show time";
    EXPECT_EQ(popup->tableModel()->item(0, 1)->text(), "NONE");
    // The library answers the window's close, and with no window busy the
    // dialog hides.
    EXPECT_TRUE(waitFor([&] { return !popup->isVisible(); }, 5000)) << "the dialog stayed after its show time";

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

TEST_F(AlarmFleetTest, MotionWithVideoAndRecordingShowsThePictureInThePopupAndWritesAClipThroughWindow394)
{
    CMainIni::setValue(SettingsKeys::MotionDetect, true);
    ASSERT_TRUE(setMotionSettings([](AlarmTypeSetting &motion) {
        // Long enough for the picture to arrive on a loaded machine.
        motion.ShowVideo = 1;
        motion.ShowTime = 6;
        motion.RecordEnable = 1;
        motion.RecordTime = 3;
    }));
    const QString folder = root() + "/alarm-clips";
    QDir().mkpath(folder);
    ASSERT_EQ(facade->setAlarmRecordPath(folder), 1);
    QObject::connect(facade, &CGlobalLogic::alarmInfo, CAlarmRecordHandle::Instance(),
                     &CAlarmRecordHandle::onAlarmInfo);
    popup = std::make_unique<CAlarmPreviewFrame>(nullptr, 1);

    devsim::Fleet &fleet = devsim::Fleet::instance();
    fleet.update(fleetId, [](devsim::Device &d) { d.alarmScript = {{0, 4, 0, 0}}; });
    fleet.startAlarmScript(fleetId);

    // Alone on the channel's windows of its class, the pop-up's window shows
    // the picture until the show time ends; then the library's close answer
    // hides the dialog and the window keeps its still idle look.
    ASSERT_TRUE(waitFor([&] { return popup->isVisible(); }, 10000));
    QWidget *video = firstVideoWindow(popup->grid());
    EXPECT_TRUE(showsMovingPicture(video, 8000)) << "no video in the pop-up's window";
    EXPECT_TRUE(waitFor([&] { return !popup->isVisible(); }, 10000)) << "the dialog stayed after its show time";
    EXPECT_FALSE(showsMovingPicture(video, 1500));

    CAlarmRecord *record = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (record = CAlarmRecordHandle::Instance()->record(CAlarmRecordHandle::keyOf(device, 0))); },
                10000));
    EXPECT_EQ(record->window(), CAlarmRecordHandle::FirstWindow);
    // The clip closes after the record time; the library files it then.
    QStringList clips;
    ASSERT_TRUE(waitFor(
        [&] {
            clips.clear();
            QDirIterator it(folder, {"*.avi"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                clips << it.next();
            return !clips.isEmpty() && !record->isRunning();
        },
        25000))
        << "clips: " << clips.join(' ').toStdString() << (record->isRunning() ? ", still recording" : "");
    ASSERT_EQ(clips.size(), 1);
    QTest::qWait(1500);
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=nb_read_frames", "-of", "default=nw=1:nk=1", clips[0]});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_GT(probe.readAllStandardOutput().trimmed().toInt(), 25) << "fewer frames than a second of video";
}

} // namespace
