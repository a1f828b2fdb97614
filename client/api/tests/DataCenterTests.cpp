/*
 * Runs the data center through login, background loading, per-user folders and stores, settings,
 * and its in-memory maps. Most tests that need events start the client with a recording sink, log
 * a user in and wait for event (3, 21), which marks a finished load. Others use the singleton
 * directly and release it at the end, so the next test gets an empty one. Within a test the steps
 * share state and depend on their order.
 */
#include "AppPaths.h"
#include "CDataCenter.h"
#include "ClientSettingsKeys.h"
#include "DataCenterTestSupport.h"
#include "DrawCallbackTable.h"
#include "FixedText.h"
#include "HalvoClient.h"
#include "store/CStoreDatabase.h"
#include "store/CUserStores.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

Halvo_UserInfo userNamed(const char *name, int accountType)
{
    // Every test user has ID 1, so two users differ only in name and account type.
    Halvo_UserInfo u{};
    u.ID = 1;
    FixedText::write(u.Name, name);
    FixedText::write(u.Password, "pw");
    u.AccountType = accountType;
    u.Type = 1;
    u.Right = 0xFFFF;
    return u;
}

// A per-user store as the later stores are built: it reads the user folder
// once, when it is created, and registers its release.
class FolderStore
{
public:
    static FolderStore *Instance()
    {
        if (!s_instance) {
            // The store is created on first use and hands over the address of its pointer and its
            // release function, through which the user stores can end it at a change of user.
            // There is no lock, so it is meant for the test thread alone.
            s_instance = new FolderStore;
            CUserStores::registerStore(&s_instance, CUserStores::Devices, true, &FolderStore::UnInstance);
        }
        return s_instance;
    }
    static void UnInstance()
    {
        delete s_instance;
        // The null pointer makes the next Instance() build a new store, and lets Existing() show
        // that the old one is gone.
        s_instance = nullptr;
    }
    // Looks without creating, which Instance() could not do.
    static FolderStore *Existing() { return s_instance; }
    const CStoreDatabase &db() const { return m_db; }

private:
    // The path is fixed here from the folder of the user logged in at that moment. A store that
    // outlived a change of user would go on using the old user's database.
    FolderStore()
        : m_db(QStringLiteral("folderstore"),
               CStoreDatabase::filePath(CDataCenter::Instance()->UserFolder(), QStringLiteral("folder.db")),
               {QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT)")})
    {
    }
    CStoreDatabase m_db;
    static FolderStore *s_instance;
};
FolderStore *FolderStore::s_instance = nullptr;

class DataCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink is a member of the fixture, so it is still alive when TearDown ends the client.
        // Each test has its own fixture and counts events from zero.
        ASSERT_EQ(Halvo_Client_Init(0, &TextEventSink::Callback, &sink, HalvoClientType_Selvane), 0);
    }
    void TearDown() override { Halvo_Client_UnInit(); }

    // What the login export does: store the user, create the folder, load.
    void logIn(const Halvo_UserInfo &user)
    {
        CDataCenter *dc = CDataCenter::Instance();
        // The order matters: the folder is derived from the user, and it should exist before the
        // loader starts. Account types without a folder skip the creation.
        dc->SetLoginUser(user);
        if (!dc->UserFolder().isEmpty())
            QDir().mkpath(dc->UserFolder());
        dc->StartLoad();
    }

    TextEventSink sink;
};

} // namespace

