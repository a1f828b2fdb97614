#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

class CDecodeChannel;

// One live stream of one device channel: real play through the device's
// connector, routed into the decode channel of a play window. Driven by the
// monitor module thread; OnStreamData runs on the connector's stream thread.
class CPreviewSession
{
public:
    CPreviewSession(int deviceId, int channel, int windowNo);
    // Closes the video first when it is open; returns once no stream callback
    // of the session runs any more.
    ~CPreviewSession();
    CPreviewSession(const CPreviewSession &) = delete;
    CPreviewSession &operator=(const CPreviewSession &) = delete;

    // windowNo 490 with a null window takes a snapshot of a channel no window shows.
    bool OpenVideo(uintptr_t window, int windowNo);
    // -100 when the connector failed to stop the stream, else 0.
    int CloseVideo(uintptr_t window, int second);
    void ChangePlayWnd(uintptr_t window);
    void SetBatchOpen(bool batch) { m_batchOpen = batch; }

    // Entry of the connector's stream data.
    void OnStreamData(int handle, int dataType, const uint8_t *data, int length);

    bool SetColor(int brightness, int contrast, int saturation, int hue);
    void SetDisplayRegion(uintptr_t window, int fromX, int fromY, int toX, int toY, int width, int height, bool enable);
    void SetDisplayArea(uintptr_t window, int a, int b, int c, int d);
    bool SetRenderStatus(bool on);
    void SetFluencyLevel(int level);
    bool OpenSound();
    bool CloseSound();
    // volume 0..10
    bool SetVolume(int volume);
    bool GetVolume(int &volume);
    bool CapturePicture(const QString &path);
    const char *GetRecordPath();
    bool AuxCheck() const { return false; }

    // ----- local recording -----
    // One recorded file as the check and the notification of a closed file see it.
    struct RecordFile
    {
        bool running = false;
        int64_t startTime = 0; // seconds since 1970
        int64_t stopTime = 0;
        QString fileName;
        QString rootDir; // the folder the notification names (motion and alarm: with their sub-folder)
        int activeAlarms = 0;
    };
    enum RecordKind
    {
        Manual,
        Named,
        Schedule,
        Motion,
        Alarm,
    };
    const RecordFile &Record(RecordKind kind) const { return m_records[kind]; }
    RecordFile &Record(RecordKind kind) { return m_records[kind]; }
    // The root a motion or alarm recording was started with (without its sub-folder).
    const QString &StartedRoot(RecordKind kind) const { return m_startedRoots[kind]; }

    // Manual recording by the player into rootDir/<window + 1>/<time>.avi.
    bool StartManualRecord(int type, const QString &rootDir);
    void StopManualRecord();
    bool IsManualRecording() const { return m_records[Manual].running; }
    // A clip under the caller's file name in rootDir/Ch<channel + 1>_<device name>.
    bool StartPlayerRecord(int type, const QString &rootDir, const QString &fileName, int64_t valueA, int64_t valueB);
    bool StopPlayerRecord();
    bool IsPlayerRecording() const { return m_records[Named].running; }
    // Plain (schedule), motion and alarm recording through the decode channel;
    // the Is operations refresh the flag from the channel.
    bool StartScheduleRecord(const QString &rootDir);
    bool StopScheduleRecord();
    bool IsScheduleRecording();
    // The same without refreshing the flag, for callers on other threads.
    bool ScheduleRecordRuns() { return ChannelKindRuns(Schedule); }
    void SetWindowNo(int windowNo) { m_windowNo = windowNo; }
    bool StartMotionRecord(const QString &rootDir);
    bool StopMotionRecord();
    bool IsMotionRecording();
    bool StartAlarmRecord(const QString &rootDir);
    bool StopAlarmRecord();
    bool IsAlarmRecording();
    // True once the kind's file reached its size limit.
    bool IsRecordFull(RecordKind kind);
    // "<rootDir>/Ch<channel + 1>_<device name>" with the name as one safe
    // path component and "//" made "/".
    QString ChannelFolder(const QString &rootDir) const;
    static QString ChannelFolderOf(const QString &rootDir, int channel, const QString &deviceName);

    int DeviceId() const { return m_deviceId; }
    int Channel() const { return m_channel; }
    int WindowNo() const { return m_windowNo; }
    int RealPlayHandle() const { return m_realPlayHandle; }
    bool IsOpen() const { return m_realPlayHandle != 0; }
    int StreamType() const { return m_streamType; }
    void SetStreamType(int stream) { m_streamType = stream; }
    int DecodePort() const { return m_decodePort; }
    bool SoundOn() const { return m_soundOn; }

private:
    bool StartChannelKind(RecordKind kind, const QString &rootDir, const QString &subFolder);
    bool StopChannelKind(RecordKind kind);
    bool ChannelKindRuns(RecordKind kind);
    CDecodeChannel *DecodeChannel();
    void ResetRegion(CDecodeChannel *channel, uintptr_t window);
    bool FisheyeCheck(int login);
    static void StreamThunk(int32_t handle, int32_t dataType, const uint8_t *buffer, int32_t length, void *user);

    int m_linkLoginHandle = 0;
    int m_deviceId;
    int m_channel;
    std::atomic<int> m_windowNo;
    int m_realPlayHandle = 0;
    int m_streamType = 0;
    std::atomic<int> m_decodePort{-1}; // read by the stream thread
    bool m_soundOn = false;
    RecordFile m_records[5];
    QString m_startedRoots[5];
    int64_t m_namedValues[2] = {};
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    bool m_batchOpen = false;
    intptr_t m_token; // the user value the connector calls back with
};
