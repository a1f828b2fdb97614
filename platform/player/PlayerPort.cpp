/*
 * Plays one port, fed by bytes pushed in or by a file, on a decode thread of its own. Pushed bytes
 * go through the splitter into a queue, and a file hands over its entries one by one; either way
 * run takes a unit, process decodes it and showPicture passes the result to the callbacks and the
 * presenter. The control calls change state under m_mutex and wake the thread through m_wake,
 * while m_frameMutex guards the last decoded picture. A source has to be opened before play, and
 * callbacks run with neither mutex held, so they may call back into the port.
 */
#include "PlayerPort.h"

#include "AviUnits.h"
#include "CAviWriter.h"

#include "AudioOutput.h"
#include "VideoPresenter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

namespace torvin::player {

namespace {
// Lower bound for the queue: openStream raises a smaller request, so a bufferSize of 1000 still
// gives 65536 bytes.
constexpr size_t kMinBuffer = 64 * 1024;
constexpr size_t kRealTimeFrames = 25; // a live port never lags more than a second
constexpr size_t kFileModeFrames = 250;
} // namespace

PlayerPort::PlayerPort(int port) : m_port(port), m_presenter(std::make_shared<VideoPresenter>())
{
    // Both frames start without a picture and with width 0, which is how snapshotBmp and
    // showLastPicture tell that nothing has been decoded yet.
    m_lastFrame = av_frame_alloc();
    m_showFrame = av_frame_alloc();
}

PlayerPort::~PlayerPort()
{
    // The worker goes first, because it uses the presenter and both frames that are given up
    // below.
    stopWorker();
    m_presenter->detach();
    if (m_record)
        std::fclose(m_record);
    if (m_aviRecord)
        AviFinish(m_aviRecord);
    av_frame_free(&m_lastFrame);
    av_frame_free(&m_showFrame);
}

// Called with the state lock held, together with the change that opens the
// port, so a close never meets an open half done.
void PlayerPort::startWorker()
{
    if (m_worker.joinable())
        return; // still running: it serves the new source as well
    m_quit = false;
    // Each worker keeps its own number. If a callback closes the port and it is opened again
    // before the old thread is back in its loop, m_quit is false once more, but the old thread
    // holds 1 while m_generation is 2, so it ends and leaves the port to the new one.
    const quint64 generation = ++m_generation;
    m_worker = std::thread([this, generation] { run(generation); });
}

void PlayerPort::stopWorker()
{
    {
        // Set under the lock, because run tests m_quit and goes to sleep under the same lock;
        // otherwise the notification could fall between the two and the join would wait for ever.
        // The lock is given back before the join, since the worker needs it to leave its loop.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (!m_worker.joinable())
        return;
    // A callback that closes its own port runs on the decode thread: that
    // thread ends by itself once the callback returns.
    if (m_worker.get_id() == std::this_thread::get_id())
        m_worker.detach();
    else
        m_worker.join();
}

bool PlayerPort::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_source != Source::None;
}

WId PlayerPort::window() const
{
    return m_presenter->window();
}

// Opening does not start playback: data is accepted and queued from here on, but runStream leaves
// it alone until play sets m_playing. A port that already has a source is refused with ErrorOrder,
// a buffer size of zero or less with ErrorParameter.
bool PlayerPort::openStream(const QByteArray &, int bufferSize)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_source != Source::None || bufferSize <= 0) {
        setError(m_source != Source::None ? ErrorOrder : ErrorParameter);
        return false;
    }
    // The header of a pushed stream only announces what the data says again.
    m_source = Source::Stream;
    // The mode may be set before the open (Dahua's order) or after it.
    m_bufferLimit = std::max(size_t(bufferSize), kMinBuffer);
    m_splitter.clear();
    clearQueue();
    // -1 means that no time stamp has been seen; until a unit brings one, playedTime falls back on
    // the time counted from the pictures.
    m_streamStamp = -1;
    m_streamFrames = 0;
    m_shownOrdinal = -1;
    m_shownTimeMs = 0;
    m_shownStamp = -1;
    m_speed = 0;
    m_paused = false;
    m_steps = 0;
    // Only a request: the decoder is used by the worker without the lock, so process carries out
    // the reset before it decodes the next picture.
    m_resetDecoder = true;
    startWorker();
    setError(ErrorNone);
    return true;
}

