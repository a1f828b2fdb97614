// The device's own log through the export against the simulated maker's
// device: every item formatted as its row says, pages of 128 fetched,
// cached and shown again backwards and forwards, and hostile texts copied
// literally inside their fields.
#include "ConfigTestSupport.h"

#include "connectors/DeviceLogFormat.h"

#include <QDateTime>

using namespace configtest;

namespace {

// The first two fields are the device's raw entry, the other four the expected result of
// formatting it.
struct FormatCase
{
    const char *type;
    QByteArray data;
    int subType, subCode;
    QByteArray name, info;
};

// Rows serve twice: they are formatted directly, and SetUp puts row i into the simulated log at
// base + i * 60, where the paging test expects it as entry i of the first page. There must
// therefore be no more than 128 rows. A further row of sub type 2 would also change the two
// configuration saves that the search by type expects.
const FormatCase kFormats[] = {
    {"ShutDown", "Abnormal[3]", 1, 0, "", "Abnormal"},
    {"ShutDown", "Normal off[12]", 1, 0, "", "Normal off"},
    {"ShutDown", "user,off", 1, 0, "user", "off"},
    {"TimeChanged", "x", 1, 1, "", "TimeChanged"},
    {"ModifyTime", "x", 1, 2, "", "TimeChanged"},
    {"RecoverTime", "x", 1, 3, "", "RecoverTime"},
    {"NTP", "x", 1, 4, "", "ServerError"},
    {"ClearLog", "by admin", 1, 5, "", "by admin"},
    {"Reboot", "by admin", 1, 6, "", "by admin"},
    {"Upgrade", "V5", 1, 7, "", "V5"},
    {"Update", "x", 1, 8, "", "UpdateFailed"},
    {"SetTime", "12:00", 1, 9, "", "12:00"},
    {"NatServer", "Update host ip 1.2.3.4", 1, 10, "&Update host ip", ""},
    {"NatServer", "Register", 1, 10, "&Register Status switch", ""},
    {"NatServer", "something else", 1, 10, "&", ""},
    {"SaveSystemState", "ok", 1, 11, "", "ok"},
    {"SaveConfig", "Encode:Main", 2, 0, "Encode", ":Main"},
    {"SaveConfig", "General", 2, 0, "", "General"},
    {"SetDriverType", "Disk1,Set %s to read-write", 3, 0, "Set %s to read-write", "Set Disk1 to read-write"},
    {"SetDriverType", "no comma", 3, 0, "", ""},
    {"ClearDriver", "x", 3, 1, "", "ClearDriver"},
    {"DiskOver", "x", 3, 2, "", "DiskOver"},
    {"DiskChanged", "x", 3, 3, "", "DiskChanged"},
    {"StorageDeviceError", "x", 3, 4, "", "StorageDeviceError"},
    {"EventStart", "LocalAlarm 1", 4, 0, "", " 1"},
    {"EventStop", "MotionDetect 3", 4, 18, "", " 3"},
    {"EventLatch", "BlindDetect 2", 4, 35, "", " 2"},
    {"EventStart", "VideoSplit 4", 4, 6, "", ""},
    {"EventStop", "FaceDetection 1", 4, 29, "", ""},
    {"EventStart", "Unheard of", 4, 0, "", ""},
    {"Record", "Timing,ch 2", 5, 1, "", "ch 2"},
    {"Record", "Close,ch 1", 5, 2, "", "ch 1"},
    {"Record", "Other,ch 1", 5, 0, "", "ch 1"},
    {"Record", "Manual", 5, 0, "", ""},
    {"AccountRestore", "x", 6, 2, "", "AccountManual"},
    {"LogIn", "admin,127.0.0.1,206", 6, 0, "admin", "acklist!"},
    {"LogIn", "admin,127.0.0.1,203", 6, 0, "admin", "islocked!"},
    {"LogIn", "admin,127.0.0.1,205", 6, 0, "admin", "islocked!"},
    {"LogIn", "admin,127.0.0.1,207", 6, 0, "admin", "haslanded!"},
    {"LogIn", "admin,127.0.0.1,208", 6, 0, "admin", "LogOut"},
    {"LogIn", "admin,127.0.0.1,209", 6, 0, "admin", ""},
    {"LogIn", "admin,127.0.0.1", 6, 0, "admin", "127.0.0.1"},
    {"LogOut", "admin,127.0.0.1", 6, 1, "admin", "LogOut"},
    {"LogOut", "admin", 6, 1, "", "admin"},
    {"AddUser", "bob", 6, 3, "", "bob"},
    {"ModifyUser", "bob", 6, 4, "", "bob"},
    {"DeleteUser", "bob", 6, 5, "", "bob"},
    {"ModifyPassword", "bob", 6, 6, "", "bob"},
    {"AddGroup", "ops", 6, 7, "", "ops"},
    {"DeleteGroup", "ops", 6, 8, "", "ops"},
    {"ModifyGroup", "ops", 6, 9, "", "ops"},
    {"FileAccessError", "Read x", 7, 0, "", "ReadFileFailed"},
    {"FileAccessError", "Write x", 7, 0, "", "IWriteFileFailed"},
    {"FileAccessError", "Delete x", 7, 0, "", "DeleteFileFailed"},
    {"FileAccessError", "Other", 7, 0, "", ""},
    {"FileSearch", "2026-12-01 10:00:00, 1, A", 7, 1, "", "SearchAlarm"},
    {"FileSearch", "2026-12-01 10:00:00, 1, *", 7, 1, "", "SearchAll"},
    {"FileSearch", "2026-12-01 10:00:00, 1, ?", 7, 1, "", "SearchAll"},
    {"FileSearch", "2026-12-01 10:00:00, 1, H", 7, 1, "", "SearchHand"},
    {"FileSearch", "2026-12-01 10:00:00, 1, M", 7, 1, "", "SearchDetect"},
    {"FileSearch", "2026-12-01 10:00:00, 1, Z", 7, 1, "", ""},
    {"FileSearch", "ch,1", 7, 1, "ch", "1"},
    {"FileAccess", "PlayBack,file", 7, 2, "PlayBack", "PlayBack"},
    {"FileAccess", "Zip,file", 7, 2, "", ""},
    {"FileAccess", "Download", 7, 2, "", "Download"},
    {"Strange", "x,y", 8, 0, "x", "y"},
    {"Strange", "xy", 8, 0, "", "xy"},
    // Texts of the device are data: formats stay as they are.
    {"SetDriverType", "%n%n,%s%x%n", 3, 0, "%s%x%n", "%n%n%x%n"},
    {"Strange", "%s%s%n,%d", 8, 0, "%s%s%n", "%d"},
};

TEST(DeviceLogFormats, EveryRowOfTheTable)
{
    for (const FormatCase &c : kFormats) {
        const DeviceLogFormat::Entry e = DeviceLogFormat::Format(c.type, c.data);
        EXPECT_EQ(std::make_tuple(e.subType, e.subCode, e.name, e.info),
                  std::make_tuple(c.subType, c.subCode, c.name, c.info))
            << c.type << " / " << c.data.toStdString();
    }
    // Long texts are cut on a character inside their fields.
    const QByteArray longName = QByteArray(70, 'n') + "\xc3\xa9";
    // The name before the comma has 2 + 62 = 64 bytes, so one 'a' is dropped to reach 63. The text
    // after it shrinks from 300 to 255 bytes.
    const DeviceLogFormat::Entry e =
        DeviceLogFormat::Format("Strange", "\xc3\xa9" + QByteArray(62, 'a') + "," + QByteArray(300, 'b'));
    EXPECT_EQ(e.name, QByteArray("\xc3\xa9") + QByteArray(61, 'a')) << "63 bytes, never half a character";
    EXPECT_EQ(e.info, QByteArray(255, 'b'));
}

// Log entries of the events, copied during the callback.
class LogEvents
{
public:
    // The count comes from the event and belongs to the whole page, so it is the same in each
    // entry of that page.
    struct Entry
    {
        int count;
        Halvo_LogInfo log;
    };
    // Every event goes to the plain event log first, so the base fixture's waits on `events` keep
    // working with this callback registered. `all` must be set before registration, as it is
    // handed on without a check. Only category 1 with code 10 (an entry) or 11 (the pages) is kept
    // here.
    static void Callback(int category, int code, int a1, int a2, int a3, intptr_t data, intptr_t a4, intptr_t a5,
                         void *user)
    {
        auto *self = static_cast<LogEvents *>(user);
        EventLog::Callback(category, code, a1, a2, a3, data, a4, a5, self->all);
        if (category != 1 || (code != 10 && code != 11))
            return;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (code == 10) {
            Entry e{a3, {}};
            // The full structure is read for every code 10, so even the entry of count 0 that an
            // empty search sends must come with one.
            std::memcpy(&e.log, reinterpret_cast<const void *>(data), sizeof e.log);
            self->m_entries.push_back(e);
        } else {
            // The first number tells whether there is an earlier page, the second whether there is
            // a later one: {0, 1} on the first of two pages, {1, 0} on the last.
            self->m_pages.push_back({a2, a3});
        }
        self->m_changed.notify_all();
    }
    // Waits for a pages event, or for count entries when none is expected.
    bool Wait(size_t entries, size_t pages, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Both counts must be reached, and both run from the last Take call. Events that came
        // before the wait count too. More than asked also satisfies it, so the tests check the
        // exact size after taking.
        return m_changed.wait_for(lock, timeout,
                                  [&] { return m_entries.size() >= entries && m_pages.size() >= pages; });
    }
    std::vector<Entry> TakeEntries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Leaves an empty list behind under the lock, so the next Wait counts from zero. A test
        // takes the entries and pages of one query before it sends the next.
        return std::exchange(m_entries, {});
    }
    std::vector<std::pair<int, int>> TakePages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_pages, {});
    }
    EventLog *all = nullptr;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    std::vector<std::pair<int, int>> m_pages;
};

