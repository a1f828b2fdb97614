// The playback page over a scripted library: its form, the window a start
// event marks, the play button's choice, the slider's seek, opening a file,
// playing by file, the record-view switch and the search's stop.
#include "CDisplayWidget.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordTime.h"
#include "CPlaybackToolBtnPanel.h"
#include "CPlaybackWidget.h"
#include "CTabWidget.h"
#include "CTimePanel.h"
#include "CTimePanelItem.h"
#include "LiveCalls.h"
#include "PlaybackTestSupport.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using playbacktest::PlaybackFixture;

namespace {

// These tests drive a real playback page through its slots and widgets, while a scripted library
// records the calls it makes and supplies their results. Library events are imitated by calling
// slots such as onStoped and onPlayTimeChanged directly, so a window counts as playing here only
// once a test reports it. Two numberings meet throughout: the library and the current window use
// numbers from 256, while the display, the activation slot and the time rows use indexes from 0.
// Window 257 is therefore index 1. What a test sees depends on the order of its calls, because
// marks, the current window and the slider carry over.
const QDateTime Ten(QDate(2026, 3, 4), QTime(10, 0, 0));

class Page : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first, since the device and the page are both set up on top of
        // it.
        PlaybackFixture::SetUp();
        setLiveCalls(LiveCalls{});
        addDevice(7, "NVR", 4);
        // The second argument is the number of the page's first window, from which all window
        // numbers in these tests follow.
        page = std::make_unique<CPlaybackWidget>(nullptr, 256);
        page->resize(1200, 800);
        page->show();
        // isVisible() is false for a child of a hidden parent, and the seek test needs the
        // slider's real width, so the page has to be on screen before a test body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void TearDown() override
    {
        // The page is destroyed before the live calls and the base fixture are undone, so its
        // destructor still runs in the setting it was built in.
        page.reset();
        resetLiveCalls();
        PlaybackFixture::TearDown();
    }
    // Returns the first argument of every recorded call of that name, in call order. For the play,
    // pause and stop calls that is the window number as text.
    QStringList windows(const QByteArray &call) const
    {
        QStringList out;
        for (const auto &c : script().callsTo(call))
            out << c.args.first().toString();
        return out;
    }
    std::unique_ptr<CPlaybackWidget> page;
};

} // namespace

TEST_F(Page, StartsWithFourWindowsTheListCurrentAndTheViewsHidden)
{
    EXPECT_EQ(page->objectName(), "MainWidget_CPlaybackWidget");
    EXPECT_EQ(page->display()->getWindowMode(), 4);
    EXPECT_EQ(page->currentWnd(), 256);
    EXPECT_EQ(page->currentRecordView(), page->recordList());
    EXPECT_FALSE(page->recordList()->isVisible());
    EXPECT_FALSE(page->recordTime()->isVisible());
    EXPECT_EQ(page->slider()->maximum(), 1000);
    EXPECT_EQ(page->searchTabs()->tabText(0), "Device");
    EXPECT_EQ(page->searchTabs()->tabText(1), "Local");
    EXPECT_EQ(page->searchTabs()->objectName(), "TabSearchRecord");
    EXPECT_EQ(page->recordToggle()->objectName(), "ToggleButton");
    EXPECT_FALSE(page->searchTabs()->tabBar()->usesScrollButtons());
    page->sideToggle()->setChecked(true);
    EXPECT_FALSE(page->searchTabs()->isVisible()) << "the side toggle folds the search tabs away";
}

TEST_F(Page, AStartEventMarksTheWindowTheLibraryNames)
{
    page->onActiveWnd(3);
    ASSERT_EQ(page->currentWnd(), 259);
    // Despite the slot's name, false reports a start and true a stop. The last argument is the
    // library's window number, so 257 marks index 1 although index 3 is current.
    page->onStoped(false, 7, 2, 257);
    // The mark packs the device into the low bits and the channel from bit 24 up: 7 | 2 << 24 is
    // 33554439. Zero means an idle window.
    EXPECT_EQ(page->display()->getWndValue(1), 7 | 2 << 24);
    EXPECT_EQ(page->display()->getWndValue(3), 0) << "not the current window";
    EXPECT_TRUE(page->display()->isChannelShown(7, 2));
    QSignalSpy speed(page.get(), &CPlaybackWidget::playbackFastedSpeed);
    page->onStoped(true, 7, 2, 257);
    EXPECT_EQ(page->display()->getWndValue(1), 0);
    ASSERT_EQ(speed.size(), 1);
    EXPECT_EQ(speed[0][0].toInt(), 1024);
}

