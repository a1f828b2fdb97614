/*
 * Records client events in a list so that a test can wait for them and look at them afterwards.
 * The callback may run on another thread, so it appends under the mutex and wakes the waiters.
 */
#pragma once

#include "HalvoClient.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

// A client callback that keeps copies of the events (the text of a category-7
// event is valid only during the call).
class TextEventSink
{
public:
    // For category 7, data is only the old pointer value once the call is over, so read text
    // instead.
    struct Event
    {
        int category, code, p1, p2, p3;
        intptr_t data;
        QByteArray text;
    };

    // Static to fit a plain function pointer. The user argument must be the sink, which has to
    // outlive the registration.
    static void Callback(int category, int code, int p1, int p2, int p3, intptr_t data, intptr_t, intptr_t, void *user)
    {
        auto *self = static_cast<TextEventSink *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        Event e{category, code, p1, p2, p3, data, {}};
        if (category == 7 && data)
            e.text = QByteArray(reinterpret_cast<const char *>(data));
        self->m_events.push_back(e);
        self->m_cv.notify_all();
    }

    // Waits until count events of (category, code) arrived; false on time-out.
    bool WaitFor(int category, int code, size_t count, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Counts everything since the sink was made, so waiting for a second event means asking
        // for 2.
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return countLocked(category, code) >= count; });
    }

    std::vector<Event> Of(int category, int code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Event> out;
        for (const Event &e : m_events) {
            if (e.category == category && e.code == code)
                out.push_back(e);
        }
        return out;
    }

private:
    // The caller must hold m_mutex.
    size_t countLocked(int category, int code) const
    {
        size_t n = 0;
        for (const Event &e : m_events)
            n += e.category == category && e.code == code;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Event> m_events;
};