// Mode 0 shows pictures as they arrive and queues up to 25 of them; mode 1 paces them by the frame
// rate and queues up to 250. There is no check for an open source, and closeStream puts the mode
// back to 0.
bool PlayerPort::setStreamMode(int mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (mode != 0 && mode != 1) {
        setError(ErrorParameter);
        return false;
    }
    m_streamMode = mode;
    return true;
}

bool PlayerPort::closeStream()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::Stream) {
            setError(ErrorOrder);
            return false;
        }
    }
    // A callback may close its own port on the decode thread, whose picture
    // is still in use when the callback returns.
    const bool fromWorker = m_worker.joinable() && m_worker.get_id() == std::this_thread::get_id();
    // Called without the lock, which stopWorker takes itself. The test for the worker's own thread
    // has to come before it, because after a join or detach m_worker no longer names a thread.
    stopWorker();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A recording ends with its stream, so the file is finished and playable.
        if (m_aviRecord) {
            AviFinish(m_aviRecord);
            m_aviRecord = nullptr;
        }
        if (m_record) {
            std::fclose(m_record);
            m_record = nullptr;
        }
        m_source = Source::None;
        m_streamMode = 0;
        m_playing = false;
        clearQueue();
        m_splitter.clear();
        // The worker has ended: the decoder and its frame pool go with the stream.
        if (!fromWorker) {
            m_decoder.release();
            m_resetDecoder = false;
        }
        // Goes with the setRender(true) below, so that option(1) reports the same state.
        m_options[1] = 1;
    }
    // Rendering switched off (a hidden page's windows) was for this stream:
    // the next stream of the port is drawn, as on a port handed out afresh.
    setRender(true);
    return true;
}

// Needs m_mutex held. Makes room by dropping from the front, sound and info units included, until
// the new unit fits: with 25 pictures waiting in mode 0, a 26th removes units up to and including
// the oldest picture. A unit larger than the whole limit empties the queue and is still taken in.
void PlayerPort::enqueue(MediaUnit &&unit)
{
    // Pictures are what a live port must not lag behind on; sound frames are
    // small and only bounded by the buffer.
    const size_t frameLimit = m_streamMode == 0 ? kRealTimeFrames : kFileModeFrames;
    const bool video = unit.type == MediaUnit::Video;
    while (!m_queue.empty() &&
           ((video && m_queuedVideo >= frameLimit) || m_queuedBytes + size_t(unit.payload.size()) > m_bufferLimit)) {
        popFront();
        ++m_dropped;
    }
    m_queuedBytes += size_t(unit.payload.size());
    m_queuedVideo += video ? 1 : 0;
    m_queue.push_back(std::move(unit));
}

// Needs m_mutex held and a queue that is not empty. The byte and picture counts change here
// together with the queue, since enqueue relies on them for its limits.
MediaUnit PlayerPort::popFront()
{
    MediaUnit unit = std::move(m_queue.front());
    m_queue.pop_front();
    m_queuedBytes -= size_t(unit.payload.size());
    if (unit.type == MediaUnit::Video) {
        --m_queuedVideo;
        m_needKey = true; // until a key frame: what follows a dropped picture cannot be decoded cleanly
    }
    return unit;
}

// Needs m_mutex held. Raising m_needKey makes runStream pass over pictures until the next key
// frame, because the pictures that later ones refer to are gone.
void PlayerPort::clearQueue()
{
    m_queue.clear();
    m_queuedBytes = 0;
    m_queuedVideo = 0;
    m_needKey = true;
}

// Data is taken as soon as the stream is open, also while stopped or paused. A full queue is not
// reported as a failure: older units make way and the call still returns true.
bool PlayerPort::inputData(const uint8_t *data, int length)
{
    if (!data || length <= 0) {
        setError(ErrorParameter);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::Stream) {
            setError(ErrorOrder);
            return false;
        }
        if (m_record)
            std::fwrite(data, 1, size_t(length), m_record);
        m_splitter.push(data, size_t(length));
        MediaUnit unit;
        // One clock reading serves all units cut from this call, as their bytes arrived together.
        const qint64 now = Clock::now().time_since_epoch().count();
        while (m_splitter.next(unit)) {
            unit.arrivalNs = now;
            // Recorded before queueing, because enqueue moves the unit away and may later drop it;
            // pictures lost to a full queue are thus still in the recording.
            if (m_aviRecord)
                recordUnit(unit);
            enqueue(std::move(unit));
        }
    }
    m_wake.notify_all();
    return true;
}

