#pragma once

#include "FileSource.h"
#include "MediaUnit.h"
#include "StreamSplitter.h"
#include "VideoDecoder.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

struct AVFrame;

struct CAviWriter;

namespace torvin::player {

class VideoPresenter;

// Callbacks of a port. They run on the port's decode thread.
// painter: a QPainter on the frame about to be shown.
using DrawCallback = void (*)(int port, void *painter, void *user);
// yuv: planar 4:2:0 picture of width x height, size bytes; frameType 1 video.
using DecodeCallback = void (*)(int port, const uint8_t *yuv, int size, int width, int height, int frameType,
                                int stampMs, void *user);
using InfoCallback = void (*)(int port, int value, int infoType, const uint8_t *data, int length, void *user);
using FileEndCallback = void (*)(int port, void *user);
using FileIndexCallback = void (*)(int port, void *user);

// Error numbers a port reports as its last error.
enum PlayerError : int
{
    ErrorNone = 0,
    ErrorParameter = 1,
    ErrorOrder = 2,
    ErrorFile = 3,
    ErrorNoPicture = 4,
    ErrorBufferFull = 5,
    ErrorDecode = 6,
    ErrorUnsupported = 7,
};

// One decode port: a pushed stream or a record file, decoded on the port's own
// thread and shown in the window it plays into. Every operation may be called
// from any thread; callbacks run on the decode thread.
class PlayerPort
{
public:
    static constexpr int kMinSpeed = -4; // 1/16 of normal speed
    static constexpr int kMaxSpeed = 4;  // 16 times normal speed

    explicit PlayerPort(int port);
    ~PlayerPort();
    PlayerPort(const PlayerPort &) = delete;
    PlayerPort &operator=(const PlayerPort &) = delete;

    int number() const { return m_port; }

    // Pushed stream. bufferSize bounds the bytes waiting for the decoder.
    bool openStream(const QByteArray &header, int bufferSize);
    bool setStreamMode(int mode); // 0 real time, 1 paced like a file
    bool closeStream();
    bool inputData(const uint8_t *data, int length);

    bool openFile(const QString &path);
    bool closeFile();

    // window may be 0: decode without showing (snapshots, sound).
    bool play(WId window);
    bool stop();
    bool isPlaying() const;
    bool pause(bool pause);
    bool fast();
    bool slow();
    int speedLevel() const;
    // Interval between two shown frames at the current speed, in ms.
    double frameIntervalMs() const;
    bool nextFrame();
    bool prevFrame();
    bool setPosition(float position);
    float position() const;
    // Time of the frame shown: seconds since 1970 when the stream carries
    // frame times, else seconds from the start.
    qint64 playedTime() const;
    qint64 playedTimeMs() const; // from the start of the file or stream
    int playedFrames() const;    // ordinal of the frame shown + 1
    qint64 fileTimeMs() const;
    int fileFrames() const;
    bool atEnd() const;

    bool pictureSize(int *width, int *height) const;
    bool snapshotBmp(QByteArray &bmp) const;
    bool snapshot(const QString &path) const;

    bool setColour(const ColourValues &colour);
    ColourValues colour() const;
    bool setSound(bool on);
    bool soundOn() const { return m_sound.load(); }
    void setVolume(uint16_t volume) { m_volume = volume; }
    uint16_t volume() const { return m_volume.load(); }
    // Rectangle in picture pixels; an invalid one shows the whole picture.
    bool setDisplayRegion(const QRect &region);
    QRect displayRegion() const;
    void setRender(bool on);
    bool renderOn() const { return m_render.load(); }
    void setOption(int kind, int value);
    int option(int kind) const;
    void setFluency(int level) { m_fluency = level; }
    int fluency() const { return m_fluency.load(); }
    void setDecodeMode(int mode) { m_decodeMode = mode; }
    int decodeMode() const { return m_decodeMode.load(); }
    void setDisplayBuffers(int count) { m_displayBuffers = count; }

    bool resetSourceBuffer();
    bool resetBuffer(int kind); // 1 decoded pictures, 3 pending input
    int sourceBufferRemain() const;

    // A path ending in .avi gets the pictures in an AVI file from the next
    // key frame on; any other path gets the stream bytes as received.
    bool startRecord(const QString &path);
    bool stopRecord();

    void setDrawCallback(DrawCallback cb, void *user);
    void setDecodeCallback(DecodeCallback cb, void *user);
    void setInfoCallback(InfoCallback cb, void *user);
    void setFileEndCallback(FileEndCallback cb, void *user);
    void setFileIndexCallback(FileIndexCallback cb, void *user);

    int lastError() const { return m_error.load(); }
    void setError(int e) const { m_error = e; }
    bool isOpen() const;
    WId window() const;

