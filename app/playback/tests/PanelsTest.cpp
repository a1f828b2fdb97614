// The search panels' checks and queries, and the tool panel's display.
#include "CPlaybackSearchDevice.h"
#include "CPlaybackSearchLocal.h"
#include "CPlaybackToolBtnPanel.h"
#include "CSkinManager.h"
#include "PlaybackTestSupport.h"
#include "ui_CPlaybackSearchPanel.h"
#include "ui_CPlaybackToolBtnPanel.h"

#include <QSignalSpy>
#include <QToolButton>

using playbacktest::PlaybackFixture;

namespace {

// The first group of tests checks what a search panel refuses and what it emits, using a tree of
// two devices whose channels are checked by the fixture. Accepted searches are observed only
// through signals: one that empties the record views, then one query per checked channel. The
// second group drives the tool panel alone, feeding it reports through slots and signals and
// reading back tooltips, enabled states and emitted signals. No playback page is involved in
// either group, so the tests themselves play the part of whatever is connected to the panels.
const QDate Day(2026, 3, 4);

// Device 7 has 32 channels, exactly the device search's limit, so a 33rd has to come from device
// 8. The tree is loaded after both devices are added, so that it can list them.
class SearchPanels : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        addDevice(7, "NVR", 32);
        addDevice(8, "DVR", 4);
        loadTree();
    }
};

} // namespace

