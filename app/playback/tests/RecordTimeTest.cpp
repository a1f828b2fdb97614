// The record time view: rows per channel, segments by kind and day, play a
// row or from a clicked time, and sync play over every row.
#include "CPlaybackRecordTime.h"
#include "CSkinManager.h"
#include "CTimeAxle.h"
#include "CTimePanel.h"
#include "CTimePanelItem.h"
#include "PlaybackTestSupport.h"

#include <QSignalSpy>

using playbacktest::PlaybackFixture;

namespace {

// A fixed day keeps the expected times independent of the date on which the tests run.
const QDate Day(2026, 3, 4);

// The last argument counts days after Day, so at(5, 0, 0, 1) is 05:00 on 5 March 2026.
QDateTime at(int h, int m = 0, int s = 0, int days = 0)
{
    return QDateTime(Day.addDays(days), QTime(h, m, s));
}

class RecordTime : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        // The arguments are the device number, its name and its channel count. Channels count from
        // 0 but titles from 1, so channel 3 of device 7 is shown as NVR-4.
        addDevice(7, "NVR", 4);
        addDevice(8, "Gate", 2);
        // 256 is the window number of row 0. The other rows follow on from it, so row 2 plays in
        // window 258.
        view = std::make_unique<CPlaybackRecordTime>(256, nullptr);
    }
    void TearDown() override
    {
        // The view must be gone before the base fixture takes down what it set up in SetUp.
        view.reset();
        PlaybackFixture::TearDown();
    }
    // Hands a record to the search slot as a result would arrive. Device and channel are taken
    // from the record itself, so the two cannot disagree.
    void found(const Halvo_RecordInfo &r) { view->onRecordSearched(r.DeviceID, r.Channel, r, 0); }
    CTimePanel *bar() const { return view->timePanel(); }
    QList<QDateTime> startsOf(int row) const
    {
        QList<QDateTime> out;
        for (const auto &r : view->rowRecords(row))
            out << QDateTime::fromSecsSinceEpoch(r.StartTime);
        return out;
    }
    QStringList windows(const QByteArray &call) const
    {
        QStringList out;
        // The first recorded argument of these calls is the window number, kept here as text so
        // that lists compare easily.
        for (const auto &c : script().callsTo(call))
            out << c.args.first().toString();
        return out;
    }

    std::unique_ptr<CPlaybackRecordTime> view;
};

} // namespace

TEST_F(RecordTime, InterleavedResultsGoToTheRowOfTheirOwnChannel)
{
    // The arguments of record are device, channel, kind, start and length in seconds. Kind 3 is
    // expected in the regular colour, 1 in alarm, 2 in motion and 4 in manual.
    found(record(7, 0, 3, at(8), 600));
    found(record(8, 1, 2, at(9), 600));
    found(record(7, 0, 1, at(10), 600)); // the first channel again, after the second
    found(record(7, 3, 4, at(11), 600));
    found(record(8, 1, 3, at(7), 600));
    // Rows are handed out in the order in which channels first appear: 7/0 gets row 0, 8/1 row 1
    // and 7/3 row 2. Within a row the records are sorted by start, so on row 1 the 07:00 record
    // comes before the 09:00 one that arrived first.
    EXPECT_EQ(startsOf(0), (QList<QDateTime>{at(8), at(10)}));
    EXPECT_EQ(startsOf(1), (QList<QDateTime>{at(7), at(9)}));
    EXPECT_EQ(startsOf(2), (QList<QDateTime>{at(11)}));
    // The counter is the index of the last row in use, not the number of rows: three channels give
    // 2, and an empty view gives -1.
    EXPECT_EQ(view->rowCounter(), 2);
    EXPECT_EQ(bar()->rowTitle(0), "(1) NVR-1");
    EXPECT_EQ(bar()->rowTitle(1), "(2) Gate-2");
    EXPECT_EQ(bar()->rowTitle(2), "(3) NVR-4");
    // Segments in their kinds' colours, in arrival order.
    const QList<CTimePanelItem::Segment> &segments = bar()->item(0)->segments();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0].colour, CSkinManager::getColor(16)) << "regular";
    EXPECT_EQ(segments[1].colour, CSkinManager::getColor(18)) << "alarm";
    EXPECT_EQ(bar()->item(1)->segments()[0].colour, CSkinManager::getColor(17)) << "motion";
    EXPECT_EQ(bar()->item(2)->segments()[0].colour, CSkinManager::getColor(15)) << "manual";
    // Every cursor at the earliest start seen when it was set.
    EXPECT_EQ(bar()->item(1)->currentTime(), at(7));
    EXPECT_EQ(view->shownDate(), Day);
}

