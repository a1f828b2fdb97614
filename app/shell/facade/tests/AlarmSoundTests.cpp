/*
 * Checks what an alarm does once it reaches the facade: whether it is logged and which sound file
 * is played. Two tests pass records built by alarmOf() straight to onAlarmInfo, and the last one
 * raises its alarm through the scripted library instead. The fake sounds count their plays and
 * keep playing until finish() is called, so a test has to finish a sound before it can expect that
 * sound again.
 */
#include "FacadeTestSupport.h"

using namespace facadetest;

namespace {

// Only type and state vary between alarms; device 7 and channel 2 stay fixed, so a difference in
// the outcome comes from those two or from the settings.
Halvo_LogInfo alarmOf(int type, int state)
{
    Halvo_LogInfo alarm{};
    alarm.LogType = 1;
    alarm.SubLogType = type;
    alarm.DeviceID = 7;
    alarm.ChannelID = 2;
    alarm.Status = -1;
    alarm.AlarmState = state;
    return alarm;
}

class AlarmSoundTest : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        // Set after the base SetUp; soundOf() and the path checks rely on this same folder, with
        // its closing slash.
        CGlobalData::Instance()->setSoundPath("/snd/en/");
    }
    // The sound made for a file, or null.
    FakeSound *soundOf(const QString &file) const
    {
        // Players are made on demand, so null here means that no alarm has yet needed this file.
        for (FakeSound *s : sounds())
            if (s->path == "/snd/en/" + file)
                return s;
        return nullptr;
    }
};

// Runs all cases against one facade, so players made for an earlier case live on into later ones.
// Logs, running sounds and switches are therefore reset before each alarm, and plays are judged by
// their increase rather than by their total.
TEST_F(AlarmSoundTest, EachAlarmIsLoggedAndSoundedByItsTypeAndState)
{
    using namespace SettingsKeys;
    const struct
    {
        const char *name;
        int type, state;
        const BoolKey *sound; // switched on for the case, all others off
        bool logged;
        const char *file; // played, or null
    } cases[] = {
        {"video loss starts", 0, 0, &SoundVL, true, "lost.wav"},
        {"video loss ends", 0, 1, &SoundVL, true, nullptr},
        {"external input at 0", 1, 0, &SoundIOAlarm, true, nullptr},
        {"external input at 1", 1, 1, &SoundIOAlarm, true, "outAlarm.wav"},
        {"motion", 2, 0, &SoundMD, false, "motion.wav"},
        {"video analysis", 3, 0, &SoundVA, true, "analyze.wav"},
        {"video analysis under the input switch", 3, 0, &SoundIOAlarm, true, nullptr},
        {"blind", 4, 0, &SoundBD, true, "cover.wav"},
        {"disk full", 5, 2, &SoundDF, true, "diskfull.wav"},
        {"disk error", 6, 0, &SoundDE, true, "diskerror.wav"},
        {"blur", 7, 0, &SoundVL, true, nullptr},
        {"human", 8, 0, &SoundHumanDetect, true, "humanDetect.wav"},
        {"face", 9, 0, &SoundFD, true, "facedetect.wav"},
        {"face with its sound off", 9, 0, nullptr, true, nullptr},
        {"type 10", 10, 0, &SoundFD, true, nullptr},
    };
    const BoolKey *soundSwitches[] = {&SoundVL, &SoundIOAlarm, &SoundMD, &SoundVA,         &SoundBD,
                                      &SoundDF, &SoundDE,      &SoundFD, &SoundHumanDetect};
    for (const auto &c : cases) {
        // Compares addresses, so exactly the case's own switch is on; a null sound matches none
        // and turns them all off.
        for (const BoolKey *k : soundSwitches)
            CMainIni::setValue(*k, k == c.sound);
        // Leaves only this case's entries in the log, which lets the checks below count from zero
        // and read entry 0.
        clearRecords();
        // A sound still playing from an earlier case would not be started again, and the case
        // would wrongly count no play.
        for (FakeSound *s : sounds())
            s->finish();
        // Play counts just before the alarm, in the order of sounds(), for comparison by index
        // afterwards.
        QList<int> playsBefore;
        for (FakeSound *s : sounds())
            playsBefore << s->plays;

        facade()->onAlarmInfo(alarmOf(c.type, c.state));

        EXPECT_EQ(logs().size(), c.logged ? 1 : 0) << c.name;
        if (c.logged && !logs().isEmpty()) {
            EXPECT_EQ(logs()[0].SubLogType, c.type) << c.name;
        }
        int played = 0;
        for (int i = 0; i < sounds().size(); ++i) {
            // A player first made by this alarm has no earlier count and starts from 0. With two
            // players before and three after, index 2 is the new one, and its single play counts
            // as an increase.
            const int before = i < playsBefore.size() ? playsBefore[i] : 0;
            if (sounds()[i]->plays > before) {
                ++played;
                // When no sound is expected the path is compared with the bare folder, so an
                // unexpected play fails here and names the file.
                EXPECT_EQ(sounds()[i]->path, QString("/snd/en/") + (c.file ? c.file : "")) << c.name;
            }
        }
        // Catches both a missing sound and a second one played alongside the expected file.
        EXPECT_EQ(played, c.file ? 1 : 0) << c.name;
    }
}

// Three motion alarms give two plays: the first starts the sound, the second arrives while it
// plays and is ignored, and the third follows finish() and starts it again on the same player.
TEST_F(AlarmSoundTest, APlayingSoundIsNotRestartedAndItsPlayerIsKept)
{
    CMainIni::setValue(SettingsKeys::SoundMD, true);
    facade()->onAlarmInfo(alarmOf(2, 0));
    facade()->onAlarmInfo(alarmOf(2, 0));
    ASSERT_EQ(sounds().size(), 1);
    FakeSound *motion = soundOf("motion.wav");
    // Stops the test here if the player is missing, since the lines below dereference it.
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->plays, 1) << "the second alarm came while the first sound played";

    motion->finish();
    facade()->onAlarmInfo(alarmOf(2, 0));
    EXPECT_EQ(motion->plays, 2);
    EXPECT_EQ(sounds().size(), 1) << "one player per type, made once";
    EXPECT_TRUE(logs().isEmpty()) << "motion alarms are not logged here";
}

TEST_F(AlarmSoundTest, DispatchedAlarmReachesTheSoundSlotOnTheGuiThread)
{
    // Alarms raised through the library are tested with the FaceDetect setting on as well as the
    // sound switch; the tests that call onAlarmInfo directly do not set it.
    CMainIni::setValue(SettingsKeys::FaceDetect, true);
    CMainIni::setValue(SettingsKeys::SoundFD, true);
    // The alarm starts on a worker thread, so its effects are checked only after settle().
    script().raiseFromWorker(8, 9, 7, 2, 1700000000, 0);
    settle();
    ASSERT_NE(soundOf("facedetect.wav"), nullptr);
    EXPECT_EQ(soundOf("facedetect.wav")->plays, 1);
    // Exactly one entry is expected, which also shows that the alarm was not delivered twice.
    ASSERT_EQ(logs().size(), 1);
    EXPECT_EQ(logs()[0].LogType, 1);
    EXPECT_EQ(logs()[0].DeviceID, 7);
}

} // namespace
