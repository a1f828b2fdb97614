/*
 * Tests the SQLite wrapper beneath the stores, the password columns, the device records with their
 * status blocks, and the registry that releases stores in order. The database tests create a
 * CStoreDatabase under a connection name with its CREATE statements, then check rows, connection
 * names and failures, partly through the sqlite3 command-line tool. The record and registry tests
 * follow ownership instead: a token resolves to its block until the last holder releases it, and a
 * registered store is released once.
 */
#include "AppPaths.h"
#include "DefaultUser.h"
#include "HalvoClient.h"
#include "api/tests/DataCenterTestSupport.h"
#include "store/CStoreDatabase.h"
#include "store/CUserStores.h"
#include "store/DeviceRecord.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QThread>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Has no IF NOT EXISTS, so running it on an existing table fails, and that is how created(0) can
// differ between first and later opens. The schema check compares this text to the letter. Columns
// are read by position: 1 is Name, 3 is Kind.
const QString kCreate = QStringLiteral("CREATE TABLE Items (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT "
                                       "NULL UNIQUE,Password VARCHAR(64),Kind INTEGER NOT NULL)");

// Makes the folder as well, because SQLite creates a missing database file but not a missing
// folder.
QString folderFor(const char *name)
{
    const QString folder = AppPaths::inDataRoot(QStringLiteral("data/users/") + QLatin1String(name));
    QDir().mkpath(folder);
    return folder;
}

// Needs the sqlite3 program on the search path. If it cannot be started or takes over five seconds
// the result is an empty string, so a comparison with expected text fails instead of hanging.
QString sqlite3(const QString &file, const QString &command)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, command});
    if (!p.waitForFinished(5000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(StoreDatabase, TablesCreatedAtEveryOpenAndValuesBound)
{
    const QString path = CStoreDatabase::filePath(folderFor("store-a"), QStringLiteral("items.db"));
    ASSERT_TRUE(path.startsWith(AppPaths::dataRoot() + "/data/users/"));
    {
        CStoreDatabase db(QStringLiteral("items"), path, {kCreate});
        ASSERT_TRUE(db.isOpen()) << db.openError().toStdString();
        EXPECT_TRUE(db.created(0)) << "first open creates the table";
        EXPECT_TRUE(QSqlDatabase::contains(QStringLiteral("items")));
        // The name holds both kinds of quote, a semicolon and a comment mark. Bound as a value it
        // is stored as it stands; pasted into the statement it would end the literal early.
        EXPECT_TRUE(db.exec("INSERT INTO Items (Name,Password,Kind) VALUES (?,?,?)",
                            {QStringLiteral("O'Brien\"; DROP TABLE Items; --"), QString(), 3}));
        EXPECT_FALSE(db.exec("INSERT INTO Items (Name,Password,Kind) VALUES (?,?,?)",
                             {QStringLiteral("O'Brien\"; DROP TABLE Items; --"), QString(), 4}))
            << "UNIQUE holds: the statement fails";
        // The refused insert must not leave a row, so the highest ID for this name is still the
        // first one.
        EXPECT_EQ(
            db.selectHighestId("SELECT * FROM Items WHERE Name=?", {QStringLiteral("O'Brien\"; DROP TABLE Items; --")}),
            1);
    }
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("items"))) << "the connection is removed with the store";
    EXPECT_EQ(sqlite3(path, ".schema Items"), kCreate + ";");

    // Takes the same connection name again, which works because the block above has destroyed the
    // first store and with it the connection.
    CStoreDatabase again(QStringLiteral("items"), path, {kCreate});
    ASSERT_TRUE(again.isOpen());
    EXPECT_FALSE(again.created(0)) << "CREATE runs again and fails quietly on the existing table";
    // The flag tells a failed query from one that found no rows, since the returned list alone
    // would look the same.
    bool ok = false;
    const auto rows = again.select("SELECT * FROM Items", {}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("O'Brien\"; DROP TABLE Items; --"));
    EXPECT_EQ(rows[0][3].toInt(), 3);
}

