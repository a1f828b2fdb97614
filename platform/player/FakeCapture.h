#pragma once

#include "CaptureDevice.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace torvin::player {

// A microphone for tests: a 440 Hz tone, delivered block by block at the pace
// a real device would deliver it.
class FakeCapture : public CaptureDevice
{
public:
    ~FakeCapture() override { stop(); }
    bool start(int bitsPerSample, int sampleRate, int blockBytes, BlockHandler onBlock) override;
    void stop() override;

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};

} // namespace torvin::player
