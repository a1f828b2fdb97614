/*
 * Tests CSqlLogManager from both ends. Entries go in through addLog and a queue, and a writer
 * stores them in the operation or the alarm table. Queries and exports come back as signals, which
 * Results gathers as plain rows. What is in the file is checked with the sqlite3 tool or a
 * connection of the test's own, so the manager is not its own witness. Tests that look into the
 * file first wait until the tables are there or the queue is handled, or stop the manager, because
 * addLog can return before its entry is stored.
 */
#include "CSqlLogManager.h"
#include "FixedText.h"
#include "OperationLogEntry.h"
#include "ShellTestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// A row as the log page sees it, independent of how it was read.
struct Row
{
    QString time;
    int device = 0, channel = 0, logType = 0, subType = 0, state = 0;
    QByteArray info;
    QByteArray deviceName;
    bool operator==(const Row &o) const
    {
        return time == o.time && device == o.device && channel == o.channel && logType == o.logType &&
               subType == o.subType && state == o.state && info == o.info && deviceName == o.deviceName;
    }
};

// Found by GoogleTest when a comparison fails, which then prints readable rows in place of raw
// bytes.
std::ostream &operator<<(std::ostream &os, const Row &r)
{
    return os << qPrintable(r.time) << " dev " << r.device << " ch " << r.channel << " type " << r.logType << " sub "
              << r.subType << " state " << r.state << " info '" << r.info.constData() << "'";
}

// Builds the time in the same form as the text in the time column, so a row from the manager and
// one read straight from the table compare equal as strings. The state is taken from AlarmState,
// which corresponds to the Status column.
Row rowOf(const Halvo_LogInfo &e)
{
    Row r;
    r.time = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", e.Year, e.Month, e.Day, e.Hour, e.Minute, e.Second);
    r.device = e.DeviceID;
    r.channel = e.ChannelID;
    r.logType = e.LogType;
    r.subType = e.SubLogType;
    r.state = e.AlarmState;
    r.info = FixedText::bytes(e.Info);
    r.deviceName = FixedText::bytes(e.DeviceName);
    return r;
}

// First 64 bytes of a UTF-8 text, backed off to a character boundary.
QByteArray first64(QByteArray utf8)
{
    if (utf8.size() <= 64)
        return utf8;
    // Index 64 is the first byte that would be cut off, and it exists because the text is longer
    // than 64. While it is a continuation byte (10xxxxxx), the cut would split a character and
    // moves back. With 63 ASCII letters and then a three-byte "€", byte 64 is a continuation byte
    // and byte 63 the start of the character, so 63 bytes are left.
    int n = 64;
    while (n > 0 && (uchar(utf8[n]) & 0xC0) == 0x80)
        --n;
    return utf8.left(n);
}

// alarmState and status are separate on purpose: they fill different fields of the entry, and
// giving them different values shows which one reaches the table.
Halvo_LogInfo makeEntry(int logType, int sub, int device, int channel, const QDateTime &t, const QByteArray &info,
                        int alarmState = 0, int status = 0)
{
    Halvo_LogInfo e = OperationLogEntry::base(t, sub, device, channel, status);
    e.LogType = logType;
    FixedText::write(e.DeviceName, "cam");
    FixedText::write(e.Info, info);
    e.AlarmState = alarmState;
    return e;
}

// Collects what the manager emits.
struct Results
{
    std::vector<Row> rows;
    // The value -1 means that no result signal has come, which differs from the count 0 of an
    // empty result.
    int pageIndex = -1, count = -1, firstId = -1, lastId = -1;
    std::vector<int> numbers;
    int created = 0, closed = 0;

