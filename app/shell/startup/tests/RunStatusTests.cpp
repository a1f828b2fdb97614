#include "CRunStatus.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

QString iniPath()
{
    return AppPaths::inDataRoot(QStringLiteral("config.ini"));
}

void store(int value)
{
    IniFile(iniPath()).setValue(QLatin1String(CRunStatus::Key), value);
}

} // namespace

TEST(RunStatus, AStopRequestNotActedOnIsNeverOverwritten)
{
    struct Case
    {
        int before; // -1: no key
        bool accepted;
        int value;
        bool written;
        int after;
    };
    const QList<Case> cases{
        {-1, false, CRunStatus::Starting, true, CRunStatus::Starting},
        {CRunStatus::Starting, false, CRunStatus::Running, true, CRunStatus::Running},
        {CRunStatus::Running, false, CRunStatus::Exited, true, CRunStatus::Exited},
        {CRunStatus::StopRequest, false, CRunStatus::Running, false, CRunStatus::StopRequest},
        {CRunStatus::StopRequest, false, CRunStatus::LoginFailed, false, CRunStatus::StopRequest},
        {CRunStatus::StopRequest, true, CRunStatus::Exited, true, CRunStatus::Exited},
    };
    for (const Case &c : cases) {
        QFile::remove(iniPath());
        if (c.before >= 0)
            store(c.before);
        CRunStatus status(iniPath());
        if (c.accepted)
            status.acceptStop();
        EXPECT_EQ(status.write(c.value), c.written) << c.before << " -> " << c.value;
        EXPECT_EQ(status.read(-1), c.after) << c.before << " -> " << c.value;
    }
}

TEST(RunStatus, ResetReplacesAStopLeftByAnEarlierInstance)
{
    store(CRunStatus::StopRequest);
    CRunStatus status(iniPath());
    status.reset(CRunStatus::Starting);
    EXPECT_EQ(status.read(-1), CRunStatus::Starting);
    QFile::remove(iniPath());
    EXPECT_EQ(status.read(5), 5) << "a missing key reads as the reader's default";
}

TEST(RunStatus, StopWriterWaitsForAReadAndWriteInProgress)
{
    store(CRunStatus::Starting);
    CRunStatus status(iniPath());
    // Someone holds the status lock (as Selvane does between its read and its
    // write); the stop request lands only after it lets go, so it is not lost
    // under a write that had read the old value.
    QLockFile held(status.lockPath());
    ASSERT_TRUE(held.tryLock(0));
    // A standard thread: its join orders the writer's answer before the read
    // below in a way thread checkers see, which QThread::wait does not.
    bool stopped = false;
    std::thread writer([&stopped] { stopped = CRunStatus::requestStop(iniPath()); });
    QThread::msleep(150);
    EXPECT_EQ(IniFile(iniPath()).value(QLatin1String(CRunStatus::Key)).toInt(), CRunStatus::Starting);
    held.unlock();
    writer.join();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(status.write(CRunStatus::Running));
    EXPECT_EQ(status.read(-1), CRunStatus::StopRequest);
}

TEST(RunStatus, OnlyALockLeftUnfilledByAWriterThatDiedIsTakenOver)
{
    struct Case
    {
        const char *what;
        bool settingsLock; // QSettings' own lock of config.ini, else the status lock
        bool liveHolder;   // else an empty file: killed after creating it, before writing its owner
        bool stopLands;
    };
    const Case cases[] = {
        {"the status lock left unfilled", false, false, true},
        {"the settings' own lock left unfilled", true, false, true},
        {"the status lock held all along by a live writer", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(iniPath());
        store(CRunStatus::Running);
        CRunStatus status(iniPath());
        const QString lockPath = c.settingsLock ? iniPath() + QStringLiteral(".lock") : status.lockPath();
        QLockFile held(lockPath);
        if (c.liveHolder) {
            ASSERT_TRUE(held.tryLock(0));
        } else {
            QFile left(lockPath);
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        }
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(CRunStatus::requestStop(iniPath()), c.stopLands);
        // QSettings itself takes an unfilled lock over after half a minute.
        EXPECT_LT(clock.elapsed(), 10000);
        held.unlock();
        EXPECT_EQ(status.read(-1), c.stopLands ? CRunStatus::StopRequest : CRunStatus::Running);
    }
}
