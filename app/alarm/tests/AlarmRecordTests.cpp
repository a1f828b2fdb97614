/*
 * Sends alarms to the record handle and checks the start and stop calls that reach the scripted
 * library. The handle files one record per channel under the key "device:channel", gives each a
 * window number counted from 394, and reuses idle records before it makes new ones. A record ends
 * through its own timer, whose ticks the tests deliver by hand. The handle is a singleton, so
 * TearDown removes it, and tests that need a clean start remove it in between as well.
 */
#include "AlarmTestSupport.h"
#include "CAlarmRecord.h"
#include "CAlarmRecordHandle.h"

#include <QTimerEvent>

using namespace alarmtest;

namespace {

class AlarmRecordTest : public AlarmFixture
{
protected:
    void TearDown() override
    {
        // Deletes the records and their timers while the scripted library is still in place.
        CAlarmRecordHandle::UnInstance();
        AlarmFixture::TearDown();
    }
    CAlarmRecordHandle *handle() const { return CAlarmRecordHandle::Instance(); }

    void enableRecording(int device, int channel, int type, int seconds)
    {
        // Changes the stored table, which the scripted library reads when it is asked for the
        // settings. Call this before the alarm it is meant for.
        AlarmTypeSetting &e = settingsOf(device, channel).Entries[type];
        e.RecordEnable = 1;
        e.RecordTime = seconds;
    }
    // One tick of a record's own timer, as Qt would deliver it.
    static void tick(CAlarmRecord *record)
    {
        QTimerEvent event(record->timerId());
        QCoreApplication::sendEvent(record, &event);
    }
    // Ticks until the record stops; the number of ticks it took, or -1.
    static int ticksToStop(CAlarmRecord *record, int limit = 100)
    {
        for (int n = 1; n <= limit; ++n) {
            tick(record);
            if (!record->isRunning())
                return n;
        }
        return -1;
    }
    QList<facadetest::ScriptedHalvo::Call> starts() const { return script().callsTo("StartDevAlarmRecord"); }
    QList<facadetest::ScriptedHalvo::Call> stops() const { return script().callsTo("StopDevAlarmRecord"); }
};

TEST_F(AlarmRecordTest, MotionAlarmRecordsItsTimeAndStopsOnTheTickAfter)
{
    CMainIni::setPreRecordTime(4);
    enableRecording(12, 3, 2, 10);
    handle()->onAlarmInfo(alarmOf(12, 3, 2, 0));

    ASSERT_EQ(starts().size(), 1);
    const QVariantList args = starts()[0].args;
    // The expected times are based on the stamp carried by the alarm, read as local time, and not
    // on the clock. The recording reaches from 4 seconds before it, the pre-record time, to 10
    // seconds after it.
    const qint64 now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toSecsSinceEpoch();
    EXPECT_EQ(args, (QVariantList{12, 3, 2, now - 4, now + 10, 394}));

    CAlarmRecord *record = handle()->record("12:3");
    ASSERT_TRUE(record);
    // A repeated alarm while it runs neither restarts nor extends it.
    for (int i = 0; i < 5; ++i)
        tick(record);
    handle()->onAlarmInfo(alarmOf(12, 3, 2, 0));
    EXPECT_EQ(starts().size(), 1);
    // Five ticks were spent before the repeat. Had the repeated alarm restarted the record, eleven
    // would be needed here instead of six.
    EXPECT_EQ(ticksToStop(record), 6); // the eleventh tick in all
    ASSERT_EQ(stops().size(), 1);
    EXPECT_EQ(stops()[0].args, (QVariantList{12, 3, 2, 394}));

    // The next alarm of the channel reuses the record and its window.
    handle()->onAlarmInfo(alarmOf(12, 3, 2, 0));
    ASSERT_EQ(starts().size(), 2);
    EXPECT_EQ(starts()[1].args.last(), 394);
    EXPECT_EQ(handle()->keys(), QStringList{"12:3"});
}

TEST_F(AlarmRecordTest, OnlyTheBeginningOfARecordableTypeWithItsSwitchOnRecords)
{
    // Recordable are the types 1, 2, 3, 7, 8 and 9, and they need both a state that begins the
    // alarm and their switch on. The human case begins with state 2, which is neither of the usual
    // two values.
    const struct
    {
        const char *name;
        int type, state;
        bool switchOn;
        bool records;
    } cases[] = {
        {"video loss begins", 0, 0, true, false},
        {"input begins", 1, 1, true, true},
        {"input ends", 1, 0, true, false},
        {"motion begins", 2, 0, true, true},
        {"motion ends", 2, 1, true, false},
        {"analysis begins", 3, 0, true, true},
        {"blind begins", 4, 0, true, false},
        {"disk full", 5, 0, true, false},
        {"disk error", 6, 0, true, false},
        {"blur begins", 7, 0, true, true},
        {"human begins", 8, 2, true, true},
        {"face begins", 9, 0, true, true},
        {"face ends", 9, 1, true, false},
        {"motion switch off", 2, 0, false, false},
        {"type outside the record", 11, 0, true, false},
    };
    for (const auto &c : cases) {
        // Without a fresh table and handle, a record left by the previous case would add to the
        // key count or swallow the alarm as a repeat.
        m_settings.clear();
        CAlarmRecordHandle::UnInstance();
        // The type indexes the settings entries, so type 11 must not be written there. The case
        // checks that the handle copes with it as well.
        if (c.switchOn && c.type < HALVO_ALARM_TYPES)
            enableRecording(5, 1, c.type, 3);
        const auto before = starts().size();
        handle()->onAlarmInfo(alarmOf(5, 1, c.type, c.state));
        EXPECT_EQ(starts().size() - before, c.records ? 1 : 0) << c.name;
        EXPECT_EQ(handle()->keys().size(), c.records ? 1 : 0) << c.name;
    }
}

TEST_F(AlarmRecordTest, IdleRecordsMoveToTheirNewChannelAndWindowsStayInRange)
{
    enableRecording(1, 0, 2, 1);
    enableRecording(1, 1, 2, 1);
    handle()->onAlarmInfo(alarmOf(1, 0, 2, 0));
    handle()->onAlarmInfo(alarmOf(1, 1, 2, 0));
    ASSERT_EQ(starts().size(), 2);
    EXPECT_EQ(starts()[0].args.last(), 394);
    EXPECT_EQ(starts()[1].args.last(), 395);

    // Channel 0 finishes; channel 7 takes its idle record, filed under 1:7.
    CAlarmRecord *first = handle()->record("1:0");
    // One second of record time ends on the second tick.
    ASSERT_EQ(ticksToStop(first), 2);
    enableRecording(1, 7, 2, 1);
    handle()->onAlarmInfo(alarmOf(1, 7, 2, 0));
    // The same object now serves channel 7 and keeps window 394. Only its key changed, which is
    // why 1:0 is no longer found.
    EXPECT_EQ(handle()->record("1:7"), first);
    EXPECT_EQ(handle()->record("1:0"), nullptr);
    EXPECT_EQ(first->channel(), 7);
    EXPECT_EQ(starts().last().args.last(), 394);
    // Channel 0 alarms again while 1:7 runs: it gets a record of its own
    // instead of being ignored by the one recording another channel.
    handle()->onAlarmInfo(alarmOf(1, 0, 2, 0));
    // The two times are copied from the call itself, so this compares device, channel, type and
    // window. 394 and 395 belong to running records, hence 396.
    EXPECT_EQ(starts().last().args, (QVariantList{1, 0, 2, starts().last().args[3], starts().last().args[4], 396}));

    // Every window number busy: a further channel starts nothing.
    for (int channel = 100; channel < 200; ++channel) {
        enableRecording(2, channel, 2, 30);
        handle()->onAlarmInfo(alarmOf(2, channel, 2, 0));
    }
    int highest = 0;
    for (const auto &call : starts())
        highest = std::max(highest, call.args.last().toInt());
    EXPECT_EQ(highest, CAlarmRecordHandle::LastWindow);
    // The count includes the three records of device 1, which are still running and hold numbers
    // of the same range.
    EXPECT_EQ(handle()->keys().size(), CAlarmRecordHandle::LastWindow - CAlarmRecordHandle::FirstWindow + 1);
}

TEST_F(AlarmRecordTest, RecordTimeOfZeroEndsAtTheFirstTickAndDeletingSendsNoStop)
{
    enableRecording(3, 0, 8, 0);
    enableRecording(3, 1, 8, 30);
    handle()->onAlarmInfo(alarmOf(3, 0, 8, 0));
    handle()->onAlarmInfo(alarmOf(3, 1, 8, 0));
    // A time of 0 follows the same rule as the others, ending on the tick after: 0 seconds on tick
    // 1, 1 second on tick 2.
    EXPECT_EQ(ticksToStop(handle()->record("3:0")), 1);
    // A tick of another timer is not the record's.
    CAlarmRecord *running = handle()->record("3:1");
    QTimerEvent foreign(running->timerId() + 1000);
    QCoreApplication::sendEvent(running, &foreign);
    EXPECT_TRUE(running->isRunning());
    CAlarmRecordHandle::UnInstance();
    // The one stop is that of 3:0. Record 3:1 was deleted while running and sent none.
    EXPECT_EQ(stops().size(), 1);
}

} // namespace