    // The lambdas keep this pointer, so the object must stay where it is for as long as the
    // manager can emit. They are connected without a receiver object and so run directly in the
    // emitting thread, which is why the tests can read the results right after queryLogs or
    // exportLogs returns.
    void attach(CSqlLogManager &m)
    {
        QObject::connect(&m, &CSqlLogManager::queryLogInfoResult,
                         [this](Halvo_LogInfo e) { rows.push_back(rowOf(e)); });
        QObject::connect(&m, &CSqlLogManager::getQueryLogInfoNumResult, [this](int p, int c, int f, int l) {
            pageIndex = p;
            count = c;
            firstId = f;
            lastId = l;
        });
        QObject::connect(&m, &CSqlLogManager::emitCreateExcel, [this] { ++created; });
        QObject::connect(&m, &CSqlLogManager::emitGetBackupLogInfo, [this](Halvo_LogInfo e, int n) {
            rows.push_back(rowOf(e));
            numbers.push_back(n);
        });
        QObject::connect(&m, &CSqlLogManager::emitCloseExcel, [this] { ++closed; });
    }
    // Assigns fresh values into the same object, so the connections made by attach stay good.
    void clear() { *this = Results(); }
};

// A connection of the test's own, to build and to check the file.
class TestConnection
{
public:
    // The connection name is fixed, so there may be one such object at a time. A second one under
    // the same name would replace the first connection.
    explicit TestConnection(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", Name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
    }
    // Qt wants no QSqlDatabase copy left in use when a connection is removed. Copies taken from
    // db() therefore have to be gone before this runs, which holds when they are declared after
    // this object in the same scope.
    ~TestConnection()
    {
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }
    // The false keeps Qt from opening the connection as a side effect of asking for it.
    QSqlDatabase db() const { return QSqlDatabase::database(Name, false); }

private:
    static constexpr const char *Name = "test-check";
};

// Warnings written while it lives.
class WarningCapture
{
public:
    // Qt takes a plain function pointer as the handler, so the lambda cannot capture and the lines
    // have to be static. They are emptied here so that none are left from an earlier capture.
    // While the object lives, messages of other kinds are swallowed too.
    WarningCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                s_lines << text;
        });
    }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    // Keeps to the message about dropped entries, so unrelated Qt warnings do not disturb the
    // comparisons.
    QStringList lines() const { return s_lines.filter(QStringLiteral("dropped")); }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class LogDatabase : public shelltest::FreshDataRoot
{
protected:
    // The place that databaseFileFor gives for account type 0 and the user alice. The account test
    // relies on this when it looks for the file at its end.
    QString dbFile() const { return root() + "/data/users/alice/logs.db"; }

    std::unique_ptr<CSqlLogManager> makeManager(int capacity = 10000)
    {
        CSqlLogManager::Options o;
        o.databaseFile = dbFile();
        o.queueCapacity = capacity;
        auto m = std::make_unique<CSqlLogManager>(o);
        results.attach(*m);
        return m;
    }

    // Belongs to the fixture and therefore outlives the managers that the tests hold in local
    // variables, whose signals write into it.
    Results results;
};

} // namespace

TEST_F(LogDatabase, SchemaIsExactlyTheTwoTables)
{
    {
        // The manager lives in this block alone, so it is destroyed before the tool reads the
        // file.
        auto m = makeManager();
        ASSERT_TRUE(m->waitUntilReady(5000));
    }
    const QByteArray schema = shelltest::runTool("sqlite3", {dbFile(), ".schema"});
    // sqlite3 prints the leading keywords of a stored statement upper-case,
    // and adds its own table for AUTOINCREMENT.
    const QByteArray expected =
        "CREATE TABLE operateLogInfo(id INTEGER primary key AUTOINCREMENT,time DateTime,DeviceID int,ChannelID "
        "int,LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int);\n"
        "CREATE TABLE sqlite_sequence(name,seq);\n"
        "CREATE TABLE alarmLogInfo(id INTEGER primary key AUTOINCREMENT, time DateTime,DeviceID int,ChannelID "
        "int,LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int);\n";
    // Compared character by character, including the uneven blanks, so any change to the create
    // statements shows up here.
    EXPECT_EQ(schema, expected);

    // Opening an existing database keeps its tables and rows.
    {
        TestConnection c(dbFile());
        QSqlQuery(c.db()).exec("insert into operateLogInfo(time,LogType) values ('2026-01-01T00:00:00',0)");
    }
    {
        auto m = makeManager();
        ASSERT_TRUE(m->waitUntilReady(5000));
    }
    EXPECT_EQ(shelltest::runTool("sqlite3", {dbFile(), ".schema"}), expected);
    EXPECT_EQ(shelltest::runTool("sqlite3", {dbFile(), "select count(*) from operateLogInfo"}), "1\n");
}

