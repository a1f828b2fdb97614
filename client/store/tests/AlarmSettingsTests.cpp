/*
 * Exercises the alarm settings through the exported calls and compares the results with the rows
 * in the database file. Records are generated from a seed, so a value read back tells which store
 * call wrote it. Each test that needs the library opens its own LibrarySession, and restarts it
 * where the store must load again from disk or take up a changed language. Checks by device and
 * channel go through one read helper, while the live-window calls are tested on their own.
 */
#include "StoresTestSupport.h"

#include "AppPaths.h"
#include "FixedText.h"
#include "SafePath.h"
#include "api/CMessageCenter.h"
#include "api/ClientSettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// Builds a record whose fields depend on the seed and the entry number, so mixed-up entries or
// channels show. IgnoredSecond is the usual marker: seed 4, entry 6 gives 4 * 10 + 6 = 46. Seeds
// used within one test should differ, or an old record could pass for a new one.
AlarmTypeSettings customSettings(int seed)
{
    AlarmTypeSettings s;
    // Clears the bytes after each sound file's terminator too; expectSameStored compares whole
    // entries byte by byte and would otherwise fail on leftovers.
    std::memset(&s, 0, sizeof s);
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
        AlarmTypeSetting &e = s.Entries[i];
        e.Type = i;
        e.Enable = (seed + i) % 2;
        e.Sound = 1;
        // The opposite of Enable, so that swapping the two columns would show: with seed 3, entry
        // 0 has Enable 1 and MaxWnd 0.
        e.MaxWnd = (seed + i) % 2 == 0;
        e.WndAlarmTip = 1;
        e.CatchPicEnable = 1;
        e.RecordEnable = i % 2;
        e.ShowVideo = 1;
        e.ShowTime = 30 + seed;
        e.RecordTime = 40 + i;
        e.CatchPicNum = 3;
        e.IgnoredSecond = seed * 10 + i;
        e._nBeginTime = 3600;
        e._nEndTime = 7200 + i;
        e.PTZType = 1;
        e.PTZParam = seed + i;
        std::snprintf(e.SoundFile, sizeof e.SoundFile, "/sounds/s%d-%d.wav", seed, i);
    }
    return s;
}

AlarmTypeSettings read(int device, int channel)
{
    AlarmTypeSettings out;
    std::memset(&out, 0x5A, sizeof out); // the unnamed field must come back as it was
    // A non-fatal check, because GoogleTest's ASSERT macros work only in functions that return
    // void. After a failure the caller still goes on with whatever out holds.
    EXPECT_EQ(Halvo_Client_GetDeviceAlarmSettingConfig(device, channel, &out), 1);
    return out;
}

// Counts rows in the file itself, past the store's memory, and returns the number as text, which
// is why callers compare with "11".
QString rows(const LibrarySession &session, const QString &where = QString())
{
    return runSqlite3(session.Db("alarmSetting.db"), {QStringLiteral("SELECT count(*) FROM Alarm") +
                                                      (where.isEmpty() ? QString() : " WHERE " + where)});
}

// Changes the settings file only. A test that does this in mid-session calls Restart before it
// reads the default sounds again. The local QSettings saves its change at the latest when it is
// destroyed on return.
void setLanguage(const char *language)
{
    QSettings ini(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Local/language"), QString::fromLatin1(language));
}

// An empty name gives a path ending in "/.wav", which is what the first case expects for entry 10.
QString defaultSound(const char *language, const char *name)
{
    return AppPaths::appDir() + "/sound/" + language + "/" + name + ".wav";
}

// Every stored field of two records, the unnamed field left out (never stored).
void expectSameStored(const AlarmTypeSettings &a, const AlarmTypeSettings &b, const std::string &what)
{
    EXPECT_EQ(a.DevID, b.DevID) << what;
    EXPECT_EQ(a.Channel, b.Channel) << what;
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
        AlarmTypeSetting x = a.Entries[i];
        AlarmTypeSetting y = b.Entries[i];
        // Works on copies, so the caller's records stay as they are. read leaves its 0x5A filling
        // in this field while customSettings leaves 0, so without this line equal records would
        // differ.
        x.Reserved2 = y.Reserved2 = 0;
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << what << ", entry " << i;
    }
}

} // namespace