bool PlayerPort::openFile(const QString &path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::None) {
            setError(ErrorOrder);
            return false;
        }
        if (!m_file.open(path)) {
            setError(ErrorFile);
            return false;
        }
        m_source = Source::File;
        m_frameRate = m_file.frameRate();
        m_nextEntry = 0;
        // Picture ordinals count from 0, so -1 lets runFile show each picture.
        m_skipBelow = -1;
        m_showAtOnce = false;
        m_eofReported = false;
        m_shownOrdinal = -1;
        m_shownTimeMs = 0;
        m_shownStamp = -1;
        m_speed = 0;
        m_paused = false;
        m_steps = 0;
        m_resetDecoder = true;
        startWorker();
    }
    setError(ErrorNone);
    FileIndexCallback cb;
    void *user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        cb = m_indexCb;
        user = m_indexUser;
    }
    // Called after the lock is released: the callback may use this port, and a std::mutex must not
    // be locked twice by one thread.
    if (cb)
        cb(m_port, user);
    return true;
}

bool PlayerPort::closeFile()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::File) {
            setError(ErrorOrder);
            return false;
        }
    }
    stopWorker(); // before the file's mapping goes
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file.close();
    m_source = Source::None;
    m_playing = false;
    return true;
}

bool PlayerPort::play(WId window)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source == Source::None) {
            setError(ErrorOrder);
            return false;
        }
        // A paused file does not come through here, as pause leaves m_playing set; play then goes
        // on from the entry where it stood.
        if (m_source == Source::File && !m_playing) { // a stopped file starts again from its beginning
            m_nextEntry = 0;
            m_eofReported = false;
        }
        m_playing = true;
        m_paused = false;
        m_steps = 0;
    }
    if (window != m_presenter->window())
        m_presenter->attach(window);
    m_wake.notify_all();
    return true;
}

// Ends playback but keeps the source open, so play can follow without a new open. What was queued
// is dropped, and a stream then shows nothing until its next key frame.
bool PlayerPort::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source == Source::None && !m_playing) {
            setError(ErrorOrder);
            return false;
        }
        m_playing = false;
        m_paused = false;
        m_steps = 0;
        m_unshown = false;
        clearQueue();
        m_resetDecoder = true;
    }
    m_presenter->detach();
    m_wake.notify_all();
    return true;
}

bool PlayerPort::isPlaying() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playing;
}

// Pausing and resuming both discard steps still waiting. While a stream is paused its input keeps
// filling the queue, and enqueue drops the oldest units once a limit is reached.
bool PlayerPort::pause(bool pause)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source == Source::None || !m_playing) {
            setError(ErrorOrder);
            return false;
        }
        m_paused = pause;
        m_steps = 0;
    }
    m_wake.notify_all();
    return true;
}

bool PlayerPort::fast()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source == Source::None || m_speed >= kMaxSpeed) {
        setError(m_source == Source::None ? ErrorOrder : ErrorParameter);
        return false;
    }
    ++m_speed;
    // A worker waiting for the next picture's time wakes up and works out that time again with the
    // new interval.
    m_wake.notify_all();
    return true;
}

bool PlayerPort::slow()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source == Source::None || m_speed <= kMinSpeed) {
        setError(m_source == Source::None ? ErrorOrder : ErrorParameter);
        return false;
    }
    --m_speed;
    m_wake.notify_all();
    return true;
}

int PlayerPort::speedLevel() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_speed;
}

// Needs m_mutex held. Each speed level halves or doubles the time between pictures: at 25 pictures
// a second level 0 gives 40 ms, level 1 gives 20 ms and level -1 gives 80 ms. A frame rate of 0
// counts as 1, which avoids a division by zero. A stream in mode 0 is not paced and ignores the
// result.
PlayerPort::Clock::duration PlayerPort::interval() const
{
    const double ms = 1000.0 / std::max(1, m_frameRate) / std::pow(2.0, m_speed);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

double PlayerPort::frameIntervalMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::chrono::duration<double, std::milli>(interval()).count();
}

