// The log database under load: inserts per second while many threads write
// alarm entries at once (with the deepest the queue got), against a writer
// that inserts one entry per transaction with a fresh prepare; and the time
// of a page, of the next page and of a full export at 100,000 and 1,000,000
// rows, against reading the whole table and filtering in the program.
//
// Options: --logdb_max_rows=N leaves out the sizes above N.
#include "CSqlLogManager.h"
#include "FixedText.h"
#include "OperationLogEntry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

QString g_root;
int g_maxRows = 1000000;
const QDateTime Start(QDate(2026, 1, 1), QTime(0, 0, 0));

Halvo_LogInfo alarmEntry(int device, int channel, int n)
{
    Halvo_LogInfo e = OperationLogEntry::base(Start.addSecs(n), n % 10, device, channel, 0);
    e.LogType = 1;
    e.AlarmState = n & 1;
    return e;
}

// Inserts per second of the baseline, measured first in the same run.
double g_baselinePerS = 0;

// Alarm storm: producers each write their share as fast as they can; a full
// queue holds them back. Entries refused (lost) are counted; the rate is
// also given as a ratio to the one-per-transaction baseline.
void BM_AlarmStormInserts(benchmark::State &state)
{
    const int producers = int(state.range(0));
    const int perProducer = 20000;
    qint64 inserted = 0, refused = 0;
    int depth = 0;
    int run = 0;
    QElapsedTimer wall;
    qint64 wallNs = 0;
    for (auto _ : state) {
        wall.start();
        CSqlLogManager::Options o;
        o.databaseFile = g_root + QString("/storm%1-%2/logs.db").arg(producers).arg(run++);
        o.connectionName = "bench-storm";
        CSqlLogManager m(o);
        m.waitUntilReady(5000);
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&m, p, perProducer] {
                for (int i = 0; i < perProducer; ++i)
                    m.addLog(alarmEntry(p + 1, i % 16, i));
            });
        }
        for (auto &t : threads)
            t.join();
        m.waitUntilHandled(120000);
        wallNs += wall.nsecsElapsed();
        inserted += m.insertedCount();
        refused += m.refusedCount();
        depth = std::max(depth, m.maxQueueDepth());
    }
    state.counters["inserts_per_s"] = benchmark::Counter(double(inserted), benchmark::Counter::kIsRate);
    state.counters["refused"] = benchmark::Counter(double(refused), benchmark::Counter::kAvgIterations);
    state.counters["max_queue_depth"] = depth;
    if (g_baselinePerS > 0 && wallNs > 0)
        state.counters["ratio_to_one_per_transaction"] = double(inserted) / (double(wallNs) / 1e9) / g_baselinePerS;
}