    // Measurements for tests and benchmarks.
    quint64 decodedFrames() const { return m_decoded.load(); }
    quint64 droppedUnits() const { return m_dropped.load(); }
    quint64 deliveredPictures() const;
    // Pictures decoded for the window that never reached it: a newer one
    // came before the window had taken the one before.
    quint64 lostPictures() const;
    // Delay from a picture's bytes entering the port to the picture reaching
    // its window's layer.
    double meanDelayMs() const;
    double maxDelayMs() const;
    // Waits until at least count frames were decoded; false on time-out.
    bool waitForDecoded(quint64 count, int timeoutMs) const;

private:
    enum class Source
    {
        None,
        Stream,
        File
    };
    using Clock = std::chrono::steady_clock;

    void startWorker();
    void stopWorker();
    void run(quint64 generation);
    bool runStream(std::unique_lock<std::mutex> &lock);
    bool runFile(std::unique_lock<std::mutex> &lock);
    void process(const MediaUnit &unit, bool show);
    // Calls the decode callback, converts and hands the picture to the
    // window; while the window still waits for the previous one, only
    // remembers that the last picture is unshown. late: that picture, shown
    // once the decoder caught up (the decode callback had it already).
    void showPicture(const AVFrame *frame, qint64 arrivalNs, bool late);
    void showLastPicture(qint64 arrivalNs);
    void playAudio(const MediaUnit &unit);
    void enqueue(MediaUnit &&unit);
    MediaUnit popFront();
    void clearQueue();
    void recordUnit(const MediaUnit &unit);
    Clock::duration interval() const;
    void seekTo(int ordinal);

    const int m_port;
    std::shared_ptr<VideoPresenter> m_presenter;

    mutable std::mutex m_mutex; // state below, up to the decoder
    std::condition_variable m_wake;
    mutable std::condition_variable m_decodedCv;
    Source m_source = Source::None;
    int m_streamMode = 0;
    size_t m_bufferLimit = 0;
    StreamSplitter m_splitter;
    std::deque<MediaUnit> m_queue;
    size_t m_queuedBytes = 0;
    size_t m_queuedVideo = 0;
    bool m_needKey = true;
    FileSource m_file;
    size_t m_nextEntry = 0;
    int m_skipBelow = -1;      // frames below this ordinal are decoded, not shown
    bool m_showAtOnce = false; // the next shown picture follows a seek or a reset: not paced
    bool m_eofReported = false;
    bool m_playing = false;
    bool m_paused = false;
    int m_steps = 0;
    int m_speed = 0;
    int m_frameRate = 25;
    bool m_quit = false;
    quint64 m_generation = 0; // a detached decode thread of an earlier open stops
    bool m_resetDecoder = false;
    Clock::time_point m_lastShown{};
    // The last decoded picture was not converted for the window (it was busy
    // with the one before); it is when the port has nothing else to do.
    bool m_unshown = false;
    qint64 m_unshownArrival = 0;
    std::thread m_worker;
    FILE *m_record = nullptr;          // raw recording: the bytes as received
    CAviWriter *m_aviRecord = nullptr; // AVI recording, finished at its stop or the stream's close

    DrawCallback m_drawCb = nullptr;
    void *m_drawUser = nullptr;
    DecodeCallback m_decodeCb = nullptr;
    void *m_decodeUser = nullptr;
    InfoCallback m_infoCb = nullptr;
    void *m_infoUser = nullptr;
    FileEndCallback m_endCb = nullptr;
    void *m_endUser = nullptr;
    FileIndexCallback m_indexCb = nullptr;
    void *m_indexUser = nullptr;
    ColourValues m_colour;
    QRect m_region;
    int m_options[2] = {0, 1};

    // Shown-frame state, written by the decode thread.
    int m_shownOrdinal = -1;
    qint64 m_shownTimeMs = 0;
    qint64 m_shownStamp = -1;
    qint64 m_streamStamp = -1;
    int m_sinceStamp = 0;
    int m_streamFrames = 0;

    // Decode thread only.
    VideoDecoder m_decoder;
    PictureConverter m_converter;
    QByteArray m_yuv;

    mutable std::mutex m_frameMutex; // last picture, for snapshots
    AVFrame *m_lastFrame = nullptr;
    AVFrame *m_showFrame = nullptr; // decode thread: the last picture, shown late
    mutable PictureConverter m_snapConverter;

    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<bool> m_sound{false};
    std::atomic<bool> m_render{true};
    std::atomic<uint16_t> m_volume{0xFFFF};
    std::atomic<int> m_fluency{0};
    std::atomic<int> m_decodeMode{1};
    std::atomic<int> m_displayBuffers{0};
    std::atomic<quint64> m_decoded{0};
    std::atomic<quint64> m_dropped{0};
    std::atomic<quint64> m_lost{0};
    mutable std::atomic<int> m_error{0};
};

} // namespace torvin::player
