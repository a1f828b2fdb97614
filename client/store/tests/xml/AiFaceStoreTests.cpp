/*
 * Checks the face store, which writes each face as a row into a table named after the day of
 * writing, in the logged-in user's aiface.db. addAiFaceInfo queues a copy for a worker thread,
 * while insertAiFaceInfo returns the outcome of the write itself. The tests steer the store
 * through two static hooks, a date source and a function run before an insert, and poll the
 * database with sqlite3 until queued rows appear. The hooks outlive a store, so FaceStoreFixture
 * releases the store and then clears them.
 */
#include "XmlTestSupport.h"

#include "store/CAiFaceInfoManager.h"
#include "store/tests/StoresTestSupport.h"

#include <QThread>

#include <QSemaphore>
#include <atomic>
#include <cstring>

using namespace XmlTest;

namespace {

// The 167 columns after ID, named as the face table names them.
QStringList expectedColumns()
{
    // The order matters: the name at index i belongs to the field at byte 4*i. These 18 names are
    // followed by 12 coordinates, 136 more coordinates and the score, 167 in all.
    QStringList names{"CV_Rect_left",
                      "CV_Rect_top",
                      "CV_Rect_right",
                      "CV_Rect_bottom",
                      "CV_Rect_score",
                      "points_count",
                      "yaw",
                      "pitch",
                      "roll",
                      "eye_dist",
                      "FaceID",
                      "CV_Attribute_glasses",
                      "CV_Attribute_male",
                      "CV_Attribute_smiling",
                      "CV_Attribute_hat",
                      "CV_Attribute_age",
                      "CV_Attribute_glasses_count",
                      "CV_Attribute_male_count"};
    for (int k = 1; k <= 6; ++k)
        names << QStringLiteral("CV_Pointf_points_array_X_%1").arg(k)
              << QStringLiteral("CV_Pointf_points_array_Y_%1").arg(k);
    for (int k = 1; k <= 68; ++k)
        names << QStringLiteral("CV_Pointf_points_wholearray_X_%1").arg(k)
              << QStringLiteral("CV_Pointf_points_wholearray_Y_%1").arg(k);
    names << "score";
    return names;
}

// Byte offset i*4 of the record holds column i; these are the float ones.
bool isFloatColumn(int i)
{
    // Index 4 is CV_Rect_score, and from 18 on come the point coordinates and the final score. The
    // columns yaw, pitch, roll and eye_dist, at 6 to 9, are integers.
    return i == 4 || i >= 18;
}

Halvo_AIFaceInfo_CV_Face makeFace(int seed)
{
    Halvo_AIFaceInfo_CV_Face face;
    // The loop overwrites 167 fields of 4 bytes, so the pattern remains from byte 668 on.
    std::memset(&face, 0xA5, sizeof face); // the carried part is never stored
    // Filling by offset and not by member name ties the test to the record's layout: a member that
    // moved would end up in the wrong column.
    auto *bytes = reinterpret_cast<unsigned char *>(&face);
    for (int i = 0; i < 167; ++i) {
        if (isFloatColumn(i)) {
            // Multiples of 0.25 are exact in binary, so they survive the trip through decimal
            // text. Seed 1 gives -18 in column 4 and -14.5 in column 18.
            const float v = float(seed) + float(i) * 0.25f - 20.0f;
            std::memcpy(bytes + 4 * i, &v, 4);
        } else {
            // Signs alternate and seeds lie 1000 apart, so neither swapped columns nor swapped
            // faces go unnoticed: seed 2 gives -2003 in column 3.
            const int32_t v = (i % 2 ? -1 : 1) * (seed * 1000 + i);
            std::memcpy(bytes + 4 * i, &v, 4);
        }
    }
    return face;
}

// Checks one stored row (sqlite3's '|'-separated output) against the record,
// read at the byte offsets of its fields.
void expectRowHolds(const QString &row, const Halvo_AIFaceInfo_CV_Face &face)
{
    const QStringList cells = row.split(QLatin1Char('|'));
    // 167 fields and the ID. An error message in place of a row stops here, before cells are
    // indexed.
    ASSERT_EQ(cells.size(), 168) << row.toStdString();
    const auto *bytes = reinterpret_cast<const unsigned char *>(&face);
    for (int i = 0; i < 167; ++i) {
        // Cell 0 is the ID, which shifts the fields by one.
        const QString cell = cells.at(i + 1);
        if (isFloatColumn(i)) {
            float v;
            std::memcpy(&v, bytes + 4 * i, 4);
            EXPECT_EQ(cell.toDouble(), double(v)) << "column " << expectedColumns().at(i).toStdString();
        } else {
            int32_t v;
            std::memcpy(&v, bytes + 4 * i, 4);
            EXPECT_EQ(cell.toLongLong(), v) << "column " << expectedColumns().at(i).toStdString();
        }
    }
}

int rowCount(const QString &db, const QString &table)
{
    bool ok = false;
    const int n = runSqlite3(db, {QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)}).toInt(&ok);
    // A missing table makes sqlite3 print an error, which is no number. The -1 keeps that apart
    // from a table with 0 rows.
    return ok ? n : -1;
}

