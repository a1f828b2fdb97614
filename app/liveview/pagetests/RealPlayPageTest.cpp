// The live-view page's opening of channels and devices over the facade and a
// scripted library: current window, stream choice, memory guard, motion
// area, volume and the automatic opening of logged-in devices.
#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CGlobalData.h"
#include "CMainIni.h"
#include "CVToolBtnPanel.h"
#include "DisplayDraw.h"
#include "IniFile.h"
#include "LivePageFixture.h"

#include <QGroupBox>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using livepagetest::LivePageFixture;
using Calls = std::vector<std::string>;

namespace {

// A motion-detection record as the library fills it.
void fillMotion(char *rec, int channel, bool ruleMode, bool enabled, int rows, int columns,
                const std::vector<uint32_t> &masks)
{
    // Passed to each setter along with the offset, as the size of the record being written.
    const size_t size = CRealPlayWidget::MotionConfigSize;
    RecordField::setUInt8(rec, size, 8, ruleMode ? 1 : 0);
    RecordField::setInt32(rec, size, 24, rows);
    RecordField::setInt32(rec, size, 28, columns);
    // One 32-bit mask per grid row, starting at offset 40; bit k stands for column k, so row 2 is
    // written at 48.
    for (size_t j = 0; j < masks.size(); ++j)
        RecordField::setInt32(rec, size, 40 + j * 4, int32_t(masks[j]));
    // The enable flag is kept per channel, in blocks of 1056 bytes: channel 2 has it at 2728 + 2 *
    // 1056 = 4840.
    RecordField::setUInt8(rec, size, 2728 + size_t(channel) * 1056, enabled ? 1 : 0);
}

} // namespace

// Opens channels and devices on pages and follows the answers. A configuration request lends the
// fixture a buffer, kept in lent; a test fills that buffer as the device would and hands it back
// with reply(), which needs the same device, channel, type and size as the request.
class RealPlayPageTest : public LivePageFixture
{
};

// An open stops the channel first, starts it in the current window and moves the current window
// on, so two quick opens take 64 and 65 and leave 66. By the time the motion areas arrive the
// current window is past both, so they have to be matched by device and channel.
TEST_F(RealPlayPageTest, QuickOpensLandInTheirOwnWindowsAndTheirMotionAreasToo)
{
    CRealPlayWidget page(nullptr, 1); // windows 64..127
    page.onRealPlay(7, 0, 1, 1);
    page.onRealPlay(7, 1, 1, 1);
    EXPECT_EQ(library({"StopPreview", "StartPreview"}),
              (Calls{"StopPreview 7,0", "StartPreview 7,64,0,1,0", "StopPreview 7,1", "StartPreview 7,65,1,1,0"}));
    EXPECT_EQ(page.currentWnd(), 66);

    // The replies come back in the other order: each finds its window.
    page.onMotionArea(7, 1, 1, false, true, 2, 2, {0b01, 0});
    // On a 2 x 2 grid a cell measures 4096 of the window's 8192 units. Both cells in both rows
    // cover the whole window, while the single cell sent for channel 1 covers its top left
    // quarter.
    page.onMotionArea(7, 0, 1, false, true, 2, 2, {0b11, 0b11});
    QRect first, second;
    ASSERT_TRUE(page.display()->drawState().overlay(0, &first));
    ASSERT_TRUE(page.display()->drawState().overlay(1, &second));
    EXPECT_EQ(first, QRect(0, 0, 8192, 8192));
    EXPECT_EQ(second, QRect(0, 0, 4096, 4096));
    EXPECT_FALSE(page.display()->drawState().overlay(2, nullptr));

    // Position 2 is the current window, so an answer wrongly applied to the current one would show
    // up there.
    page.onMotionArea(9, 0, 1, false, true, 2, 2, {1, 1});
    EXPECT_FALSE(page.display()->drawState().overlay(2, nullptr)) << "a channel the page did not open";
}