// The language lives in a settings file that outlasts a test, so it is set back to English on both
// sides: a test that ends in another language cannot change the default sounds the next one
// expects.
class AlarmSettings : public ::testing::Test
{
protected:
    void SetUp() override { setLanguage("en"); }
    void TearDown() override { setLanguage("en"); }
};

// The cases share one session and run in the order of the array, each building on the rows before
// it. The first needs an empty table, and the restart and other-user cases read channels stored
// earlier, so moving or removing a case can break later ones. A failed ASSERT leaves only its own
// lambda; the following cases still run.
TEST_F(AlarmSettings, StoreAndReadThroughTheExports)
{
    LibrarySession session("alarms");
    struct Case
    {
        const char *name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a channel never stored gives the defaults and adds no row",
         [&] {
             const AlarmTypeSettings d = read(7, 2);
             EXPECT_EQ(d.DevID, 7);
             EXPECT_EQ(d.Channel, 2);
             for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
                 const AlarmTypeSetting &e = d.Entries[i];
                 EXPECT_EQ(e.Type, i);
                 EXPECT_EQ(e.Enable, 1);
                 EXPECT_EQ(e.Sound, 1);
                 EXPECT_EQ(e.MaxWnd, 0);
                 EXPECT_EQ(e.WndAlarmTip, 1);
                 EXPECT_EQ(e.CatchPicEnable + e.RecordEnable + e.ShowVideo, 0);
                 EXPECT_EQ(e.ShowTime, 20);
                 EXPECT_EQ(e.RecordTime, 20);
                 EXPECT_EQ(e.CatchPicNum + e.IgnoredSecond + e._nBeginTime + e.PTZType, 0);
                 EXPECT_EQ(e._nEndTime, 86399);
                 EXPECT_EQ(e.PTZParam, 1);
                 // The 0x5A filling from read, seen as a four-byte number.
                 EXPECT_EQ(e.Reserved2, 0x5A5A5A5A) << "the caller's unnamed field stays";
             }
             EXPECT_EQ(QString(d.Entries[2].SoundFile), defaultSound("en", "motion"));
             EXPECT_EQ(QString(d.Entries[10].SoundFile), defaultSound("en", ""));
             // Reading defaults must not write: a row here would mean that the get call stored
             // them.
             EXPECT_EQ(rows(session), "0");
         }},
        {"a stored channel reads back exactly, in 11 rows",
         [&] {
             const AlarmTypeSettings s = customSettings(3);
             ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(5, 3, &s), 1);
             // customSettings leaves DevID and Channel at 0; the record read back carries the
             // numbers passed to the set call instead.
             AlarmTypeSettings expected = s;
             expected.DevID = 5;
             expected.Channel = 3;
             expectSameStored(read(5, 3), expected, "device 5 channel 3");
             EXPECT_EQ(rows(session, "DevID=5 AND Channel=3"), "11");
             EXPECT_EQ(
                 runSqlite3(session.Db("alarmSetting.db"),
                            {"SELECT group_concat(Type) FROM (SELECT Type FROM Alarm WHERE DevID=5 ORDER BY Type)"}),
                 "0,1,2,3,4,5,6,7,8,9,10");
         }},
        {"a second store rewrites the rows instead of adding more",
         [&] {
             AlarmTypeSettings s = customSettings(4);
             ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(5, 3, &s), 1);
             // From seed 4 (4 * 10 + 6); the earlier record of seed 3 would give 36.
             EXPECT_EQ(read(5, 3).Entries[6].IgnoredSecond, 46);
             EXPECT_EQ(rows(session, "DevID=5 AND Channel=3"), "11");
         }},
        {"channels at 100 and beyond do not collide with other devices",
         [&] {
             // With a combined key of device * 100 + channel, device 1 channel 100 and device 2
             // channel 0 would both be 200. The seeds 1, 2 and 6 make entry 0 read 10, 20 and 60,
             // so an overwritten channel is noticed.
             const AlarmTypeSettings a = customSettings(1), b = customSettings(2), c = customSettings(6);
             ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(1, 100, &a), 1);
             ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(2, 0, &b), 1);
             ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(1, 255, &c), 1);
             EXPECT_EQ(read(1, 100).Entries[0].IgnoredSecond, 10);
             EXPECT_EQ(read(2, 0).Entries[0].IgnoredSecond, 20);
             EXPECT_EQ(read(1, 255).Entries[0].IgnoredSecond, 60);
             EXPECT_EQ(read(3, 55).Entries[0].IgnoredSecond, 0) << "device 3 channel 55 has key 355 = 1*100+255";
         }},
        {"a sound file of 255 bytes survives",
         [&] {
             AlarmTypeSettings s = customSettings(5);
             // 255 characters and the terminator fill the field, so this is the longest name that
             // fits.
             std::memset(s.Entries[10].SoundFile, 'x', 255);
             s.Entries[10].SoundFile[255] = '\0';
             ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(9, 1, &s), 1);
             EXPECT_EQ(std::string(read(9, 1).Entries[10].SoundFile), std::string(255, 'x'));
         }},
        {"the default sound is stored empty and follows the language",
         [&] {
             AlarmTypeSettings s = customSettings(7);
             // Only entry 2 gets the default path; entry 3 keeps its custom one and must not
             // change with the language.
             FixedText::write(s.Entries[2].SoundFile, defaultSound("en", "motion"));
             ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(8, 0, &s), 1);
             EXPECT_EQ(runSqlite3(session.Db("alarmSetting.db"),
                                  {"SELECT '[' || SoundFile || ']' FROM Alarm WHERE DevID=8 AND Type=2"}),
                       "[]");
             // The language stays French for the remaining cases, which is harmless because they
             // check no sound file; TearDown sets it back.
             setLanguage("fr");
             session.Restart();
             EXPECT_EQ(QString(read(8, 0).Entries[2].SoundFile), defaultSound("fr", "motion"));
             EXPECT_EQ(QString(read(8, 0).Entries[3].SoundFile), "/sounds/s7-3.wav");
         }},
        {"a failed first store reports 0, caches nothing, and does not block the next",
         [&] {
             // Refusing only type 6 makes the failure fall inside the set of 11 rows, so other
             // rows may already be written when it comes. The count of 0 below then shows that
             // they were rolled back.
             ASSERT_EQ(runSqlite3(session.Db("alarmSetting.db"),
                                  {"CREATE TRIGGER refuse BEFORE INSERT ON Alarm WHEN NEW.DevID=99 AND NEW.Type=6 "
                                   "BEGIN SELECT RAISE(ABORT,'refused'); END"}),
                       "");
             const AlarmTypeSettings s = customSettings(8);
             EXPECT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(99, 1, &s), 0);
             EXPECT_EQ(rows(session, "DevID=99"), "0") << "no half-written channel";
             EXPECT_EQ(read(99, 1).Entries[0].IgnoredSecond, 0) << "the defaults, not the refused record";
             // Same refusal again: the call must come back with 0 rather than hang on something
             // the first failure left held.
             EXPECT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(99, 1, &s), 0) << "a second store returns";
             runSqlite3(session.Db("alarmSetting.db"), {"DROP TRIGGER refuse"});
             EXPECT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(99, 1, &s), 1);
             EXPECT_EQ(rows(session, "DevID=99"), "11");
             // Seed 8 gives 80 in entry 0, where the defaults have 0.
             EXPECT_EQ(read(99, 1).Entries[0].IgnoredSecond, 80);
         }},
        {"a null record",
         [&] {
             EXPECT_EQ(Halvo_Client_GetDeviceAlarmSettingConfig(1, 1, nullptr), -2);
             EXPECT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(1, 1, nullptr), 0);
         }},
        {"the settings survive a restart",
         [&] {
             // Reads only channels stored by earlier cases, so the values must now come from the
             // file.
             session.Restart();
             EXPECT_EQ(read(5, 3).Entries[6].IgnoredSecond, 46);
             EXPECT_EQ(read(1, 100).Entries[0].IgnoredSecond, 10);
             EXPECT_EQ(read(2, 0).Entries[0].IgnoredSecond, 20);
             EXPECT_EQ(read(99, 1).Entries[0].IgnoredSecond, 80);
         }},
        {"another user gets their own settings and folder",
         [&] {
             session.Login("someone else");
             EXPECT_EQ(read(5, 3).Entries[6].IgnoredSecond, 0) << "not the first user's";
             AlarmTypeSettings s = customSettings(9);
             ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(5, 3, &s), 1);
             // Counts without a filter: the new user's file holds the one channel just stored and
             // none of the first user's rows.
             EXPECT_EQ(rows(session), "11");
             session.Login("alarms");
             // Still 46 from seed 4; the second user's record of seed 9 would give 96.
             EXPECT_EQ(read(5, 3).Entries[6].IgnoredSecond, 46);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST_F(AlarmSettings, TableHasTheDocumentedColumns)
{
    LibrarySession session("schema");
    const AlarmTypeSettings s = customSettings(1);
    ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(1, 1, &s), 1);
    // Each item is name, type, not-null flag and primary-key position, so "ID INTEGER 0 1" is the
    // key column without NOT NULL. The order of the columns counts as well.
    EXPECT_EQ(
        runSqlite3(session.Db("alarmSetting.db"), {"SELECT group_concat(name || ' ' || type || ' ' || "
                                                   "\"notnull\" || ' ' || pk, ',') FROM pragma_table_info('Alarm')"}),
        "ID INTEGER 0 1,DevID INTEGER 1 0,Channel INTEGER 1 0,Type INTEGER 1 0,Enable INTEGER 1 0,Sound INTEGER 1 "
        "0,SoundFile VARCHAR(256) 1 0,MaxWnd INTEGER 1 0,WndAlarmTip INTEGER 1 0,CatchPicEnable INTEGER 1 "
        "0,CatchPicNum INTEGER 1 0,IgnoredSecond INTEGER 1 0,_nBeginTime INTEGER 1 0,_nEndTime INTEGER 1 "
        "0,RecordEnable INTEGER 1 0,RecordTime INTEGER 1 0,ShowVideo INTEGER 1 0,ShowTime INTEGER 1 0,PTZType "
        "INTEGER 1 0,PTZParam INTEGER 1 0");
    EXPECT_TRUE(runSqlite3(session.Db("alarmSetting.db"), {".schema Alarm"}).contains("AUTOINCREMENT"));
}