// Needs m_mutex held; the caller notifies the worker afterwards.
void PlayerPort::seekTo(int ordinal)
{
    // Decode from the key frame before the target, show from the target on.
    m_nextEntry = size_t(m_file.keyEntryBefore(ordinal));
    // Compared with videoOrdinal, which counts pictures, while m_nextEntry counts entries of all
    // types. With target 57 and the key frame at picture 50, runFile decodes 50 to 56 without
    // showing them, then shows 57 and sets this back to -1.
    m_skipBelow = ordinal;
    m_eofReported = false;
    m_resetDecoder = true;
    // The picture at the new place is what the user waits for: it is shown
    // as soon as it is decoded, and the pace starts again from it.
    m_showAtOnce = true;
}

bool PlayerPort::nextFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source == Source::None || !m_playing) {
            setError(ErrorOrder);
            return false;
        }
        // Steps already asked for count as shown: in a file of 100 pictures with ordinal 98 on
        // show, one step is accepted, and a second before the worker has moved is refused, as 98 +
        // 1 + 1 reaches 100.
        if (m_source == Source::File && m_shownOrdinal + 1 + m_steps >= m_file.videoCount())
            return false;
        m_paused = true;
        // Steps add up, so several quick calls advance by as many pictures; the first call also
        // pauses a running port.
        ++m_steps;
    }
    m_wake.notify_all();
    return true;
}

bool PlayerPort::prevFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::File || !m_playing || m_shownOrdinal <= 0) {
            setError(m_source != Source::File ? ErrorUnsupported : ErrorOrder);
            return false;
        }
        m_paused = true;
        seekTo(m_shownOrdinal - 1);
        // One step is enough, since runFile counts a step down only for a picture it shows, not
        // for those decoded on the way from the key frame.
        m_steps = 1;
    }
    m_wake.notify_all();
    return true;
}

bool PlayerPort::setPosition(float position)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Written as a negated range test so that a NaN, which fails both comparisons, is rejected
        // too.
        if (m_source != Source::File || !(position >= 0.f && position <= 1.f)) {
            setError(m_source != Source::File ? ErrorOrder : ErrorParameter);
            return false;
        }
        const int count = m_file.videoCount();
        // Scaled by the last ordinal rather than the count, so 1.0 means the last picture: with
        // 101 pictures, 0.25 leads to ordinal 25.
        seekTo(std::clamp(int(std::lround(position * float(count - 1))), 0, count - 1));
        if (m_paused)
            m_steps = 1; // a paused file shows the new place at once
    }
    m_wake.notify_all();
    return true;
}

float PlayerPort::position() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source != Source::File)
        return 0.f;
    if (m_eofReported)
        return 1.f;
    const int count = m_file.videoCount();
    // Covers a file with nothing shown yet, and one of a single picture, where the division below
    // would be by zero.
    if (m_shownOrdinal < 0 || count <= 1)
        return 0.f;
    return float(m_shownOrdinal) / float(count - 1);
}

// In whole seconds: the stamp carried by the data if there is one, else the counted time, so 12480
// ms gives 12.
qint64 PlayerPort::playedTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_shownStamp >= 0)
        return m_shownStamp;
    return m_shownTimeMs / 1000;
}

qint64 PlayerPort::playedTimeMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shownTimeMs;
}

// Ordinals count from 0 and -1 means nothing shown, so adding one gives the number of pictures, 0
// before the first.
int PlayerPort::playedFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shownOrdinal + 1;
}

qint64 PlayerPort::fileTimeMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_source == Source::File ? m_file.durationMs() : 0;
}

int PlayerPort::fileFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_source == Source::File ? m_file.videoCount() : 0;
}

// True once the worker has run past the last entry; a seek, or play after a stop, clears it again.
bool PlayerPort::atEnd() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_source == Source::File && m_eofReported;
}