TEST_F(DataCenterTest, LoaderEndsWithDataReadyEventAfterLogin)
{
    CDataCenter *dc = CDataCenter::Instance();
    EXPECT_EQ(dc->GetClientType(), HalvoClientType_Selvane) << "Init gives the data center the client type";
    Halvo_UserInfo before;
    // Filled with a pattern first, so every byte getLoginInfo fails to clear shows in the
    // comparison.
    std::memset(&before, 0x5A, sizeof before);
    dc->getLoginInfo(&before);
    const Halvo_UserInfo zero{};
    EXPECT_EQ(std::memcmp(&before, &zero, sizeof zero), 0) << "no login yet: all zero";

    logIn(userNamed("alice", HALVO_USER_ACCOUNT_LOCAL));
    ASSERT_TRUE(sink.WaitFor(3, 21, 1));
    const auto ready = sink.Of(3, 21);
    EXPECT_EQ(ready[0].p1, -1);
    EXPECT_EQ(ready[0].p2, -1);
    EXPECT_EQ(ready[0].p3, -1);
    EXPECT_EQ(ready[0].data, 0);
    // The event is sent from the loader thread while the load is still under way, so the load is
    // stopped before the completed ones are counted.
    EXPECT_TRUE(dc->StopLoad());
    EXPECT_EQ(dc->CompletedLoads(), 1);

    Halvo_UserInfo info{};
    dc->getLoginInfo(&info);
    EXPECT_STREQ(info.Name, "alice");
    EXPECT_EQ(CDataCenter::AccountType(), 0);

    logIn(userNamed("bob", HALVO_USER_ACCOUNT_CLOUD));
    // Two, because the first login's event is still in the sink.
    ASSERT_TRUE(sink.WaitFor(3, 21, 2));
    EXPECT_EQ(CDataCenter::AccountType(), 1);
}

namespace {

// Holds the loader inside its first data-ready event (the callback runs on
// the loader thread) until the test opens the gate.
struct GatedSink
{
    // The callback sets inside and then waits for open, while the test waits for inside and later
    // sets open. Both flags are guarded by mutex, and cv serves both directions.
    TextEventSink events;
    std::mutex mutex;
    std::condition_variable cv;
    bool inside = false;
    bool open = false;

    static void Callback(int category, int code, int p1, int p2, int p3, intptr_t data, intptr_t p4, intptr_t p5,
                         void *user)
    {
        auto *self = static_cast<GatedSink *>(user);
        // The event is recorded before the gate, so the inner sink already shows it while the
        // loader is held.
        TextEventSink::Callback(category, code, p1, p2, p3, data, p4, p5, &self->events);
        if (category != 3 || code != 21)
            return;
        std::unique_lock<std::mutex> lock(self->mutex);
        self->inside = true;
        self->cv.notify_all();
        // Waiting releases the mutex, which lets the test open the gate. It stays open, so later
        // loads pass straight through.
        self->cv.wait(lock, [self] { return self->open; });
    }
};

} // namespace

TEST(DataCenterLoad, LoginsWhileALoadRunsGetOneMoreLoad)
{
    GatedSink sink;
    ASSERT_EQ(Halvo_Client_Init(0, &GatedSink::Callback, &sink, HalvoClientType_Torvin), 0);
    CDataCenter *dc = CDataCenter::Instance();
    dc->StartLoad();
    {
        std::unique_lock<std::mutex> lock(sink.mutex);
        // From here the first load is certain to be running, so the next starts cannot find the
        // loader idle.
        ASSERT_TRUE(sink.cv.wait_for(lock, std::chrono::seconds(5), [&] { return sink.inside; }));
    }
    // The first load is still running: these fold into one more load.
    dc->StartLoad();
    dc->StartLoad();
    dc->StartLoad();
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        // Set under the mutex, so the change cannot slip in between the callback's check and its
        // wait.
        sink.open = true;
    }
    sink.cv.notify_all();
    ASSERT_TRUE(sink.events.WaitFor(3, 21, 2));
    ASSERT_TRUE(dc->StopLoad());
    // Four starts, two loads: the first one, and a single one for the three requests made
    // meanwhile.
    EXPECT_EQ(dc->CompletedLoads(), 2);
    EXPECT_EQ(sink.events.Of(3, 21).size(), 2u);

    dc->StartLoad(); // idle again: a new start runs at once
    ASSERT_TRUE(sink.events.WaitFor(3, 21, 3));
    ASSERT_TRUE(dc->StopLoad());
    EXPECT_EQ(dc->CompletedLoads(), 3);
    Halvo_Client_UnInit();
}

