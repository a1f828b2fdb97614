/*
 * Pins the log entries that the OperationLogEntry functions build, field by field, and the
 * arguments for which they build none. One table pairs builder calls with expected fields, a
 * second lists calls that must return an empty optional, and a loop over each table runs the
 * calls. The moment is passed in as a fixed value, so the date fields can be compared exactly. The
 * last test reads logSavingDays from the settings file of the named user.
 */
#include "FixedText.h"
#include "IniFile.h"
#include "OperationLogEntry.h"
#include "ShellTestSupport.h"

#include <functional>

namespace E = OperationLogEntry;

namespace {

// expectEntry repeats this moment as plain numbers, so a change here must be made there too.
const QDateTime Now(QDate(2026, 3, 14), QTime(9, 26, 53));

// A -1 here is a value the entry must hold, as for login, which takes no device or channel; it
// does not mean that the field is skipped.
struct Expected
{
    int sub, device, channel, status;
    QString info;
};

// The checks are non-fatal, so one run reports every wrong field of an entry, and name tells which
// row it belongs to.
void expectEntry(const Halvo_LogInfo &e, const Expected &x, const char *name)
{
    EXPECT_EQ(e.LogType, 0) << name;
    EXPECT_EQ(e.SubLogType, x.sub) << name;
    EXPECT_EQ(e.DeviceID, x.device) << name;
    EXPECT_EQ(e.ChannelID, x.channel) << name;
    EXPECT_EQ(e.Status, x.status) << name;
    EXPECT_EQ(FixedText::read(e.Info), x.info) << name;
    EXPECT_EQ(e.Year, 2026) << name;
    EXPECT_EQ(e.Month, 3) << name;
    EXPECT_EQ(e.Day, 14) << name;
    EXPECT_EQ(e.Hour, 9) << name;
    EXPECT_EQ(e.Minute, 26) << name;
    EXPECT_EQ(e.Second, 53) << name;
    EXPECT_EQ(e.Reserved1, 0) << name;
    EXPECT_EQ(e.Reserved2, 0) << name;
    EXPECT_EQ(e.AlarmState, 0) << name;
}

} // namespace