// Gives the size of the last decoded picture, shown or not. On failure the caller's variables are
// left as they were.
bool PlayerPort::pictureSize(int *width, int *height) const
{
    if (!width || !height) {
        setError(ErrorParameter);
        return false;
    }
    const int w = m_width.load(), h = m_height.load();
    if (w <= 0 || h <= 0) {
        setError(ErrorNoPicture);
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

bool PlayerPort::snapshotBmp(QByteArray &bmp) const
{
    QImage image;
    ColourValues colour;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        colour = m_colour;
    }
    {
        // Held during the conversion, because process replaces m_lastFrame on the worker. m_mutex
        // has been released by now, so the two locks are not nested. The snapshot has its own
        // converter, as m_converter is in use on the worker.
        std::lock_guard<std::mutex> lock(m_frameMutex);
        if (m_lastFrame->width > 0)
            image = m_snapConverter.toImage(m_lastFrame, colour);
    }
    if (image.isNull()) {
        setError(ErrorNoPicture);
        return false;
    }
    bmp.clear();
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "BMP"); // 24 bits per pixel, as RGB32 has no alpha
}

bool PlayerPort::snapshot(const QString &path) const
{
    QByteArray bmp;
    if (!snapshotBmp(bmp))
        return false;
    // Opened only once there is a picture, so a failed snapshot does not create or empty a file.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bmp) != bmp.size()) {
        setError(ErrorFile);
        return false;
    }
    return true;
}

bool PlayerPort::setColour(const ColourValues &c)
{
    // Both ends are allowed, and a single value out of range rejects the whole set, leaving the
    // old colours in force.
    auto in = [](int v) { return v >= 0 && v <= 128; };
    if (!in(c.brightness) || !in(c.contrast) || !in(c.saturation) || !in(c.hue)) {
        setError(ErrorParameter);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_colour = c;
    return true;
}

ColourValues PlayerPort::colour() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_colour;
}

bool PlayerPort::setSound(bool on)
{
    m_sound = on;
    return true;
}

bool PlayerPort::setDisplayRegion(const QRect &region)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Rectangles without a positive width and height all become the same null QRect, so there
        // is one form for no region.
        m_region = region.isValid() ? region : QRect();
    }
    return true;
}

QRect PlayerPort::displayRegion() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_region;
}

// Affects drawing only: decoding and the decode callback go on, so pictures return without waiting
// for a key frame when it is switched on again.
void PlayerPort::setRender(bool on)
{
    m_render = on;
    m_presenter->setVisible(on);
}

// Kind 1 switches rendering as well as being stored; kinds other than 0 and 1 are ignored, and
// option returns 0 for them.
void PlayerPort::setOption(int kind, int value)
{
    if (kind == 1)
        setRender(value != 0);
    if (kind == 0 || kind == 1) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_options[kind] = value;
    }
}

int PlayerPort::option(int kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return (kind == 0 || kind == 1) ? m_options[kind] : 0;
}

bool PlayerPort::resetSourceBuffer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source != Source::Stream) {
        setError(ErrorOrder);
        return false;
    }
    // The half received unit goes along with the queue, so that old bytes are not joined to the
    // data that follows.
    m_splitter.clear();
    clearQueue();
    return true;
}

bool PlayerPort::resetBuffer(int kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source == Source::None || (kind != 1 && kind != 3)) {
        setError(m_source == Source::None ? ErrorOrder : ErrorParameter);
        return false;
    }
    // Kind 3 also throws away what is waiting, while kind 1 keeps the queued units and restarts
    // just the decoder.
    if (kind == 3)
        clearQueue();
    m_resetDecoder = true;
    // A reset is a jump (a device seek): its first picture is not paced.
    m_showAtOnce = true;
    return true;
}

// Counts the bytes of whole units in the queue and those the splitter still holds.
int PlayerPort::sourceBufferRemain() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_queuedBytes + m_splitter.pendingBytes());
}

// Runs inside inputData with m_mutex held, which covers m_frameRate; the worker stores the width
// and height without that lock, so they are read as atomics.
void PlayerPort::recordUnit(const MediaUnit &unit)
{
    // The size of the picture: announced by the frame header, else decoded already.
    writeUnitToAvi(m_aviRecord, unit, m_width.load(), m_height.load(), m_frameRate);
}

