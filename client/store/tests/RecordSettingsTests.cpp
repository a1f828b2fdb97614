/*
 * Checks when recording is due and where it goes, with the time passed in as a value so that
 * results don't depend on the clock. Window schedules are decided by SelvaneInfoHolder and weekly
 * device schedules by deviceScheduleRecords; CRecordSettingManager turns both into start and stop
 * callbacks. The two kinds treat the end of a period differently: included for windows, excluded
 * for device channels. The remaining tests cover loading the schedule settings and matching a
 * file's path to a configured disk.
 */
#include "StoresTestSupport.h"

#include "CRecordSettingManager.h"
#include "ClientSettingsKeys.h"

#include <QDateTime>
#include <QSettings>

namespace {

// 2026-03-01 is a Sunday, 2026-03-02 a Monday.
QDateTime local(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Begin and End are seconds of the day. Starting from defaults(7) makes this a record for window
// 7, which is the number the callbacks report. With everyDay off, only the Monday flag can be set,
// so a single day decides the result.
Halvo_SelvaneInfo schedule(bool enable, int begin, int end, bool everyDay = true, bool monday = true)
{
    Halvo_SelvaneInfo info = SelvaneInfoHolder::defaults(7);
    info.Enable = enable ? 1 : 0;
    info.Begin = begin;
    info.End = end;
    info.bDaysWeek = everyDay ? 1 : 0;
    if (!everyDay) {
        info.bMon = monday ? 1 : 0;
        info.bTue = info.bWedn = info.bThur = info.bFri = info.bSat = info.bSun = 0;
    }
    return info;
}

} // namespace

TEST(WindowCheck, RecordsInsideItsDaysAndPeriod)
{
    using D = SelvaneInfoHolder::Decision;
    // For the period 3600 to 7200, 00:59:59 is second 3599 and stops, while 01:00:00 and 02:00:00
    // are seconds 3600 and 7200 and both start. Begin and End both 0 mean the whole day, not an
    // empty period.
    const struct
    {
        const char *name;
        Halvo_SelvaneInfo info;
        const char *now;
        D expected;
    } cases[] = {
        {"whole day by 0 and 0", schedule(true, 0, 0), "2026-03-04T17:45:12", D::Start},
        {"before the period", schedule(true, 3600, 7200), "2026-03-04T00:59:59", D::Stop},
        {"at its begin", schedule(true, 3600, 7200), "2026-03-04T01:00:00", D::Start},
        {"at its end, included", schedule(true, 3600, 7200), "2026-03-04T02:00:00", D::Start},
        {"after the period", schedule(true, 3600, 7200), "2026-03-04T07:00:00", D::Stop},
        {"Monday only, on a Sunday", schedule(true, 0, 86399, false), "2026-03-01T12:00:00", D::Stop},
        {"Monday only, on a Monday", schedule(true, 0, 86399, false), "2026-03-02T12:00:00", D::Start},
        {"switched off", schedule(false, 0, 0), "2026-03-02T12:00:00", D::Stop},
        {"defaults: off", SelvaneInfoHolder::defaults(1), "2026-03-02T12:00:00", D::Stop},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SelvaneInfoHolder holder(c.info.Wnd);
        holder.set(c.info);
        EXPECT_EQ(holder.Apply(local(c.now)), c.expected);
    }
}

// The callbacks write their calls as text into one list, so the final comparison checks the
// arguments, the number of calls and their order at once.
TEST(WindowCheck, AskTheMonitorForTheirWindowWithTheRecordingFolder)
{
    CRecordSettingManager *manager = CRecordSettingManager::Instance();
    std::vector<QString> calls;
    CRecordSettingManager::ScheduleActions actions;
    actions.startWindow = [&](int w, const QByteArray &folder) {
        calls.push_back(QString("start %1 %2").arg(w).arg(QString(folder)));
    };
    actions.stopWindow = [&](int w) { calls.push_back(QString("stop %1").arg(w)); };
    actions.startChannel = [&](int d, int c, const QByteArray &folder) {
        calls.push_back(QString("start %1:%2 %3").arg(d).arg(c).arg(QString(folder)));
    };
    actions.stopChannel = [&](int d, int c) { calls.push_back(QString("stop %1:%2").arg(d).arg(c)); };
    manager->setScheduleActions(actions);
    {
        QMutexLocker lock(&manager->mutex());
        manager->setRecordFolder("/disk/Records/Local Records");
    }
    SelvaneInfoHolder holder(7);
    holder.set(schedule(true, 3600, 7200));
    // 01:30 is second 5400, inside 3600 to 7200, and gives a start; 03:30 is second 12600 and
    // gives a stop.
    manager->ApplyWindow(holder, local("2026-03-04T01:30:00"));
    manager->ApplyWindow(holder, local("2026-03-04T03:30:00"));
    Halvo_SelvaneTimeInfo week;
    std::memset(&week, 0, sizeof week);
    week.DeviceID = 4;
    week.Channel = 2;
    // Days[0] is Sunday. 2026-03-01 therefore starts the channel, and 2026-03-02 stops it because
    // the zeroed Days[1] has no period.
    week.Days[0].Periods[3] = {HALVO_SELVANE_SCHEDULE_BIT, 0, 86399};
    manager->ApplyDeviceSelvane(week, local("2026-03-01T10:00:00"));
    manager->ApplyDeviceSelvane(week, local("2026-03-02T10:00:00"));
    // The manager is a singleton that outlives this test, while the callbacks hold references to
    // the local list. They must be taken out before the function returns.
    manager->setScheduleActions({});
    EXPECT_EQ(calls, (std::vector<QString>{"start 7 /disk/Records/Local Records", "stop 7",
                                           "start 4:2 /disk/Records/Local Records", "stop 4:2"}));
}

TEST(DeviceChannelCheck, RecordsInsideScheduledPeriodsOfTheDay)
{
    // The record type is a set of bits, and the one with value 4 makes a period count: 7 = 4 + 2 +
    // 1 records, 1 and 2 alone don't. The end second is outside the period, so 23:59:59, second
    // 86399, no longer records when the end is 86399.
    const struct
    {
        const char *name;
        int recordType, start, end;
        const char *now;
        bool records;
    } cases[] = {
        {"Sunday period, midday", 4, 0, 86399, "2026-03-01T12:00:00", true},
        {"Sunday period, its last second is excluded", 4, 0, 86399, "2026-03-01T23:59:59", false},
        {"Sunday period, on Monday", 4, 0, 86399, "2026-03-02T12:00:00", false},
        {"alarm-input period", 1, 0, 86399, "2026-03-01T12:00:00", false},
        {"motion period", 2, 0, 86399, "2026-03-01T12:00:00", false},
        {"schedule bit among others", 7, 3600, 7200, "2026-03-01T01:00:00", true},
        {"at the end second", 4, 3600, 7200, "2026-03-01T02:00:00", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Halvo_SelvaneTimeInfo week;
        std::memset(&week, 0, sizeof week);
        week.Days[0].PeriodNum = 0; // not consulted
        week.Days[0].Periods[5] = {c.recordType, c.start, c.end};
        EXPECT_EQ(CRecordSettingManager::deviceScheduleRecords(week, local(c.now)), c.records);
    }
}

TEST(SelvaneSettings, ReadOnlyInTheScheduleProgramFromTheUsersFile)
{
    LibrarySession session("selvanekeys");
    CRecordSettingManager *manager = CRecordSettingManager::Instance();
    const QString file = ClientSettings::configFile(session.Center()->UserFolder());
    const struct
    {
        const char *name;
        int clientType;
        const char *diskNo; // null: the key is missing
        QStringList expected;
        int reserveMiB;
    } cases[] = {
        {"main program changes nothing", HalvoClientType_Torvin, "/a,/b", {"unchanged"}, 5000},
        {"two disks", HalvoClientType_Selvane, "/a,/b", {"/a", "/b"}, 3 * 1024},
        {"empty parts are kept", HalvoClientType_Selvane, "/a,,/b", {"/a", "", "/b"}, 3 * 1024},
        {"key missing: one empty entry", HalvoClientType_Selvane, nullptr, {""}, 3 * 1024},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The block ends the QSettings object, which writes its pending changes to the file,
            // before the manager reads the keys.
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue("Selvane/DiskReserveSpace", 3);
            if (c.diskNo)
                settings.setValue("Selvane/DiskNo", c.diskNo);
            else
                settings.remove("Selvane/DiskNo");
        }
        session.Center()->SetClientType(c.clientType);
        QMutexLocker lock(&manager->mutex());
        // Recognisable old values go in first. The main program must leave them as they are, and
        // the schedule program must replace them even when the key is missing.
        manager->selvaneSettings().diskNo = QStringList{"unchanged"};
        manager->recordSettings().leaveSpace = 5000;
        manager->LoadSelvaneSettings();
        EXPECT_EQ(manager->selvaneSettings().diskNo, c.expected);
        // The stored reserve of 3 GiB comes back as 3 * 1024 = 3072 MiB, while the main program
        // still reports its own 5000 MiB.
        EXPECT_EQ(manager->activeReserveMiB(), c.reserveMiB) << "the schedule program's reserve is GiB";
    }
    session.Center()->SetClientType(HalvoClientType_Torvin);
}

TEST(RecordDisks, TheDiskHoldingAFileIsAConfiguredFolder)
{
    // The empty entry must match nothing, and "/srv/rec" must not claim files of "/srv/rec2" or
    // "/srv/recX", so a match has to end at a folder boundary. The disk is returned as configured,
    // with its trailing slash.
    const QStringList disks{"", "/srv/rec", "/srv/rec2/"};
    const struct
    {
        const char *path;
        const char *disk;
        bool inRecordFolders;
    } cases[] = {
        {"/srv/rec/Records/Local Records/cam/a.avi", "/srv/rec", true},
        {"/srv/rec2/Records/Record Plan/b.h265", "/srv/rec2/", true},
        {"/srv/rec/other/a.avi", "/srv/rec", false},
        {"/srv/rec/Records/Local Records/../../x", "/srv/rec", false},
        {"/srv/recX/Records/Local Records/a.avi", "", false},
        {"C:/Records/Local Records/a.avi", "", false},
    };
    // Being on a disk is not enough for the record folders. The path with "../../x" comes down to
    // /srv/rec/x, which is on the disk but outside Records, so the dots must be resolved before
    // the comparison.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CRecordSettingManager::diskHolding(c.path, disks), QString(c.disk));
        EXPECT_EQ(CRecordSettingManager::isInsideRecordFolders(c.path, disks), c.inRecordFolders);
    }
}