TEST(DataCenterFolders, UserFoldersStayInsideTheDataRoot)
{
    const QString root = AppPaths::dataRoot();
    // A name that could act as a path is escaped: each slash becomes %2F and a percent sign goes
    // in front, so "a/b" gives "%a%2Fb". The name ".." holds no slash but still gets the sign,
    // since it would otherwise mean the parent folder. Plain names, accented ones included, stay
    // readable. Account type 2 has no folder.
    struct Case
    {
        const char *name;
        int accountType;
        QString expected;
    } cases[] = {
        {"alice", 0, root + "/data/users/alice"},
        {"bob", 1, root + "/data/cloudusers/bob"},
        {"carol", 2, QString()},
        {"../x", 0, root + "/data/users/%..%2Fx"},
        {"..", 0, root + "/data/users/%.."},
        {"a/b", 1, root + "/data/cloudusers/%a%2Fb"},
        {"/etc", 0, root + "/data/users/%%2Fetc"},
        {"caf\xC3\xA9", 0, root + QString::fromUtf8("/data/users/caf\xC3\xA9")},
    };
    for (const auto &c : cases) {
        // Setting the user is enough to determine the folder, and no load is needed.
        CDataCenter::Instance()->SetLoginUser(userNamed(c.name, c.accountType));
        const QString folder = CDataCenter::Instance()->UserFolder();
        EXPECT_EQ(folder, c.expected) << c.name;
        if (!folder.isEmpty()) {
            EXPECT_TRUE(QFileInfo(folder).absoluteFilePath().startsWith(root + "/data/")) << c.name;
        }
    }
    CDataCenter::UnInstance();
}

TEST_F(DataCenterTest, AnotherUserReopensThePerUserStores)
{
    logIn(userNamed("dora", HALVO_USER_ACCOUNT_LOCAL));
    ASSERT_TRUE(sink.WaitFor(3, 21, 1));
    // Created after the login, because the constructor reads the user's folder.
    FolderStore *first = FolderStore::Instance();
    ASSERT_TRUE(first->db().isOpen());
    EXPECT_EQ(first->db().path(), AppPaths::dataRoot() + "/data/users/dora/folder.db");

    logIn(userNamed("dora", HALVO_USER_ACCOUNT_LOCAL)); // same user: stores kept
    ASSERT_TRUE(sink.WaitFor(3, 21, 2));
    // The same address means the store survived a second login of the same user.
    EXPECT_EQ(FolderStore::Existing(), first);

    logIn(userNamed("erik", HALVO_USER_ACCOUNT_LOCAL));
    // Checked right after the login, before anything asks for the store again. The pointer in
    // first is invalid from here on.
    EXPECT_EQ(FolderStore::Existing(), nullptr) << "the previous user's store is released";
    ASSERT_TRUE(sink.WaitFor(3, 21, 3));
    // A new store is built on demand and takes its path from the new user.
    EXPECT_EQ(FolderStore::Instance()->db().path(), AppPaths::dataRoot() + "/data/users/erik/folder.db");

    CDataCenter::UnInstance();
    EXPECT_EQ(FolderStore::Existing(), nullptr) << "the data center releases every store";
}

TEST_F(DataCenterTest, SettingsLoadClampsAndCreatesOnlyDefaultFolders)
{
    CDataCenter *dc = CDataCenter::Instance();
    logIn(userNamed("fred", HALVO_USER_ACCOUNT_LOCAL));
    ASSERT_TRUE(sink.WaitFor(3, 21, 1));
    const QString base = dc->UserFolder();
    ASSERT_EQ(base, AppPaths::dataRoot() + "/data/users/fred");
    const QString file = ClientSettings::configFile(base);

    // Levels are clamped to 1 to 7, and a missing key gives 4. The missing row follows five, so a
    // value left over from the previous load would be noticed.
    struct Case
    {
        const char *name;
        QVariant value; // null: key missing
        int expected;
    } levels[] = {{"zero", 0, 1},  {"negative", -3, 1}, {"nine", 9, 7},
                  {"seven", 7, 7}, {"five", 5, 5},      {"missing", QVariant(), 4}};
    for (const auto &c : levels) {
        {
            // The inner block ends the QSettings object, which writes its changes to the file
            // before LoadSettings reads it.
            QSettings s(file, QSettings::IniFormat);
            if (c.value.isNull())
                s.remove(ClientSettings::kFluencyLevel.name);
            else
                s.setValue(ClientSettings::kFluencyLevel.name, c.value);
        }
        ASSERT_TRUE(dc->LoadSettings());
        EXPECT_EQ(dc->GetFluencyLevel(), c.expected) << c.name;
    }

    // Missing paths: defaults below the user folder, created.
    EXPECT_EQ(dc->CapturePath(), base + "/pictures");
    EXPECT_EQ(dc->DownloadPath(), base + "/downloads");
    EXPECT_EQ(dc->AlarmRecordPath(), base + "/AlarmRecord");
    EXPECT_TRUE(QDir(base + "/pictures").exists());

    // A folder named in the file is taken as it is and not created.
    const QString named = AppPaths::inDataRoot("named-capture");
    {
        QSettings s(file, QSettings::IniFormat);
        s.setValue(ClientSettings::kCapturePath.name, named);
        s.setValue(ClientSettings::kRecordPackageTime.name, 45);
        s.setValue(ClientSettings::kRecordDisks.name, QStringList{"/media/a", "/media/b"});
    }
    ASSERT_TRUE(dc->LoadSettings());
    EXPECT_EQ(dc->CapturePath(), named);
    // Only the default folders are created, so a configured path that does not exist stays that
    // way.
    EXPECT_FALSE(QDir(named).exists());
    EXPECT_EQ(dc->RecordSettings().packageTime, 45);
    EXPECT_EQ(dc->RecordSettings().disks, (QList<QByteArray>{"/media/a", "/media/b"}));

    // The record folder is saved but not read back.
    dc->SetRecordPath(AppPaths::inDataRoot("records"));
    ASSERT_TRUE(dc->SavePaths());
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(ClientSettings::kRecordPath.name).toString(),
              AppPaths::inDataRoot("records"));
    // The file still holds "records". Since "changed" survives the load, the record path was not
    // taken from the file.
    dc->SetRecordPath(AppPaths::inDataRoot("changed"));
    ASSERT_TRUE(dc->LoadSettings());
    EXPECT_EQ(dc->RecordPath(), AppPaths::inDataRoot("changed"));
}

