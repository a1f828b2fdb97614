#pragma once

#include "CChannelRecorder.h"
#include "CDecodeChannel.h"

#include <atomic>
#include <mutex>
#include <vector>

// The decode channel over the three player libraries, chosen by the vendor id:
// the maker's player for 0, 1, 8, 9, 10 (and 5, 6 where an operation takes
// them), Hikvision's for 2, Dahua's for 3; 7 is a null decoder that accepts a
// stream and shows nothing; 4 and ids above 10 fail everywhere. It also counts
// the frame rate and bit rate that the client's draw callback receives.
// Plain, motion and alarm recording go through its recorder. With OpenGL
// (probed once per process) the maker's pictures of a fisheye stream go to a
// render thread of the channel.
class COpenGLThread;

class CDecodeSoftChannel : public CDecodeChannel
{
    Q_OBJECT
public:
    explicit CDecodeSoftChannel(int port);
    ~CDecodeSoftChannel() override;

    bool SetDecodeMode(bool batchOpen) override;
    bool SetDisplayRegion(uintptr_t window, int fromX, int fromY, int toX, int toY, int width, int height,
                          bool enable) override;
    bool open(int vendorType, bool realTime) override;
    bool CloseStream() override;
    bool OpenFile(int vendorType, const char *path) override;
    bool CloseFile() override;
    bool StartPreview() override;
    bool Stop() override;
    bool InputData(const uint8_t *data, int length) override;
    bool OpenSound() override;
    bool CloseSound() override;
    bool CapturePicture(const char *path) override;
    bool SetColor(int brightness, int contrast, int saturation, int hue) override;
    bool GetColor(int *brightness, int *contrast, int *saturation, int *hue) override;
    bool Fast() override;
    bool Slow() override;
    bool Pause(bool pause) override;
    bool SetPlayPos(float position) override;
    float GetPlayPos() override;
    int64_t GetPlayedTime() override;
    bool NextFrame() override;
    bool PrevFrame() override;
    bool ResetSourceBuffer() override;
    bool ResetBuffers() override;
    bool QueryPlayInfo(int kind, uint8_t *buffer, int length, int *outLength) override;
    bool StartPlayerRecord(const char *path, int type) override;
    bool StopPlayerRecord() override;
    int SetVendorType(int vendorType) override;
    bool StartRecord(const char *path) override;
    bool StopRecord(bool *isH265) override;
    bool IsRecording() override;
    bool StartMotionRecord(const char *path) override;
    bool StopMotionRecord(bool *isH265) override;
    bool IsMotionRecording() override;
    bool StartAlarmRecord(const char *path) override;
    bool StopAlarmRecord(bool *isH265) override;
    bool IsAlarmRecording() override;
    bool SetVolume(uint16_t volume) override;
    uint16_t GetVolume() override;
    bool GetPictureSize(int *width, int *height) override;
    bool AuxCheck(int a, int b, int c) override;
    bool SetFisheyeMode(int mode) override;
    bool SetFluencyLevel(int level) override;
    bool SetFileEndCallback(DecodeFileEndCallback callback, void *user) override;
    bool SetStreamStateCallback(DecodeStreamStateCallback callback, void *user) override;
    int SetInfoFrameCallback(int kind, void *value, void *user) override;
    int SetFrameSize(int width, int height) override;
    bool SetRenderStatus(bool on) override;
    bool OpenQuendle() override;
    bool CloseQuendle() override;

    // The counters behind the draw callback's frame rate and bit rate.
    int FrameRate() const { return int(m_frameRate.load()); }
    int BitRate() const { return int(m_bitRate.load()); }
    // The clock of those counters in milliseconds; null: the steady clock.
    using StatisticsClock = int64_t (*)();
    void SetStatisticsClock(StatisticsClock clock) { m_clock = clock; }
    // The recorder's size limit of an AVI file (tests cut files early).
    void SetRecordSizeLimit(int64_t bytes) { m_recorder.SetSizeLimit(bytes); }
    bool IsRecordFull(int kind) override { return m_recorder.IsFull(CChannelRecorder::Kind(kind)); }
    // The client draw callback as StartPreview captured it.
    void *DrawCallback() const { return m_drawCallback.load(); }

    // Player callbacks; the user value is the channel.
    static void OnDecodedFrame(int32_t port, const uint8_t *yuv, int32_t size, int32_t width, int32_t height,
                               int32_t frameType, int32_t stampMs, void *user);
    static void OnInfoFrame(int32_t port, int32_t value, int32_t infoType, const uint8_t *data, int32_t length,
                            void *user);
    static void OnDraw(int32_t port, void *painter, void *user);

    // Runs the OpenGL capability test when it has not run in this process and
    // stores 1 or 0 in the data center.
    static void ProbeOpenGLOnce();
    // The render thread, or null; for tests.
    COpenGLThread *RenderThreadForTest();

private:
    // The render thread of this channel, created on first need (the call
    // that creates it gets null). Called with m_glLock held.
    COpenGLThread *RenderThreadLocked();
    void ConnectWindowToRenderThread(COpenGLThread *thread);
    // From a preview's start to its stop the player's frames may make and
    // feed a render thread; a callback still running after the stop may not.
    void AllowRenderThread();
    void TearDownRenderThread();
    static bool OpenGLInUse(int port);
    void ResetStatistics();
    void CountDraw();

    CChannelRecorder m_recorder;

    // Counting window of the draw statistics.
    std::atomic<StatisticsClock> m_clock{nullptr};
    std::atomic<int64_t> m_windowStart{0};
    std::atomic<uint32_t> m_windowBytes{0};
    std::atomic<uint32_t> m_windowDraws{0};
    std::atomic<uint32_t> m_bitRate{0};
    std::atomic<int32_t> m_lastLength{0};
    std::atomic<uint32_t> m_windowFrames{0};
    std::atomic<uint32_t> m_frameRate{0};

    std::mutex m_recordLock;
    std::atomic<void *> m_drawCallback{nullptr};
    std::atomic<void *> m_drawUser{nullptr};
    int m_nominalWidth = 1920;
    int m_nominalHeight = 1080;
    std::vector<uint8_t> m_frameBuffer;

    std::mutex m_glLock; // the render thread pointer
    COpenGLThread *m_renderThread = nullptr;
    bool m_renderThreadAllowed = false;
    QMetaObject::Connection m_glConnections[3];
    unsigned m_renderGeneration = 0; // render threads made so far (under m_glLock)
};
