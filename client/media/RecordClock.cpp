/*
 * Answers the current time from a replaceable clock or, with none set, the system's.
 */
#include "RecordClock.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::function<QDateTime()> g_clock;
} // namespace

namespace RecordClock {

QDateTime now()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The clock runs under the lock, so it must not call now or set itself.
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

int64_t nowSeconds()
{
    return now().toSecsSinceEpoch();
}

void set(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_clock = std::move(clock);
}

} // namespace RecordClock