bool waitForRows(const QString &db, const QString &table, int rows)
{
    // The count must match exactly, so a table that already holds more rows runs to the end. The
    // sleeps alone add up to 5 seconds.
    for (int i = 0; i < 500; ++i) {
        if (rowCount(db, table) == rows)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// The store under a clock the test moves, released at the end.
struct FaceStoreFixture
{
    FaceStoreFixture()
    {
        // The function holds this, so the fixture must not go away while a store can still ask for
        // the date.
        CAiFaceInfoManager::setDateSourceForTesting([this] { return QDate::fromJulianDay(day.load()); });
    }
    ~FaceStoreFixture()
    {
        // The store goes first, so that its worker is not using the hooks while they are replaced.
        CAiFaceInfoManager::UnInstance();
        CAiFaceInfoManager::setBeforeInsertForTesting({});
        CAiFaceInfoManager::setDateSourceForTesting({});
    }
    // A day number, unlike a QDate, fits an atomic: the test moves the day while the worker reads
    // it.
    std::atomic<qint64> day{QDate(2024, 3, 7).toJulianDay()};
};

} // namespace

TEST(AiFaceStore, DayTableHasTheFaceColumns)
{
    LibrarySession session("face-1"); // a folder of its own
    // Declared after session and so destroyed before it, which releases the store while the
    // library is still up.
    FaceStoreFixture clock;
    const QString db = CAiFaceInfoManager::Instance()->databasePath();
    EXPECT_EQ(db, LibrarySession::Db("aiface.db"));

    QStringList columns{"ID INTEGER PRIMARY KEY AUTOINCREMENT"};
    const QStringList names = expectedColumns();
    for (int i = 0; i < names.size(); ++i)
        columns << names.at(i) + (isFloatColumn(i) ? " FLOAT NOT NULL" : " INTEGER NOT NULL");
    // SQLite keeps the column list as it was written, so this comparison covers spacing and the
    // bare commas too.
    const QString statement = "CREATE TABLE aifce_2024_3_7 (" + columns.join(',') + ");";
    EXPECT_EQ(runSqlite3(db, {".schema aifce_2024_3_7"}), statement);
    EXPECT_EQ(runSqlite3(db, {"SELECT COUNT(*) FROM pragma_table_info('aifce_2024_3_7')"}), "168");
}

// Faces are written into the table of the day of writing, whatever the day
// they were queued on, and the caller's record may change once queued.
TEST(AiFaceStore, FacesLandInTheTableOfTheirDayAcrossMidnight)
{
    LibrarySession session("face-2"); // a folder of its own
    FaceStoreFixture clock;
    QSemaphore go(0);
    // Each queued insert waits here for one permit, so the test decides when a face is written.
    CAiFaceInfoManager::setBeforeInsertForTesting([&] { go.acquire(); });
    CAiFaceInfoManager *store = CAiFaceInfoManager::Instance();
    const QString db = store->databasePath();

    Halvo_AIFaceInfo_CV_Face first = makeFace(1);
    const Halvo_AIFaceInfo_CV_Face firstCopy = first;
    // The 1 means queued, not written.
    EXPECT_EQ(store->addAiFaceInfo(first), 1);
    std::memset(&first, 0, sizeof first); // the store holds its own copy
    go.release();
    ASSERT_TRUE(waitForRows(db, "aifce_2024_3_7", 1));

    // Queued before midnight, written after it.
    const Halvo_AIFaceInfo_CV_Face second = makeFace(2);
    const Halvo_AIFaceInfo_CV_Face third = makeFace(3);
    store->addAiFaceInfo(second);
    store->addAiFaceInfo(third);
    // Both faces are still held at the hook, so the day has to move before the permits are given.
    // In the other order they could be written into the table of the 7th. This also requires the
    // store to ask for the date after the hook.
    clock.day = QDate(2024, 3, 8).toJulianDay();
    go.release(2);
    ASSERT_TRUE(waitForRows(db, "aifce_2024_3_8", 2)) << runSqlite3(db, {".tables"}).toStdString();
    EXPECT_EQ(rowCount(db, "aifce_2024_3_7"), 1);

    // Into a new month and year as well: no leading zeros.
    clock.day = QDate(2025, 1, 1).toJulianDay();
    store->addAiFaceInfo(makeFace(4));
    go.release();
    ASSERT_TRUE(waitForRows(db, "aifce_2025_1_1", 1));

    expectRowHolds(runSqlite3(db, {"SELECT * FROM aifce_2024_3_7"}), firstCopy);
    // IDs rise with each insert, so this order shows that the queue is first in, first out.
    const QStringList rows = runSqlite3(db, {"SELECT * FROM aifce_2024_3_8 ORDER BY ID"}).split('\n');
    ASSERT_EQ(rows.size(), 2);
    expectRowHolds(rows.at(0), second);
    expectRowHolds(rows.at(1), third);
}

TEST(AiFaceStore, FailingInsertReportsFailure)
{
    LibrarySession session("face-3"); // a folder of its own
    FaceStoreFixture clock;
    CAiFaceInfoManager *store = CAiFaceInfoManager::Instance();
    const QString db = store->databasePath();
    // Shows that a plain insert works, so the 0 further down can be put down to the trigger.
    EXPECT_EQ(store->insertAiFaceInfo(makeFace(1)), 1);
    runSqlite3(db, {"CREATE TRIGGER refuse BEFORE INSERT ON aifce_2024_3_7 BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    EXPECT_EQ(store->insertAiFaceInfo(makeFace(2)), 0);
    EXPECT_EQ(rowCount(db, "aifce_2024_3_7"), 1);
}

TEST(AiFaceStore, FacesStillQueuedAtDestructionAreReleasedUnwritten)
{
    LibrarySession session("face-4"); // a folder of its own
    FaceStoreFixture clock;
    // The worker holds the first face until the store is being destroyed.
    QSemaphore inProgress(0);
    CAiFaceInfoManager::setBeforeInsertForTesting([&] {
        inProgress.release();
        // Ends once Existing returns null. UnInstance must therefore clear the instance before it
        // waits for the worker, or each would wait for the other.
        while (CAiFaceInfoManager::Existing())
            QThread::msleep(1);
    });
    CAiFaceInfoManager *store = CAiFaceInfoManager::Instance();
    const QString db = store->databasePath();
    for (int i = 0; i < 6; ++i)
        store->addAiFaceInfo(makeFace(i));
    // Without this wait the store could be destroyed before the worker took a face, and no row
    // would be written. Of six faces one is now in progress and five are queued.
    ASSERT_TRUE(inProgress.tryAcquire(1, 5000));
    CAiFaceInfoManager::UnInstance();
    EXPECT_EQ(rowCount(db, "aifce_2024_3_7"), 1) << "only the face in progress is written";
}

TEST(AiFaceStore, FollowsAChangeOfUser)
{
    LibrarySession session("face-alice");
    FaceStoreFixture clock;
    const QString aliceDb = CAiFaceInfoManager::Instance()->databasePath();
    session.Login("face-bob");
    // Existing looks without creating a store; the Instance call below makes the new one, in the
    // new user's folder.
    EXPECT_EQ(CAiFaceInfoManager::Existing(), nullptr) << "released with the other per-user stores";
    CAiFaceInfoManager *store = CAiFaceInfoManager::Instance();
    EXPECT_EQ(store->databasePath(), LibrarySession::Db("aiface.db"));
    EXPECT_NE(store->databasePath(), aliceDb);
    store->addAiFaceInfo(makeFace(9));
    EXPECT_TRUE(waitForRows(store->databasePath(), "aifce_2024_3_7", 1));
    // The 0, as opposed to -1, says that the table exists in the first user's database and got no
    // row.
    EXPECT_EQ(rowCount(aliceDb, "aifce_2024_3_7"), 0);
}

TEST(AiFaceStore, OpenFailureIsReportedAndEveryWriteFails)
{
    LibrarySession session("face-5");
    FaceStoreFixture clock;
    // SQLite cannot open a folder as a database file, which forces the failure.
    ASSERT_TRUE(QDir().mkpath(LibrarySession::Db("aiface.db"))) << "a folder where the database should be";
    CAiFaceInfoManager *store = CAiFaceInfoManager::Instance();
    EXPECT_TRUE(session.sink->WaitFor(7, 0, 1));
    // insertAiFaceInfo reports the failed write, whereas addAiFaceInfo reports only the queueing
    // and so still gives 1.
    EXPECT_EQ(store->insertAiFaceInfo(makeFace(1)), 0);
    EXPECT_EQ(store->addAiFaceInfo(makeFace(2)), 1) << "the worker runs all the same";
}