TEST(StoreDatabase, FailedOpenIsOneClientEventWithTheDriverText)
{
    TextEventSink sink;
    // Comes before the store is built, because the failed open in the constructor is reported
    // through this callback.
    ASSERT_EQ(Halvo_Client_Init(0, &TextEventSink::Callback, &sink, HalvoClientType_Torvin), 0);
    // The folder is never created, so SQLite cannot create the file and the open fails.
    const QString path = AppPaths::inDataRoot(QStringLiteral("no/such/folder/items.db"));
    {
        CStoreDatabase db(QStringLiteral("broken"), path, {kCreate});
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.openError().isEmpty());
        ASSERT_TRUE(sink.WaitFor(7, 0, 1));
        const auto events = sink.Of(7, 0);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].text, db.openError().toLocal8Bit());
        EXPECT_EQ(events[0].p1, 0);
        EXPECT_EQ(events[0].p2, 0);
        EXPECT_EQ(events[0].p3, 0);
        // Later work fails without crashing, on this thread and on another.
        EXPECT_FALSE(db.exec("INSERT INTO Items (Name,Kind) VALUES (?,?)", {QStringLiteral("x"), 1}));
        // Starts as true, so the check passes only if exec ran on the other thread and returned
        // false. The join in the same statement makes it safe to read afterwards.
        bool workerOk = true;
        std::thread([&] { workerOk = db.exec("SELECT * FROM Items"); }).join();
        EXPECT_FALSE(workerOk);
        EXPECT_EQ(sink.Of(7, 0).size(), 1u) << "one event only";
    }
    EXPECT_FALSE(QFile::exists(path));
    // Done while sink still exists, since Init was given its address.
    Halvo_Client_UnInit();
}

TEST(StoreDatabase, EachThreadUsesItsOwnConnection)
{
    const QString path = CStoreDatabase::filePath(folderFor("store-threads"), QStringLiteral("items.db"));
    CStoreDatabase db(QStringLiteral("threaded"), path, {kCreate});
    ASSERT_TRUE(db.isOpen());
    constexpr int kThreads = 4, kRows = 25;
    std::atomic<int> failures{0};
    // Sized before any thread starts and never resized, so each thread can write its own slot
    // without a lock. The slots are read only after every thread has been waited for.
    std::vector<QString> names(kThreads);
    std::vector<QThread *> threads;
    for (int t = 0; t < kThreads; ++t) {
        // QThread::create does not start the thread. The index t is captured by value because the
        // loop changes it; db, names and failures are captured by reference and must outlive the
        // threads.
        threads.push_back(QThread::create([&, t] {
            names[size_t(t)] = db.connection().connectionName();
            for (int i = 0; i < kRows; ++i) {
                // Names run from t0-0 to t3-24 and are all different, so UNIQUE cannot cause a
                // failure here. A counted failure means that concurrent writing itself went wrong.
                if (!db.exec("INSERT INTO Items (Name,Kind) VALUES (?,?)", {QString("t%1-%2").arg(t).arg(i), t}))
                    ++failures;
            }
        }));
    }
    for (QThread *t : threads)
        t->start();
    for (QThread *t : threads) {
        ASSERT_TRUE(t->wait(15000));
        delete t;
    }
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(names[size_t(t)].startsWith("threaded_"))
            << "thread " << t << ": " << names[size_t(t)].toStdString();
        EXPECT_FALSE(QSqlDatabase::contains(names[size_t(t)])) << "closed when its thread finished";
    }
    EXPECT_EQ(db.connection().connectionName(), QStringLiteral("threaded")) << "the opening thread keeps the name";
    // 4 threads with 25 rows each must give 100, so no insert was reported as done and then lost.
    EXPECT_EQ(db.select("SELECT * FROM Items").size(), kThreads * kRows);
}

TEST(StoreDatabase, PasswordsStoredAsHexAndReadBackToThirtyTwoBytes)
{
    struct Case
    {
        const char *name;
        QByteArray password;
        QByteArray expected;
    } cases[] = {
        {"empty", "", ""},
        {"short", "admin", "admin"},
        {"31 bytes", QByteArray(31, 'p'), QByteArray(31, 'p')},
        {"32 bytes", QByteArray(32, 'q'), QByteArray(32, 'q')},
        {"40 bytes", QByteArray(40, 'r'), QByteArray(32, 'r')},
    };
    for (const auto &c : cases) {
        for (int kind = 0; kind < 2; ++kind) {
            const QVariant column = kind == 0 ? CStoreDatabase::devicePasswordColumn(c.password.constData())
                                              : CStoreDatabase::userPasswordColumn(c.password.constData());
            const QString hex = column.toString();
            // Text is padded to whole blocks of 8 bytes, with at least one byte added, and each
            // byte takes two hex digits. 5 bytes give (0 + 1) * 16 = 16 digits, 31 give 64, and 32
            // give 80 because a full block is added.
            EXPECT_EQ(hex.size(), (c.password.size() / 8 + 1) * 16) << c.name;
            EXPECT_EQ(hex, hex.toUpper()) << c.name;
            // The empty password is left out because every byte array contains the empty one.
            if (!c.password.isEmpty()) {
                EXPECT_FALSE(hex.toLatin1().contains(c.password)) << c.name << ": stored in clear";
            }
            char field[64] = {};
            if (kind == 0)
                CStoreDatabase::readDevicePassword(column, field, sizeof field);
            else
                CStoreDatabase::readUserPassword(column, field, sizeof field);
            // The 40-byte password is stored whole, as its 96 digits show, and cut to 32 on
            // reading. The field has room for 64, so the limit belongs to the reader and not to
            // the buffer.
            EXPECT_EQ(QByteArray(field), c.expected) << c.name << (kind == 0 ? " device" : " user");
        }
    }
    char field[64] = "kept";
    // Sixteen digits is the length a short password has when stored, so the length gives no reason
    // for the refusal.
    CStoreDatabase::readDevicePassword(QStringLiteral("abcdef0123456789"), field, sizeof field);
    EXPECT_STREQ(field, "kept") << "lower-case hex is refused and the field kept";
}

