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

    // Manual recording by the player into rootDir/<window + 1>/<time>.avi.
    bool StartManualRecord(int type, const QString &rootDir);
    void StopManualRecord();
    bool IsManualRecording() const { return m_manualRecording; }
    // Refreshed from the decode channel.
    bool IsScheduleRecording();
    bool StopScheduleRecord();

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
    bool m_manualRecording = false;
    bool m_soundOn = false;
    int m_manualStartTime = 0;
    int m_manualStopTime = 0;
    QString m_manualFileName;
    QString m_manualRootDir;
    bool m_scheduleRecording = false;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    bool m_batchOpen = false;
    intptr_t m_token; // the user value the connector calls back with
};