TEST_F(DataCenterTest, OtherAccountTypeUsesTheDataRootSettings)
{
    CDataCenter *dc = CDataCenter::Instance();
    // Account type 2 has no user folder, so settings and default paths fall back to the data root.
    dc->SetLoginUser(userNamed("gus", 2));
    EXPECT_TRUE(dc->UserFolder().isEmpty());
    EXPECT_EQ(dc->SettingsBase(), AppPaths::dataRoot());
    ASSERT_TRUE(dc->LoadSettings());
    EXPECT_EQ(dc->CapturePath(), AppPaths::dataRoot() + "/pictures");
    ASSERT_TRUE(dc->SavePaths());
    EXPECT_EQ(QSettings(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat)
                  .value(ClientSettings::kCapturePath.name)
                  .toString(),
              AppPaths::dataRoot() + "/pictures");

    EXPECT_TRUE(dc->IsAutoSyncSystemTime());
    // The temporary object writes the file when the statement ends, so the next call already reads
    // false, with no LoadSettings in between.
    QSettings(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat)
        .setValue(ClientSettings::kAutoSyncSystemTime.name, false);
    EXPECT_FALSE(dc->IsAutoSyncSystemTime()) << "read on each call";

    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbword");
    dc->SetDatabaseUser(db);
    EXPECT_EQ(db.userName(), QStringLiteral("halvo"));
    EXPECT_EQ(db.password(), QStringLiteral("halvo"));
    // Qt expects no QSqlDatabase object to use a connection when it is removed, so the handle is
    // emptied first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("dbword");
}

