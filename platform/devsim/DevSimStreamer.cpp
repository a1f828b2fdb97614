/*
 * Plays a video clip, an audio clip or both as a timed series of framed packets, on a thread
 * started by the constructor. The run loop takes the next position under the mutex, releases it,
 * and passes the packets to the sink. Pause, seek, speed and stop change the shared state under
 * that mutex. Pause and seek also wait for a frame that is being sent. Live streams run until
 * stopped, other modes end after totalFrames.
 */
#include "DevSimStreamer.h"

#include "PrivateFrame.h"

#include <QDateTime>

#include <cstring>

namespace devsim {

namespace {
constexpr int AudioBytesPerSecond = 8000;
}

Streamer::Streamer(Params p) : m_p(std::move(p))
{
    // Has to be settled before the thread starts, since the loop divides by it.
    if (m_p.fps <= 0)
        m_p.fps = 25;
    m_thread = std::thread([this] { run(); });
}

Streamer::~Streamer()
{
    stop();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach(); // destroyed from its own callback: the thread only returns now
        else
            m_thread.join();
    }
}

void Streamer::stop()
{
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
}

// Called with the lock held; returns once no sink call is in progress. A call from within the sink
// skips the wait, because the stream's thread would be waiting for itself.
void Streamer::waitForFrameOnItsWay(std::unique_lock<std::mutex> &lk)
{
    if (std::this_thread::get_id() != m_thread.get_id())
        m_cv.wait(lk, [this] { return !m_sending; });
}

void Streamer::setPaused(bool paused)
{
    {
        std::unique_lock<std::mutex> lk(m_mutex);
        m_paused = paused;
        if (paused)
            waitForFrameOnItsWay(lk);
    }
    m_cv.notify_all();
}

// The position keeps moving while suspended, so the stream resumes further on, not where it left
// off.
void Streamer::setSuspended(bool suspended)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    m_suspended = suspended;
}

void Streamer::setSpeed(int speed)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    // Each step is a factor of two, so the range is 1/16 to 16 times the normal speed.
    m_speed = qBound(-4, speed, 4);
}

// In a clip of 100 frames with key frames at 0, 25, 50 and 75, frame 260 lies in the pass from 200
// at place 60, which gives 250. Without a key frame before it, the start of the pass is returned.
int Streamer::keyFrameAtOrBefore(int frame) const
{
    frame = qMax(0, frame);
    if (!m_p.video || m_p.video->frames().empty())
        return frame;
    // The clip loops, so the key frame is found in the pass that holds the frame.
    const auto &frames = m_p.video->frames();
    const int n = int(frames.size());
    const int pass = frame - frame % n;
    for (int i = frame % n; i >= 0; --i)
        if (frames[size_t(i)].key)
            return pass + i;
    return pass;
}

void Streamer::seekFrame(int frame)
{
    const int target = keyFrameAtOrBefore(frame);
    std::unique_lock<std::mutex> lk(m_mutex);
    // Can be set during a send, as the loop has already advanced the position for that frame.
    m_position = target;
    waitForFrameOnItsWay(lk);
}

void Streamer::sendVideo(int index, PrivateFrame::KeyInfo &info)
{
    const auto &frames = m_p.video->frames();
    const size_t i = size_t(index) % frames.size();
    const auto &f = frames[i];
    const int kind = f.key ? PrivateFrame::KeyFrame : PrivateFrame::VideoFrame;
    info.frameRate = m_p.fps;
    info.width = m_p.width;
    info.height = m_p.height;
    info.codec = m_p.video->h265() ? PrivateFrame::CodecH265 : PrivateFrame::CodecH264;
    if (f.key) {
        // With followClock, baseTime is an offset to the present; otherwise it is the start, and
        // frame 60 at 25 fps lies 2 seconds after it.
        const qint64 secs =
            m_p.followClock ? QDateTime::currentSecsSinceEpoch() + m_p.baseTime : m_p.baseTime + index / m_p.fps;
        const QDateTime t = QDateTime::fromSecsSinceEpoch(secs);
        const QDate d = t.date();
        const QTime tm = t.time();
        info.time = {d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second()};
    }
    if (f.key && m_p.infoFrames && m_p.sink) {
        const QByteArray info = m_p.infoFrames();
        // These bytes come with their own headers, so they skip writeHeader.
        if (!info.isEmpty())
            m_p.sink(reinterpret_cast<const uint8_t *>(info.constData()), size_t(info.size()),
                     PrivateFrame::ShortHeaderSize, PrivateFrame::InfoFrame);
    }
    const size_t hs = PrivateFrame::headerSize(kind);
    // The buffer is reused for the next packet, so the sink must copy what it wants to keep.
    m_buffer.resize(hs + size_t(f.length));
    PrivateFrame::writeHeader(m_buffer.data(), kind, info, uint32_t(f.length));
    std::memcpy(m_buffer.data() + hs, m_p.video->frameData(i), size_t(f.length));
    if (m_p.sink)
        m_p.sink(m_buffer.data(), m_buffer.size(), hs, kind);
}