// Edits the rows directly in the file and restarts the session, to see how loading treats values
// that the exports did not write.
TEST_F(AlarmSettings, LoadingReadsRowsAsTheStoreDocuments)
{
    LibrarySession session("loading");
    const AlarmTypeSettings s = customSettings(2);
    ASSERT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(4, 2, &s), 1);
    const QString longSound(300, QLatin1Char('y'));
    // The inserted rows copy device and channel from the type 0 row and take a new ID through
    // NULL. Their types, 11 and -1, lie just outside the 11 entries, and 777 in the IgnoredSecond
    // column marks them.
    ASSERT_EQ(runSqlite3(session.Db("alarmSetting.db"),
                         {"UPDATE Alarm SET Enable=7, PTZType=2 WHERE DevID=4 AND Type=1; "
                          "UPDATE Alarm SET SoundFile='" +
                          longSound +
                          "' WHERE DevID=4 AND Type=10; "
                          "INSERT INTO Alarm SELECT NULL,DevID,Channel,11,1,1,'eleven',1,1,1,1,777,1,1,1,1,1,1,1,1 "
                          "FROM Alarm WHERE DevID=4 AND Type=0; "
                          "INSERT INTO Alarm SELECT NULL,DevID,Channel,-1,1,1,'minus',1,1,1,1,777,1,1,1,1,1,1,1,1 "
                          "FROM Alarm WHERE DevID=4 AND Type=0;"}),
              "");
    session.Restart();
    const AlarmTypeSettings r = read(4, 2);
    EXPECT_EQ(r.Entries[1].Enable, 1) << "any non-zero flag is 1";
    EXPECT_EQ(r.Entries[1].PTZType, 2);
    // The 300 characters in the row are cut to 255, leaving room for the terminator.
    EXPECT_EQ(std::string(r.Entries[10].SoundFile), std::string(255, 'y'));
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i)
        EXPECT_NE(r.Entries[i].IgnoredSecond, 777) << "rows of types 11 and -1 are skipped, entry " << i;
    // The genuine type 0 row, 2 * 10 + 0, is still loaded beside the skipped ones.
    EXPECT_EQ(r.Entries[0].IgnoredSecond, 20);
}

