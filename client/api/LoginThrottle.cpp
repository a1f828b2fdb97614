/*
 * Keeps failed logins per name in one mutex-guarded table and turns them into a waiting time. A
 * local login calls waitTurn, checks the password and then reports through noteResult, which sets
 * when the next attempt may start.
 */
#include "LoginThrottle.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <thread>

namespace LoginThrottle {
namespace {

struct Failures
{
    int count = 0;
    Clock::time_point nextAttempt;
};

std::mutex &tableMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Kept for the life of the process: starting the library again is no way
// around the wait.
QHash<QByteArray, Failures> &table()
{
    static QHash<QByteArray, Failures> failures;
    return failures;
}

// With 3 failures the loop does not run and the wait is 1 s; with 7 it doubles four times to 16 s;
// with 8 it reaches 32 s, which is cut to 30 s.
std::chrono::milliseconds waitAfter(int failures)
{
    if (failures < kFreeFailures)
        return std::chrono::milliseconds(0);
    std::chrono::milliseconds wait = kFirstWait;
    for (int k = kFreeFailures; k < failures && wait < kLongestWait; ++k)
        wait *= 2;
    return std::min(wait, kLongestWait);
}

} // namespace

std::chrono::milliseconds waitFor(const QByteArray &name)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return std::chrono::milliseconds(0);
    // Rounded up, because rounding down could give 0 with part of a millisecond left and let the
    // attempt start early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(it->nextAttempt - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

void waitTurn(const QByteArray &name)
{
    // The lock is not held while waiting: other names log in meanwhile.
    for (auto left = waitFor(name); left.count() > 0; left = waitFor(name))
        std::this_thread::sleep_for(left);
}

void noteResult(const QByteArray &name, bool succeeded)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    if (succeeded) {
        table().remove(name);
        return;
    }
    Failures &entry = table()[name];
    // The cap keeps the count from overflowing; by then the wait has long been at its longest.
    entry.count = std::min(entry.count + 1, kFreeFailures + 32);
    entry.nextAttempt = Clock::now() + waitAfter(entry.count);
}

} // namespace LoginThrottle