bool PlayerPort::startRecord(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // At most one of m_record and m_aviRecord is set at a time, so stopRecord can close the first
    // one it finds.
    if (m_source != Source::Stream || m_record || m_aviRecord) {
        setError(ErrorOrder);
        return false;
    }
    if (QFileInfo(path).suffix() == QLatin1String("avi")) {
        // Nothing is written before the first key frame.
        m_aviRecord = AviCreate(QFile::encodeName(path).constData());
        if (!m_aviRecord) {
            setError(ErrorFile);
            return false;
        }
        return true;
    }
    // Exactly the bytes the stream delivers, so the file plays back as the stream did.
    m_record = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!m_record) {
        setError(ErrorFile);
        return false;
    }
    return true;
}

bool PlayerPort::stopRecord()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_aviRecord) {
        AviFinish(m_aviRecord);
        m_aviRecord = nullptr;
        return true;
    }
    if (!m_record) {
        setError(ErrorOrder);
        return false;
    }
    std::fclose(m_record);
    m_record = nullptr;
    return true;
}

// Function and user pointer change under one lock, so the worker cannot pair a new function with
// an old pointer. It copies the pair before calling, so a call to the previous callback may still
// be running when this returns, and its user data must still exist.
void PlayerPort::setDrawCallback(DrawCallback cb, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drawCb = cb;
    m_drawUser = user;
}

void PlayerPort::setDecodeCallback(DecodeCallback cb, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_decodeCb = cb;
    m_decodeUser = user;
}

void PlayerPort::setInfoCallback(InfoCallback cb, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_infoCb = cb;
    m_infoUser = user;
}

void PlayerPort::setFileEndCallback(FileEndCallback cb, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_endCb = cb;
    m_endUser = user;
}

void PlayerPort::setFileIndexCallback(FileIndexCallback cb, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_indexCb = cb;
    m_indexUser = user;
}

// Adds the pictures superseded here before they were converted to those replaced in the presenter.
quint64 PlayerPort::lostPictures() const
{
    return m_lost.load() + m_presenter->replaced();
}

quint64 PlayerPort::deliveredPictures() const
{
    return m_presenter->delivered();
}

double PlayerPort::meanDelayMs() const
{
    return m_presenter->meanDelayMs();
}

double PlayerPort::maxDelayMs() const
{
    return m_presenter->maxDelayMs();
}

// Returns false if the time runs out first. The count is not reset by an open, so a caller waiting
// for new pictures has to add to the count reached before.
bool PlayerPort::waitForDecoded(quint64 count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_decodedCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_decoded.load() >= count; });
}

void PlayerPort::run(quint64 generation)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit && generation == m_generation) {
        // Both functions return with the lock held again. They also return true after merely
        // waiting for a picture's time, so that quit, pause and seek are tested afresh before
        // anything is taken.
        const bool worked = m_source == Source::File ? runFile(lock) : runStream(lock);
        if (!worked && !m_quit && m_unshown) {
            // Caught up: the window gets the newest picture, the one the
            // pictures skipped while it was busy lead to.
            m_unshown = false;
            const qint64 arrival = m_unshownArrival;
            lock.unlock();
            showLastPicture(arrival);
            lock.lock();
            continue;
        }
        // Nothing to do: every change that gives work (data, play, a step,
        // a seek, the quit) is made under this lock and then notifies.
        if (!worked && !m_quit)
            m_wake.wait(lock);
    }
}

// One turn of a pushed stream; false when there was nothing to do.
bool PlayerPort::runStream(std::unique_lock<std::mutex> &lock)
{
    if (!m_playing || m_queue.empty() || (m_paused && m_steps == 0))
        return false;
    const bool video = m_queue.front().type == MediaUnit::Video;
    if (video && m_streamMode == 1 && !m_paused && !m_showAtOnce) {
        const auto due = m_lastShown + interval();
        if (Clock::now() < due) {
            // The wait gives up the lock, so the queue or the state may be different afterwards.
            // The unit has not been taken yet, and the next turn looks at the front again.
            m_wake.wait_until(lock, due);
            return true;
        }
    }
    // popFront raises m_needKey as if the picture were lost. This one goes to the decoder, so the
    // earlier value is put back.
    const bool wasGated = m_needKey;
    MediaUnit unit = popFront();
    m_needKey = wasGated;
    if (video && m_paused && m_steps > 0)
        --m_steps;
    if (video && m_needKey) {
        if (!unit.key)
            return true;
        m_needKey = false;
    }
    if (video)
        m_showAtOnce = false;
    lock.unlock();
    // Run without the lock, so that inputData is not held up by decoding and drawing; process also
    // takes m_mutex itself.
    process(unit, true);
    lock.lock();
    return true;
}

