#pragma once

#include "DevSimClip.h"
#include "PrivateFrame.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace devsim {

// Sends a clip (or, for a talk, only audio) as the maker's private stream from a thread of its own, one
// video frame per period, each followed by its share of the audio. Live
// streams loop for ever in real time; playbacks and downloads send a fixed
// number of frames at a pace set by the speed and the fleet's time scale.
class Streamer
{
public:
    enum Mode
    {
        Live,
        Playback,
        Download
    };

    struct Params
    {
        Mode mode = Live;
        std::shared_ptr<const Clip> video;
        std::shared_ptr<const QByteArray> audio; // 8 kHz A-law, optional
        // Framed info frames sent before each key frame (asked each time, so
        // a device edit shows in a running stream); empty: none.
        std::function<QByteArray()> infoFrames;
        int width = 0;
        int height = 0;
        int fps = 25;
        int totalFrames = 0;      // playback and download: frames to send (the clip loops)
        qint64 baseTime = 0;      // seconds since 1970 of frame 0; with followClock the device clock offset
        bool followClock = false; // live: stamp frames with baseTime + elapsed real time
        double pace = 1.0;        // period multiplier (time scale); live streams use 1
        // Called with one framed frame (header and payload) and its kind.
        std::function<void(const uint8_t *data, size_t length, size_t headerSize, int kind)> sink;
        // Called every progressEvery frames and once at the end with current = -1.
        std::function<void(int total, int current)> progress;
        int progressEvery = 25;
        // Called on the streamer's thread when the last frame was sent.
        std::function<void()> finished;
    };

    explicit Streamer(Params p);
    ~Streamer(); // stops and joins

    void stop();
    // Pausing and seeking return once the frame that was on its way (if any)
    // is out, so that nothing from before follows them, as on the device's
    // connection, where the answer comes after the frames sent before it.
    // Called from the sink itself they do not wait.
    void setPaused(bool paused);
    // Suspended streams keep time but send nothing (a rebooting device).
    void setSuspended(bool suspended);
    // speed > 0: faster by 2^speed; speed < 0: slower by 2^-speed; 0 normal.
    void setSpeed(int speed);
    // Goes on from the key frame at or before frame, as a device seeks.
    void seekFrame(int frame);
    int keyFrameAtOrBefore(int frame) const;
    int framesSent() const { return m_sent.load(); }
    bool done() const { return m_done.load(); }

private:
    void run();
    void sendFrame(int index);
    void sendVideo(int index, PrivateFrame::KeyInfo &info);
    void waitForFrameOnItsWay(std::unique_lock<std::mutex> &lk);

    Params m_p;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_paused = false;
    bool m_sending = false; // a frame is on its way to the sink
    bool m_suspended = false;
    int m_speed = 0;
    int m_position = 0;
    std::atomic<int> m_sent{0};
    std::atomic<bool> m_done{false};
    std::vector<uint8_t> m_buffer;
    std::thread m_thread;
};

} // namespace devsim