// The guard trips on high values of the scripted number: a channel still opens at 1150 and is
// refused at 1150.5, a whole device still opens at 1100 and is refused at 1101. A refusal shows
// the toast and must not start a preview.
TEST_F(RealPlayPageTest, ShortMemoryRefusesToOpen)
{
    addDevice(3, 1, "Hall", 2);
    struct Case
    {
        double memory;
        bool device; // a whole device rather than one channel
        bool opens;
    };
    for (const Case &c : {Case{1150, false, true}, Case{1150.5, false, false}, Case{4000, false, false},
                          Case{1100, true, true}, Case{1101, true, false}}) {
        const std::string name = std::to_string(c.memory) + (c.device ? " MB, device" : " MB, channel");
        CRealPlayWidget page(nullptr, 0);
        forget();
        memory = c.memory;
        if (c.device)
            page.onPlayDevice(3, 0);
        else
            page.onRealPlay(3, 0, 0, 1);
        EXPECT_EQ(!library({"StartPreview"}).empty(), c.opens) << name;
        EXPECT_EQ(shown.empty(), c.opens) << name;
        if (!c.opens) {
            EXPECT_EQ(shown.front(), "Memory Not Enough !") << name;
        }
    }
}

// Index 2 gives the first window 2 * 64 = 128 and the motion type 500 + 2 = 502. A type per page
// lets a page recognise the replies to its own requests.
TEST_F(RealPlayPageTest, PageFourOpensInItsFirstWindowThenTheMotionReplyLeavesTheNextOneCurrent)
{
    CRealPlayWidget page(nullptr, 2);
    EXPECT_EQ(page.firstWnd(), 128);
    EXPECT_EQ(page.currentWnd(), 128);
    page.onRealPlay(5, 1, 0, 0);
    EXPECT_EQ(library({"StartPreview"}), (Calls{"StartPreview 5,128,1,0,0"}));
    EXPECT_EQ(own, (Calls{"get 5/1 type 502 size 88220"})) << "the page's own motion type";
    reply(page, 5, 1, 502, 88220, 1);
    EXPECT_EQ(page.currentWnd(), 129);
}

// A cell is 8192 / 22 = 372 units wide and 8192 / 18 = 455 high, rounded down. The three set cells
// start at column 3 and row 2 and span two of each, so the rectangle begins at 1116,910 and
// measures 744 by 910. With the full grid the last cells absorb the rounding, giving 8192 and not
// 22 * 372 = 8184.
TEST_F(RealPlayPageTest, MotionRecordGivesTheOverlayOfTheWindowOpened)
{
    struct Case
    {
        const char *name;
        int result;
        bool ruleMode, enabled;
        int rows, columns;
        std::vector<uint32_t> masks;
        bool overlay; // an overlay remains
        QRect expected;
    };
    const std::vector<uint32_t> grid18(18, 0);
    std::vector<uint32_t> three = grid18;
    // Row 2 has columns 3 and 4 set, row 3 has column 3.
    three[2] = 1u << 3 | 1u << 4;
    three[3] = 1u << 3;
    const Case cases[] = {
        {"three cells of 18 x 22", 1, false, true, 18, 22, three, true, QRect(3 * 372, 2 * 455, 2 * 372, 2 * 455)},
        {"every cell", 1, false, true, 18, 22, std::vector<uint32_t>(18, (1u << 22) - 1), true,
         QRect(0, 0, 8192, 8192)},
        {"no cell set", 1, false, true, 18, 22, grid18, false, {}},
        {"failed read", -5, false, true, 18, 22, three, false, {}},
        {"rule-based detection", 1, true, true, 18, 22, three, false, {}},
        {"detection off for the channel", 1, false, false, 18, 22, three, false, {}},
        {"no grid leaves the overlay", 1, false, true, 0, 22, three, true, QRect(1, 2, 3, 4)},
    };
    for (const Case &c : cases) {
        CRealPlayWidget page(nullptr, 0);
        // Buffers of the page from the previous case must not be counted or filled.
        lent.clear();
        page.onRealPlay(4, 2, 0, 1);
        // It has to be there before the reply: a case that removes the overlay can then be told
        // from the one without a grid, which leaves 1,2,3,4 untouched.
        page.display()->setOverlayRect(0, 1, 2, 3, 4); // what the window showed before
        ASSERT_EQ(lent.size(), 1u) << c.name;
        fillMotion(lent.back(), 2, c.ruleMode, c.enabled, c.rows, c.columns, c.masks);
        reply(page, 4, 2, 500, 88220, c.result);
        QRect r;
        EXPECT_EQ(page.display()->drawState().overlay(0, &r), c.overlay) << c.name;
        if (c.overlay) {
            EXPECT_EQ(r, c.expected) << c.name;
        }
    }
}