// One turn of file playback; false when there was nothing to do.
bool PlayerPort::runFile(std::unique_lock<std::mutex> &lock)
{
    if (!m_playing || (m_paused && m_steps == 0))
        return false;
    const auto &entries = m_file.entries();
    if (m_nextEntry >= entries.size()) {
        if (m_eofReported)
            return false;
        // Set before the callback, so the end is reported once; a callback that seeks back clears
        // it, and playback goes on from the new place.
        m_eofReported = true;
        m_steps = 0;
        const FileEndCallback cb = m_endCb;
        void *user = m_endUser;
        lock.unlock();
        if (cb)
            cb(m_port, user);
        lock.lock();
        return true;
    }
    const FileSource::Entry &e = entries[m_nextEntry];
    const bool video = e.type == MediaUnit::Video;
    const bool show = !video || e.videoOrdinal >= m_skipBelow;
    // Pictures before a seek's target are not shown and therefore not paced: they are decoded as
    // fast as possible.
    if (video && show && !m_paused && !m_showAtOnce) {
        const auto due = m_lastShown + interval();
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            return true;
        }
    }
    const MediaUnit unit = m_file.unit(int(m_nextEntry));
    // Advanced before the lock is released, so a seek made while the unit is being processed is
    // not overwritten.
    ++m_nextEntry;
    if (video && show && m_paused && m_steps > 0)
        --m_steps;
    if (video && show) {
        m_skipBelow = -1;
        m_showAtOnce = false;
    }
    lock.unlock();
    process(unit, show);
    lock.lock();
    // Also reached when decoding failed, so the position moves on past a damaged picture.
    if (video && show) {
        m_shownOrdinal = e.videoOrdinal;
        m_shownTimeMs = e.timeMs;
        m_shownStamp = e.stamp;
    }
    return true;
}

// Runs on the worker and must be called without m_mutex, which it takes for short stretches. With
// show false a picture is still decoded, because later ones depend on it.
void PlayerPort::process(const MediaUnit &unit, bool show)
{
    if (unit.type == MediaUnit::Audio) {
        if (show && m_sound.load())
            playAudio(unit);
        return;
    }
    if (unit.type == MediaUnit::Info) {
        InfoCallback cb;
        void *user;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            cb = m_infoCb;
            user = m_infoUser;
        }
        if (cb)
            cb(m_port, 0, unit.infoType, reinterpret_cast<const uint8_t *>(unit.payload.constData()),
               int(unit.payload.size()), user);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_resetDecoder) {
            m_decoder.reset();
            m_resetDecoder = false;
        }
    }
    if (!m_decoder.decode(unit.payload, unit.codec)) {
        setError(ErrorDecode);
        return;
    }
    const AVFrame *frame = m_decoder.frame();
    m_width = frame->width;
    m_height = frame->height;
    {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        // av_frame_ref expects an empty target, so the old reference is dropped first. It shares
        // the decoder's buffers instead of copying the pixels.
        av_frame_unref(m_lastFrame);
        av_frame_ref(m_lastFrame, frame);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // For a file runFile sets these values from the file's entries. For a stream the rate
        // comes from the unit, else from the decoder if it is within 1 to 100, else it stays as it
        // was.
        if (m_source == Source::Stream) {
            if (unit.frameRate > 0)
                m_frameRate = unit.frameRate;
            else if (const int announced = m_decoder.announcedFrameRate(); announced > 0 && announced <= 100)
                m_frameRate = announced;
            if (unit.stamp >= 0) {
                m_streamStamp = unit.stamp;
                m_sinceStamp = 0;
            }
            // Pictures since the last stamp are turned into whole seconds: at 25 a second, the
            // 30th picture after stamp 1000 gives 1000 + 30 / 25 = 1001.
            m_shownStamp = m_streamStamp >= 0 ? m_streamStamp + m_sinceStamp / std::max(1, m_frameRate) : -1;
            m_shownTimeMs = qint64(m_streamFrames) * 1000 / std::max(1, m_frameRate);
            m_shownOrdinal = m_streamFrames;
            ++m_sinceStamp;
            ++m_streamFrames;
        }
    }
    if (show)
        showPicture(frame, unit.arrivalNs, false);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taken after the picture has been handed over and only for shown ones, so the next
        // interval counts from here.
        if (show)
            m_lastShown = Clock::now();
        else if (m_unshown) {
            m_unshown = false; // a picture for showing follows (a seek's target)
            ++m_lost;
        }
        ++m_decoded;
    }
    m_decodedCv.notify_all();
}

