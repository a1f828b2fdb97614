#pragma once

#include "PlaybackRecords.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class IPlaybackListener;
class ISocketInterFace;
class CDecodeChannel;
struct Halvo_DeviceInfo;

// One remote operation on one device channel: the playback of a record file
// into a playback window, the download of a record file, or the download of
// a time span. Called on the playback module's thread; the connector calls
// OnProgress and OnData on its own threads; a watch thread of its own stops
// a download that stalls.
class CPlaybackSession
{
public:
    explicit CPlaybackSession(IPlaybackListener *listener);
    ~CPlaybackSession();
    CPlaybackSession(const CPlaybackSession &) = delete;
    CPlaybackSession &operator=(const CPlaybackSession &) = delete;

    // Connector handle, 0 on failure.
    // A handle above 0, 0 when the device or the player refused, or
    // kPathTooLong for a download whose file path the reports could not carry.
    static constexpr int kPathTooLong = -2;
    int OpenByFile(bool download, const PlaybackFileList &list, const QByteArray &folder);
    int OpenByTime(const PlaybackTimeSpan &span, const QByteArray &folder, const QByteArray &name);
    // Position in per mille of the entry that plays.
    bool SeekByFile(int position, const PlaybackFileList &list);
    bool TogglePause();
    // direction 2 one step faster, 1 one step slower.
    bool ChangeSpeed(int direction);
    bool NextFrame();
    bool PrevFrame();
    bool OpenSound();
    bool CloseSound();
    bool SetDisplayRegion(intptr_t window, int fromX, int fromY, int toX, int toY, int width, int height, bool on);
    bool Stop();
    bool StopDownload();
    void Reset();

    static void OnProgress(int32_t handle, int32_t total, int32_t current, void *user);
    static void OnData(int32_t handle, int32_t dataType, const uint8_t *buffer, int32_t length, void *user);

    int Kind() const { return m_kind; }
    int RequestId() const { return m_requestId; }
    int Handle() const { return m_handle.load(); }
    int DeviceId() const { return m_deviceId; }
    int Channel() const { return m_channel; }
    int Window() const { return m_window; }
    bool Paused() const { return m_paused; }
    int SpeedState() const { return m_speedState; }
    int SpeedLevel() const { return m_speedLevel; }
    std::string FileName() const;
    std::string LocalPath() const;
    void SetDownloadState(int state) { m_downloadState = state; }
    int DownloadState() const { return m_downloadState.load(); }

    // Seconds without progress after which a download counts as stalled.
    static void SetStallSeconds(int seconds);

private:
    bool Device(Halvo_DeviceInfo *device, ISocketInterFace **socket) const;
    CDecodeChannel *WindowChannel() const;
    void WatchLoop();
    void StopWatch();
    void Progress(int total, int current);

    IPlaybackListener *const m_listener;
    std::atomic<int> m_kind{0};
    std::atomic<int> m_requestId{0};
    std::atomic<int> m_handle{0};
    std::atomic<bool> m_download{false};
    std::atomic<int> m_deviceId{0};
    std::atomic<int> m_channel{0};
    std::atomic<int> m_window{-1};
    bool m_paused = false;
    std::atomic<uint32_t> m_total{0};
    std::atomic<uint32_t> m_current{0};
    mutable std::mutex m_textMutex;
    char m_fileName[256] = {};
    char m_localPath[256] = {};
    std::atomic<int> m_downloadState{0};
    int m_speedState = 0;                   // 0 normal, 1 slowed, 2 quickened
    int m_speedLevel = 0;                   // 0-3
    std::atomic<int64_t> m_lastProgress{0}; // steady seconds; 0 none or finished
    std::atomic<bool> m_endReported{false}; // the end is reported once per open

    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_stopWatch = false;
    std::thread m_watch;
};