// A reply has to match in type, length and buffer address; one mismatch is enough to ignore it,
// and the old overlay stays. The last call passes the same buffer correctly and must still work,
// so a rejected reply may not use up the loan.
TEST_F(RealPlayPageTest, RepliesOfOtherPagesAndStrangeBuffersAreIgnored)
{
    CRealPlayWidget page(nullptr, 0);
    page.onRealPlay(4, 0, 0, 1);
    page.display()->setOverlayRect(0, 1, 2, 3, 4);
    char *mine = lent.back();
    fillMotion(mine, 0, false, true, 1, 1, {1});
    // Has the right size, so the address is the one thing wrong with it.
    std::vector<char> stranger(88220, 0);
    page.onGetDevConfig(4, 0, 501, mine, 88220, 1);            // page 3's type
    page.onGetDevConfig(4, 0, 500, mine, 100, 1);              // wrong length
    page.onGetDevConfig(4, 0, 500, stranger.data(), 88220, 1); // not lent by this page
    QRect r;
    ASSERT_TRUE(page.display()->drawState().overlay(0, &r));
    EXPECT_EQ(r, QRect(1, 2, 3, 4));
    page.onGetDevConfig(4, 0, 500, mine, 88220, 1);
    ASSERT_TRUE(page.display()->drawState().overlay(0, &r));
    EXPECT_EQ(r, QRect(0, 0, 8192, 8192));
}

// With source 0 the proposal is overridden: a layout of 4 gives stream 0, layouts of 9 and 16 give
// stream 1, and 6 and 8 give stream 0 in window 0, with stream 1 in the other windows tried for 6.
// Source 1 keeps the proposal, as in {9, 0, 0, 1, 0}.
TEST_F(RealPlayPageTest, AutoStreamChoosesByLayoutAndWindow)
{
    // The setting is stored per user, so a logged-in name is needed to make the page look into the
    // same file as the test.
    script().handlers.GetLoginedUser = [](Halvo_UserInfo *out) {
        *out = Halvo_UserInfo{};
        FixedText::write(out->Name, "ann");
        return 1;
    };
    IniFile(CMainIni::userSettingsPath(QStringLiteral("ann"))).setValue("Monitor/AutoStream", true);
    struct Case
    {
        int windows, current;
        int proposed, source;
        int expected;
    };
    const Case cases[] = {
        {6, 0, 0, 0, 0}, {6, 1, 0, 0, 1},  {6, 5, 1, 0, 1}, {8, 0, 1, 0, 0}, {4, 3, 1, 0, 0},
        {9, 0, 0, 0, 1}, {16, 7, 0, 0, 1}, {9, 0, 0, 1, 0}, {4, 0, 1, 1, 1}, {6, 0, 1, 1, 1},
    };
    CRealPlayWidget page(nullptr, 0);
    for (const Case &c : cases) {
        page.setWindowMode(c.windows);
        page.setCurrentWnd(c.current);
        EXPECT_EQ(page.chooseStream(c.proposed, c.source), c.expected)
            << c.windows << " windows, window " << c.current << ", stream " << c.proposed << " from source "
            << c.source;
    }
    // The same page has to notice the change. Its current window is 0 after the loop, so this
    // repeats the row {9, 0, 0, 0, 1} and expects 0 where that one gave 1.
    IniFile(CMainIni::userSettingsPath(QStringLiteral("ann"))).setValue("Monitor/AutoStream", false);
    page.setWindowMode(9);
    EXPECT_EQ(page.chooseStream(0, 0), 0) << "AutoStream off keeps the proposal";
}

// Four channels take windows 0 to 3 in order. With four windows the current one wraps round to 0;
// with sixteen it moves on to 4.
TEST_F(RealPlayPageTest, DeviceFillsWindowsFromTheCurrentOne)
{
    addDevice(8, 1, "Recorder", 4);
    struct Case
    {
        int windows;
        int current; // after the fill
    };
    for (const Case &c : {Case{4, 0}, Case{16, 4}}) {
        CRealPlayWidget page(nullptr, 0);
        page.setWindowMode(c.windows);
        forget();
        page.onPlayDevice(8, 1);
        EXPECT_EQ(library({"StartPreview"}), (Calls{"StartPreview 8,0,0,1,1", "StartPreview 8,1,1,1,1",
                                                    "StartPreview 8,2,2,1,1", "StartPreview 8,3,3,1,1"}))
            << c.windows << " windows";
        EXPECT_EQ(page.currentWnd(), c.current) << c.windows << " windows";
    }
}