void PlayerPort::showLastPicture(qint64 arrivalNs)
{
    {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        // A second reference lets conversion and drawing run without m_frameMutex, so a snapshot
        // taken meanwhile does not have to wait for them.
        av_frame_unref(m_showFrame);
        if (m_lastFrame->width <= 0 || av_frame_ref(m_showFrame, m_lastFrame) < 0)
            return;
    }
    showPicture(m_showFrame, arrivalNs, true);
    av_frame_unref(m_showFrame);
}

void PlayerPort::showPicture(const AVFrame *frame, qint64 arrivalNs, bool late)
{
    DrawCallback drawCb;
    void *drawUser;
    DecodeCallback decodeCb;
    void *decodeUser;
    ColourValues colour;
    QRect region;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        region = m_region;
        drawCb = m_drawCb;
        drawUser = m_drawUser;
        decodeCb = m_decodeCb;
        decodeUser = m_decodeUser;
        colour = m_colour;
    }
    if (decodeCb && !late) { // once per decoded picture
        // Comes before the render test below, so the decode callback gets pictures also without a
        // window or with rendering off.
        m_converter.toI420(frame, m_yuv);
        decodeCb(m_port, reinterpret_cast<const uint8_t *>(m_yuv.constData()), int(m_yuv.size()), frame->width,
                 frame->height, 1, int(m_shownTimeMs), decodeUser);
    }
    if (!m_render.load() || (!drawCb && !m_presenter->window()))
        return;
    {
        // While the presenter still has a picture waiting, converting another would be wasted
        // work. If pictures 2 and 3 both meet a waiting presenter, 2 is left unshown, 3 takes its
        // place and adds one to m_lost, and run shows 3 once there is nothing else to do.
        const bool later = !late && m_presenter->waiting();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_unshown && !late)
            ++m_lost; // this picture supersedes the one left unshown
        m_unshown = later;
        m_unshownArrival = arrivalNs;
        if (later)
            return;
    }
    // Made at the window's size, so the client draws in window coordinates
    // and the GUI thread only copies the picture.
    QImage image = m_converter.toImage(frame, colour, region, m_presenter->targetSize());
    if (image.isNull())
        return;
    if (drawCb) {
        // The inner block ends the painter before the image goes to the presenter.
        QPainter painter(&image);
        drawCb(m_port, &painter, drawUser);
    }
    m_presenter->present(image, arrivalNs);
}

void PlayerPort::playAudio(const MediaUnit &unit)
{
    const auto sink = audioSink();
    if (!sink)
        return;
    QByteArray pcm = unit.pcm ? unit.payload : alawToPcm16(unit.payload);
    // PCM input shares its bytes with the unit, so a separate copy is made before the samples are
    // changed in place.
    pcm.detach();
    auto *s = reinterpret_cast<int16_t *>(pcm.data());
    const int count = int(pcm.size() / 2);
    const int volume = m_volume.load();
    // Full volume, 0xFFFF, leaves samples unchanged; at 32767 a sample of 10000 becomes 4999. The
    // largest product, 32768 * 65535, still fits in an int.
    for (int i = 0; i < count; ++i)
        s[i] = int16_t(int(s[i]) * volume / 0xFFFF);
    sink->play(m_port, s, count, 8000);
}

} // namespace torvin::player