TEST_F(Page, ActivatingAWindowResetsTheSpeedDisplayByWhatItPlays)
{
    // Type 3 stands for a local file and 2 for device playback. Only a local file in state 0 or
    // -23 sends the slider back to 0. One in state 1 announces the speed the library gives, and
    // one in state 2 announces nothing.
    const struct
    {
        const char *name;
        int type, state, speed;
        int slider; // -1: left as it was
        QList<int> speeds;
    } cases[] = {
        {"stopped local file", 3, 0, 0, 0, {1024}},
        {"local file not playing", 3, -23, 0, 0, {1024}},
        {"local file at double speed", 3, 1, 2048, -1, {2048}},
        {"paused local file", 3, 2, 0, -1, {}},
        {"device playback", 2, 1, 0, -1, {1024}},
        {"nothing", 0, 0, 0, -1, {1024}},
    };
    for (const auto &c : cases) {
        script().handlers.GetPlaybackStatus = [&c](int, int *type) {
            *type = c.type;
            return c.state;
        };
        script().handlers.GetPlaySpeed = [&c](int) { return c.speed; };
        // A value away from 0 makes a reset visible; rows with -1 expect to find this 500 again.
        page->slider()->setValue(500);
        QSignalSpy fast(page.get(), &CPlaybackWidget::playbackFastedSpeed);
        QSignalSpy slow(page.get(), &CPlaybackWidget::playbackSlowedSpeed);
        page->onActiveWnd(1);
        QList<int> speeds;
        for (const auto &args : fast)
            speeds << args[0].toInt();
        EXPECT_EQ(speeds, c.speeds) << c.name;
        // Both speed signals go out together or not at all; only the fast one's values are
        // compared.
        EXPECT_EQ(slow.size(), fast.size()) << c.name;
        EXPECT_EQ(page->slider()->value(), c.slider < 0 ? 500 : c.slider) << c.name;
    }
}

TEST_F(Page, PlayOnAStoppedWindowStartsTheSelectedRecordNeverPauses)
{
    page->recordList()->onRecordSearched(7, 0, record(7, 0, 3, Ten, 60), 0);
    page->recordList()->view()->selectRow(0);
    script().setResult("PlaybackByFile", 1);
    page->onPlayOrPause();
    page->onPlayOrPause();
    // No start event is reported between the two plays, so the advance comes from the play call
    // itself and not from a mark on the window.
    EXPECT_EQ(windows("PlaybackByFile"), (QStringList{"256", "257"})) << "each play advances the active window";
    EXPECT_TRUE(windows("PasuePlayback").isEmpty());
    // From here the library reports a running playback, which turns the same button into pause. It
    // acts on 258, the window reached after two plays.
    script().handlers.GetPlaybackStatus = [](int, int *type) {
        *type = 2;
        return 1;
    };
    page->onPlayOrPause();
    EXPECT_EQ(windows("PasuePlayback"), QStringList{"258"});
}

TEST_F(Page, PlayByFileRefusesAChannelAlreadyShownAndShowsTheListOnThePlayingRow)
{
    // Marks channel 1 of device 7 as shown in window 258. The refusal below names it channel 2,
    // because messages count channels from 1.
    page->onStoped(false, 7, 1, 258);
    QSignalSpy direct(page->recordTime()->timePanel(), &CTimePanel::currentRowChanged);
    page->onPlaybackRecordsByFile({record(7, 1, 3, Ten, 60)});
    EXPECT_EQ(toast(), "Device NVR channel 2 is playing, close this channel first please");
    EXPECT_TRUE(windows("PlaybackByFile").isEmpty());

    // A list that starts with a local file skips the check.
    script().setResult("PlaybackByFile", 1);
    page->onPlaybackRecordsByFile({record(7, 1, 3, Ten, 60, 0, false), record(7, 1, 3, Ten, 60)});
    EXPECT_EQ(windows("PlaybackByFile"), QStringList{"256"});

    // Channel 0 is not shown anywhere, so this list plays in 257, the window after the one the
    // previous list took. Row 1 of the time view belongs to that window.
    page->onPlaybackRecordsByFile({record(7, 0, 3, Ten, 60)});
    EXPECT_EQ(windows("PlaybackByFile").last(), "257");
    EXPECT_EQ(page->currentWnd(), 258) << "the active window moved on";
    EXPECT_EQ(page->recordTime()->rowRecords(1).size(), 1) << "the row of the window that plays the list";
}

TEST_F(Page, ASliderReleaseSeeksWhereTheHandleIsNot)
{
    QSlider *slider = page->slider();
    const int width = slider->width();
    script().handlers.GetPlaybackStatus = [](int, int *type) {
        *type = 2;
        return 1;
    };
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(width / 4, slider->height() / 2));
    // Repeats the page's arithmetic, including both truncations, so the values match exactly. For
    // a width of 402 the click is at 100, and 100 / 402 * 1000 gives 248.
    const int quarter = int(double(width / 4) / width * 1000);
    EXPECT_EQ(calls("SeekPlayback"), QStringList{QString("SeekPlayback 256,%1").arg(quarter)});
    EXPECT_EQ(slider->value(), quarter);
    // The same spot again: the handle already stands at that value, so no second seek may be sent.
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(width / 4, slider->height() / 2));
    EXPECT_EQ(calls("SeekPlayback").size(), 1) << "already there";
}