TEST_F(RealPlayPageTest, AutomaticPlayOpensLoggedInDevicesOfEveryGroup)
{
    addDevice(1, 1, "A", 1);
    // The last argument leaves this device logged out, so it must be skipped in both runs below.
    addDevice(2, 1, "Offline", 1, false);
    addDevice(3, 2, "B", 2);
    CRealPlayWidget page(nullptr, 1);
    page.setWindowMode(16);
    page.onAutoRealPlayDevice();
    EXPECT_EQ(library({"StartPreview"}),
              (Calls{"StartPreview 1,64,0,0,1", "StartPreview 3,65,0,0,1", "StartPreview 3,66,1,0,1"}));
    EXPECT_EQ(page.currentWnd(), 67);

    forget();
    // Carries on at window 67, where the first run stopped, rather than at the page's first
    // window.
    page.onAutoRealPlayByGroup(1, 1);
    EXPECT_EQ(library({"StartPreview"}), (Calls{"StartPreview 1,67,0,1,1"})) << "only the group's logged-in device";
}

// Showing and hiding switch drawing for the range from 64 up to but not including 128. With
// automatic play on, drawing is switched on before the first preview starts.
TEST_F(RealPlayPageTest, ShowingDrawsThePageAndMayOpenEveryDevice)
{
    addDevice(1, 1, "A", 2);
    CRealPlayWidget page(nullptr, 1);
    // Away from the first window on purpose, so that the second half can show that automatic play
    // begins at 64 and not at the current window.
    page.setCurrentWnd(70);
    page.show();
    page.hide();
    EXPECT_EQ(library({"SetPlayRenderStatus", "StartPreview"}),
              (Calls{"SetPlayRenderStatus 64,128,1", "SetPlayRenderStatus 64,128,0"}));

    CMainIni::setAutoRealPlay(true);
    forget();
    page.setCurrentWnd(70);
    page.show();
    EXPECT_EQ(library({"SetPlayRenderStatus", "StartPreview"}),
              (Calls{"SetPlayRenderStatus 64,128,1", "StartPreview 1,64,0,0,1", "StartPreview 1,65,1,0,1"}))
        << "from the page's first window";
    page.hide();
    // The setting is static, not part of the page, so left on it could make later tests open
    // devices when they show a page.
    CMainIni::setAutoRealPlay(false);
}

TEST_F(RealPlayPageTest, VolumeOfTheActiveChannelIsReadAndWritten)
{
    CRealPlayWidget page(nullptr, 1);
    QSignalSpy selected(&page, &CRealPlayWidget::emitSelectDeviceChannel);
    // The second argument packs the device into the low 24 bits and the channel above them; the
    // selection signal must split it again into 9 and 3.
    page.display()->onOpenVideo(65, 9 | 3 << 24);
    page.onActiveWnd(0);
    EXPECT_TRUE(own.empty()) << "an empty window asks for nothing";
    page.onActiveWnd(1);
    EXPECT_EQ(page.currentWnd(), 65);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toLongLong(), 9);
    EXPECT_EQ(selected.at(0).at(1).toInt(), 3);
    EXPECT_EQ(own, (Calls{"get 9/3 type 505 size 2564"}));

    // The lent buffer is the record itself, so writing through this pointer is what the reply
    // delivers. The page keeps its own reference to it until then.
    VolumeConfig *record = reinterpret_cast<VolumeConfig *>(lent.back());
    record->valid = 1;
    record->LeftVolume = 40;
    record->RightVolume = 40;
    reply(page, 9, 3, 505, 2564, 1);
    EXPECT_EQ(page.toolPanel()->volumeConfig().LeftVolume, 40);
    EXPECT_FALSE(page.toolPanel()->volumeGroup()->isHidden());

    page.toolPanel()->volumeSlider()->setValue(70);
    // Keeps the read request out of the comparison with the write.
    own.clear();
    page.onSaveValumeData();
    EXPECT_EQ(own, (Calls{"set 9/3 type 505 size 2564"}));
    // The size is checked before the copy below reads from the buffer.
    ASSERT_EQ(written.size(), 2564);
    VolumeConfig saved{};
    std::memcpy(&saved, written.constData(), sizeof saved);
    EXPECT_EQ(saved.LeftVolume, page.toolPanel()->volumeConfig().LeftVolume);

    struct Case
    {
        int type, result;
        const char *toast; // nullptr: none
    };
    // Success and failure of a volume save each have a toast, the latter with its code. A result
    // for type 504 belongs to another request and must stay silent.
    for (const Case &c :
         {Case{505, 1, "Save Success !"}, Case{505, -12, "Save Fail nRet=-12"}, Case{504, 1, nullptr}}) {
        shown.clear();
        page.onDeviceConfigSaved(9, 3, c.type, c.result);
        EXPECT_EQ(shown, c.toast ? Calls{c.toast} : Calls{}) << c.type << " " << c.result;
    }

    // A failed read hides the volume control.
    page.onActiveWnd(1);
    reply(page, 9, 3, 505, 2564, -1);
    EXPECT_TRUE(page.toolPanel()->volumeGroup()->isHidden());
    EXPECT_EQ(page.toolPanel()->volumeConfig().valid, 0);
}

