// The playback page over the facade and the real library with the simulated
// fleet: a device search fills both record views, rows play into the
// windows, the tool panel's controls reach the library and mirror its
// state, the slider and the time bar play from a chosen time, sync play
// drives every row, downloads by file and by time end in files that ffprobe
// reads, and the local tab finds the client's own recordings.
#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordTime.h"
#include "CPlaybackSearchDevice.h"
#include "CPlaybackSearchLocal.h"
#include "CPlaybackToolBtnPanel.h"
#include "CPlaybackWidget.h"
#include "CSkinManager.h"
#include "CTabWidget.h"
#include "CTimeAxle.h"
#include "CTimePanel.h"
#include "CTimePanelItem.h"
#include "CVideoWnd.h"
#include "DesktopOpener.h"
#include "DevSimFleet.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "FleetFacade.h"
#include "PlaybackDialogs.h"
#include "PlayerTestSupport.h"
#include "SimulatedGrid.h"
#include "ui_CDownloadByTimeDialog.h"
#include "ui_CPlaybackSearchPanel.h"
#include "ui_CPlaybackToolBtnPanel.h"

#include "CDownloadByTimeDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>

// GoogleTest finds this through QString's namespace, the global one, so it stands outside the
// anonymous namespace. A failed comparison then prints the text in quotes.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using torvin::player::test::probe;

// Yesterday 05:00 to 08:00 holds every record kind of the simulated day:
// manual at 05:00, motion at 06:45, alarm at 07:45, regular otherwise.
const QDate Yesterday = QDate::currentDate().addDays(-1);
const QDateTime From(Yesterday, QTime(5, 0)), To(Yesterday, QTime(8, 0));

