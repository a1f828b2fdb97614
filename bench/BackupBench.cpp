// Backing up a user folder whose logs.db holds many entries: the backup set's
// copy (each database through SQLite) against a plain file copy of the same
// folder, in one run, each with the longest stall of the event loop beside its
// time. The page copies on a worker while the event loop runs (the last
// case); the copy on the event loop itself is the stall it replaced.
#include "BackupSet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace {

constexpr int LogEntries = 300000;

// A user folder with one large log database and a few small files, made once.
QString userFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(dir.filePath(QStringLiteral("logs.db")));
            db.open();
            QSqlQuery(db).exec(
                QStringLiteral("CREATE TABLE operateLogInfo(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "time DateTime, DeviceID int, ChannelID int, LogType int, "
                               "SubLogType int, DeviceName varchar(64), Info varchar(256), Status int)"));
            QSqlQuery(db).exec(QStringLiteral("BEGIN"));
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType,"
                                          "DeviceName,Info,Status) VALUES (?,?,?,0,5,?,?,0)"));
            for (int i = 0; i < LogEntries; ++i) {
                insert.addBindValue(QStringLiteral("2026-05-01T12:%1:%2").arg(i / 60 % 60).arg(i % 60));
                insert.addBindValue(i % 50);
                insert.addBindValue(i % 16);
                insert.addBindValue(QStringLiteral("Camera %1").arg(i % 50));
                insert.addBindValue(QStringLiteral("Stream Type:Main Stream"));
                insert.exec();
            }
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
        for (const char *name : {"config.ini", "devices.xml", "maps/map1.png"}) {
            QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(4096, 'x'));
        }
    }
    return dir.path();
}

// Runs work from the event loop while a 1 ms timer ticks; the longest gap
// between ticks (or to the end of the work) in milliseconds. Adds the work's
// own time to *workMs.
double longestStall(const std::function<void()> &work, double *workMs)
{
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worst = qMax(worst, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
    });
    QTimer::singleShot(5, [&] {
        QElapsedTimer own;
        own.start();
        work();
        *workMs += double(own.nsecsElapsed()) / 1e6;
        worst = qMax(worst, clock.nsecsElapsed() - last);
        QCoreApplication::quit();
    });
    clock.start();
    tick.start();
    QCoreApplication::exec();
    return worst / 1e6;
}

void plainCopy(const QString &from, const QString &to)
{
    QDir().mkpath(to + QStringLiteral("/maps"));
    for (const QString &entry : BackupSet::entries(from)) {
        QFile::remove(to + QLatin1Char('/') + entry);
        QFile::copy(from + QLatin1Char('/') + entry, to + QLatin1Char('/') + entry);
    }
}

// Mean time of one plain copy, the anchor of the backup's time.
double g_plainCopyMs = 0;

void ratioToPlainCopy(benchmark::State &state, double totalMs)
{
    const double ms = state.iterations() ? totalMs / double(state.iterations()) : 0;
    state.counters["copy_ms"] = ms;
    if (g_plainCopyMs > 0)
        state.counters["ratio_to_plain_copy"] = ms / g_plainCopyMs;
}

void BM_BackupSetCopy(benchmark::State &state)
{
    const QString from = userFolder();
    double stall = 0, totalMs = 0;
    for (auto _ : state) {
        QTemporaryDir to;
        stall =
            qMax(stall, longestStall([&] { benchmark::DoNotOptimize(BackupSet::copy(from, to.path())); }, &totalMs));
    }
    state.counters["gui_stall_ms"] = stall;
    state.counters["logs_db_MB"] = QFileInfo(from + QStringLiteral("/logs.db")).size() / 1e6;
    ratioToPlainCopy(state, totalMs);
}

void BM_PlainFolderCopy(benchmark::State &state)
{
    const QString from = userFolder();
    double stall = 0, totalMs = 0;
    for (auto _ : state) {
        QTemporaryDir to;
        stall = qMax(stall, longestStall([&] { plainCopy(from, to.path()); }, &totalMs));
    }
    state.counters["gui_stall_ms"] = stall;
    g_plainCopyMs = totalMs / double(state.iterations());
    state.counters["copy_ms"] = g_plainCopyMs;
}

// As the backup page does it: the copy on a worker, the event loop turning
// until its result arrives.
void BM_BackupSetCopyOnWorker(benchmark::State &state)
{
    const QString from = userFolder();
    double stall = 0, totalMs = 0;
    for (auto _ : state) {
        QTemporaryDir to;
        stall = qMax(stall, longestStall(
                                [&] {
                                    std::atomic<bool> finished{false};
                                    std::thread worker([&] {
                                        benchmark::DoNotOptimize(BackupSet::copy(from, to.path()));
                                        finished = true;
                                    });
                                    QEventLoop loop;
                                    QTimer poll;
                                    QObject::connect(&poll, &QTimer::timeout, [&] {
                                        if (finished)
                                            loop.quit();
                                    });
                                    poll.start(1);
                                    loop.exec();
                                    worker.join();
                                },
                                &totalMs));
    }
    state.counters["gui_stall_ms"] = stall;
    ratioToPlainCopy(state, totalMs);
}

BENCHMARK(BM_PlainFolderCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BackupSetCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BackupSetCopyOnWorker)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