// Three devices: one with 140 log entries for two pages, one with 40 that fit on a single page,
// and one of another maker whose log cannot be queried.
class DeviceLog : public ConfigFixture
{
protected:
    void SetUp() override
    {
        // Set before the library starts: the paging test compares the entries' broken-down times
        // with local times made by QDateTime, and both must use the same zone.
        qputenv("TZ", "UTC");
        devsim::Device logged = logintest::SimDevice(QStringLiteral("127.0.7.41"));
        // Every formatting row, then items enough for a second page.
        base = QDateTime::currentSecsSinceEpoch() - 5 * 24 * 3600;
        int i = 0;
        for (const FormatCase &c : kFormats)
            logged.log.append(
                {base + i++ * 60, QString::fromLatin1(c.type), QStringLiteral("admin"), QString::fromUtf8(c.data)});
        // Fills up to 140 entries, 128 for the first page and 12 for the second. Braced
        // initialisers run from left to right, so the text sees `i` already raised: the entry at
        // index 128 reads "filler 129".
        while (i < 140)
            logged.log.append(
                {base + i++ * 60, QStringLiteral("Reboot"), QString(), QStringLiteral("filler %1").arg(i)});
        devsim::Device quiet = logintest::SimDevice(QStringLiteral("127.0.7.42"));
        for (int k = 0; k < 40; ++k)
            quiet.log.append({base + k, QStringLiteral("SaveConfig"), QString(), QStringLiteral("General")});
        devsim::Device dahua = logintest::SimDevice(QStringLiteral("127.0.7.43"));
        dahua.vendor = HalvoVendor_Dahua;
        dahua.port = 37777;
        Start({logged, quiet, dahua});
        log.all = &events;
        // Must follow Start, which registers the plain event log's callback and would otherwise
        // take this one's place.
        CMessageCenter::Instance()->SetClientCallback(&LogEvents::Callback, &log);
        device = AddLoggedIn(QStringLiteral("127.0.7.41"));
        quietDevice = AddLoggedIn(QStringLiteral("127.0.7.42"));
        other = AddLoggedIn(QStringLiteral("127.0.7.43"), HalvoVendor_Dahua, 37777);
        // The logins are in the device's log too: the log is the test's own.
        for (const auto &[address, entries] : {std::make_pair(QStringLiteral("127.0.7.41"), logged.log),
                                               std::make_pair(QStringLiteral("127.0.7.42"), quiet.log)})
            ASSERT_TRUE(devsim::Fleet::instance().update(Sim(address), [&](devsim::Device &d) { d.log = entries; }));
    }
    // Log queries address a device by its name, not its id, so the name is read back from the
    // library's record of the device.
    QByteArray Name(int id) { return QByteArray(DeviceInfo(id).Name); }
    // Kind 0 starts a new search, 1 goes to the page before and 2 to the page after. Type 0 takes
    // entries of all types. The span reaches from an hour before the oldest entry to an hour from
    // now, so it covers every entry SetUp made.
    int Query(int id, int kind, int type = 0)
    {
        return Halvo_Client_QueryDeviceLogInfo(Name(id).constData(), 0, type, base - 3600,
                                               QDateTime::currentSecsSinceEpoch() + 3600, kind);
    }