// Gives each test a simulated recorder, the running facade and a shown playback page whose first
// window is 256, so position 0 of the display is window 256 and position 1 is 257. Times reported
// by the facade gather in reported and opened paths in opened. A test ticks channels with check,
// fills the views with search and then works the page.
class PlaybackFleet : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, yet TearDown still runs, which is why it asks
    // whether there is a page.
    void SetUp() override
    {
        live = std::make_unique<SimulatedGrid>();
        ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
        dvr = live->deviceId();
        facade = fleetfacade::start();
        // Keeps the latest time for each window number; reports with a negative position are left
        // out.
        QObject::connect(facade, &CGlobalLogic::playbackTimePos, facade, [this](long window, long pos, long time) {
            if (pos >= 0)
                reported[int(window)] = time;
        });
        ASSERT_TRUE(downloads.isValid());
        facade->setDownloadPath(downloads.path());
        // Opening a folder is recorded instead of carried out, and true tells the caller that it
        // worked.
        DesktopOpener::setOpener([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
        // The tree is filled before the page is built, and needs the facade running and the device
        // id known.
        loadTree();
        page = std::make_unique<CPlaybackWidget>(nullptr, 256);
        page->resize(1280, 860);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    void TearDown() override
    {
        if (page) {
            // Playbacks end while the page and the facade still exist. The condition that is never
            // met turns waitFor into a plain wait, which gives the stops time to come through.
            for (int w = 256; w < 264; ++w)
                facade->stopPlayback(w);
            SimulatedGrid::waitFor([] { return false; }, 300);
        }
        page.reset();
        resetPlaybackDialogs();
        // The opener captures this fixture and must not outlive it.
        DesktopOpener::setOpener(nullptr);
        // A download test that fails half-way leaves the other format set, so it is put back here.
        CMainIni::setPlaybackDownFormat(0);
        // By now the page is gone; the simulated grid goes between detaching the facade and
        // stopping it.
        fleetfacade::detach();
        live.reset();
        fleetfacade::stop();
    }

    // The device tree as the facade announces the library's devices.
    void loadTree()
    {
        // The model is a singleton that outlasts a test, so it is made anew before the device is
        // announced.
        CModelManager::UnInstance();
        CModelManager::Instance();
        Halvo_DeviceInfo device{};
        ASSERT_EQ(facade->getDeviceInfo(dvr, &device), 1);
        Halvo_DeviceGroupInfo group{};
        ASSERT_EQ(facade->getGroupInfo(device.GroupID, &group), 1);
        // The group is announced ahead of the device, which refers to it by its GroupID.
        emit facade->groupAdded(group);
        emit facade->deviceAdded(device);
    }

    // Ticks a channel by its index from 0; titles count from 1, so channel 2 appears as Demo
    // DVR-3. A failed ASSERT leaves only this helper, and the calling test goes on.
    void check(int channel)
    {
        QStandardItem *item = CModelManager::Instance()->findItem(1, dvr);
        ASSERT_TRUE(item);
        ASSERT_LT(channel, item->rowCount());
        item->child(channel)->setCheckState(Qt::Checked);
    }

    // Searches the checked channels of the device tab and waits until the
    // list holds the expected rows.
    void search(int rows, const QDateTime &from = From, const QDateTime &to = To)
    {
        CPlaybackSearchDevice *panel = page->deviceSearch();
        panel->form()->beginEdit->setDateTime(from);
        panel->form()->endEdit->setDateTime(to);
        panel->onSearch();
        // At least, not exactly: the wait ends as soon as enough rows are there. Rows beyond that
        // get time to arrive below, so a test that compares the count afterwards also notices
        // surplus ones.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return list()->model()->rowCount() >= rows; }, 10000))
            << "rows: " << list()->model()->rowCount() << " toast: " << toast().toStdString();
        SimulatedGrid::waitFor([] { return false; }, 300); // late results
    }

    CPlaybackRecordList *list() const { return page->recordList(); }
    CPlaybackRecordTime *timeView() const { return page->recordTime(); }
    CDisplayWidget *display() const { return page->display(); }
    static QString toast() { return FancyMessageBox::Instance()->text(); }

    // Compares the channel and the time of day but not the date, so the searched span should not
    // hold the same time twice. Without a match the result is -1, which a caller has to rule out
    // before using it as a row.
    int rowOf(int channel, const QTime &start) const
    {
        for (int row = 0; row < list()->model()->rowCount(); ++row) {
            const Halvo_RecordInfo r = list()->recordOf(row);
            if (r.Channel == channel && QDateTime::fromSecsSinceEpoch(r.StartTime).time() == start)
                return row;
        }
        return -1;
    }

    // Takes position 7, which these tests leave unused, as the measure of an idle window. More
    // than 20 colours above its count make a picture: if the idle frame has 5, the played one
    // needs at least 26. The idle count is taken once, before the wait begins.
    bool showsPicture(int position) const
    {
        const int idle = SimulatedGrid::colourCount(SimulatedGrid::frameImage(*display()->grid(), 7));
        return SimulatedGrid::waitFor(
            [&] {
                return SimulatedGrid::colourCount(SimulatedGrid::frameImage(*display()->grid(), position)) > idle + 20;
            },
            10000);
    }

    // The tests read 0 as stopped, 1 as playing, 2 as paused and 4 as stepping; the type that
    // comes with it is dropped here.
    int state(int window) const
    {
        int type = 0;
        return facade->getPlaybackStatus(window, &type);
    }

    // Waits for a time from expected up to expected + seconds, both included. Clear reported
    // before the seek, or a time from the earlier playback may already match.
    bool reportsNear(int window, qint64 expected, int seconds) const
    {
        return SimulatedGrid::waitFor(
            [&] {
                // find adds no entry for a window that has not reported yet, and it works in a
                // const method.
                auto it = reported.find(window);
                return it != reported.end() && it->second >= expected && it->second <= expected + seconds;
            },
            8000);
    }

    std::unique_ptr<SimulatedGrid> live;
    long dvr = 0;
    CGlobalLogic *facade = nullptr;
    QTemporaryDir downloads;
    QStringList opened;
    // Seconds since the epoch by window number, such as 256, not by position.
    std::map<int, qint64> reported;
    std::unique_ptr<CPlaybackWidget> page;

    // Shared by the two local tests, which differ in the disk path and in the length they demand.
    void findAndPlayLocally(const QString &diskPath, int atLeast);
};

} // namespace

// Three hours in quarter-hour files make 12 records per channel, so two channels give 24 rows. The
// same search is then checked in the list by kind and in the time view by channel and colour.
TEST_F(PlaybackFleet, ADeviceSearchFillsTheListAndTheTimeViewByChannelAndKind)
{
    check(0);
    // Channel 1 is left out, so a row number cannot pass for a channel number.
    check(2);
    search(24);
    EXPECT_TRUE(page->recordToggle()->isChecked()) << "the record panel opens";
    EXPECT_TRUE(list()->isVisible());
    ASSERT_EQ(list()->model()->rowCount(), 24) << "twelve quarter-hour files per channel";

    // The list's texts and buttons per kind.
    const struct
    {
        QTime start;
        const char *type;
    } kinds[] = {
        {QTime(5, 0), "Manual"}, {QTime(6, 45), "MotionAlarm"}, {QTime(7, 45), "IOAlarm"}, {QTime(6, 0), "Regular"}};
    for (const auto &k : kinds) {
        // One channel is enough for the texts; the start time picks the kind.
        const int row = rowOf(2, k.start);
        ASSERT_GE(row, 0) << k.type;
        QStandardItemModel *m = list()->model();
        EXPECT_EQ(m->item(row, 0)->text(), "Demo DVR") << k.type;
        EXPECT_EQ(m->item(row, 2)->text(), k.type);
        EXPECT_EQ(m->item(row, 3)->text(), QDateTime(Yesterday, k.start).toString("yyyy-MM-dd,hh:mm:ss"));
        // 900 s read as 15Minutes, and 115200 KB divided by 1024 as 112.5MB.
        EXPECT_EQ(m->item(row, 5)->text(), "15Minutes 112.5MB") << k.type;
        QStringList tips;
        for (QToolButton *b : list()->rowButtons(row))
            tips << b->toolTip();
        EXPECT_EQ(tips, (QStringList{"Download", "Time Download"})) << k.type;
    }

    // One row per channel in the time view, segments in their kinds' colours.
    EXPECT_EQ(timeView()->rowCounter(), 1);
    // Sets drop repeats, so comparing them at the end catches a missing kind or channel as well as
    // a foreign one.
    std::set<QRgb> colours;
    std::set<int> channels;
    for (int row = 0; row < 2; ++row) {
        const QList<Halvo_RecordInfo> records = timeView()->rowRecords(row);
        ASSERT_EQ(records.size(), 12) << row;
        // The channels' results arrive interleaved; each row keeps one.
        for (const Halvo_RecordInfo &r : records)
            EXPECT_EQ(r.Channel, records.first().Channel) << "row " << row;
        // Which channel gets the first row depends on whose results arrive first, so the channels
        // are compared as a set and the title is worked out from the row's own record.
        channels.insert(records.first().Channel);
        EXPECT_EQ(timeView()->timePanel()->rowTitle(row),
                  QString("(%1) Demo DVR-%2").arg(row + 1).arg(records.first().Channel + 1));
        for (const auto &s : timeView()->timePanel()->item(row)->segments())
            colours.insert(s.colour.rgb());
    }
    EXPECT_EQ(channels, (std::set<int>{0, 2}));
    // The four colours that RecordKinds::colour gives out, one for each kind in the searched span.
    const std::set<QRgb> expected{CSkinManager::getColor(15).rgb(), CSkinManager::getColor(16).rgb(),
                                  CSkinManager::getColor(17).rgb(), CSkinManager::getColor(18).rgb()};
    EXPECT_EQ(colours, expected);
    EXPECT_EQ(timeView()->shownDate(), Yesterday);
}

// Plays one file in window 256 and another in 257, then works the tool buttons on 256. After each
// button both the library's status and the tooltips are read, as the panel has to follow the
// library.
TEST_F(PlaybackFleet, RowsPlayAndTheControlsReachTheLibrary)
{
    check(0);
    check(1);
    search(24);
    // Double click: the current window plays it, the next becomes current.
    list()->onDoubleClickedRow(list()->model()->index(rowOf(0, QTime(6, 0)), 0));
    // The page has moved on, so the next playback does not replace this one.
    EXPECT_EQ(page->currentWnd(), 257);
    ASSERT_TRUE(showsPicture(0)) << "no picture in window 256";
    // While a window plays, its value is the device id; when idle it is 0.
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return display()->getWndValue(0) == int(dvr); }, 5000))
        << display()->getWndValue(0);
    // "Play" on the stopped current window plays the selected row there.
    list()->view()->selectRow(rowOf(1, QTime(6, 15)));
    page->toolPanel()->button(CPlaybackToolBtnPanel::PlayPause)->click();
    ASSERT_TRUE(showsPicture(1)) << "no picture in window 257";
    EXPECT_EQ(page->currentWnd(), 258);

    // The controls on window 256.
    page->onActiveWnd(0);
    CPlaybackToolBtnPanel *tools = page->toolPanel();
    QToolButton *fast = tools->button(CPlaybackToolBtnPanel::Fast), *slow = tools->button(CPlaybackToolBtnPanel::Slow);
    QToolButton *play = tools->button(CPlaybackToolBtnPanel::PlayPause);
    fast->click();
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return fast->toolTip() == "Fast X2"; }, 5000))
        << fast->toolTip().toStdString();
    // Two clicks, since playback runs at double speed: the first returns to normal, the second
    // halves it.
    slow->click();
    slow->click();
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return slow->toolTip() == "Slow X1/2"; }, 5000))
        << slow->toolTip().toStdString();
    // Slowing down has to take the factor off the other button too.
    EXPECT_EQ(fast->toolTip(), "Fast");
    play->click();
    // Read without waiting, so the pause must take effect within the click itself.
    EXPECT_EQ(state(256), 2) << "paused";
    EXPECT_EQ(play->toolTip(), "Play");
    play->click();
    EXPECT_EQ(state(256), 1) << "resumed";
    EXPECT_EQ(play->toolTip(), "Pause");
    tools->button(CPlaybackToolBtnPanel::NextFrame)->click();
    // A device playback enters a stepping state of its own, while a local file stays paused when
    // stepped. The button offers Play, which leads back to normal speed.
    EXPECT_EQ(state(256), 4) << "stepping";
    EXPECT_EQ(play->toolTip(), "Play");
    play->click();
    EXPECT_EQ(state(256), 1);

    // The split list reaches the grid.
    tools->form()->splitList->setCurrentIndex(0);
    // The first entry of the split list is the single window.
    EXPECT_EQ(display()->getWindowMode(), 1);
    tools->form()->splitList->setCurrentIndex(1);

    // Stop: the library ends the playback and the window goes idle.
    tools->button(CPlaybackToolBtnPanel::Stop)->click();
    // The end of a playback arrives later than the click, so the status and the window's value are
    // both awaited.
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return state(256) == 0 && display()->getWndValue(0) == 0; }, 5000));
    EXPECT_NE(display()->getWndValue(1), 0) << "window 257 still plays";
}

