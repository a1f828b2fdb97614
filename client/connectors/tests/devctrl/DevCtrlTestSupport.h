#pragma once

#include "../logins/LoginTestSupport.h"

#include "CaptureDevice.h"

#include <QByteArray>

namespace devctrltest {

using namespace std::chrono_literals;

// Every client event with all its values, collected from any thread.
class EventLog
{
public:
    struct Event
    {
        int category, code, a1, a2, a3;
        intptr_t data, a4, a5;
    };

    static void Callback(int category, int code, int a1, int a2, int a3, intptr_t data, intptr_t a4, intptr_t a5,
                         void *user)
    {
        auto *self = static_cast<EventLog *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back({category, code, a1, a2, a3, data, a4, a5});
        self->m_changed.notify_all();
    }

    // The first event of that category and code for the device after the
    // events already taken; false when none came in time.
    bool Next(int category, int code, int device, Event &out, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool found = m_changed.wait_for(lock, timeout, [&] {
            for (size_t i = m_taken; i < m_events.size(); ++i) {
                const Event &e = m_events[i];
                if (e.category == category && e.code == code && e.a1 == device) {
                    out = e;
                    m_taken = i + 1;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    size_t m_taken = 0;
};

// A microphone that the test speaks into: each Speak hands one block to the
// talk capture, on the test's thread.
class FedCapture : public torvin::player::CaptureDevice
{
public:
    struct Shared
    {
        std::mutex mutex;
        BlockHandler handler;
        int starts = 0;
        int blockBytes = 0;
    };
    explicit FedCapture(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    ~FedCapture() override { stop(); }
    bool start(int bitsPerSample, int sampleRate, int blockBytes, BlockHandler onBlock) override
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (bitsPerSample != 16 || sampleRate != 8000 || !onBlock)
            return false;
        m_shared->handler = std::move(onBlock);
        m_shared->blockBytes = blockBytes;
        ++m_shared->starts;
        return true;
    }
    void stop() override
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->handler = nullptr;
    }
    // False when no capture runs.
    static bool Speak(Shared &shared, const QByteArray &block)
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (!shared.handler)
            return false;
        shared.handler(block);
        return true;
    }

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace devctrltest
