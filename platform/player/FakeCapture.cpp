/*
 * Generates PCM blocks on a thread of its own: start checks the format and launches the thread,
 * which fills a block from the sample source, hands it over and sleeps until the next one is due.
 * stop sets the flag under the mutex, wakes the sleeper and joins, so no block arrives after it
 * returns.
 */
#include "FakeCapture.h"

#include <chrono>
#include <cmath>

namespace torvin::player {

FakeCapture::FakeCapture()
    : m_source(
          [](qint64 n, int sampleRate) { return int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(n) / sampleRate)); })
{
}

bool FakeCapture::start(int bitsPerSample, int sampleRate, int blockBytes, BlockHandler onBlock)
{
    if (m_thread.joinable() || bitsPerSample != 16 || sampleRate <= 0 || blockBytes <= 0 || blockBytes % 2 || !onBlock)
        return false;
    m_stop = false;
    m_thread = std::thread([this, sampleRate, blockBytes, onBlock]() {
        const int samples = blockBytes / 2;
        // A block of 320 bytes holds 160 samples, which at 8000 Hz last 20000 microseconds.
        const auto period = std::chrono::microseconds(qint64(samples) * 1000000 / sampleRate);
        auto due = std::chrono::steady_clock::now();
        qint64 n = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            QByteArray block(blockBytes, Qt::Uninitialized);
            auto *s = reinterpret_cast<int16_t *>(block.data());
            for (int i = 0; i < samples; ++i, ++n)
                s[i] = m_source(n, sampleRate);
            // The handler runs unlocked, so stop can set the flag meanwhile; it must not call stop
            // itself, which would join its own thread.
            lock.unlock();
            onBlock(block);
            lock.lock();
            // Counting from the previous due time, not from now, keeps the handler's run time from
            // slowing the pace.
            due += period;
            m_wake.wait_until(lock, due, [this] { return m_stop; });
        }
    });
    return true;
}

void FakeCapture::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace torvin::player