TEST_F(LogDatabase, EntriesAreStoredAsTheTablesDefine)
{
    const QDateTime t(QDate(2026, 2, 3), QTime(4, 5, 6));
    auto m = makeManager();
    // The first entry is taken at once, before the database is open.
    EXPECT_EQ(m->addLog(makeEntry(0, 5, 3, 1, t, "Stream Type:Main Stream", 9, 77)), 1);
    // An alarm entry loses its Info text and stores AlarmState 1 as its Status, while 55 goes
    // nowhere. For the operation entry above neither 9 nor 77 is kept, and its Status is 0.
    EXPECT_EQ(m->addLog(makeEntry(1, 2, 4, 0, t, "ignored", 1, 55)), 1);
    // Type 2 belongs to neither table. The entry is still accepted with 1, but it is not stored,
    // so three of the four entries are counted as inserted.
    EXPECT_EQ(m->addLog(makeEntry(2, 1, 5, 0, t, "never stored")), 1);
    // The quote and the semicolon must come back as text, which shows that values are not pasted
    // into the statement. The -1 values have to survive as they are.
    EXPECT_EQ(m->addLog(makeEntry(0, 1, -1, -1, t, "it's; DROP TABLE operateLogInfo; --")), 1);
    ASSERT_TRUE(m->waitUntilHandled(5000));
    EXPECT_EQ(m->insertedCount(), 3);

    // quote() makes an empty text, printed as '', differ from NULL, and the selected '--' marks
    // where the second table begins.
    const QByteArray rows = shelltest::runTool(
        "sqlite3", {dbFile(), "select id,time,DeviceID,ChannelID,LogType,SubLogType,quote(DeviceName),Info,Status "
                              "from operateLogInfo; select '--'; "
                              "select id,time,DeviceID,ChannelID,LogType,SubLogType,quote(DeviceName),quote(Info),"
                              "Status from alarmLogInfo;"});
    // The device name is kept so that the log names a device removed since.
    EXPECT_EQ(rows, "1|2026-02-03T04:05:06|3|1|0|5|'cam'|Stream Type:Main Stream|0\n"
                    "2|2026-02-03T04:05:06|-1|-1|0|1|'cam'|it's; DROP TABLE operateLogInfo; --|0\n"
                    "--\n"
                    "1|2026-02-03T04:05:06|4|0|1|2|'cam'|''|1\n");
}

TEST_F(LogDatabase, WriterGoesOnAfterAFailedInsert)
{
    auto m = makeManager();
    ASSERT_TRUE(m->waitUntilReady(5000));
    {
        TestConnection c(dbFile());
        // The trigger makes the database itself refuse a single device, so the failure comes up at
        // the insert, after the entry has passed the queue.
        ASSERT_TRUE(QSqlQuery(c.db()).exec("create trigger refuse before insert on operateLogInfo when "
                                           "NEW.DeviceID = 666 begin select raise(abort, 'refused'); end"));
    }
    const QDateTime t(QDate(2026, 2, 3), QTime(4, 5, 6));
    // The bad entry stands between two good ones. Its addLog also returns 1, because the result
    // tells about acceptance into the queue and not about storage.
    for (int device : {1, 666, 3})
        EXPECT_EQ(m->addLog(makeEntry(0, 1, device, 0, t, "")), 1);
    ASSERT_TRUE(m->waitUntilHandled(5000));
    // Sent after the failure has been handled, to show that the writer is still at work and not
    // just finishing what it already had.
    EXPECT_EQ(m->addLog(makeEntry(0, 1, 4, 0, t, "")), 1);
    ASSERT_TRUE(m->waitUntilHandled(5000));
    EXPECT_EQ(m->failedCount(), 1);
    EXPECT_EQ(m->insertedCount(), 3);
    EXPECT_EQ(shelltest::runTool("sqlite3", {dbFile(), "select group_concat(DeviceID) from operateLogInfo"}),
              "1,3,4\n");
}