TEST(OperationLogEntry, EachWriterFillsItsEntry)
{
    const QDateTime begin(QDate(2026, 3, 1), QTime(8, 0, 5));
    const QDateTime end(QDate(2026, 3, 1), QTime(9, 30, 0));
    // Only the name is cut, to 64 characters: with the 12-character prefix "View Name : " the
    // stored text has 76.
    const QString longName(80, QChar('n'));
    // A playback state other than 0 or 1 still gives an entry, with subtype 0. The view name
    // holding "%1" must come out as typed, not be filled in as a placeholder.
    struct Case
    {
        const char *name;
        // The optional return type fits both kinds of builder: those that may give no entry and
        // those, such as login, that return a plain one.
        std::function<std::optional<Halvo_LogInfo>()> build;
        Expected expected;
    } cases[] = {
        {"playback start, local", [] { return E::playback(Now, 7, 2, 0, 0); }, {9, 7, 2, 7, "Local Playback"}},
        {"playback stop, device", [] { return E::playback(Now, 7, 2, 1, 1); }, {10, 7, 2, 7, "Device Playback"}},
        {"playback other state, other kind", [] { return E::playback(Now, 7, 2, 5, 2); }, {0, 7, 2, 7, "Unknow"}},
        {"ptz", [] { return E::ptz(Now, 4, 1); }, {16, 4, 1, 4, ""}},
        {"sound open", [] { return E::sound(Now, 4, 1, 1); }, {12, 4, 1, 4, ""}},
        {"sound close", [] { return E::sound(Now, 4, 1, 0); }, {13, 4, 1, 4, ""}},
        {"sound other state", [] { return E::sound(Now, 4, 1, 3); }, {0, 4, 1, 4, ""}},
        {"colour", [] { return E::colour(Now, 4, 3); }, {17, 4, 3, 4, ""}},
        {"login", [] { return E::login(Now); }, {1, -1, -1, -1, ""}},
        {"remove view", [] { return E::removeView(Now, "Lobby"); }, {19, -1, -1, -1, "View Name : Lobby"}},
        {"record start", [] { return E::record(Now, 5, 0, true); }, {7, 5, 0, -1, ""}},
        {"record stop", [] { return E::record(Now, 5, 0, false); }, {8, 5, 0, -1, ""}},
        {"talk start", [] { return E::talk(Now, 6, 1); }, {14, 6, 0, -1, ""}},
        {"talk stop", [] { return E::talk(Now, 6, 0); }, {15, 6, 0, -1, ""}},
        {"preview main", [] { return E::preview(Now, 3, 1, 0); }, {5, 3, 1, -1, "Stream Type:Main Stream"}},
        {"preview sub", [] { return E::preview(Now, 3, 1, 1); }, {5, 3, 1, -1, "Stream Type:Sub Stream"}},
        {"preview stop", [] { return E::preview(Now, 3, 1, 2); }, {6, 3, 1, -1, ""}},
        {"download",
         [&] { return E::download(Now, 8, 4, begin, end); },
         {11, 8, 4, -1, "2026-03-01 08:00:05-09:30:00"}},
        {"save view with %",
         [] { return E::saveView(Now, "50% %1 view"); },
         {18, -1, -1, -1, "View Name : 50% %1 view"}},
        {"call view", [] { return E::callView(Now, "Gate"); }, {20, -1, -1, -1, "View Name : Gate"}},
        {"call view, long name",
         [&] { return E::callView(Now, longName); },
         {20, -1, -1, -1, "View Name : " + QString(64, QChar('n'))}},
        {"device note", [] { return E::deviceNote(Now, 4, "Gate DVR"); }, {26, 4, -1, -1, ""}},
        {"device removed", [] { return E::removeDevice(Now, 9, "Yard"); }, {24, 9, -1, -1, ""}},
    };
    for (const Case &c : cases) {
        const auto entry = c.build();
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(entry.has_value()) << c.name;
        expectEntry(*entry, c.expected, c.name);
    }
    // expectEntry does not look at DeviceName, so the builders that take a device name are checked
    // here, and login for leaving it empty.
    EXPECT_EQ(FixedText::read(E::deviceNote(Now, 4, "Gate DVR").DeviceName), "Gate DVR");
    EXPECT_EQ(FixedText::read(E::removeDevice(Now, 9, "Yard").DeviceName), "Yard");
    EXPECT_EQ(FixedText::read(E::login(Now).DeviceName), "");
}

TEST(OperationLogEntry, NoEntryWhereTheWriterWritesNone)
{
    // These rows lie just outside the accepted values: preview has entries for streams 0 to 2 and
    // talk for 0 and 1.
    struct Case
    {
        const char *name;
        std::function<std::optional<Halvo_LogInfo>()> build;
    } cases[] = {
        {"playback of device 0", [] { return E::playback(Now, 0, 1, 0, 0); }},
        {"playback of device -1", [] { return E::playback(Now, -1, 1, 0, 1); }},
        {"preview stream -1", [] { return E::preview(Now, 3, 1, -1); }},
        {"preview stream 3", [] { return E::preview(Now, 3, 1, 3); }},
        {"talk status 2", [] { return E::talk(Now, 3, 2); }},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(c.build().has_value()) << c.name;
}

class LogSavingDays : public shelltest::FreshDataRoot
{
};

TEST_F(LogSavingDays, ReadFromTheUsersFileWith30WhenMissing)
{
    EXPECT_EQ(E::logSavingDays("carol"), 30);
    {
        IniFile f(CMainIni::userSettingsPath("carol"));
        f.setValue("System/LogSavingdays", 60);
    }
    EXPECT_EQ(E::logSavingDays("carol"), 60);
    // The value saved for carol must not reach dave, who still gets the default.
    EXPECT_EQ(E::logSavingDays("dave"), 30);
}
