#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

// One RTSP live stream, read over TCP (interleaved) with libavformat on a
// thread of its own. Each H.264/H.265 access unit goes to the sink with its
// picture size, codec and key flag. A stream that stops delivering for
// stallMs, or ends, is reported once through the stalled callback. Stopping
// is prompt: an interrupt callback ends any blocking read at once.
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
    bool running() const { return !m_ended.load(); }
    // The stream's last read moment, for the interrupt callback.
    int64_t lastActivityMs() const { return m_lastActivity.load(); }

private:
    void run();
    static int interrupt(void *self);

    QString m_uri;
    Sink m_sink;
    std::function<void()> m_stalled;
    int m_openTimeoutMs;
    int m_stallMs;
    int m_fps;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<int64_t> m_lastActivity{0};
    std::thread m_thread;
};