TEST_F(LogDatabase, QueueIsBoundedAndDrainedAtStop)
{
    const int capacity = 16;
    auto m = makeManager(capacity);
    ASSERT_TRUE(m->waitUntilReady(5000));
    const QDateTime t(QDate(2026, 2, 3), QTime(4, 5, 6));
    int accepted = 0, refused = 0;
    WarningCapture warnings;
    {
        // Another connection holds the file, so the writer waits and the
        // queue fills.
        TestConnection c(dbFile());
        // An exclusive transaction keeps other connections from writing until the commit below.
        ASSERT_TRUE(QSqlQuery(c.db()).exec("begin exclusive"));
        // Each result other than 1 counts as refused, so the two numbers add up to 2000 and can be
        // checked against the manager's own counters. With the writer held up, addLog gives up in
        // the end instead of waiting for room without limit.
        for (int i = 0; i < 2000; ++i)
            (m->addLog(makeEntry(0, 1, i, 0, t, "")) == 1 ? accepted : refused)++;
        EXPECT_LE(m->maxQueueDepth(), capacity);
        EXPECT_GT(refused, 0);
        // Frees the file before the manager is stopped, since the writer can store the accepted
        // entries only once the lock is gone.
        QSqlQuery(c.db()).exec("commit");
    }
    // What was accepted is written, also what was still queued at the stop.
    m->stop();
    // The counters are final here because stop returns after the queue has been drained.
    EXPECT_EQ(m->insertedCount(), accepted);
    EXPECT_EQ(m->refusedCount(), refused);
    // One warning names the total, so a long hold-up does not write a line for each lost entry.
    EXPECT_EQ(warnings.lines(), QStringList{QStringLiteral("CSqlLogManager: %1 log entries were dropped while the "
                                                           "writer was held up")
                                                .arg(refused)});
    EXPECT_EQ(m->addLog(makeEntry(0, 1, 1, 0, t, "")), -1) << "a stopped log takes nothing";
    EXPECT_EQ(shelltest::runTool("sqlite3", {dbFile(), "select count(*) from operateLogInfo"}),
              QByteArray::number(accepted) + "\n");
}

// Writers far faster than one entry per transaction, over a queue much
// smaller than what they write: they wait for room, and nothing is lost.
TEST_F(LogDatabase, FullQueueHoldsWritersBackInsteadOfDropping)
{
    // 8000 entries have to pass through 64 places, so the queue fills many times over. Unlike in
    // the test above the file is free, so the writer keeps making room.
    const int capacity = 64, writers = 8, perWriter = 1000;
    auto m = makeManager(capacity);
    ASSERT_TRUE(m->waitUntilReady(5000));
    WarningCapture warnings;
    const QDateTime t(QDate(2026, 2, 3), QTime(4, 5, 6));
    // Atomic because eight threads may count in it at the same time.
    std::atomic<int> refusedByAdd{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            // Each thread has a device number of its own, from 1 to 8, so the number of distinct
            // devices in the table shows that entries of every thread arrived.
            for (int i = 0; i < perWriter; ++i)
                if (m->addLog(makeEntry(1, 2, w + 1, i % 16, t.addSecs(i), "")) != 1)
                    ++refusedByAdd;
        });
    for (auto &th : threads)
        th.join();
    ASSERT_TRUE(m->waitUntilHandled(60000));
    EXPECT_EQ(refusedByAdd.load(), 0);
    EXPECT_EQ(m->refusedCount(), 0);
    EXPECT_EQ(m->insertedCount(), writers * perWriter);
    EXPECT_LE(m->maxQueueDepth(), capacity);
    EXPECT_TRUE(warnings.lines().isEmpty());
    EXPECT_EQ(shelltest::runTool("sqlite3", {dbFile(), "select count(*), count(distinct DeviceID) from alarmLogInfo"}),
              QByteArray::number(writers * perWriter) + "|" + QByteArray::number(writers) + "\n");
}

