/*
 * Feeds alarms to the alarm pop-up and checks what it sends to the scripted library, what its
 * table rows say and which timers it keeps. Each alarm passes through the settings of its device
 * and channel, which decide whether a video window is taken and whether the camera is moved. Time
 * is simulated: the tests send the frame the timer events of a window, so a stay of 20 seconds
 * needs no waiting. The library numbers of the nine windows run from 385 to 393, while the frame's
 * own index runs from 0 to 8.
 */
#include "AlarmTestSupport.h"
#include "CAlarmPreviewFrame.h"
#include "CVideoWnd.h"

#include <QAbstractEventDispatcher>
#include <QStandardItemModel>
#include <QTimerEvent>

using namespace alarmtest;

namespace {

class AlarmPreviewTest : public AlarmFixture
{
protected:
    void SetUp() override
    {
        AlarmFixture::SetUp();
        script().handlers.GetDeviceInfo = [](int device, Halvo_DeviceInfo *out) {
            if (device <= 0 || device > 50)
                return 0;
            *out = Halvo_DeviceInfo{};
            std::snprintf(out->Name, sizeof out->Name, "Camera %d", device);
            return 1;
        };
        // The frame creates its play windows in the constructor, so the scripted library has to be
        // set up by then.
        frame = std::make_unique<CAlarmPreviewFrame>(nullptr, 1);
    }
    void TearDown() override
    {
        frame.reset();
        AlarmFixture::TearDown();
    }
    void showVideo(int device, int channel, int type, int showTime, int ptzType = 0, int ptzParam = 0)
    {
        AlarmTypeSetting &e = settingsOf(device, channel).Entries[type];
        e.ShowVideo = 1;
        e.ShowTime = showTime;
        e.PTZType = ptzType;
        e.PTZParam = ptzParam;
    }
    void alarm(int device, int channel, int type = 2)
    {
        frame->onDeviceAlarm(alarmOf(device, channel, type, beginState(type)));
    }
    void tick(int index)
    {
        // A negative timer id marks a window without a countdown. Ticking such a window fails the
        // test here instead of sending an event that nobody would count.
        const CAlarmPreviewFrame::WindowRecord *r = frame->record(index);
        ASSERT_TRUE(r && r->timerId >= 0) << "window " << index << " counts down nothing";
        QTimerEvent event(r->timerId);
        QCoreApplication::sendEvent(frame.get(), &event);
    }
    // Returns the number of the tick that ended the video, or -1 if the window is still busy after
    // the limit.
    int ticksToClose(int index, int limit = 100)
    {
        for (int n = 1; n <= limit; ++n) {
            tick(index);
            if (!frame->record(index)->busy)
                return n;
        }
        return -1;
    }
    QString cell(int row, int column) const
    {
        QStandardItem *item = frame->tableModel()->item(row, column);
        return item ? item->text() : QString();
    }
    // Counts the timers Qt itself holds for the frame, so a countdown the frame has lost track of
    // shows up as well.
    int liveTimers() const { return int(QAbstractEventDispatcher::instance()->registeredTimers(frame.get()).size()); }
    QList<QVariantList> callArgs(const QByteArray &name) const
    {
        QList<QVariantList> out;
        for (const auto &c : script().callsTo(name))
            out << c.args;
        return out;
    }