TEST_F(Page, OpeningAFileChecksTheWindowAndThePathBytes)
{
    // The longest path accepted: 5 bytes for the folder and 102 for the name.
    chosenPath = "/rec/" + QString(102, 'a'); // 107 bytes
    page->onOpenFile();
    ASSERT_EQ(chooserFilters, QStringList{"Record File(*.h264 *h265 *.avi)"});
    Halvo_RecordInfo played{};
    script().handlers.PlaybackByFile = [&played](int, const Halvo_RecordInfo *records, int, int, int,
                                                 Halvo_PlaybackProgressCallback, void *) {
        // Copies the record, so that its fields can be checked after the call has returned.
        played = records[0];
        return 1;
    };
    page->onOpenFile();
    EXPECT_EQ(FixedText::read(played.FileName), chosenPath);
    EXPECT_EQ(played.IsDeviceFile, 0);
    // This field carries the path's length in bytes.
    EXPECT_EQ(played.Source[2], 107);

    played = Halvo_RecordInfo{};
    // Each of the 51 accented letters takes two bytes in UTF-8, so 5 + 102 + 1 makes 108, one over
    // the limit. A check on characters would let it through with 57.
    chosenPath = "/rec/" + QString(51, QChar(0x00E9)) + "a"; // 57 characters, 108 bytes
    page->onOpenFile();
    EXPECT_EQ(toast(), "Open file failed, the record file path was too long");
    EXPECT_EQ(played.Source[2], 0) << "nothing played";

    // The path is still too long here, yet the other message appears, so the window is checked
    // before the path. It also shows that opening a file left 256 current, where the play button
    // would have moved on.
    page->onStoped(false, 7, 0, 256);
    clearToast();
    page->onOpenFile();
    EXPECT_EQ(toast(), "this window is playing, please close video first");
}

TEST_F(Page, TheRecordViewSwitchMovesThePlayButtonAndTheSlider)
{
    page->recordToggle()->setChecked(true);
    EXPECT_TRUE(page->recordList()->isVisible());
    page->onToggleRecordPanelType(1);
    EXPECT_EQ(page->currentRecordView(), page->recordTime());
    EXPECT_TRUE(page->recordTime()->isVisible());
    EXPECT_FALSE(page->recordList()->isVisible());
    EXPECT_FALSE(page->slider()->isVisible());
    page->onToggleRecordPanelType(0);
    EXPECT_TRUE(page->slider()->isVisible());
    EXPECT_TRUE(page->recordList()->isVisible());
}

TEST_F(Page, ASearchStopsTheFirstSixteenWindowsAndEmptiesBothViews)
{
    // With 64 windows open, a stop loop that followed the window mode would go past 271 and fail
    // the comparison below.
    page->display()->setWindowMode(64);
    page->recordList()->onRecordSearched(7, 0, record(7, 0, 3, Ten, 60), 0);
    page->recordTime()->onRecordSearched(7, 0, record(7, 0, 3, Ten, 60), 0);
    page->onSearchRecord_CloseAllPlayBack();
    QStringList expected;
    for (int w = 256; w < 272; ++w)
        expected << QString::number(w);
    EXPECT_EQ(windows("StopPlayback"), expected);
    EXPECT_EQ(page->recordList()->model()->rowCount(), 0);
    // -1 is the time view's counter when it holds no rows.
    EXPECT_EQ(page->recordTime()->rowCounter(), -1);
}

TEST_F(Page, TheReportedPositionMovesTheCurrentWindowsSliderAndItsRowsCursor)
{
    page->onToggleRecordPanelType(0);
    page->onPlayTimeChanged(256, 420, Ten.toSecsSinceEpoch());
    EXPECT_EQ(page->slider()->value(), 420);
    EXPECT_EQ(page->recordTime()->timePanel()->item(0)->currentTime(), Ten);
    // Window 256 is still current, so a report for 257 must leave the slider alone.
    page->onPlayTimeChanged(257, 900, Ten.toSecsSinceEpoch());
    EXPECT_EQ(page->slider()->value(), 420) << "another window";
    page->onStoped(false, 7, 0, 256);
    // Attached after the start report, so the count covers only what the final report emits.
    QSignalSpy stopStyle(page.get(), &CPlaybackWidget::emitChangedStopedStyle);
    // A position of -1 reports the end of playback: the mark is cleared and the slider returns to
    // 0.
    page->onPlayTimeChanged(256, -1, 0);
    EXPECT_EQ(page->display()->getWndValue(0), 0) << "the stopped window is idle";
    EXPECT_EQ(page->slider()->value(), 0);
    EXPECT_EQ(stopStyle.size(), 1);
}