// Seeks in two ways, by the slider inside one record and by a click on the time bar. In both cases
// the expected time is worked out from the pixel and compared with what the library reports.
TEST_F(PlaybackFleet, TheSliderAndTheTimeBarPlayFromTheChosenTime)
{
    check(0);
    check(1);
    search(24);
    const int row = rowOf(0, QTime(6, 0));
    const Halvo_RecordInfo record = list()->recordOf(row);
    list()->onDoubleClickedRow(list()->model()->index(row, 0));
    ASSERT_TRUE(showsPicture(0));
    page->onActiveWnd(0);
    QSlider *slider = page->slider();
    const int x = slider->width() / 2;
    // Times from before the seek must not satisfy the check below.
    reported.clear();
    // The release alone makes the page seek; no press is sent.
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, slider->height() / 2));
    // The position counts in thousandths of the width. With a width of 400, x is 200 and value
    // 500, so a record of 900 s should go on 450 s after its start; with 401 it is 498 and 448 s.
    const int value = int(double(x) / slider->width() * 1000);
    const qint64 target = record.StartTime + (record.EndTime - record.StartTime) * value / 1000;
    EXPECT_TRUE(reportsNear(256, target, 1))
        << "reported " << reported[256] - record.StartTime << " s, wanted " << target - record.StartTime;

    // The time view, searched afresh: a click on the row of the second
    // channel plays that channel from there in the row's window.
    page->toolPanel()->form()->recordViewList->setCurrentIndex(1);
    ASSERT_EQ(page->currentRecordView(), timeView());
    search(24);
    // Rows follow the order in which results arrive, so the row of channel 1 has to be looked up.
    int clicked = -1;
    for (int r = 0; r < 2; ++r)
        if (timeView()->rowRecords(r).first().Channel == 1)
            clicked = r;
    ASSERT_GE(clicked, 0);
    CTimePanelItem *item = timeView()->timePanel()->item(clicked);
    CTimeAxle *axle = timeView()->timePanel()->axle();
    // xOfTime ends with -3 and timeAtX adds 1, so 2 pixels make up the difference. The exact
    // second does not matter, since the expected time is read back from the same pixel.
    const int clickX = axle->xOfTime(QDateTime(Yesterday, QTime(6, 40))) + 2;
    const QDateTime chosen = axle->timeAtX(clickX);
    ASSERT_EQ(chosen.date(), Yesterday);
    reported.clear();
    // Press and release at one point leave the panel's drag sum at 0, so it counts as a click.
    QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(clickX, 10));
    EXPECT_TRUE(showsPicture(clicked)) << "the row's window plays";
    // A row plays in the window with its own number, row 1 in 257.
    EXPECT_TRUE(reportsNear(256 + clicked, chosen.toSecsSinceEpoch(), 1))
        << "reported " << QDateTime::fromSecsSinceEpoch(reported[256 + clicked]).toString().toStdString() << ", chosen "
        << chosen.toString().toStdString();
}