TEST_F(RecordTime, SegmentsStayOnTheirStartDayAndTheFirstRecordFixesTheDay)
{
    found(record(7, 0, 3, at(23), 7200)); // 23:00 to 01:00 the next day
    found(record(7, 0, 3, at(5, 0, 0, 1), 600));
    const auto &segments = bar()->item(0)->segments();
    ASSERT_EQ(segments.size(), 2);
    // The drawn segment is cut at the last second of its start day, although the record runs on
    // until 01:00.
    EXPECT_EQ(segments[0].end, at(23, 59, 59));
    EXPECT_EQ(view->shownDate(), Day) << "the later day's record does not move the scale";
    EXPECT_EQ(bar()->axle()->baseTime().date(), Day);
}

TEST_F(RecordTime, TwoRecordsOfOneSecondKeepTheLaterBothAreDrawn)
{
    // Both records start at 08:00:00. The row's list holds one record per start second, so the
    // second arrival replaces the first, while the bar simply gains another segment.
    Halvo_RecordInfo first = record(7, 0, 3, at(8), 60), second = record(7, 0, 1, at(8), 120);
    found(first);
    found(second);
    ASSERT_EQ(view->rowRecords(0).size(), 1);
    EXPECT_EQ(view->rowRecords(0).first().Source[0], 1);
    EXPECT_EQ(bar()->item(0)->segments().size(), 2);
}

TEST_F(RecordTime, SixteenChannelsAtMost)
{
    addDevice(9, "Many", 32);
    // Channels 0 to 15 fill rows 0 to 15. Channels 16 to 19 find no row and are dropped without
    // disturbing the earlier ones.
    for (int ch = 0; ch < 20; ++ch)
        found(record(9, ch, 3, at(8), 60));
    EXPECT_EQ(view->rowCounter(), 15);
    EXPECT_EQ(bar()->rowCount(), 16);
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(view->rowRecords(row).first().Channel, row);
}

TEST_F(RecordTime, AClickPlaysTheRowFromThatTimeThroughTheFollowingRecords)
{
    found(record(7, 0, 3, at(8), 600));
    found(record(7, 0, 3, at(9), 600));
    found(record(7, 0, 3, at(10), 600));
    QSignalSpy plays(view.get(), &CPlaybackRecordTime::playRecords);
    // A click inside a record starts with that record, and a click in a gap starts with the next
    // one: 09:30 lies after the 09:10 end of the second record, so only 10:00 is played. Before
    // the first record there is nothing to continue from, and no signal is sent.
    const struct
    {
        const char *name;
        int row;
        QDateTime time;
        QList<QDateTime> played;
    } cases[] = {
        {"before the first record", 0, at(7, 59), {}}, {"inside the first", 0, at(8, 5), {at(8), at(9), at(10)}},
        {"in a gap", 0, at(9, 30), {at(10)}},          {"after the last", 0, at(11), {}},
        {"a row without records", 1, at(8, 5), {}},    {"an invalid time", 0, QDateTime(), {}},
    };
    for (const auto &c : cases) {
        // The spy collects over the whole loop, so it is emptied to count one case at a time.
        plays.clear();
        view->onSeekTime(c.row, c.time);
        if (c.played.isEmpty()) {
            EXPECT_EQ(plays.size(), 0) << c.name;
            continue;
        }
        ASSERT_EQ(plays.size(), 1) << c.name;
        QList<QDateTime> starts;
        for (const auto &r : plays[0][1].value<QList<Halvo_RecordInfo>>())
            starts << QDateTime::fromSecsSinceEpoch(r.StartTime);
        EXPECT_EQ(starts, c.played) << c.name;
        // The clicked time is passed on unchanged, even when it lies in a gap before the first
        // record of the list.
        EXPECT_EQ(plays[0][2].toDateTime(), c.time) << c.name;
    }
}