TEST(DeviceRecords, DefaultFormAndStatusBlockToken)
{
    const Halvo_DeviceInfo d = DeviceRecord::makeDefault();
    EXPECT_EQ(d.Port, 34567);
    EXPECT_EQ(d.DeviceType, HalvoDevice_IPC);
    EXPECT_EQ(d.Vendor, HalvoVendor_Korvel);
    EXPECT_EQ(d.LoginType, HalvoLogin_Address);
    EXPECT_EQ(d.RefCount, 1);
    EXPECT_STREQ(d.Password, "");
    EXPECT_STREQ(d.UserName, DefaultUser::kName) << "the superuser name's default";
    EXPECT_EQ(d.StatusInfo, 0);

    // Blocks are counted for the whole process, so the test compares with the count at its start
    // instead of with zero.
    const int before = DeviceRecord::statusBlockCount();
    Halvo_DeviceInfo stored = d;
    // Creates a zeroed block on the first call and puts its token into StatusInfo; a second call
    // returns the same block.
    uint8_t *block = DeviceRecord::ensureStatusBlock(&stored);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[HALVO_DEVICE_STATUS_BLOCK_SIZE - 1], 0);
    EXPECT_NE(stored.StatusInfo, 0);
    int32_t tokenAt420 = 0;
    // The token must sit at byte 420 of the record, so moving or resizing an earlier field breaks
    // this check. memcpy reads it without assuming alignment.
    std::memcpy(&tokenAt420, reinterpret_cast<const uint8_t *>(&stored) + 420, 4);
    EXPECT_EQ(tokenAt420, stored.StatusInfo);
    EXPECT_EQ(DeviceRecord::ensureStatusBlock(&stored), block) << "one block per record";

    Halvo_DeviceInfo copy = stored; // a copy carries the token, not the block
    EXPECT_EQ(DeviceRecord::statusBlock(copy.StatusInfo), block);

    DeviceRecord::acquire(stored); // 2 holders
    DeviceRecord::release(stored); // 1 left: block stays
    EXPECT_EQ(stored.Released, 1);
    EXPECT_EQ(DeviceRecord::statusBlock(stored.StatusInfo), block);
    // The default record starts with RefCount 1, so one acquire needs two releases. The last one
    // clears StatusInfo in this record only; the copy keeps the old number, which must no longer
    // lead to a block.
    DeviceRecord::release(stored); // none left
    EXPECT_EQ(stored.StatusInfo, 0);
    EXPECT_EQ(DeviceRecord::statusBlock(copy.StatusInfo), nullptr) << "a freed token resolves to nothing";
    EXPECT_EQ(DeviceRecord::statusBlockCount(), before);
}

TEST(UserStores, ReleasedInRankOrderAndPerUserOnlyOnUserChange)
{
    std::vector<int> released;
    // Only the addresses matter: each one identifies a registered store. Static storage keeps them
    // distinct for the life of the program.
    static int keys[4];
    CUserStores::registerStore(&keys[0], CUserStores::Users, false, [&] { released.push_back(CUserStores::Users); });
    CUserStores::registerStore(&keys[1], CUserStores::Tours, true, [&] { released.push_back(CUserStores::Tours); });
    CUserStores::registerStore(&keys[2], CUserStores::Devices, true, [&] { released.push_back(CUserStores::Devices); });
    // Registered with a marker of -1 and then again under the same key. If the second call added
    // an entry instead of replacing this one, -1 would appear in the list.
    CUserStores::registerStore(&keys[3], CUserStores::Storage, true, [&] { released.push_back(-1); });
    CUserStores::registerStore(&keys[3], CUserStores::Storage, true,
                               [&] { released.push_back(CUserStores::Storage); }); // replaces

    // Tours was registered before Devices but is released last, so rank decides and not the order
    // of registration. Users is not per-user and stays.
    CUserStores::releasePerUser();
    EXPECT_EQ(released, (std::vector<int>{CUserStores::Devices, CUserStores::Storage, CUserStores::Tours}));
    released.clear();
    // Only Users is left, because released entries have gone from the registry. The next call
    // finds nothing, which also matters because the callbacks refer to the local vector.
    CUserStores::releaseAll();
    EXPECT_EQ(released, (std::vector<int>{CUserStores::Users}));
    released.clear();
    CUserStores::releaseAll();
    EXPECT_TRUE(released.empty());
}