TEST(DataCenterState, MapsAnswerDefaultsAndKeepOneEntryPerKey)
{
    CDataCenter *dc = CDataCenter::Instance();
    EXPECT_EQ(dc->GetDeviceLoginStatus(99), 0);
    dc->SetDeviceLoginStatus(99, 2);
    EXPECT_EQ(dc->GetDeviceLoginStatus(99), 2);
    dc->RemoveDeviceLoginStatus(99);
    EXPECT_EQ(dc->GetDeviceLoginStatus(99), 0);

    EXPECT_EQ(dc->GetChannelRecordFlag("1:0"), 0);
    // Filled with 7, so the failed read can be seen to leave the array alone.
    int state[4] = {7, 7, 7, 7};
    EXPECT_EQ(dc->GetTourState("1:0", state), -1);
    EXPECT_EQ(state[0], 7) << "output untouched";
    const int set[4] = {1, 2, 3, 4};
    EXPECT_EQ(dc->SetTourState("1:0", set), 0);
    EXPECT_EQ(dc->GetTourState("1:0", state), 0);
    EXPECT_EQ(state[3], 4);

    // Keys read device:channel:stream. Device 12 is there because its key also begins with the
    // digit 1, so matching on that digit alone would reset it too.
    dc->SetChannelOpenState(CDataCenter::ChannelStreamKey(1, 0, 0), 1, 5);
    dc->SetChannelOpenState(CDataCenter::ChannelStreamKey(1, 0, 0), 1, 6);
    dc->SetChannelOpenState(CDataCenter::ChannelStreamKey(1, 3, 1), 1, 7);
    dc->SetChannelOpenState(CDataCenter::ChannelStreamKey(12, 0, 0), 1, 8);
    CDataCenter::ChannelOpenState s;
    ASSERT_TRUE(dc->GetChannelOpenState("1:0:0", s));
    EXPECT_EQ(s.value, 6) << "second set replaces";
    dc->ResetChannelOpenStates(1, 0, 0);
    // The reset also closes channel 3, stream 1 of device 1, though the call named channel 0 and
    // stream 0. The entries remain and can still be read, with open at 0.
    struct Case
    {
        const char *key;
        int open;
    } cases[] = {{"1:0:0", 0}, {"1:3:1", 0}, {"12:0:0", 1}};
    for (const auto &c : cases) {
        ASSERT_TRUE(dc->GetChannelOpenState(c.key, s)) << c.key;
        EXPECT_EQ(s.open, c.open) << c.key;
    }

    dc->SetDeviceLoginStatus(5, 1);
    dc->SetDecoderSplit(5, 4);
    // The split was stored while the status was 1, and it becomes readable once the status is 2,
    // without being set again.
    EXPECT_EQ(dc->GetDecoderSplit(5), 0) << "readable only while logged in";
    dc->SetDeviceLoginStatus(5, 2);
    EXPECT_EQ(dc->GetDecoderSplit(5), 4);

    QByteArray ext(CDataCenter::kDeviceExtBlockSize, '\0');
    int32_t positive = 3;
    // The block starts with a four-byte integer, and the head begins after it, so the H at offset
    // 4 comes back as head[0].
    std::memcpy(ext.data(), &positive, 4);
    ext[4] = 'H';
    ASSERT_EQ(dc->SetDeviceExtBlock(5, ext.constData()), 0);
    char head[16] = {};
    EXPECT_EQ(dc->GetDeviceExtBlockHead(5, head), 0);
    EXPECT_EQ(head[0], 'H');
    EXPECT_EQ(dc->GetDeviceExtBlockHead(6, head), -1);

    QString key;
    uint8_t flag = 0;
    // The earlier GetChannelRecordFlag("1:0") answered with a default and added no entry, so there
    // is still nothing to walk through.
    EXPECT_EQ(dc->GetFirstChannelRecordFlag(key, flag), -1);
    // Added in reverse, so that getting "1:1" first proves the walk follows key order and not the
    // order of insertion.
    dc->SetChannelRecordFlag("2:1", 1);
    dc->SetChannelRecordFlag("1:1", 3);
    ASSERT_EQ(dc->GetFirstChannelRecordFlag(key, flag), 0);
    EXPECT_EQ(key, QStringLiteral("1:1")) << "key order";
    ASSERT_EQ(dc->GetNextChannelRecordFlag(key, flag), 0);
    // Flag 1 was stored under "2:1", so the walk has moved on to the second key.
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(dc->GetNextChannelRecordFlag(key, flag), -1);

    CDataCenter::UnInstance();
    // The old pointer is invalid after UnInstance, so the instance is fetched again.
    dc = CDataCenter::Instance();
    EXPECT_EQ(dc->GetDeviceLoginStatus(5), 0) << "a fresh data center after UnInstance";
    EXPECT_EQ(dc->GetChannelRecordFlag("1:1"), 0);
    CDataCenter::UnInstance();
}

namespace {

PtzPresetEntry preset(int number, uint8_t fill)
{
    PtzPresetEntry p{};
    // The fill marks the bytes behind channel and number, so a test can tell which record, or
    // which part of one, was stored.
    std::memset(p.bytes, fill, sizeof p.bytes);
    p.bytes[0] = 0;
    p.bytes[1] = uint8_t(number);
    return p;
}

PtzTourPoint point(int tour, int number)
{
    PtzTourPoint t{};
    t.tourNumber = uint8_t(tour);
    t.preset = preset(number, 0);
    return t;
}

std::vector<int> tourOf(CDataCenter *dc, const QString &key, int tour)
{
    // Stays empty when the tour has no points or does not exist.
    std::vector<int> numbers;
    dc->GetTourPoints(key, tour, numbers);
    return numbers;
}

} // namespace