    std::unique_ptr<CAlarmPreviewFrame> frame;
};

TEST_F(AlarmPreviewTest, TenChannelsFillTheNineWindowsInOrderAndTheTenthTakesWindowZero)
{
    QList<QVariantList> created = callArgs("CreatePlayWindow");
    ASSERT_EQ(created.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(created[i][0].toInt(), 385 + i);

    // The grid grows in steps and not by single windows: the second alarm opens four cells, the
    // fifth six, the seventh eight and the ninth nine.
    const int grown[] = {1, 4, 4, 4, 6, 6, 8, 8, 9};
    for (int i = 0; i < 10; ++i) {
        showVideo(i + 1, 0, 2, 20);
        alarm(i + 1, 0);
        if (i < 9) {
            EXPECT_EQ(frame->shownCount(), grown[i]) << "alarm " << i;
            EXPECT_EQ(callArgs("StartPreview").last(), (QVariantList{i + 1, 385 + i, 0, 0, 0})) << "alarm " << i;
        }
    }
    EXPECT_TRUE(frame->isVisible());
    // With all nine windows busy, the tenth alarm takes window 0. Its old preview is stopped once,
    // and the new one starts under the same number 385.
    EXPECT_EQ(callArgs("StopPreviewByWnd"), (QList<QVariantList>{{385}}));
    EXPECT_EQ(callArgs("StartPreview").last(), (QVariantList{10, 385, 0, 0, 0}));
    EXPECT_EQ(frame->record(0)->device, 10);
    EXPECT_EQ(cell(0, 1), "Camera 10");
    EXPECT_EQ(frame->tableModel()->rowCount(), 9);
    // The take-over left no countdown of the old video behind.
    EXPECT_EQ(liveTimers(), 9);
}

TEST_F(AlarmPreviewTest, ShowTimeClosesOnTheTickAfterAndARepeatRestartsTheStay)
{
    showVideo(4, 0, 2, 20);
    settingsOf(4, 0).Entries[2].RecordEnable = 1;
    settingsOf(4, 0).Entries[2].RecordTime = 15;
    alarm(4, 0);
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(0, 1), "Camera 4");
    EXPECT_EQ(cell(0, 2), "20 S");
    EXPECT_EQ(cell(0, 3), "0"); // the channel as carried
    EXPECT_EQ(cell(0, 4), "Motion Detect");
    EXPECT_EQ(cell(0, 5), "2026-03-04 05:06:07");
    EXPECT_EQ(cell(0, 6), "15 S");
    EXPECT_EQ(cell(0, 7), "NONE");
    EXPECT_EQ(frame->tableModel()->item(0, 4)->textAlignment(), Qt::AlignCenter);

    // Ten of the 20 ticks are used up before the repeat, so a countdown that merely ran on would
    // need eleven more.
    for (int i = 0; i < 10; ++i)
        tick(0);
    settingsOf(4, 0).Entries[2].ShowTime = 5;
    alarm(4, 0); // same window and video, the stay starts again with the current show time
    // The repeated alarm opens no second preview. It reloads the countdown from the settings as
    // they are now, and 5 seconds end on the sixth tick, just as 20 end on the twenty-first below.
    EXPECT_EQ(callArgs("StartPreview").size(), 1);
    EXPECT_EQ(ticksToClose(0), 6);
    EXPECT_EQ(callArgs("StopPreviewByWnd"), (QList<QVariantList>{{385}}));
    // A closed window keeps its row and number, and the remaining cells fall back to NONE.
    EXPECT_EQ(cell(0, 0), "1");
    for (int c = 1; c < 8; ++c)
        EXPECT_EQ(cell(0, c), "NONE") << c;
    EXPECT_EQ(liveTimers(), 0);

    showVideo(5, 1, 2, 20);
    alarm(5, 1);
    EXPECT_EQ(ticksToClose(0), 21);
}

TEST_F(AlarmPreviewTest, OnlyTheBeginningOfAnAlarmOpensVideoOrMovesTheCamera)
{
    // An input alarm (type 1) ends with state 0, the other types here end with state 1. A state
    // such as 2 that is not the ending value acts like a beginning.
    const struct
    {
        const char *name;
        int type, state;
        bool acts;
    } cases[] = {
        {"input begins", 1, 1, true},      {"input ends", 1, 0, false},       {"motion begins", 2, 0, true},
        {"motion ends", 2, 1, false},      {"video loss begins", 0, 0, true}, {"video loss ends", 0, 1, false},
        {"state 2 of motion", 2, 2, true}, {"state 2 of input", 1, 2, true},  {"face ends", 9, 1, false},
    };
    // Each case gets a device of its own, otherwise a later alarm could count as a repeat of a
    // running video and start no preview.
    int device = 1;
    for (const auto &c : cases) {
        showVideo(device, 0, c.type, 20, 1, 3);
        const auto previews = script().callsTo("StartPreview").size();
        const auto ptz = script().callsTo("SendPTZCtrl").size();
        frame->onDeviceAlarm(alarmOf(device, 0, c.type, c.state));
        EXPECT_EQ(script().callsTo("StartPreview").size() - previews, c.acts ? 1 : 0) << c.name;
        EXPECT_EQ(script().callsTo("SendPTZCtrl").size() - ptz, c.acts ? 1 : 0) << c.name;
        ++device;
    }
}

TEST_F(AlarmPreviewTest, PtzLinkRunsWithoutVideoAndTheRowNamesIt)
{
    settingsOf(6, 2).Entries[2].PTZType = 2;
    settingsOf(6, 2).Entries[2].PTZParam = 4;
    alarm(6, 2);
    // PTZ type 2 is sent as command 28 with the parameter 4. Type 1 further down becomes command
    // 19 and is shown in the row as a preset.
    EXPECT_EQ(callArgs("SendPTZCtrl"), (QList<QVariantList>{{6, 2, 28, 4, 5}}));
    EXPECT_TRUE(callArgs("StartPreview").isEmpty());
    EXPECT_FALSE(frame->isVisible());

    showVideo(6, 3, 1, 20, 1, 7);
    alarm(6, 3, 1);
    EXPECT_EQ(callArgs("SendPTZCtrl").last(), (QVariantList{6, 3, 19, 7, 5}));
    // The first alarm had no video and took no window, so this one is found in row 0.
    EXPECT_EQ(cell(0, 7), "Preset - 7");
    EXPECT_EQ(cell(0, 4), "Exteranl");
}

TEST_F(AlarmPreviewTest, CloseAnswersOfItsOwnWindowsHideItOnceNoneIsBusy)
{
    showVideo(1, 0, 2, 20);
    showVideo(2, 0, 2, 20);
    alarm(1, 0);
    alarm(2, 0);
    ASSERT_EQ(frame->shownCount(), 4);
    // closeFrame ends the video but does not hide the pop-up. That waits for the close answer of
    // the window, and window 1 is still busy when the first answer arrives.
    frame->closeFrame(0);
    frame->onCloseVideo(385);
    EXPECT_TRUE(frame->isVisible()); // window 1 still shows its alarm
    frame->closeFrame(1);
    // A window of a live-view page closing says nothing about the pop-up.
    frame->onCloseVideo(3);
    // No window is busy any more, yet numbers outside 385 to 393 must not hide the frame. The
    // answer for 386 does.
    frame->onCloseVideo(384);
    frame->onCloseVideo(395);
    EXPECT_TRUE(frame->isVisible());
    frame->onCloseVideo(386);
    EXPECT_FALSE(frame->isVisible());
    // Hiding does not shrink the grid, so the next alarm uses window 0 again within the same four
    // cells.
    EXPECT_EQ(frame->shownCount(), 4);
    EXPECT_EQ(liveTimers(), 0);

    showVideo(3, 0, 2, 20);
    alarm(3, 0);
    EXPECT_EQ(callArgs("StartPreview").last(), (QVariantList{3, 385, 0, 0, 0}));
    EXPECT_EQ(frame->shownCount(), 4);
}

TEST_F(AlarmPreviewTest, StopButtonAndTitleCloseEndEveryVideo)
{
    for (int d = 1; d <= 3; ++d) {
        showVideo(d, 0, 2, 20);
        alarm(d, 0);
    }
    frame->onVideoOpration(frame->grid()->GetWnd(1), Btn_Stop);
    EXPECT_FALSE(frame->record(1)->busy);
    frame->onVideoOpration(frame->grid()->GetWnd(2), Btn_Capture);
    EXPECT_TRUE(frame->record(2)->busy);
    // A pointer that belongs to no window of the grid has to be ignored. The list of stops below
    // would show one too many otherwise.
    frame->onVideoOpration(reinterpret_cast<void *>(0x1234), Btn_Stop);

    frame->on_closed_slots();
    // The title close stops the windows still busy, in window order. 386 was ended by its button
    // before and is not stopped a second time.
    EXPECT_EQ(callArgs("StopPreviewByWnd"), (QList<QVariantList>{{386}, {385}, {387}}));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(liveTimers(), 0);
}

} // namespace