    LogEvents log;
    int64_t base = 0;
    int device = 0, quietDevice = 0, other = 0;
};

} // namespace

// Walks over the two pages in the order fetch, next, back, next, and then changes to another
// device. Each step relies on the page the step before it left as the current one.
TEST_F(DeviceLog, PagesForwardsAndBackwards)
{
    ASSERT_EQ(Query(device, 0), 0);
    // Waiting for the pages event as well as the entries keeps it from arriving late and being
    // counted in the next step.
    ASSERT_TRUE(log.Wait(128, 1));
    auto first = log.TakeEntries();
    ASSERT_EQ(first.size(), 128u);
    EXPECT_EQ(log.TakePages(), (std::vector<std::pair<int, int>>{{0, 1}}));
    for (size_t i = 0; i < std::size(kFormats); ++i) {
        const FormatCase &c = kFormats[i];
        const Halvo_LogInfo &l = first[i].log;
        SCOPED_TRACE(testing::Message() << c.type << " / " << c.data.toStdString());
        EXPECT_EQ(first[i].count, 128);
        // LogType is 0 on entries fresh from the device and 1 on those shown again from the kept
        // pages.
        EXPECT_EQ(l.LogType, 0);
        EXPECT_EQ(l.SubLogType, c.subType);
        EXPECT_EQ(l.AlarmState, c.subCode);
        EXPECT_EQ(QByteArray(l.DeviceName), c.name);
        EXPECT_EQ(QByteArray(l.Info), c.info);
        EXPECT_EQ(l.DeviceID, device);
        // Row i was logged i minutes after base, so a wrong order shows up in the times as well as
        // in the texts.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(base + int64_t(i) * 60);
        EXPECT_EQ(std::make_tuple(l.Year, l.Month, l.Day, l.Hour, l.Minute, l.Second),
                  std::make_tuple(when.date().year(), when.date().month(), when.date().day(), when.time().hour(),
                                  when.time().minute(), when.time().second()));
    }

    ASSERT_EQ(Query(device, 2), 0);
    ASSERT_TRUE(log.Wait(12, 1));
    auto second = log.TakeEntries();
    ASSERT_EQ(second.size(), 12u);
    EXPECT_EQ(second[0].count, 12);
    EXPECT_EQ(QByteArray(second[0].log.Info), QByteArray("filler 129"));
    EXPECT_EQ(log.TakePages(), (std::vector<std::pair<int, int>>{{1, 0}}));

    // Back to the first page: the kept entries, as resent ones.
    ASSERT_EQ(Query(device, 1), 0);
    ASSERT_TRUE(log.Wait(128, 1));
    auto again = log.TakeEntries();
    ASSERT_EQ(again.size(), 128u);
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].log.LogType, 1) << i;
        EXPECT_EQ(again[i].log.Status, 128) << i;
        // The fetched entry with just LogType and Status changed must match the resent one byte
        // for byte, so showing a page again may alter nothing else.
        Halvo_LogInfo fetched = first[i].log;
        fetched.LogType = 1;
        fetched.Status = 128;
        EXPECT_EQ(std::memcmp(&fetched, &again[i].log, sizeof fetched), 0) << "entry " << i;
    }
    EXPECT_EQ(log.TakePages(), (std::vector<std::pair<int, int>>{{0, 1}}));

    // Forwards again from the kept pages.
    ASSERT_EQ(Query(device, 2), 0);
    // Two pages events come this time, {1, 1} and then {1, 0}, though only the 12 entries of the
    // last page are sent. Waiting for one alone could leave the second for the next step.
    ASSERT_TRUE(log.Wait(12, 2));
    EXPECT_EQ(log.TakeEntries().size(), 12u);
    EXPECT_EQ(log.TakePages(), (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));

    // Another device's pages are not this search's: nothing is sent.
    ASSERT_EQ(Query(quietDevice, 2), 0);
    ASSERT_EQ(Query(quietDevice, 1), 0);
    ASSERT_EQ(Query(quietDevice, 0), 0);
    ASSERT_TRUE(log.Wait(40, 0));
    EXPECT_EQ(log.TakeEntries().size(), 40u) << "only the new search answered";
    EXPECT_TRUE(log.TakePages().empty()) << "a page of 40 has no next";
}