TEST_F(LogDatabase, LogThatCannotOpenRefusesAllButTheFirstEntry)
{
    // A plain file in the way makes the folder impossible to create for any user. Taking away
    // permissions would not stop a test that runs as root.
    writeFile(root() + "/blocker", "a file where a folder should be");
    CSqlLogManager::Options o;
    o.databaseFile = root() + "/blocker/logs.db";
    CSqlLogManager m(o);
    const QDateTime t(QDate(2026, 2, 3), QTime(4, 5, 6));
    // Accepted because the attempt to open has not failed yet at this point. Once waitUntilReady
    // has reported the failure, the next entry is refused with -1.
    EXPECT_EQ(m.addLog(makeEntry(0, 1, 1, 0, t, "")), 1);
    EXPECT_FALSE(m.waitUntilReady(5000));
    EXPECT_EQ(m.addLog(makeEntry(0, 1, 1, 0, t, "")), -1);
    Results r;
    r.attach(m);
    // A log that is not open still answers with a count of 0, so a page waiting for the result is
    // not left without one.
    m.queryLogs(128, t.addDays(-1), t.addDays(1), 0, 0, -1, 0);
    EXPECT_EQ(r.count, 0);
    // The closing signal comes without a creating one, so a receiver has to cope with a close for
    // which nothing was opened.
    m.exportLogs(t.addDays(-1), t.addDays(1), 0, 0, -1);
    EXPECT_EQ(r.created, 0);
    EXPECT_EQ(r.closed, 1);
}

TEST_F(LogDatabase, DatabaseFileOfEachAccountType)
{
    struct Case
    {
        int type;
        QString user;
        QString expected;
    } cases[] = {
        {0, "alice", root() + "/data/users/alice/logs.db"},
        {1, "bob", root() + "/data/cloudusers/bob/logs.db"},
        {2, "carol", ""},
        {3, "dave", ""},
        {0, "../../etc", ""},
    };
    for (const Case &c : cases) {
        const QString file = CSqlLogManager::databaseFileFor(c.type, c.user);
        // The name must end up as one folder directly below users. The inner call gives the folder
        // of logs.db and the outer one its parent, so any step upwards in the name would change
        // the result.
        if (c.user.startsWith("..")) {
            EXPECT_EQ(QFileInfo(QFileInfo(file).absolutePath()).absolutePath(), root() + "/data/users");
            continue;
        }
        EXPECT_EQ(file, c.expected) << "type " << c.type;
    }

    // A type without a folder keeps the log closed instead of writing to "/".
    CSqlLogManager::setLoginedUserSource([](int &type, QString &name) {
        type = 2;
        name = "carol";
        return true;
    });
    CSqlLogManager *m = CSqlLogManager::Instance();
    EXPECT_FALSE(m->waitUntilReady(5000));
    // The single object has to go before another account is set, because an existing one would be
    // handed out again by Instance.
    CSqlLogManager::UnInstance();
    EXPECT_FALSE(QFileInfo::exists("/logs.db"));

    CSqlLogManager::setLoginedUserSource([](int &type, QString &name) {
        type = 0;
        name = "alice";
        return true;
    });
    EXPECT_EQ(CSqlLogManager::Instance(), CSqlLogManager::Instance());
    EXPECT_TRUE(CSqlLogManager::Instance()->waitUntilReady(5000));
    CSqlLogManager::UnInstance();
    CSqlLogManager::setLoginedUserSource(nullptr);
    EXPECT_TRUE(QFileInfo::exists(dbFile()));
}