TEST(DataCenterPtz, PresetsAndToursFollowTheConfigureModule)
{
    CDataCenter *dc = CDataCenter::Instance();
    const QString key = CDataCenter::ChannelKey(7, 2);
    EXPECT_EQ(key, QStringLiteral("7:2"));
    EXPECT_EQ(dc->FindPreset(key, 3), nullptr);

    dc->AddPreset(key, preset(3, 0x11));
    const PtzPresetEntry *found = dc->FindPreset(key, 3);
    dc->AddPreset(key, preset(3, 0x22));
    CDataCenter::PresetList list{};
    ASSERT_TRUE(dc->GetPresets(key, list));
    EXPECT_EQ(list.count, 1) << "same number: one record";
    EXPECT_EQ(list.presets[0].bytes[5], 0x22);
    // The address is unchanged and the content is new, so pointers from FindPreset survive an
    // overwrite with the same number.
    EXPECT_EQ(dc->FindPreset(key, 3), found) << "overwritten in place";

    // Both tours get 5, 3, 6, so removing preset 3 has to reach each of them.
    for (int tour : {1, 2}) {
        for (int number : {5, 3, 6})
            dc->AddTourPoint(key, point(tour, number));
    }
    // The preset list and the tours are separate caches, and each has its own call to remove the
    // preset.
    dc->RemovePreset(key, preset(3, 0));
    dc->RemovePresetFromTours(key, preset(3, 0));
    EXPECT_EQ(dc->FindPreset(key, 3), nullptr);
    EXPECT_EQ(tourOf(dc, key, 1), (std::vector<int>{5, 6}));
    EXPECT_EQ(tourOf(dc, key, 2), (std::vector<int>{5, 6}));

    dc->AddTourPoint(key, point(1, 5));
    // The tour is now 5, 6, 5. Position -1 searches by number and removes the first 5, which
    // leaves 6, 5.
    dc->RemoveTourPoint(key, point(1, 5), -1); // first point with that number
    EXPECT_EQ(tourOf(dc, key, 1), (std::vector<int>{6, 5}));
    // Positions count from 0, so position 1 removes the 5. The preset number in the point plays no
    // part here.
    dc->RemoveTourPoint(key, point(1, 0), 1); // by position
    EXPECT_EQ(tourOf(dc, key, 1), (std::vector<int>{6}));
    dc->RemoveTourPoint(key, point(1, 0), 9); // outside: nothing
    EXPECT_EQ(tourOf(dc, key, 1), (std::vector<int>{6}));

    dc->ClearTour(key, 1);
    EXPECT_TRUE(tourOf(dc, key, 1).empty());
    EXPECT_EQ(tourOf(dc, key, 2), (std::vector<int>{5, 6})) << "other tour of the key kept";
    dc->SetTourPoints(key, {{4, {1, 2}}});
    EXPECT_TRUE(tourOf(dc, key, 2).empty()) << "SetTourPoints replaces the key's tours";
    EXPECT_EQ(tourOf(dc, key, 4), (std::vector<int>{1, 2}));
    dc->ClearTours(key);
    EXPECT_FALSE(dc->HasTours(key));

    const QString other = CDataCenter::ChannelKey(8, 0);
    dc->SetPresets(other, nullptr, 0);
    // An empty list differs from no list: HasPresets is true although the count is 0.
    EXPECT_TRUE(dc->HasPresets(other)) << "count 0 leaves an empty list";
    ASSERT_TRUE(dc->GetPresets(other, list));
    EXPECT_EQ(list.count, 0);
    // The update has zeros from byte 4 on, while the stored preset is filled with 0x33. Byte 4
    // keeps its 0x33, so UpdatePreset does not copy the whole record.
    PtzPresetEntry update = preset(3, 0);
    update.bytes[2] = 0xAB;
    update.bytes[3] = 0xCD;
    dc->AddPreset(other, preset(3, 0x33));
    dc->UpdatePreset(other, update);
    ASSERT_NE(dc->FindPreset(other, 3), nullptr);
    EXPECT_EQ(dc->FindPreset(other, 3)->bytes[2], 0xAB);
    EXPECT_EQ(dc->FindPreset(other, 3)->bytes[4], 0x33);

    dc->AddTourPoint(key, point(1, 1));
    CDataCenter::UnInstance();
    dc = CDataCenter::Instance();
    EXPECT_FALSE(dc->HasPresets(other));
    EXPECT_FALSE(dc->HasTours(key)) << "both caches empty in a new data center";
    CDataCenter::UnInstance();
}