TEST_F(SearchPanels, TheRecordTypesCarryTheirValuesAndSwatches)
{
    CPlaybackSearchDevice panel(nullptr);
    QComboBox *types = panel.form()->typeList;
    ASSERT_EQ(types->count(), 5);
    const char *texts[] = {"All", "IOAlarm", "MotionAlarm", "Regular", "Manual"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(types->itemText(i), texts[i]);
        // Each row's data equals its index, and this value is what a query carries as its type:
        // choosing row 2 searches for type 2.
        EXPECT_EQ(types->itemData(i).toInt(), i);
    }
    EXPECT_EQ(types->currentIndex(), 0);
    const QImage alarm = types->itemIcon(1).pixmap(20, 20).toImage();
    // The middle pixel is sampled to read the swatch's fill, away from its edges.
    EXPECT_EQ(alarm.pixelColor(10, 10).rgb(), CSkinManager::getColor(18).rgb());
    EXPECT_EQ(types->itemIcon(0).pixmap(20, 20).toImage().pixelColor(10, 10).alpha(), 0) << "All: transparent";
    EXPECT_EQ(panel.beginTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    // The default range is the whole current day, with its last second included.
    EXPECT_EQ(panel.endTime(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
}

TEST_F(SearchPanels, ADeviceSearchChecksItsInputsThenQueriesEveryCheckedChannel)
{
    // The refusals fall into two groups. A bad time range or a running download stops the search
    // before the views are emptied, hence 0 in the emptied column. A wrong number of channels is
    // noticed only afterwards, so the old records are gone although no query follows.
    const struct
    {
        const char *name;
        QDateTime begin, end;
        int viewKind;
        bool downloading;
        int checked; // of device 7, then one of device 8
        const char *toast;
        int emptied;
        int queries;
        // Expected end time after the search. It differs from the entered one only for two days in
        // time mode, where the end is moved to the begin's day and keeps its clock time: 5 March
        // 01:00 becomes 4 March 01:00.
        QDateTime endAfter;
    } cases[] = {
        {"equal times", QDateTime(Day, QTime(8, 0)), QDateTime(Day, QTime(8, 0)), 0, false, 2,
         "The begin time should be earlier than the end time!", 0, 0, QDateTime(Day, QTime(8, 0))},
        {"begin after end", QDateTime(Day, QTime(9, 0)), QDateTime(Day, QTime(8, 0)), 0, false, 2,
         "The begin time should be earlier than the end time!", 0, 0, QDateTime(Day, QTime(8, 0))},
        {"two days in time mode", QDateTime(Day, QTime(23, 0)), QDateTime(Day.addDays(1), QTime(1, 0)), 1, false, 2,
         "Time mode can only search a day of record!", 0, 0, QDateTime(Day, QTime(1, 0))},
        {"two days in list mode", QDateTime(Day, QTime(23, 0)), QDateTime(Day.addDays(1), QTime(1, 0)), 0, false, 2, "",
         1, 2, QDateTime(Day.addDays(1), QTime(1, 0))},
        {"a download runs", QDateTime(Day, QTime(8, 0)), QDateTime(Day, QTime(9, 0)), 0, true, 2,
         "Some record is downloading, please wait", 0, 0, QDateTime(Day, QTime(9, 0))},
        {"nothing checked", QDateTime(Day, QTime(8, 0)), QDateTime(Day, QTime(9, 0)), 0, false, 0,
         "Select Some Channels Please!", 1, 0, QDateTime(Day, QTime(9, 0))},
        {"32 channels", QDateTime(Day, QTime(8, 0)), QDateTime(Day, QTime(9, 0)), 0, false, 32, "", 1, 32,
         QDateTime(Day, QTime(9, 0))},
        {"33 channels", QDateTime(Day, QTime(8, 0)), QDateTime(Day, QTime(9, 0)), 0, false, 33,
         "the selected channel is too much, the selected channel cann't more the 32", 1, 0,
         QDateTime(Day, QTime(9, 0))},
    };
    for (const auto &c : cases) {
        // Reloading clears the checks of the previous case; otherwise the case with nothing
        // checked would still find channels.
        loadTree();
        CPlaybackSearchDevice panel(nullptr);
        // Device 7 supplies at most 32 channels and the rest come from device 8, so 33 becomes 32
        // + 1.
        checkChannels(7, 0, std::min(c.checked, 32));
        if (c.checked > 32)
            checkChannels(8, 0, c.checked - 32);
        panel.onChangeRecordPannelType(c.viewKind);
        panel.form()->beginEdit->setDateTime(c.begin);
        panel.form()->endEdit->setDateTime(c.end);
        // The panel asks its question through a signal with a bool reference. The connection is
        // direct, so the answer is written before the emit returns.
        QObject::connect(&panel, &CPlaybackSearchDevice::isDownloading, &panel,
                         [&c](bool &answer) { answer = c.downloading; });
        QSignalSpy emptied(&panel, &CPlaybackSearchDevice::preSearchRecord);
        QSignalSpy queries(&panel, &CPlaybackSearchDevice::queryRecord);
        QSignalSpy opened(&panel, &CPlaybackSearchDevice::noticeHasSelectedChannels);
        // An accepted search shows no message, so its case expects the empty text left by this
        // call.
        clearToast();
        panel.onSearch();
        EXPECT_EQ(toast(), c.toast) << c.name;
        EXPECT_EQ(emptied.size(), c.emptied) << c.name;
        EXPECT_EQ(queries.size(), c.queries) << c.name;
        // The notice goes out once per accepted search, however many channels are queried.
        EXPECT_EQ(opened.size(), c.queries ? 1 : 0) << c.name;
        EXPECT_EQ(panel.endTime(), c.endAfter) << c.name;
        if (c.queries) {
            EXPECT_EQ(queries[0][0].toLongLong(), 7) << c.name;
            // Reads the second query, so any accepted case added to the table must check at least
            // two channels of device 7, starting at channel 0.
            EXPECT_EQ(queries[1][1].toInt(), 1) << c.name;
            EXPECT_EQ(queries[0][2].toDateTime(), c.begin) << c.name;
            EXPECT_EQ(queries[0][4].toInt(), 0) << c.name;
        }
    }
}

TEST_F(SearchPanels, TimeModeRefusesTwoDaysThenTheMovedEnd)
{
    CPlaybackSearchDevice panel(nullptr);
    checkChannels(8, 0, 1);
    panel.onChangeRecordPannelType(1);
    panel.form()->beginEdit->setDateTime(QDateTime(Day, QTime(23, 0)));
    panel.form()->endEdit->setDateTime(QDateTime(Day.addDays(1), QTime(1, 0)));
    panel.onSearch();
    EXPECT_EQ(toast(), "Time mode can only search a day of record!");
    // The first refusal moved the end to 4 March 01:00, which now lies before the begin at 23:00.
    // Repeating the search unchanged therefore fails the other check.
    panel.onSearch();
    EXPECT_EQ(toast(), "The begin time should be earlier than the end time!");
}

TEST_F(SearchPanels, SearchNumbersRunZeroToNineAndTheTypeGoesFirst)
{
    CPlaybackSearchDevice panel(nullptr);
    // With a single channel checked, each search emits one query, so the list of numbers has one
    // entry per search.
    checkChannels(8, 1, 1);
    panel.form()->beginEdit->setDateTime(QDateTime(Day, QTime(8, 0)));
    panel.form()->endEdit->setDateTime(QDateTime(Day, QTime(9, 0)));
    panel.form()->typeList->setCurrentIndex(2);
    QStringList order;
    QObject::connect(&panel, &CPlaybackSearchDevice::recordTypeSearch, &panel,
                     [&order](int type) { order << QString("type %1").arg(type); });
    QObject::connect(&panel, &CPlaybackSearchDevice::preSearchRecord, &panel, [&order] { order << "empty"; });
    QList<int> numbers;
    QObject::connect(&panel, &CPlaybackSearchDevice::queryRecord, &panel,
                     [&](long, int channel, const QDateTime &, const QDateTime &, int type, int number) {
                         order << QString("query %1 %2").arg(channel).arg(type);
                         numbers << number;
                     });
    // Eleven searches are the fewest that show the wrap: the tenth gets number 9 and the eleventh
    // starts again at 0.
    for (int i = 0; i < 11; ++i)
        panel.onSearch();
    EXPECT_EQ(numbers, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    // Only the first search's signals are compared. The type is announced before the views are
    // emptied, and both come before the query.
    EXPECT_EQ(order.mid(0, 3), (QStringList{"type 2", "empty", "query 1 2"}));
}

TEST_F(SearchPanels, ALocalSearchQueriesTheCheckedChannelsWithoutLimit)
{
    CPlaybackSearchLocal panel(nullptr);
    EXPECT_EQ(panel.objectName(), "PlaybackSearchLocal");
    checkChannels(7, 0, 32);
    // Starts at channel 2 and checks two, so the last query is for channel 3. With the 32 of
    // device 7 that makes 34, a number the device search would refuse.
    checkChannels(8, 2, 2);
    panel.form()->beginEdit->setDateTime(QDateTime(Day, QTime(8, 0)));
    panel.form()->endEdit->setDateTime(QDateTime(Day, QTime(9, 0)));
    QSignalSpy emptied(&panel, &CPlaybackSearchLocal::preSearchRecord);
    QSignalSpy queries(&panel, &CPlaybackSearchLocal::queryRecord);
    QSignalSpy opened(&panel, &CPlaybackSearchLocal::noticeHasSelectedChannels);
    panel.onSearch();
    EXPECT_EQ(emptied.size(), 1);
    ASSERT_EQ(queries.size(), 34);
    EXPECT_EQ(queries.last()[0].toLongLong(), 8);
    EXPECT_EQ(queries.last()[1].toInt(), 3);
    EXPECT_EQ(opened.size(), 1);
}

namespace {

// The panel is created but not shown. Enabled states and tooltips can be read that way, but a test
// that asks for visibility has to show the panel first.
class ToolPanel : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        panel = std::make_unique<CPlaybackToolBtnPanel>(nullptr);
    }
    std::unique_ptr<CPlaybackToolBtnPanel> panel;
};

} // namespace

TEST_F(ToolPanel, SpeedTooltips)
{
    // The factor is the ratio to 1024: 128 gives 1/8 and 8192 gives 8. Both slots get every speed,
    // so each row also shows that a slow speed leaves the fast button's text plain and the other
    // way round. 777 matches no step and leaves both plain.
    const struct
    {
        int speed;
        const char *slow, *fast;
    } cases[] = {{128, "Slow X1/8", "Fast"}, {256, "Slow X1/4", "Fast"}, {512, "Slow X1/2", "Fast"},
                 {1024, "Slow", "Fast"},     {2048, "Slow", "Fast X2"},  {4096, "Slow", "Fast X4"},
                 {8192, "Slow", "Fast X8"},  {777, "Slow", "Fast"}};
    for (const auto &c : cases) {
        panel->onSlowedSpeed(c.speed);
        panel->onFastedSpeed(c.speed);
        EXPECT_EQ(panel->button(CPlaybackToolBtnPanel::Slow)->toolTip(), c.slow) << c.speed;
        EXPECT_EQ(panel->button(CPlaybackToolBtnPanel::Fast)->toolTip(), c.fast) << c.speed;
    }
}

TEST_F(ToolPanel, FrameButtonsFollowTheRecordSourceAndSyncPlay)
{
    const struct
    {
        int source;
        bool sync;
        // Source 1 never allows stepping back, and allows stepping forward only without sync play.
        // Source 0 allows both whatever the sync box says.
        bool previous, next;
    } cases[] = {{1, true, false, false}, {1, false, false, true}, {0, true, true, true}, {0, false, true, true}};
    for (const auto &c : cases) {
        // The box is set before the source is reported, so the buttons are read after a report
        // that could already take it into account.
        panel->form()->syncPlay->setChecked(c.sync);
        panel->onPlaySourceChanged(c.source);
        EXPECT_EQ(panel->button(CPlaybackToolBtnPanel::PreFrame)->isEnabled(), c.previous) << c.source << c.sync;
        EXPECT_EQ(panel->button(CPlaybackToolBtnPanel::NextFrame)->isEnabled(), c.next) << c.source << c.sync;
    }
}

TEST_F(ToolPanel, SplitRowsGiveWindowCountsAndFullScreenReturnsToTheLastSplit)
{
    QSignalSpy counts(panel.get(), &CPlaybackToolBtnPanel::changeWindowMode);
    QSignalSpy full(panel.get(), &CPlaybackToolBtnPanel::emitMaximizeWindow);
    QComboBox *split = panel->form()->splitList;
    EXPECT_EQ(split->currentIndex(), 1);
    // Row 1 is left out because it is the starting row: selecting the current index again emits no
    // change, and the count would not reach 3.
    for (int row : {0, 2, 3})
        split->setCurrentIndex(row);
    ASSERT_EQ(counts.size(), 3);
    EXPECT_EQ(counts[0][0].toInt(), 1);
    EXPECT_EQ(counts[1][0].toInt(), 9);
    EXPECT_EQ(counts[2][0].toInt(), 16);
    // Row 4 asks for full screen instead of a split. It must not replace the remembered row, since
    // leaving full screen goes back to row 3 below.
    split->setCurrentIndex(4);
    EXPECT_EQ(full.size(), 1);
    EXPECT_EQ(counts.size(), 3) << "full screen keeps the count";
    panel->onSetWndModeNum();
    EXPECT_EQ(split->currentIndex(), 3);
}

TEST_F(ToolPanel, TheRecordViewSwitchShowsSyncPlayOnlyForTime)
{
    // Without this, isVisible() would be false for every child, and the checks for hidden widgets
    // would pass whatever the panel did.
    panel->show();
    EXPECT_FALSE(panel->form()->syncPlay->isVisible());
    QSignalSpy kinds(panel.get(), &CPlaybackToolBtnPanel::emitChangeRecordPanelType);
    panel->form()->recordViewList->setCurrentIndex(1);
    EXPECT_TRUE(panel->form()->syncPlay->isVisible());
    EXPECT_TRUE(panel->form()->statusLabel->isVisible());
    panel->form()->recordViewList->setCurrentIndex(0);
    EXPECT_FALSE(panel->form()->syncPlay->isVisible());
    EXPECT_FALSE(panel->form()->statusLabel->isVisible());
    // One signal for each of the two changes, the return to the list included.
    EXPECT_EQ(kinds.size(), 2);
}

TEST_F(ToolPanel, PlayStateAndStopButtonMirrorTheReports)
{
    QToolButton *play = panel->button(CPlaybackToolBtnPanel::PlayPause);
    // The checked state does not follow from the tooltip: the button starts checked with "Play",
    // and further down shows "Play" unchecked.
    EXPECT_TRUE(play->isChecked());
    EXPECT_EQ(play->toolTip(), "Play");
    // The test emits the panel's own signals, because the panel restyles its buttons in response
    // to them. True means that playback is running, so the button now offers to pause.
    emit panel->emitChangedPausedStyle(true);
    EXPECT_EQ(play->toolTip(), "Pause");
    EXPECT_TRUE(play->isChecked());
    EXPECT_TRUE(play->styleSheet().contains("/buttons/PauseNormal.png"));
    emit panel->emitChangedPausedStyleFrame(false);
    EXPECT_EQ(play->toolTip(), "Play");
    EXPECT_FALSE(play->isChecked());
    EXPECT_TRUE(play->styleSheet().startsWith("QToolButton{border:0px;background-image:url("));
    // The stop button is enabled exactly as the signal's argument says.
    emit panel->emitChangedStopedStyle(false);
    EXPECT_FALSE(panel->button(CPlaybackToolBtnPanel::Stop)->isEnabled());
    emit panel->emitChangedStopedStyle(true);
    EXPECT_TRUE(panel->button(CPlaybackToolBtnPanel::Stop)->isEnabled());
}

TEST_F(ToolPanel, ButtonsBecomeSignals)
{
    QSignalSpy slow(panel.get(), &CPlaybackToolBtnPanel::slow), fast(panel.get(), &CPlaybackToolBtnPanel::fast),
        next(panel.get(), &CPlaybackToolBtnPanel::nextFrame), stop(panel.get(), &CPlaybackToolBtnPanel::stop),
        play(panel.get(), &CPlaybackToolBtnPanel::playOrPause);
    // click() does nothing on a disabled button, so this also requires all five to be enabled in a
    // fresh panel. The previous-frame button is not covered.
    for (int id : {CPlaybackToolBtnPanel::Slow, CPlaybackToolBtnPanel::Fast, CPlaybackToolBtnPanel::NextFrame,
                   CPlaybackToolBtnPanel::Stop, CPlaybackToolBtnPanel::PlayPause})
        panel->button(id)->click();
    for (const QSignalSpy *spy : {&slow, &fast, &next, &stop, &play})
        EXPECT_EQ(spy->size(), 1) << spy->signal().toStdString();
}