TEST_F(LogDatabase, PagingEdgeCases)
{
    auto m = makeManager();
    const QDateTime t(QDate(2026, 5, 1), QTime(12, 0, 0));
    // Row i gets the id i + 1 and the time t plus i seconds, so ids and devices can be read off
    // each other. The Info text starts with 70 letters, which is more than the 64 bytes that come
    // back.
    for (int i = 0; i < 128; ++i)
        m->addLog(makeEntry(0, 5, i, 0, t.addSecs(i), QByteArray(70, 'x') + QByteArray::number(i)));
    m->addLog(makeEntry(0, 6, 999, 0, t.addSecs(200), "other sub type")); // id 129
    ASSERT_TRUE(m->waitUntilHandled(5000));

    // A full page followed by a row that does not match: 129, next page empty.
    m->queryLogs(128, t, t.addDays(1), 0, 5, -1, 0);
    EXPECT_EQ(results.rows.size(), 128u);
    // A count above the page size means that more may follow: 128 rows shown plus 1. The extra one
    // is due to the row with id 129, although its sub type does not match the query.
    EXPECT_EQ(results.count, 129);
    EXPECT_EQ(results.firstId, 1);
    EXPECT_EQ(results.lastId, 128);
    EXPECT_EQ(results.rows[0].info, QByteArray(64, 'x')) << "Info comes back cut to 64 bytes";
    results.clear();
    // The last argument chooses the page: 0 starts at the first one, 1 goes back and 2 goes on
    // from the page the manager remembers. Paging therefore depends on the calls made before.
    m->queryLogs(128, t, t.addDays(1), 0, 5, -1, 2);
    EXPECT_EQ(results.rows.size(), 0u);
    EXPECT_EQ(results.count, 0);
    EXPECT_EQ(results.pageIndex, 1);
    EXPECT_EQ(results.lastId, 128) << "an empty page keeps the ids of the page before";

    // Begin and end equal to a row's time, to the second.
    results.clear();
    // The limits are compared by whole seconds, so an end of 12:00:07.999 takes in the row of
    // 12:00:07 and not the next. The sub type 0 sets no filter, as the stored rows have 5.
    m->queryLogs(128, t.addSecs(7), t.addSecs(7).addMSecs(999), 0, 0, -1, 0);
    ASSERT_EQ(results.rows.size(), 1u);
    EXPECT_EQ(results.rows[0].device, 7);

    // Previous from the first page stays on the first page.
    results.clear();
    m->queryLogs(10, t, t.addDays(1), 0, 0, -1, 0);
    m->queryLogs(10, t, t.addDays(1), 0, 0, -1, 1);
    EXPECT_EQ(results.pageIndex, 0);
    EXPECT_EQ(results.firstId, 1);

    // Changing the table resets paging to page 0.
    m->queryLogs(10, t, t.addDays(1), 0, 0, -1, 2);
    EXPECT_EQ(results.pageIndex, 1);
    // Asks for the next page, but of the alarm table. The remembered position belongs to the other
    // table, so the walk starts again at page 0, which is empty here.
    m->queryLogs(10, t, t.addDays(1), 1, 0, -1, 2);
    EXPECT_EQ(results.pageIndex, 0);
    EXPECT_EQ(results.count, 0);
}

