#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

class QWidget;

// Callbacks a decode channel hands to its player. User values are pointer-sized.
using DecodeFileEndCallback = void (*)(int32_t port, void *user);
using DecodeStreamStateCallback = void (*)(int32_t port, int32_t state, void *user);

// One decoder of a play window, addressed by its decode port (the play-window
// number; 490 is the hidden shared channel). The sessions, the module threads
// and the handles feed a stream or a file through it into a player library and
// render into a native window. Results reported as bool are false on failure.
// Operations may be called from the module threads, the API threads and, for
// InputData, the connector's stream thread; only the recording state is locked.
class CDecodeChannel : public QObject
{
    Q_OBJECT
public:
    explicit CDecodeChannel(int port);
    ~CDecodeChannel() override;

    // Null is ignored. Moves the fisheye-type signal connection to the widget
    // of the new window, when the window belongs to this process: at once on
    // the GUI thread, from another thread once the GUI thread gets to it.
    void SetPlayWnd(uintptr_t window);
    uintptr_t GetPlayWnd() const { return m_playWnd; }
    virtual bool SetDecodeMode(bool batchOpen) = 0;
    // Does nothing in every implementation.
    void SetDisplayArea(uintptr_t window, int a, int b, int c, int d);
    // Digital zoom; the rectangle is in 8192-unit window coordinates.
    virtual bool SetDisplayRegion(uintptr_t window, int fromX, int fromY, int toX, int toY, int width, int height,
                                  bool enable) = 0;

    virtual bool open(int vendorType, bool realTime) = 0;
    virtual bool CloseStream() = 0;
    virtual bool OpenFile(int vendorType, const char *path) = 0;
    virtual bool CloseFile() = 0;
    virtual bool StartPreview() = 0;
    virtual bool Stop() = 0;
    virtual bool InputData(const uint8_t *data, int length) = 0;
    virtual bool OpenSound() = 0;
    virtual bool CloseSound() = 0;
    virtual bool CapturePicture(const char *path) = 0;
    virtual bool SetColor(int brightness, int contrast, int saturation, int hue) = 0;
    virtual bool GetColor(int *brightness, int *contrast, int *saturation, int *hue) = 0;
    virtual bool Fast() = 0;
    virtual bool Slow() = 0;
    virtual bool Pause(bool pause) = 0;
    virtual bool SetPlayPos(float position) = 0;
    virtual float GetPlayPos() = 0;
    virtual int64_t GetPlayedTime() = 0;
    virtual bool NextFrame() = 0;
    virtual bool PrevFrame() = 0;
    virtual bool ResetSourceBuffer() = 0;
    virtual bool ResetBuffers() = 0;
    // Kind 1: six 32-bit values (year, month, day, hour, minute, second) of the
    // frame being shown; *outLength is set to 24.
    virtual bool QueryPlayInfo(int kind, uint8_t *buffer, int length, int *outLength) = 0;
    virtual bool StartPlayerRecord(const char *path, int type) = 0;
    virtual bool StopPlayerRecord() = 0;
    virtual int SetVendorType(int vendorType) = 0;
    virtual bool StartRecord(const char *path) = 0;
    virtual bool StopRecord(bool *isH265) = 0;
    virtual bool IsRecording() = 0;
    virtual bool StartMotionRecord(const char *path) = 0;
    virtual bool StopMotionRecord(bool *isH265) = 0;
    virtual bool IsMotionRecording() = 0;
    virtual bool StartAlarmRecord(const char *path) = 0;
    virtual bool StopAlarmRecord(bool *isH265) = 0;
    virtual bool IsAlarmRecording() = 0;
    // True once the kind's file (0 plain, 1 motion, 2 alarm) reached its size limit and waits to be cut.
    virtual bool IsRecordFull(int kind)
    {
        (void)kind;
        return false;
    }
    virtual bool SetVolume(uint16_t volume) = 0;
    virtual uint16_t GetVolume() = 0;
    virtual bool GetPictureSize(int *width, int *height) = 0;
    virtual bool AuxCheck(int a, int b, int c) = 0;
    virtual bool SetFisheyeMode(int mode) = 0;
    virtual bool SetFluencyLevel(int level) = 0;
    virtual bool SetFileEndCallback(DecodeFileEndCallback callback, void *user) = 0;
    virtual bool SetStreamStateCallback(DecodeStreamStateCallback callback, void *user) = 0;
    void SetPort(int port) { m_port = port; }
    int GetPort() const { return m_port; }
    // Kind 1 decoded-frame, 2 draw (value: the client draw callback), 3 info
    // frames; other kinds 0.
    virtual int SetInfoFrameCallback(int kind, void *value, void *user) = 0;
    virtual int SetFrameSize(int width, int height) = 0;
    virtual bool SetRenderStatus(bool on) = 0;
    virtual bool OpenQuendle() = 0;
    virtual bool CloseQuendle() = 0;

    const char *GetRecordPath() const { return m_recordPath.c_str(); }
    bool IsOpened() const { return m_opened; }
    int VendorType() const { return m_vendorType; }

signals:
    void sig_setVRFishType(int lensType, int mount, int shape);

protected:
    bool m_opened = false;
    // Set on the module's thread as a stream or file opens, read by the
    // playback's progress thread as it asks for the played time.
    std::atomic<int> m_vendorType{0};
    int m_port = 0;
    uintptr_t m_playWnd = 0;
    std::FILE *m_playerRecordFile = nullptr;
    std::FILE *m_recordFile = nullptr;
    std::string m_recordPath;

private:
    // On the GUI thread.
    void ConnectWindowWidget(uintptr_t window);

    std::atomic<unsigned> m_windowGeneration{0};
    QPointer<QWidget> m_connectedWidget; // on the GUI thread
};