TEST_F(AlarmSettings, ByLiveWindow)
{
    LibrarySession session("windows");
    ASSERT_EQ(Halvo_Client_CreatePlayWindow(3, 0x1234, 0), 0);
    PlayWindow *w = CMessageCenter::Instance()->GetPlayWindow(3);
    // The window calls take no device or channel; they use the ones set on the window, here 6 and
    // 120.
    w->SetDeviceId(6);
    w->SetChannel(120);
    AlarmTypeSettings out;
    // The zeros matter at the end: IgnoredSecond is still 0 after the successful get, although the
    // stored record has 30 to 40 there.
    std::memset(&out, 0, sizeof out);
    // Unlike the call by device and channel, which returns 1 with defaults for a channel without
    // rows.
    EXPECT_EQ(Halvo_Client_GetAlarmSettings(3, &out), -1) << "nothing stored for the channel";
    EXPECT_EQ(Halvo_Client_GetAlarmSettings(4, &out), -2) << "window not registered";
    EXPECT_EQ(Halvo_Client_GetAlarmSettings(3, nullptr), -2);
    const AlarmTypeSettings s = customSettings(3);
    // For an unregistered window the set call answers -1, where the get call answers -2.
    EXPECT_EQ(Halvo_Client_SetAlarmSettings(4, &s), -1) << "window not registered";
    ASSERT_EQ(Halvo_Client_SetAlarmSettings(3, &s), 1);
    EXPECT_EQ(rows(session, "DevID=6 AND Channel=120"), "11");
    ASSERT_EQ(Halvo_Client_GetAlarmSettings(3, &out), 1);
    EXPECT_EQ(out.DevID, 6);
    EXPECT_EQ(out.Channel, 120);
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
        EXPECT_EQ(out.Entries[i].Enable, s.Entries[i].Enable) << i;
        EXPECT_EQ(out.Entries[i].MaxWnd, s.Entries[i].MaxWnd) << i;
        EXPECT_STREQ(out.Entries[i].SoundFile, s.Entries[i].SoundFile) << i;
        EXPECT_EQ(out.Entries[i].IgnoredSecond, 0) << "only type, flags and sound are copied";
    }
    // Seed 3, entry 4: the full record was stored, and only the window's get call leaves this
    // field out.
    EXPECT_EQ(read(6, 120).Entries[4].IgnoredSecond, 34) << "the device-channel export sees the same record";
}