// Covers searches that find nothing, that are limited to one type, that name a device which cannot
// be searched, and that fail on the device.
TEST_F(DeviceLog, EmptySearchesAndRefusedDevices)
{
    // A span with nothing in it: one entry of count 0.
    ASSERT_EQ(Halvo_Client_QueryDeviceLogInfo(Name(device).constData(), 0, 0, base - 7200, base - 3600, 0), 0);
    ASSERT_TRUE(log.Wait(1, 0));
    auto none = log.TakeEntries();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].count, 0);
    Halvo_LogInfo empty{};
    // The placeholder entry is all zero, its device id included, so a client can recognise it only
    // by the count.
    EXPECT_EQ(std::memcmp(&none[0].log, &empty, sizeof empty), 0);
    // By type: only the configuration saves of the device.
    ASSERT_EQ(Query(device, 0, 2), 0);
    ASSERT_TRUE(log.Wait(2, 0));
    // The wait returns as soon as two entries are there, so the pause gives a wrongly sent third
    // one time to arrive before the size is checked.
    std::this_thread::sleep_for(200ms);
    const auto saves = log.TakeEntries();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].log.SubLogType, 2);

    // Only the other maker's device gives -1. An unknown name and a null name return 0, just like
    // a search that was started.
    EXPECT_EQ(Query(other, 0), -1) << "another maker's device";
    EXPECT_EQ(Halvo_Client_QueryDeviceLogInfo("no such device", 0, 0, 0, 1, 0), 0);
    EXPECT_EQ(Halvo_Client_QueryDeviceLogInfo(nullptr, 0, 0, 0, 1, 0), 0);
    // A device whose search fails answers nothing.
    ASSERT_TRUE(devsim::Fleet::instance().update(Sim(QStringLiteral("127.0.7.41")), [](devsim::Device &d) {
        d.faults.forcedErrors.insert(QStringLiteral("findlog"), -11307);
    }));
    ASSERT_EQ(Query(device, 0), 0);
    // The query is accepted and fails later on the device. There is no event to wait for, so a
    // fixed pause has to show that none comes.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(log.TakeEntries().empty());
}