// Baseline: one entry per loop turn, a fresh prepare and its own transaction.
void BM_OnePerTransactionBaseline(benchmark::State &state)
{
    const int count = 500; // each its own commit: slow on a busy disk
    int run = 0;
    qint64 inserted = 0, timedNs = 0;
    QElapsedTimer timed;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = g_root + QString("/baseline%1.db").arg(run++);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-baseline");
            db.setDatabaseName(file);
            db.open();
            QSqlQuery(db).exec("create table alarmLogInfo(id INTEGER primary key AUTOINCREMENT, time "
                               "DateTime,DeviceID int,ChannelID int,LogType int,SubLogType int, DeviceName "
                               "varchar(64),Info varchar(256),Status int)");
            state.ResumeTiming();
            timed.start();
            for (int i = 0; i < count; ++i) {
                const Halvo_LogInfo e = alarmEntry(1, i % 16, i);
                QSqlQuery q(db);
                q.prepare("INSERT INTO alarmLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, "
                          "DeviceName,Info,Status)VALUES (:time,:DeviceID,:ChannelID,:LogType,:SubLogType,"
                          ":DeviceName,:Info,:Status)");
                q.bindValue(":time", QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", e.Year, e.Month, e.Day, e.Hour,
                                                       e.Minute, e.Second));
                q.bindValue(":DeviceID", e.DeviceID);
                q.bindValue(":ChannelID", e.ChannelID);
                q.bindValue(":LogType", e.LogType);
                q.bindValue(":SubLogType", e.SubLogType);
                q.bindValue(":Info", QString(""));
                q.bindValue(":Status", e.AlarmState);
                inserted += q.exec() ? 1 : 0;
            }
            timedNs += timed.nsecsElapsed();
            state.PauseTiming();
            db.close();
        }
        QSqlDatabase::removeDatabase("bench-baseline");
        state.ResumeTiming();
    }
    state.counters["inserts_per_s"] = benchmark::Counter(double(inserted), benchmark::Counter::kIsRate);
    g_baselinePerS = timedNs > 0 ? double(inserted) / (double(timedNs) / 1e9) : 0;
}
BENCHMARK(BM_OnePerTransactionBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_AlarmStormInserts)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A database of n operation rows spread over 30 days, built once per size in
// one transaction.
QString databaseOf(int rows)
{
    static std::map<int, QString> built;
    auto it = built.find(rows);
    if (it != built.end())
        return it->second;
    const QString file = g_root + QString("/rows%1/logs.db").arg(rows);
    {
        CSqlLogManager::Options o;
        o.databaseFile = file;
        o.connectionName = "bench-build-schema";
        CSqlLogManager m(o);
        m.waitUntilReady(5000);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-build");
        db.setDatabaseName(file);
        db.open();
        db.transaction();
        QSqlQuery q(db);
        q.prepare("insert into operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType,Info,Status) "
                  "values (?,?,?,0,?,?,0)");
        std::mt19937 rng(7);
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(Start.addSecs(qint64(i) * 30 * 86400 / rows).toString("yyyy-MM-ddTHH:mm:ss"));
            q.addBindValue(int(rng() % 64));
            q.addBindValue(int(rng() % 16));
            q.addBindValue(int(1 + rng() % 20));
            q.addBindValue(QString("Stream Type:Main Stream %1").arg(i));
            q.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-build");
    built[rows] = file;
    return file;
}

struct Reader
{
    std::unique_ptr<CSqlLogManager> manager;
    std::atomic<qint64> rows{0};
    int lastCount = 0;

    explicit Reader(int rowCount)
    {
        CSqlLogManager::Options o;
        o.databaseFile = databaseOf(rowCount);
        o.connectionName = "bench-read";
        manager = std::make_unique<CSqlLogManager>(o);
        manager->waitUntilReady(5000);
        QObject::connect(manager.get(), &CSqlLogManager::queryLogInfoResult, [this](Halvo_LogInfo) { ++rows; });
        QObject::connect(manager.get(), &CSqlLogManager::emitGetBackupLogInfo, [this](Halvo_LogInfo, int) { ++rows; });
        QObject::connect(manager.get(), &CSqlLogManager::getQueryLogInfoNumResult,
                         [this](int, int count, int, int) { lastCount = count; });
    }
};

// The first page of the whole month, sub type 7 (about one row in twenty).
void BM_FirstPage(benchmark::State &state)
{
    Reader r(int(state.range(0)));
    for (auto _ : state)
        r.manager->queryLogs(128, Start, Start.addDays(31), 0, 7, -1, 0);
    state.counters["rows"] = benchmark::Counter(double(r.rows), benchmark::Counter::kAvgIterations);
}

// Next page after next page, from the start again when the walk ends.
void BM_NextPage(benchmark::State &state)
{
    Reader r(int(state.range(0)));
    r.manager->queryLogs(128, Start, Start.addDays(31), 0, 7, -1, 0);
    for (auto _ : state) {
        r.manager->queryLogs(128, Start, Start.addDays(31), 0, 7, -1, 2);
        if (r.lastCount <= 128) {
            state.PauseTiming();
            r.manager->queryLogs(128, Start, Start.addDays(31), 0, 7, -1, 0);
            state.ResumeTiming();
        }
    }
}

// Export of every row of ten days, no sub type.
void BM_Export(benchmark::State &state)
{
    Reader r(int(state.range(0)));
    for (auto _ : state)
        r.manager->exportLogs(Start.addDays(10), Start.addDays(20), 0, 0, -1);
    state.counters["rows"] = benchmark::Counter(double(r.rows), benchmark::Counter::kAvgIterations);
}

// Baseline: every row of the table read and filtered in the program, which
// is what a page deep in the log and every export cost when the query has no
// WHERE clause.
void BM_WholeTableScanBaseline(benchmark::State &state)
{
    const QString file = databaseOf(int(state.range(0)));
    qint64 kept = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-scan");
        db.setDatabaseName(file);
        db.open();
        const QDateTime begin = Start.addDays(10), end = Start.addDays(20);
        for (auto _ : state) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec("select * from operateLogInfo ");
            while (q.next()) {
                const QDateTime t = QDateTime::fromString(q.value(1).toString(), Qt::ISODate);
                Halvo_LogInfo e;
                std::memset(&e, 0, sizeof e);
                FixedText::write(e.Info, q.value(7).toString().left(64));
                if (begin <= t && t <= end && q.value(4).toInt() == 0)
                    ++kept;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-scan");
    state.counters["rows"] = benchmark::Counter(double(kept), benchmark::Counter::kAvgIterations);
}

void registerReadBenchmarks()
{
    for (int rows : {100000, 1000000}) {
        if (rows > g_maxRows)
            continue;
        benchmark::RegisterBenchmark("BM_FirstPage", BM_FirstPage)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_NextPage", BM_NextPage)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Export", BM_Export)->Arg(rows)->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark("BM_WholeTableScanBaseline", BM_WholeTableScanBaseline)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--logdb_max_rows="))
            g_maxRows = a.mid(17).toInt();
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    QTemporaryDir dir;
    g_root = dir.path();
    if (qEnvironmentVariableIsEmpty("TORVIN_HOME"))
        qputenv("TORVIN_HOME", g_root.toLocal8Bit());
    QCoreApplication app(n, args.data());
    registerReadBenchmarks();
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