TEST(DataCenterState, AlarmLogFilterKeepsChangedAlarmsOnly)
{
    CDataCenter *dc = CDataCenter::Instance();
    // Device 2 lands in slot 2. Info carries the minute, which shows which log the slot kept.
    const auto log = [](int device, int subType, int state, int minute, int status) {
        Halvo_LogInfo l{};
        l.LogType = 1;
        l.SubLogType = subType;
        l.Year = 2024;
        l.Month = 6;
        l.Day = 1;
        l.Hour = 10;
        l.Minute = minute;
        l.DeviceID = device;
        l.Status = status;
        l.AlarmState = state;
        FixedText::write(l.Info, QString("m%1").arg(minute));
        return l;
    };
    // Each step is compared with the log kept so far, so the order is part of the test. After m0,
    // a repeat at minute 10 is dropped and one at minute 31 replaces it. The log at minute 34
    // matches the one before in device, sub type and state, so only its status 1 gets it kept.
    struct Step
    {
        const char *name;
        Halvo_LogInfo log;
        const char *keptInfo; // Info of slot 2 afterwards
    } steps[] = {
        {"first alarm of the device", log(2, 3, 0, 0, 0), "m0"},
        {"same alarm 10 min later", log(2, 3, 0, 10, 0), "m0"},
        {"same alarm 31 min later", log(2, 3, 0, 31, 0), "m31"},
        {"alarm state changes", log(2, 3, 1, 32, 0), "m32"},
        {"sub type changes", log(2, 4, 1, 33, 0), "m33"},
        {"status 1 always kept", log(2, 4, 1, 34, 1), "m34"},
        {"other sub types ignored", log(2, 5, 0, 35, 0), "m34"},
        {"device outside the slots ignored", log(36, 3, 0, 36, 0), "m34"},
    };
    for (const auto &step : steps) {
        // The result is 0 for kept and dropped logs alike, so the slot has to be read to see what
        // happened.
        EXPECT_EQ(dc->FilterAlarmLog(step.log), 0) << step.name;
        const Halvo_LogInfo kept = dc->LogSlot(2);
        EXPECT_STREQ(kept.Info, step.keptInfo) << step.name;
    }
    CDataCenter::UnInstance();
}

TEST(DataCenterState, DrawCallbacksEndWithTheDataCenter)
{
    int user = 0;
    static int callbackStandIn; // only its address is stored and compared
    void *callback = &callbackStandIn;
    ASSERT_EQ(Halvo_Client_Init(0, nullptr, nullptr, HalvoClientType_Torvin), 0);
    ASSERT_EQ(Halvo_Client_RegisterAllCallback(0, 2, callback, &user), 1);
    ASSERT_EQ(Halvo_Client_RegisterAllCallback(1, 0, callback, &user), 1);
    // Each draw slot covers 64 ports, so port 133 belongs to slot 2.
    EXPECT_EQ(DrawCallbackTable::Instance().DrawEntryForPort(2 * 64 + 5).user, &user);
    Halvo_Client_UnInit();

    // The table is checked under a second client, which must not inherit callbacks whose user
    // pointers belonged to the first one.
    ASSERT_EQ(Halvo_Client_Init(0, nullptr, nullptr, HalvoClientType_Torvin), 0);
    for (int slot = 0; slot < DrawCallbackTable::kDrawSlots; ++slot)
        EXPECT_EQ(DrawCallbackTable::Instance().DrawEntry(slot).callback, nullptr) << "slot " << slot;
    EXPECT_EQ(DrawCallbackTable::Instance().OtherEntry(1).callback, nullptr);
    Halvo_Client_UnInit();
}
