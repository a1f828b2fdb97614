#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

// One RTSP live stream, read over TCP (interleaved) with libavformat on a
// thread of its own. Each H.264/H.265 access unit goes to the sink with its
// picture size, codec and key flag. A stream that stops delivering for
// stallMs, or ends, is reported once through the stalled callback. Stopping
// is prompt: an interrupt callback ends any blocking read at once. The sink
// and the stalled callback may stop and destroy the stream: the reading
// thread keeps what it uses until it ends.
class OnvifLiveStream
{
public:
    struct Picture
    {
        const uint8_t *data = nullptr;
        int length = 0;
        bool key = false;
        bool h265 = false;
        int width = 0;
        int height = 0;
        int fpsNum = 25;
        int fpsDen = 1;
    };
    using Sink = std::function<void(const Picture &)>;

    // fps: the profile's frame rate, used when the stream does not tell its own.
    OnvifLiveStream(QString uri, Sink sink, std::function<void()> stalled, int openTimeoutMs = 5000, int stallMs = 3000,
                    int fps = 0);
    ~OnvifLiveStream(); // stops and joins

    void stop();
    bool running() const { return !m_state->ended.load(); }

private:
    struct State
    {
        QString uri;
        Sink sink;
        std::function<void()> stalled;
        int openTimeoutMs = 5000;
        int stallMs = 3000; // read by the interrupt callback, on the reading thread only
        int fps = 0;
        std::atomic<bool> stop{false};
        std::atomic<bool> ended{false};
        std::atomic<int64_t> lastActivity{0};
    };
    class PictureSize;
    static void run(const std::shared_ptr<State> &s);
    static int interrupt(void *state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