void Streamer::sendFrame(int index)
{
    PrivateFrame::KeyInfo info;
    if (m_p.video)
        sendVideo(index, info);
    if (m_p.audio && !m_p.audio->isEmpty() && m_p.mode != Download) {
        const int per = AudioBytesPerSecond / m_p.fps; // 320 bytes at 25 fps
        const int total = int(m_p.audio->size());
        const int start = int((qint64(index) * per) % total);
        // The last piece before the clip loops may be short: with 1000 bytes and 320 per frame,
        // frame 3 starts at 960 and gets 40.
        const int n = qMin(per, total - start);
        m_buffer.resize(PrivateFrame::ShortHeaderSize + size_t(n));
        PrivateFrame::writeHeader(m_buffer.data(), PrivateFrame::AudioFrame, info, uint32_t(n));
        std::memcpy(m_buffer.data() + PrivateFrame::ShortHeaderSize, m_p.audio->constData() + start, size_t(n));
        if (m_p.sink)
            m_p.sink(m_buffer.data(), m_buffer.size(), PrivateFrame::ShortHeaderSize, PrivateFrame::AudioFrame);
    }
}

void Streamer::run()
{
    using clock = std::chrono::steady_clock;
    if ((!m_p.video || m_p.video->frames().empty()) && (!m_p.audio || m_p.audio->isEmpty())) {
        m_done = true;
        return;
    }
    auto next = clock::now();
    std::unique_lock<std::mutex> lk(m_mutex);
    for (;;) {
        if (m_stop)
            return;
        if (m_paused) {
            m_cv.wait(lk);
            // Timing restarts here, so the pause is not made up for by a burst of frames.
            next = clock::now();
            continue;
        }
        if (m_cv.wait_until(lk, next, [this] { return m_stop || m_paused; }))
            continue;
        const int index = m_position++;
        const bool suspended = m_suspended;
        double period = 1e6 / m_p.fps * (m_p.mode == Live ? 1.0 : m_p.pace);
        if (m_speed > 0)
            period /= double(1 << m_speed);
        else if (m_speed < 0)
            period *= double(1 << -m_speed);
        // Added to the planned time, not to the present, so a slow sink does not lower the average
        // rate. At 25 fps, pace 1 and speed 2, the period is 10 ms.
        next += std::chrono::microseconds(qint64(period));
        if (m_p.mode != Live && index >= m_p.totalFrames) {
            // Callbacks run unlocked, so they can call the stream's own methods.
            lk.unlock();
            if (m_p.progress)
                m_p.progress(m_p.totalFrames, -1);
            m_done = true;
            if (m_p.finished)
                m_p.finished();
            return;
        }
        m_sending = true;
        lk.unlock();
        if (!suspended) {
            sendFrame(index);
            const int sent = ++m_sent;
            if (m_p.mode != Live && m_p.progress && m_p.progressEvery > 0 && sent % m_p.progressEvery == 0)
                m_p.progress(m_p.totalFrames, index + 1);
        }
        lk.lock();
        m_sending = false;
        m_cv.notify_all();
    }
}

} // namespace devsim