// Paging and export against an independent LIMIT/OFFSET query on a large file.
TEST_F(LogDatabase, PagingAndExportMatchAnIndependentQuery)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0, 0));
    auto m = makeManager();
    ASSERT_TRUE(m->waitUntilReady(5000));
    {
        TestConnection c(dbFile());
        QSqlDatabase db = c.db();
        // One transaction around all 100000 rows. Without it SQLite would commit each insert by
        // itself, which is very slow.
        ASSERT_TRUE(db.transaction());
        // The fixed seed makes the same rows in each run, so a failure can be repeated.
        std::mt19937 rng(20260101);
        // Letters are picked byte by byte, so a multi-byte character often arrives broken.
        // QString::fromUtf8 turns such bytes into replacement characters of three bytes each, and
        // many texts then have a character lying across the 64-byte limit.
        const QByteArray alphabet = QByteArray("abcdefghij KLMNOP_") + QString::fromUtf8("é€").toUtf8();
        for (const char *table : {"operateLogInfo", "alarmLogInfo"}) {
            const bool alarm = QByteArray(table) == "alarmLogInfo";
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare(QString("insert into %1(time,DeviceID,ChannelID,LogType,SubLogType,Info,Status) "
                                          "values (?,?,?,?,?,?,?)")
                                      .arg(table)));
            // Makes the walk long enough: about 98 percent of 80000 rows have type 0, a third of
            // them fall into ten of the thirty days, and some 26000 rows fill about 204 pages of
            // 128.
            const int n = alarm ? 20000 : 80000;
            for (int i = 0; i < n; ++i) {
                const int ownType = alarm ? 1 : 0;
                // About one row in fifty carries the type of the other table. Choosing the right
                // table is thus not enough, and a query that forgets to filter by LogType fails.
                const int type = rng() % 50 == 0 ? 1 - ownType : ownType;
                QByteArray info;
                for (int len = int(rng() % 90); len > 0; --len)
                    info += alphabet[int(rng() % alphabet.size())];
                // The times are random, so the order of the ids is not the order of time. A reader
                // that sorted by time would give other pages.
                q.addBindValue(start.addSecs(qint64(rng() % (30 * 86400))).toString("yyyy-MM-ddTHH:mm:ss"));
                q.addBindValue(int(rng() % 64));
                q.addBindValue(int(rng() % 16));
                q.addBindValue(type);
                q.addBindValue(alarm ? int(rng() % 10) : int(1 + rng() % 20));
                q.addBindValue(alarm ? QString() : QString::fromUtf8(info));
                q.addBindValue(int(rng() % 3));
                ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
            }
        }
        ASSERT_TRUE(db.commit());
    }

    TestConnection check(dbFile());
    // Builds the reference result. A negative sub type or limit leaves out its clause, and the
    // bound values must follow the order of the question marks. The ids go into a separate list,
    // because a Row does not hold them.
    auto independent = [&](const char *table, const QString &begin, const QString &end, int type, int sub, int limit,
                           int offset, std::vector<int> *ids) {
        QString sql = QString("SELECT id,time,DeviceID,ChannelID,LogType,SubLogType,Info,Status FROM %1 "
                              "WHERE time >= ? AND time <= ? AND LogType = ?")
                          .arg(table);
        if (sub >= 0)
            sql += " AND SubLogType = ?";
        sql += " ORDER BY id";
        if (limit >= 0)
            sql += QString(" LIMIT %1 OFFSET %2").arg(limit).arg(offset);
        QSqlQuery q(check.db());
        q.prepare(sql);
        q.addBindValue(begin);
        q.addBindValue(end);
        q.addBindValue(type);
        if (sub >= 0)
            q.addBindValue(sub);
        EXPECT_TRUE(q.exec()) << qPrintable(q.lastError().text());
        std::vector<Row> rows;
        while (q.next()) {
            Row r;
            if (ids)
                ids->push_back(q.value(0).toInt());
            r.time = q.value(1).toString();
            r.device = q.value(2).toInt();
            r.channel = q.value(3).toInt();
            r.logType = q.value(4).toInt();
            r.subType = q.value(5).toInt();
            // The table keeps the whole text, so it is cut here in the way the fixed-size field of
            // an entry cuts it.
            r.info = first64(q.value(6).toString().toUtf8());
            r.state = q.value(7).toInt();
            rows.push_back(r);
        }
        return rows;
    };
    // Looks for any later row, whatever its type, time or sub type, because the manager's extra
    // count follows the same rule.
    auto anyRowAfter = [&](const char *table, int id) {
        QSqlQuery q(check.db());
        q.exec(QString("SELECT count(*) FROM %1 WHERE id > %2").arg(table).arg(id));
        return q.next() && q.value(0).toInt() > 0;
    };

    struct Case
    {
        const char *name;
        int logType, subType;
        QDateTime begin, end;
        // An operation query filters by its sub type unless that is 0. For the alarm log the sub
        // type does not narrow the pages at all.
        int pagedSub;  // sub type the paged query applies (-1 none)
        // The alarm export does filter, by the sub type less one: 3 in the query selects the
        // stored value 2.
        int exportSub; // sub type the export applies (-1 none)
    } cases[] = {
        {"operation log, 10 days", 0, 0, start.addDays(3), start.addDays(13), -1, -1},
        {"operation log, sub type 5", 0, 5, start, start.addDays(30), 5, 5},
        {"alarm log, sub type 3", 1, 3, start.addDays(2), start.addDays(9), -1, 2},
        {"nothing in range", 0, 0, start.addDays(-9), start.addDays(-8), -1, -1},
    };
    const int pageSize = 128;
    for (const Case &c : cases) {
        const char *table = c.logType == 0 ? "operateLogInfo" : "alarmLogInfo";
        const QString b = c.begin.toString("yyyy-MM-ddTHH:mm:ss"), e = c.end.toString("yyyy-MM-ddTHH:mm:ss");
        std::vector<std::pair<int, int>> pageIds; // first and last id shown on each page
        int page = 0;
        for (;; ++page) {
            results.clear();
            m->queryLogs(pageSize, c.begin, c.end, c.logType, c.subType, -1, page == 0 ? 0 : 2);
            std::vector<int> ids;
            const auto expected = independent(table, b, e, c.logType, c.pagedSub, pageSize, page * pageSize, &ids);
            ASSERT_EQ(results.rows, expected) << c.name << ", page " << page;
            // A full page of 128 with any later row in the table gives 129. A last page of 40 rows
            // gives 40, and a full page at the very end of the table gives 128.
            const int expectedCount =
                int(expected.size()) + (int(ids.size()) == pageSize && anyRowAfter(table, ids.back()) ? 1 : 0);
            ASSERT_EQ(results.pageIndex, page) << c.name;
            ASSERT_EQ(results.count, expectedCount) << c.name << ", page " << page;
            // An empty page has no ids of its own and keeps those of the page before, so there is
            // nothing to compare.
            if (!ids.empty()) {
                EXPECT_EQ(results.firstId, ids.front()) << c.name << ", page " << page;
                EXPECT_EQ(results.lastId, ids.back()) << c.name << ", page " << page;
            }
            pageIds.emplace_back(results.firstId, results.lastId);
            // Leaves page at the index of the last page asked for, which the walk back starts
            // from. If only rows that do not match come after a full page, the count is still 129
            // and the walk ends one step later, on an empty page.
            if (results.count <= pageSize)
                break;
        }
        if (std::string(c.name).rfind("operation log, 10", 0) == 0) {
            EXPECT_GT(page, 128) << "the walk goes past 128 pages";
        }
        // Walk back a few pages.
        for (int back = 1; back <= 3 && page - back >= 0; ++back) {
            results.clear();
            // Each call goes back by one from the page the manager stands on, so its position must
            // agree with page - back in every round.
            m->queryLogs(pageSize, c.begin, c.end, c.logType, c.subType, -1, 1);
            const auto expected =
                independent(table, b, e, c.logType, c.pagedSub, pageSize, (page - back) * pageSize, nullptr);
            EXPECT_EQ(results.pageIndex, page - back) << c.name;
            EXPECT_EQ(results.rows, expected) << c.name << ", back to page " << page - back;
        }

        results.clear();
        m->exportLogs(c.begin, c.end, c.logType, c.subType, -1);
        // The limit -1 asks for all rows at once, as an export does not know pages. It still has
        // to keep the order of the ids.
        const auto all = independent(table, b, e, c.logType, c.exportSub, -1, 0, nullptr);
        // The export is opened and closed exactly once, also when the range holds no rows.
        EXPECT_EQ(results.created, 1) << c.name;
        EXPECT_EQ(results.closed, 1) << c.name;
        ASSERT_EQ(results.rows.size(), all.size()) << c.name;
        EXPECT_TRUE(results.rows == all) << c.name;
        // The running number sent with each exported row starts at 1 and has no gaps, independent
        // of the row's id.
        for (size_t i = 0; i < results.numbers.size(); ++i)
            ASSERT_EQ(results.numbers[i], int(i) + 1) << c.name;
    }
}