TEST_F(RecordTime, PlayingARowPlaysItsRecordsFromTheStartAndAClearEmptiesTheRows)
{
    found(record(7, 0, 3, at(9), 600));
    found(record(7, 0, 3, at(8), 600));
    found(record(8, 1, 3, at(8), 600));
    QSignalSpy plays(view.get(), &CPlaybackRecordTime::playRecords);
    // Both records of row 0 are sent in one signal, and the record of row 1 is left out.
    view->onPlayRecord(0);
    ASSERT_EQ(plays.size(), 1);
    EXPECT_EQ(plays[0][0].toInt(), 0);
    EXPECT_EQ(plays[0][1].value<QList<Halvo_RecordInfo>>().size(), 2);
    EXPECT_TRUE(plays[0][2].toDateTime().isNull()) << "from the first record's beginning";
    // Row 2 is on the bar but has no channel, and -1 is no row at all. Both must be ignored rather
    // than used as an index.
    view->onPlayRecord(2);
    view->onPlayRecord(-1);
    EXPECT_EQ(plays.size(), 1) << "rows that were never opened";

    view->onClearRecordList();
    EXPECT_EQ(bar()->rowTitle(1), "(2)");
    EXPECT_TRUE(bar()->item(0)->segments().isEmpty());
    EXPECT_EQ(view->rowCounter(), -1);
    EXPECT_TRUE(view->shownDate().isNull());
    // After a clear, row 0 counts as never opened, so playing it sends nothing.
    view->onPlayRecord(0);
    EXPECT_EQ(plays.size(), 1);
}

TEST_F(RecordTime, AListPlayedFromTheFileListTakesItsRow)
{
    found(record(7, 0, 3, at(8), 600));
    found(record(8, 1, 3, at(8), 600));
    // Row 1 belonged to Gate's channel until now. The list takes the row over: the old record
    // goes, and title, day and cursor follow the first record of the list.
    view->onPlayRecordsDirect(1, {record(7, 0, 1, at(6, 0, 0, 1), 60), record(7, 0, 3, at(7, 0, 0, 1), 60)});
    EXPECT_EQ(view->rowRecords(1).size(), 1) << "only the first record is shown";
    EXPECT_EQ(view->shownDate(), Day.addDays(1)) << "the played record's day";
    EXPECT_EQ(bar()->rowTitle(1), "(2) NVR-1");
    EXPECT_EQ(bar()->item(1)->currentTime(), at(6, 0, 0, 1));
    // The channel's next results go to the row that now shows it.
    found(record(7, 0, 3, at(9), 600));
    // Row 0 still shows its old record of the same channel, but the new result is added only to
    // row 1, the row that was assigned last.
    EXPECT_EQ(view->rowRecords(1).size(), 2);
    EXPECT_EQ(view->rowRecords(0).size(), 1);
}

TEST_F(RecordTime, SyncPlayDrivesEveryRowsWindow)
{
    found(record(7, 0, 3, at(8), 600));
    found(record(7, 1, 3, at(8), 600));
    found(record(8, 0, 3, at(8), 600));
    // State 2 switches sync play on and 0 switches it off, the values of Qt::Checked and
    // Qt::Unchecked.
    view->onSynPlayStateChanged(2);
    QSignalSpy plays(view.get(), &CPlaybackRecordTime::playRecords);
    // One row is asked for, yet each of the three opened rows sends its own signal, in row order.
    view->onPlayRecord(1);
    ASSERT_EQ(plays.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(plays[i][0].toInt(), i);
    plays.clear();
    view->onSeekTime(2, at(8, 3));
    EXPECT_EQ(plays.size(), 3) << "a click plays every row from that time";

    // Slow, fast and pause take a row, while stop and next frame take a window number. With sync
    // on, neither choice matters, and even window 300, which belongs to no row, leads to the same
    // three windows.
    view->onPlaybackSlowed(1);
    view->onPlaybackFasted(0);
    view->onPlayOrPause(2);
    view->StopPlayback(300);
    view->onNextFrame(300);
    const QStringList all{"256", "257", "258"};
    // These names are looked up as text among the recorded calls, so their spelling has to match
    // the recorded one exactly.
    for (const char *call : {"SlowPlayback", "FastPlayback", "PasuePlayback", "StopPlayback", "PlaybackNextFrame"})
        EXPECT_EQ(windows(call), all) << call << ": whatever window is current";

    // Forgets the calls made under sync, which would otherwise be counted again below.
    script().reset();
    view->onSynPlayStateChanged(0);
    view->onPlaybackSlowed(1);
    // Row 9 was never opened, so it must not produce a call for window 265.
    view->onPlaybackSlowed(9);
    view->StopPlayback(300);
    EXPECT_EQ(windows("SlowPlayback"), QStringList{"257"}) << "one row, only when opened";
    EXPECT_EQ(windows("StopPlayback"), QStringList{"300"}) << "the given window";
}
