/*
 * Checks the file that CWriteLogThread writes in the background: its name, start line, line order
 * and line ends, and what happens around a stop or a removed file. AppendLog hands a line to the
 * thread, so the file lags behind the call. The tests therefore poll until enough lines are there,
 * or destroy the log first and then read the file.
 */
#include "AppPaths.h"
#include "CWriteLogThread.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

namespace {
const QByteArray kStartLine = "--------------------->Torvin Error Info Start<----------------------";

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // The first poll may come before the thread has created the file, so a file that does not open
    // reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits until the file holds at least the given number of lines.
QList<QByteArray> WaitForLines(const QString &path, int lines)
{
    QElapsedTimer timer;
    timer.start();
    QList<QByteArray> parts;
    do {
        parts = ReadAll(path).split('\n');
        // Splitting at the line feed leaves one part behind the last line end, so a line counts
        // only once it is complete: "a\r\nb" gives 2 parts and counts as 1 line.
        if (parts.size() - 1 >= lines)
            break;
        QThread::msleep(2);
    } while (timer.elapsed() < 5000);
    // After a time-out this is whatever the file held last, so the size has to be checked before a
    // line is indexed.
    return parts;
}

QString LogFolder()
{
    return AppPaths::inDataRoot("ErrorLog");
}

class WriteLogTest : public ::testing::Test
{
protected:
    // Files left by an earlier test would spoil the checks that the folder holds exactly one file.
    void SetUp() override { QDir(LogFolder()).removeRecursively(); }
};
} // namespace

TEST_F(WriteLogTest, OneFileNamedAfterTheStartWithTheStartLine)
{
    // A fixed start time makes the name predictable and shows the padding: month 3 and minute 7
    // appear as 03 and 07.
    const QDateTime start(QDate(2024, 3, 5), QTime(14, 7, 9));
    auto log = std::make_unique<CWriteLogThread>(start);
    const QString expected = LogFolder() + "/Torvin_Error_Log_2024_03_05_14_07_09.txt";
    EXPECT_EQ(QDir::cleanPath(log->FilePath()), expected);
    const QList<QByteArray> lines = WaitForLines(expected, 1);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], kStartLine + "\r");
    log.reset();
    EXPECT_EQ(QDir(LogFolder()).entryList(QDir::Files).size(), 1);
}

// Four threads write 200 numbered lines each. Lines of different writers may mix, but the numbers
// of one writer must rise without a gap.
TEST_F(WriteLogTest, LinesKeepTheirOrderAndTextUnderConcurrentWriters)
{
    auto log = std::make_unique<CWriteLogThread>(QDateTime::currentDateTime());
    const QString path = log->FilePath();
    constexpr int kWriters = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&log, w] {
            for (int i = 0; i < kLines; ++i)
                log->AppendLog(QString("writer %1 line %2 \u00e9\u20ac").arg(w).arg(i));
        });
    }
    for (auto &t : writers)
        t.join();
    // Appended after the joins, so it has to be the last line of the file.
    log->AppendLog(QString::fromUtf8("non-ASCII: Gr\u00fc\u00dfe \u65e5\u672c"));
    // 802 lines are expected: the start line, 800 from the writers and the closing one. With the
    // empty part behind the last line end the split gives 803.
    const QList<QByteArray> lines = WaitForLines(path, 2 + kWriters * kLines);
    log.reset();

    const QByteArray all = ReadAll(path);
    EXPECT_TRUE(all.endsWith("\r\n"));
    EXPECT_EQ(all.count("\r\n"), all.count('\n')) << "every line ends in CR LF";
    ASSERT_EQ(lines.size(), 2 + kWriters * kLines + 1);
    EXPECT_EQ(lines[0], kStartLine + "\r");
    // Holds the line number expected next from each writer, from 0 upwards.
    int next[kWriters] = {};
    for (int i = 1; i <= kWriters * kLines; ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        const QStringList words = line.split(' ');
        ASSERT_EQ(words.size(), 5) << "line " << i << " is whole: " << line.toStdString();
        const int w = words[1].toInt();
        ASSERT_EQ(words[3].toInt(), next[w]) << "writer " << w << " out of order";
        ASSERT_EQ(words[4], QString::fromUtf8("\u00e9\u20ac\r"));
        ++next[w];
    }
    // The literal is broken before the "e" because a hex escape takes in all hex digits that
    // follow, and \x9Fe would be read as one character.
    EXPECT_EQ(lines[kWriters * kLines + 1], QByteArray("non-ASCII: Gr\xC3\xBC\xC3\x9F"
                                                       "e \xE6\x97\xA5\xE6\x9C\xAC\r"));
}

TEST_F(WriteLogTest, LinesHandedInBeforeStopAreWrittenLaterOnesAreNot)
{
    auto log = std::make_unique<CWriteLogThread>(QDateTime::currentDateTime());
    const QString path = log->FilePath();
    log->AppendLog("before stop");
    log->Stop(); // what was queued is still written
    log->AppendLog("after stop");
    log.reset();
    // The log is gone by now, so the file no longer changes and an exact comparison can rule out
    // the later line.
    const QByteArray all = ReadAll(path);
    EXPECT_EQ(all, kStartLine + "\r\nbefore stop\r\n");
}

TEST_F(WriteLogTest, FileRemovedDuringTheRunIsCreatedAgain)
{
    auto log = std::make_unique<CWriteLogThread>(QDateTime::currentDateTime());
    const QString path = log->FilePath();
    // The start line has to be written first, or there might be no file to remove and the line
    // could end up in the new one.
    WaitForLines(path, 1);
    ASSERT_TRUE(QFile::remove(path));
    log->AppendLog("after removal");
    const QList<QByteArray> lines = WaitForLines(path, 1);
    ASSERT_GE(lines.size(), 1);
    // The new file begins with the next log line; the start line is not repeated.
    EXPECT_EQ(lines[0], QByteArray("after removal\r"));
}

TEST_F(WriteLogTest, AnIdleLogWritesALineWithoutWaitingForItsIdleWait)
{
    auto log = std::make_unique<CWriteLogThread>(QDateTime::currentDateTime());
    const QString path = log->FilePath();
    WaitForLines(path, 1);
    QThread::msleep(20); // the thread is in its idle wait now
    QElapsedTimer timer;
    timer.start();
    log->AppendLog("prompt");
    WaitForLines(path, 2);
    EXPECT_LT(timer.elapsed(), 500) << "the line must not wait out the 1000 ms idle wait";
}

TEST_F(WriteLogTest, InstanceIsOneThreadUntilUnInstance)
{
    CWriteLogThread *a = CWriteLogThread::Instance();
    EXPECT_EQ(CWriteLogThread::Instance(), a);
    EXPECT_TRUE(a->FilePath().startsWith(LogFolder() + "/Torvin_Error_Log_"));
    CWriteLogThread::UnInstance();
    // Both Instance calls led to the same log, hence a single file.
    EXPECT_EQ(QDir(LogFolder()).entryList(QDir::Files).size(), 1);
}
