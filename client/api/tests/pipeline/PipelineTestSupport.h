#pragma once

#include "HalvoClient.h"
#include "TaskRecord.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Collects client events, as a client callback would, for the tests.
struct ClientEvent
{
    int category, code, p1, p2, p3;
    intptr_t data, p4, p5;
    bool operator==(const ClientEvent &o) const
    {
        return category == o.category && code == o.code && p1 == o.p1 && p2 == o.p2 && p3 == o.p3 && data == o.data &&
               p4 == o.p4 && p5 == o.p5;
    }
};

class EventSink
{
public:
    static void Callback(int category, int code, int p1, int p2, int p3, intptr_t data, intptr_t p4, intptr_t p5,
                         void *user)
    {
        auto *self = static_cast<EventSink *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back({category, code, p1, p2, p3, data, p4, p5});
        if (data && category == self->m_textCategory && code == self->m_textCode)
            self->m_texts.emplace_back(reinterpret_cast<const char *>(data));
        self->m_cv.notify_all();
    }

    // The text that events of (category, code) point to lives only during the
    // call: the sink keeps a copy of each, in arrival order.
    void KeepTextsOf(int category, int code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_textCategory = category;
        m_textCode = code;
    }

    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

    // Waits until at least count events arrived; false on time-out.
    bool WaitFor(std::size_t count, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_events.size() >= count; });
    }

    std::vector<ClientEvent> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
        m_texts.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<ClientEvent> m_events;
    int m_textCategory = -1, m_textCode = -1;
    std::vector<std::string> m_texts;
};

// A zeroed record of the given code and kind.
inline TaskRecord MakeRecord(int code, int kind, int deviceId = 0)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Code = code;
    r.Kind = kind;
    r.DeviceId = deviceId;
    return r;
}

// Threads of this process, from /proc/self/task.
int ProcessThreadCount();
// The thread count once it has stayed the same for a little while, for a
// baseline taken just after other threads ended.
int StableThreadCount();
// Waits (briefly) until the thread count drops to at most expected, since a
// finished thread leaves the task list a moment after it was waited for.
int SettledThreadCount(int expected);

// What the kernel counts for one thread of this process.
struct ThreadUsage
{
    std::string name;
    long long cpuTicks = 0; // user + system, in clock ticks
    long long wakeUps = 0;  // voluntary context switches: each is one sleep
};
// Every thread of this process but a sanitizer's own, by thread id.
std::map<int, ThreadUsage> ThreadUsages();