// Two ticked channels fill rows 0 and 1 and so belong to windows 256 and 257. With sync play on,
// one press of a button has to act on both.
TEST_F(PlaybackFleet, SyncPlayDrivesEveryRowsWindow)
{
    check(1);
    check(3);
    // The time view is chosen before the search, as sync play works on its rows.
    page->toolPanel()->form()->recordViewList->setCurrentIndex(1);
    search(24);
    page->toolPanel()->form()->syncPlay->setChecked(true);
    page->toolPanel()->button(CPlaybackToolBtnPanel::PlayPause)->click();
    ASSERT_TRUE(showsPicture(0));
    ASSERT_TRUE(showsPicture(1));
    // Both must be playing before the next click, or it would not be a pause for the two of them.
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return state(256) == 1 && state(257) == 1; }, 5000));
    page->toolPanel()->button(CPlaybackToolBtnPanel::PlayPause)->click();
    // The status is read directly after the click, for both windows.
    EXPECT_EQ(state(256), 2) << "both pause";
    EXPECT_EQ(state(257), 2);
    page->toolPanel()->button(CPlaybackToolBtnPanel::Stop)->click();
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return state(256) == 0 && state(257) == 0; }, 5000)) << "both stop";
}

// Downloads one whole file with conversion to AVI and then a part of another one as H.264. ffprobe
// counts the frames, so a file that is cut short fails even if it can be opened.
TEST_F(PlaybackFleet, DownloadsByFileAndByTimeEndInFilesFfprobeReads)
{
    // Files of ten seconds, so that downloads end soon.
    const int sim = devsim::Fleet::instance().findByAddress("127.0.0.12", 34567);
    ASSERT_GT(sim, 0);
    devsim::Fleet::instance().update(sim, [](devsim::Device &d) { d.recordFileSeconds = 10; });
    check(2);
    // One minute in files of ten seconds gives six rows, starting at 6:00:00, 6:00:10 and so on to
    // 6:00:50.
    search(6, QDateTime(Yesterday, QTime(6, 0)), QDateTime(Yesterday, QTime(6, 1)));
    // With 1 the download ends as .avi, with 0 it stays H.264.
    CMainIni::setPlaybackDownFormat(1);
    const int row = rowOf(2, QTime(6, 0));
    // The same call does three things by the state of the row: it starts the download, asks about
    // cancelling while that runs, and opens the folder once the file is there.
    list()->onOpenFile(row);
    ASSERT_TRUE(list()->isBusy());
    // The progress reaches the row; a cancel asked and refused leaves it.
    ASSERT_TRUE(SimulatedGrid::waitFor(
        [&] { return list()->model()->item(row, 0)->data(CPlaybackRecordList::ProgressRole).toInt() > 0; }, 10000));
    // Answers the cancel question with 1, which lets the download go on. The hook is removed right
    // after the call so that later boxes do not get this answer.
    CMessageBox::setExecHook([](CMessageBox &) { return 1; });
    list()->onOpenFile(row);
    CMessageBox::setExecHook(nullptr);
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !list()->isBusy(); }, 60000)) << "the download ended";
    // 1000 is the full progress, not a percentage.
    EXPECT_EQ(list()->model()->item(row, 0)->data(CPlaybackRecordList::ProgressRole).toInt(), 1000);
    EXPECT_EQ(list()->rowButtons(row).first()->toolTip(), "Go to File");
    const QString avi = list()->model()->item(row, 0)->data(CPlaybackRecordList::LocalPathRole).toString();
    ASSERT_TRUE(avi.endsWith(".avi")) << avi.toStdString();
    // Conversion goes on after the list has stopped being busy, so the AVI file needs a wait of
    // its own.
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return QFileInfo(avi).size() > 0; }, 30000)) << "converted";
    // Cutting the four characters of .avi gives the name of the H.264 source. Waiting until it is
    // gone lets the conversion finish before the file is probed.
    SimulatedGrid::waitFor([&] { return !QFileInfo::exists(avi.left(avi.size() - 4) + ".h264"); }, 5000);
    const auto seen = probe(avi);
    EXPECT_EQ(seen.at("codec_name"), "h264");
    // 25 frames a second for ten seconds.
    EXPECT_EQ(seen.at("nb_read_frames"), "250") << "the whole ten seconds";
    list()->onOpenFile(row);
    // The folder is opened, not the file itself.
    EXPECT_EQ(opened, QStringList{QFileInfo(avi).absolutePath()});

    // By time: the middle minute of another file, kept as H.264.
    CMainIni::setPlaybackDownFormat(0);
    // The fourth file, from 6:00:30 to 6:00:40, which has not been downloaded yet.
    const int other = rowOf(2, QTime(6, 0, 30));
    ASSERT_GE(other, 0);
    const Halvo_RecordInfo r = list()->recordOf(other);
    // openFileName stays empty, so setPlaybackDialogs fills in the standard one.
    PlaybackDialogs dialogs;
    // Stands in for the modal loop: it fills in the span, confirms and hands back the result that
    // exec would give. The table keeps a copy of the lambda, which refers to r, so r has to live
    // until the function is replaced.
    dialogs.exec = [&r](QDialog &dialog) {
        auto *d = qobject_cast<CDownloadByTimeDialog *>(&dialog);
        // An unexpected dialog counts as rejected, and the busy check below then fails.
        if (!d)
            return 0;
        // From second 2 to second 8 of a file of ten seconds, so neither end falls on a file
        // border.
        d->form()->beginEdit->setDateTime(QDateTime::fromSecsSinceEpoch(r.StartTime + 2));
        d->form()->endEdit->setDateTime(QDateTime::fromSecsSinceEpoch(r.StartTime + 8));
        d->onOK();
        return d->result();
    };
    setPlaybackDialogs(dialogs);
    list()->onTimeDownloadBtnClicked(other);
    // The download starts within the call, since the replaced exec returns at once.
    ASSERT_TRUE(list()->isBusy());
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !list()->isBusy(); }, 60000)) << "the span downloaded";
    const QString name = list()->model()->item(other, 0)->data(CPlaybackRecordList::TimeNameRole).toString();
    ASSERT_FALSE(name.isEmpty());
    // The row stores the bare name, and the full path is formed with the download folder.
    EXPECT_FALSE(name.contains('/')) << "relative to the download folder: " << name.toStdString();
    const QString file = downloads.path() + "/" + name;
    const auto span = probe(file);
    EXPECT_EQ(span.at("codec_name"), "h264");
    EXPECT_EQ(span.at("nb_read_frames"), "150") << "six seconds at 25 frames";
    // The finished dialog's "Open file path".
    dialogs.exec = [](QDialog &dialog) {
        if (auto *done = dialog.findChild<QToolButton *>("CommonToolButton"))
            done->click();
        return 0;
    };
    // The table holds copies, so the changed function has to be set again.
    setPlaybackDialogs(dialogs);
    // The folder of the first download is still listed and would break the comparison.
    opened.clear();
    list()->onTimeDownloadBtnClicked(other);
    EXPECT_EQ(opened, QStringList{QFileInfo(file).absolutePath()});
}

