// The facade as the schedule program runs it (client type 1): alarms record
// instead of sounding, whatever Torvin's alarm switches say.
#include "FacadeTestSupport.h"

#include "CMainIni.h"
#include "SettingsKeys.h"

using namespace facadetest;

namespace {

using ScheduleModeTest = FacadeFixture;

// The switches are stored before the facade starts, so they are already off when it comes up and
// during each alarm.
TEST_F(ScheduleModeTest, EveryAlarmStartsOrStopsALocalAlarmRecording)
{
    using namespace SettingsKeys;
    // Every switch of Torvin's alarm reporting and sounds is off: the schedule
    // program records all the same.
    for (const BoolKey *k : {&VideoLoss, &IOAlarm, &MotionDetect, &VAalarm, &BlindDetect, &DiskFull, &DiskError,
                             &HumanDetect, &FaceDetect, &SoundMD, &SoundIOAlarm})
        CMainIni::setValue(*k, false);
    // The time is later passed as an int, which works because a 2026 date in seconds still fits in
    // 32 signed bits.
    const qint64 now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toSecsSinceEpoch();
    struct Case
    {
        const char *what;
        // Stored settings last from one case to the next, so the case with -1 has to run first;
        // after any other case the key would exist.
        int preRecord; // -1: the key is not stored
        int type, state;
        const char *call;
        qint64 begin, end;
    };
    // A start covers the alarm time minus the pre-record seconds up to 15 seconds after it: with 5
    // stored, now - 5 to now + 15. A stop carries 0 for both times.
    const Case cases[] = {
        {"alarm input starts, no pre-record stored", -1, 1, 0, "StartAlarmRecord", now, now + 15},
        {"motion starts with 5 s pre-record", 5, 2, 0, "StartAlarmRecord", now - 5, now + 15},
        {"a start again for the same channel", 5, 2, 0, "StartAlarmRecord", now - 5, now + 15},
        {"a stored time beyond the field's range", 30, 1, 0, "StartAlarmRecord", now - 30, now + 15},
        {"a type whose switch is off in Torvin", 0, 4, 0, "StartAlarmRecord", now, now + 15},
        {"state 1 stops", 5, 2, 1, "StopAlarmRecord", 0, 0},
        {"any other state stops", 5, 1, 3, "StopAlarmRecord", 0, 0},
    };
    startFacade(HalvoClientType_Selvane);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.preRecord >= 0)
            CMainIni::setValue(PreRecordTime, c.preRecord);
        // The script is not reset between cases, so this index separates the calls of this alarm
        // from those of earlier ones.
        const qsizetype before = script().calls().size();
        // The alarm state travels in the event's data word.
        script().raiseFromWorker(8, c.type, 7, 2, int(now), c.state, 0, 0);
        settle();
        QList<ScriptedHalvo::Call> recording;
        // Matching on the common ending picks up starts and stops alike, so a size of one also
        // proves that the opposite call was not made.
        for (const ScriptedHalvo::Call &call : script().calls().mid(before)) {
            if (call.name.endsWith("AlarmRecord"))
                recording.append(call);
        }
        ASSERT_EQ(recording.size(), 1);
        const ScriptedHalvo::Call call = recording.first();
        EXPECT_EQ(call.name, QByteArray(c.call));
        EXPECT_EQ(call.args, (QVariantList{7, 2, c.type, c.begin, c.end}));
    }
    EXPECT_TRUE(sounds().isEmpty());
    EXPECT_TRUE(logs().isEmpty());
}

// The same kind of event, type 1 with state 0, starts a recording under the other client type. The
// log entry shows the alarm was handled, so the empty call list does not just mean that the event
// got lost.
TEST_F(ScheduleModeTest, TorvinsFacadeRecordsNoAlarmItself)
{
    CMainIni::setValue(SettingsKeys::IOAlarm, true);
    startFacade(HalvoClientType_Torvin);
    script().raiseFromWorker(8, 1, 7, 2, 1000, 0, 0, 0);
    settle();
    EXPECT_TRUE(script().callsTo("StartAlarmRecord").isEmpty());
    EXPECT_FALSE(logs().isEmpty()) << "Torvin logs the alarm";
}

} // namespace
