#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One RTSP live stream, read over TCP (interleaved) with libavformat on a
// thread of its own. Each H.264/H.265 access unit goes to the sink with its
// picture size, codec and key flag. A stream that stops delivering for
// stallMs, or ends, is reported once through the stalled callback. Stopping
// is prompt: an interrupt callback ends any blocking read at once. The sink
// and the stalled callback may stop and destroy the stream: the reading
// thread keeps what it uses until it ends.
// The camera's RTSP server wants the device account (digest or basic): it
// goes to libavformat in the URI's user-info, percent-encoded, and nowhere
// else. A stream that cannot be opened is told by waitOpen, not by stalled:
// stalled is for a stream that opened and then stopped.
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

    struct Account
    {
        QString user;
        QString password;
    };

    // fps: the profile's frame rate, used when the stream does not tell its own.
    OnvifLiveStream(QString uri, Sink sink, std::function<void()> stalled, int openTimeoutMs = 5000, int stallMs = 3000,
                    int fps = 0, Account account = {});
    ~OnvifLiveStream(); // stops and joins

    void stop();
    bool running() const { return !m_state->ended.load(); }
    // Waits until the stream is open or has failed to open (at most ms): the
    // library's code; ONVIF_E_PASSWORD when the camera refused the account,
    // ONVIF_E_TIMEOUT when the open is not done in time.
    int waitOpen(int ms);

    // The URI with the account in its user-info, percent-encoded (no account: the URI unchanged).
    static QByteArray withAccount(const QString &uri, const Account &account);
    // The URI with any user-info taken out: the only form a log line may show.
    static QString masked(const QString &uri);

private:
    struct State
    {
        QString uri;
        Sink sink;
        std::function<void()> stalled;
        int openTimeoutMs = 5000;
        int stallMs = 3000; // read by the interrupt callback, on the reading thread only
        int fps = 0;
        Account account;
        std::mutex openMutex;
        std::condition_variable opened;
        bool openDone = false; // under openMutex
        int openResult = 0;    // under openMutex
        std::atomic<bool> stop{false};
        std::atomic<bool> ended{false};
        std::atomic<int64_t> lastActivity{0};
    };
    class PictureSize;
    static void run(const std::shared_ptr<State> &s);
    static int interrupt(void *state);
    static void finishOpen(State &s, int result);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