// A scheduled recording of a live window on the disk is found by the local
// tab, plays in window 256 and its folder opens; the file's path is at least
// that many bytes long.
void PlaybackFleet::findAndPlayLocally(const QString &diskPath, int atLeast)
{
    // A live window supplies the recording. It has number 0 in a grid of its own, apart from the
    // page's playback windows, which start at 256.
    live->makeGrid(1, 320, 240);
    live->open(0, 0, "Demo DVR-1");
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return live->isPlaying(0); }, 8000)) << "the live window";
    Halvo_RecordSettings settings{};
    settings.LeaveSpace = 100;
    settings.PackageTime = 1;
    settings.DiskCount = 1;
    FixedText::write(settings.Disks[0], HALVO_RECORD_DISK_TEXT, diskPath);
    ASSERT_EQ(facade->setRecordSettings(&settings), 1);
    Halvo_SelvaneInfo plan{};
    // The present plan is read first, so the fields not set below keep their values.
    facade->getSelvane(0, &plan);
    plan.Wnd = 0;
    plan.Enable = 1;
    plan.DaysOfWeek = 1;
    plan.Begin = plan.End = 0;
    // With each day switched on, the schedule does not depend on the weekday of the test run.
    plan.bDaysWeek = plan.bMon = plan.bTue = plan.bWedn = plan.bThur = plan.bFri = plan.bSat = plan.bSun = 1;
    ASSERT_EQ(facade->setSelvane(&plan), 1);
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return facade->isRecording(0); }, 12000)) << "the schedule records";
    // Gives the recording some length before it is ended.
    SimulatedGrid::waitFor([] { return false; }, 3000);
    // Switching the plan off ends the recording, and the query below waits for the closed file.
    plan.Enable = 0;
    facade->setSelvane(&plan);
    // Starting a day back covers a run just after midnight, and the minute added at the end covers
    // a recording that has only just closed.
    const QDateTime from(QDate::currentDate().addDays(-1), QTime(0, 0)), to = QDateTime::currentDateTime().addSecs(60);
    ASSERT_TRUE(SimulatedGrid::waitFor(
        [&] {
            Halvo_RecordInfo found[4];
            // Tells the query how many entries found has room for.
            int count = 4;
            return facade->queryLocalRecord(dvr, 0, from.toSecsSinceEpoch(), to.toSecsSinceEpoch(), 0, found, &count) >
                   0;
        },
        10000))
        << "the closed recording is indexed";

    // The local tab: the same channel tree, the client's own files.
    QSignalSpy source(page.get(), &CPlaybackWidget::emitChangeDevicesTree);
    page->searchTabs()->setCurrentIndex(1);
    ASSERT_EQ(source.size(), 1);
    EXPECT_EQ(source[0][0].toInt(), 0);
    EXPECT_TRUE(page->toolPanel()->button(CPlaybackToolBtnPanel::PreFrame)->isEnabled()) << "local files step back";
    check(0);
    CPlaybackSearchLocal *panel = page->localSearch();
    panel->form()->beginEdit->setDateTime(from);
    panel->form()->endEdit->setDateTime(to);
    panel->onSearch();
    // No wait here: the rows must be there when onSearch returns, unlike in a device search.
    ASSERT_GE(list()->model()->rowCount(), 1) << "local results arrive before the search returns";
    const Halvo_RecordInfo record = list()->recordOf(0);
    EXPECT_EQ(record.IsDeviceFile, 0);
    // A path too long for the record's field comes as a name the library resolves.
    const QString path = facade->localRecordPath(FixedText::read(record.FileName));
    EXPECT_TRUE(path.startsWith(diskPath)) << path.toStdString();
    // With atLeast 0 this holds for any path; the test with the long folder gives it a real bound.
    EXPECT_GE(path.toUtf8().size(), atLeast);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(list()->model()->item(0, 0)->text(), "Demo DVR");

    // Makes 256 the current window, which is where a double click plays.
    page->onActiveWnd(0);
    list()->onDoubleClickedRow(list()->model()->index(0, 0));
    ASSERT_TRUE(showsPicture(0)) << "the local file plays in window 256";
    int type = 0;
    EXPECT_EQ(facade->getPlaybackStatus(256, &type), 1);
    EXPECT_EQ(type, 3) << "a local file";
    // Paused, a local file steps a frame forward and back and stays paused.
    page->onActiveWnd(0);
    QToolButton *play = page->toolPanel()->button(CPlaybackToolBtnPanel::PlayPause);
    play->click();
    EXPECT_EQ(facade->getPlaybackStatus(256, &type), 2);
    EXPECT_EQ(play->toolTip(), "Play");
    page->toolPanel()->button(CPlaybackToolBtnPanel::NextFrame)->click();
    // Stepping leaves the status at 2, where a device playback would change to 4.
    EXPECT_EQ(facade->getPlaybackStatus(256, &type), 2);
    page->toolPanel()->button(CPlaybackToolBtnPanel::PreFrame)->click();
    EXPECT_EQ(facade->getPlaybackStatus(256, &type), 2);
    play->click();
    EXPECT_EQ(facade->getPlaybackStatus(256, &type), 1) << "resumed";
    EXPECT_EQ(play->toolTip(), "Pause");

    const QList<QToolButton *> buttons = list()->rowButtons(0);
    // The file is already on this computer, so there is no download button, only the way to its
    // folder.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->toolTip(), "Go to File");
    buttons[0]->click();
    EXPECT_EQ(opened, QStringList{QFileInfo(path).absolutePath()});
}

// The ordinary case, with a short temporary folder as the disk and no demand on the length of the
// path.
TEST_F(PlaybackFleet, TheLocalTabFindsTheClientsOwnRecordingsAndPlaysThem)
{
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    findAndPlayLocally(disk.path(), 0);
}

// A disk in a long home folder: the recording's path is longer than a
// record's file-name field and than 260 bytes.
TEST_F(PlaybackFleet, TheLocalTabFindsAndPlaysRecordingsWithLongPaths)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // Fills the folder path up to exactly 230 characters, the slash included: a temporary path of
    // 20 takes 209 times h, as 20 + 1 + 209 = 230. What the library adds below the disk has to
    // bring the file's path to 260 or more.
    const QString disk = temporary.path() + "/" + QString(230 - temporary.path().size() - 1, 'h');
    // The long folder does not exist yet and must be there before it is set as a recording disk.
    ASSERT_TRUE(QDir().mkpath(disk));
    findAndPlayLocally(disk, 260);
}