// No LibrarySession is opened here, so both calls must answer -1, apart from the 0 of a refused
// store.
TEST_F(AlarmSettings, ExportsNeedTheRunningLibrary)
{
    AlarmTypeSettings out;
    EXPECT_EQ(Halvo_Client_GetDeviceAlarmSettingConfig(1, 1, &out), -1);
    EXPECT_EQ(Halvo_Client_SetDeviceAlarmSettingConfig(1, 1, &out), -1);
}

// The language is an editable setting: whatever it holds, the default sounds
// are looked for in one folder inside the application's sound folder.
TEST_F(AlarmSettings, TheLanguageNeverLeadsOutOfTheSoundFolder)
{
    LibrarySession session("alarms");
    const QString soundRoot = AppPaths::appDir() + QStringLiteral("/sound");
    // Two values climb to parent folders, one holds a separator and the last is an ordinary name
    // with an underscore; all go through the same checks.
    for (const char *language : {"../../../../tmp/x", "..", "a/b", "en_US"}) {
        setLanguage(language);
        session.Restart();
        // No test here stores device 3 channel 0, so this is the default sound, built from the
        // language just set.
        const QString sound = QString::fromLocal8Bit(read(3, 0).Entries[2].SoundFile);
        EXPECT_TRUE(SafePath::isInside(soundRoot, sound)) << language << ": " << sound.toStdString();
        // Being inside the sound folder is not enough: the file must lie exactly one level below
        // it, in the folder that SafePath::component makes of the language.
        EXPECT_EQ(QFileInfo(sound).dir().absolutePath(),
                  QDir::cleanPath(soundRoot) + QLatin1Char('/') + SafePath::component(QString::fromLatin1(language)))
            << language;
        EXPECT_EQ(QFileInfo(sound).fileName(), QStringLiteral("motion.wav"));
    }
}
