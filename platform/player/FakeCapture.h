#pragma once

#include "CaptureDevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace torvin::player {

// A microphone for tests: a 440 Hz tone, or the samples a source gives,
// delivered block by block at the pace a real device would deliver them.
class FakeCapture : public CaptureDevice
{
public:
    // Sample n of the signal (n counts from 0 at each start).
    using SampleSource = std::function<int16_t(qint64 n, int sampleRate)>;
    FakeCapture();
    explicit FakeCapture(SampleSource source) : m_source(std::move(source)) {}
    ~FakeCapture() override { stop(); }
    bool start(int bitsPerSample, int sampleRate, int blockBytes, BlockHandler onBlock) override;
    void stop() override;

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    SampleSource m_source;
};

} // namespace torvin::player