// Window 0 plays nothing, so there is no device or channel the volume could be written to.
TEST_F(RealPlayPageTest, SavingTheVolumeOfAnEmptyWindowWritesNothing)
{
    CRealPlayWidget page(nullptr, 0);
    page.onSaveValumeData();
    EXPECT_TRUE(own.empty());
}

TEST_F(RealPlayPageTest, LayoutAndToggle)
{
    CRealPlayWidget page(nullptr, 0);
    EXPECT_EQ(page.objectName(), "MainWidget_CRealPlayWidget");
    EXPECT_EQ(page.toolPanel()->objectName(), "VToolBtnPanel");
    EXPECT_EQ(page.toggleButton()->objectName(), "ToggleButton");
    EXPECT_EQ(page.getWindowMode(), 4);
    // Equal minimum and maximum fix the width of the tree, so it does not grow with the page.
    EXPECT_EQ(page.deviceTree()->minimumWidth(), 200);
    EXPECT_EQ(page.deviceTree()->maximumWidth(), 200);
    EXPECT_EQ(library({"IsSupportOpenGL"}).size(), 1u);

    page.show();
    page.toggleButton()->click();
    EXPECT_TRUE(page.deviceTree()->isHidden());
    page.toggleButton()->click();
    EXPECT_FALSE(page.deviceTree()->isHidden());

    // A layout button of the tool panel reaches the display.
    emit page.toolPanel()->changeWindowMode(9);
    EXPECT_EQ(page.getWindowMode(), 9);
}

// Needs no page, as the function is static. With three columns a cell is 2730 units and the last
// one gets 8192 - 5460 = 2732. In the 2 x 4 row the first set row covers columns 1 and 2, giving
// 2048 to 6144, and column 1 is set in both rows, giving the full height, although cell 2 of the
// second row is clear.
TEST(MotionOverlay, SetCellsGiveTheRectangle)
{
    struct Case
    {
        const char *name;
        int rows, columns;
        std::vector<uint32_t> masks;
        QRect expected;
    };
    const Case cases[] = {
        {"no cell set", 3, 3, {0, 0, 0}, QRect(0, 0, 0, 0)},
        {"all of 3x3, last cells take the rest", 3, 3, {7, 7, 7}, QRect(0, 0, 8192, 8192)},
        {"middle cell", 3, 3, {0, 2, 0}, QRect(2730, 2730, 2730, 2730)},
        {"last column and row", 3, 3, {0, 0, 4}, QRect(5460, 5460, 2732, 2732)},
        {"width from the first row, height from the first column", 2, 4, {0b0110, 0b0010}, QRect(2048, 0, 4096, 8192)},
        {"more rows than the grid holds", 40, 1, std::vector<uint32_t>(40, 1), QRect(0, 0, 8192, 8192)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CRealPlayWidget::motionOverlay(c.rows, c.columns, c.masks), c.expected) << c.name;
}

// A channel plays in one window across the pages: its old window 70 is stopped first, then it
// starts in window 0 of the other page. The shared record has to move along, so one playing window
// remains, with index 0.
TEST_F(RealPlayPageTest, AChannelOpenedAgainStopsInTheWindowOfAnyPageThatPlaysIt)
{
    CRealPlayWidget page2(nullptr, 0), page3(nullptr, 1);
    page3.setCurrentWnd(70);
    page3.onRealPlay(6, 2, 0, 1);
    forget();
    page2.onRealPlay(6, 2, 0, 1);
    EXPECT_EQ(library({"StopPreviewByWnd", "StopPreview", "StartPreview"}),
              (Calls{"StopPreviewByWnd 70", "StopPreview 6,2", "StartPreview 6,0,2,0,0"}));
    PreviewWindowInfo playing;
    ASSERT_TRUE(CGlobalData::Instance()->findPlayingChannel(6, 2, playing));
    EXPECT_EQ(playing.windowIndex, 0);
    EXPECT_EQ(CGlobalData::Instance()->playingWindowCount(), 1);
}
