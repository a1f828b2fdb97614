#pragma once

#include "PlaybackRecords.h"
#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

class CDecodeChannel;
class PlayWindow;

// The front of playback and downloads for the exports: plays local files
// through the playback window's decoder, turns remote playback and downloads
// into tasks for the playback module, keeps the playback windows' states,
// calls the callers' progress callbacks once a second and turns the module's
// progress into client events. Its slots run on a thread of its own with an
// event loop; the exports call it on their callers' threads.
class CPlaybackHandle : public QObject, public LazySingleton<CPlaybackHandle>
{
    Q_OBJECT
public:
    static constexpr int kFirstWindow = 256;
    static constexpr int kLastWindow = 319;
    static constexpr int kMaxSpeed = 8192;
    static constexpr int kMinSpeed = 128;

    bool PlaybackDeviceFiles(const PlaybackFileList &list);
    bool PlaybackLocalFiles(const PlaybackFileList &list, bool wait);
    void StopPlayback(int window);
    void StopAllPlayback();
    int GetPlaybackStatus(int window, int *playType);
    bool PausePlayback(int window);
    bool FastPlayback(int window);
    bool SlowPlayback(int window);
    bool SeekPlayback(int window, int position);
    bool PlaybackNextFrame(int window);
    bool PlaybackPreFrame(int window);
    bool OpenSound(int window);
    bool CloseSound(int window);
    bool DisplayRegion(int window, int x1, int y1, int x2, int y2, int width, int height, bool enable);
    bool GetVideoSize(int window, int *width, int *height);
    int GetPlaySpeed(int window);

    // Both answer the download's number.
    int StartDownloadRecordFile(PlaybackFileList list, const QByteArray &folder);
    int DownloadByTime(PlaybackTimeSpan span, const QByteArray &folder, const QByteArray &name);
    void StopDownloadRecordFile(int id);
    void StopDownloadRecordByTime(int id);
    void ChangedRecordFormatFromH264ToAVI(const QString &source, const QString &target, bool keep);

    // On the dispatch thread.
    void OnTaskReply(const TaskRecord &request, const TaskRecord &reply);
    void HandleNotify(const TaskRecord &notification);

    // Ends the progress thread and the event thread, which read the message
    // center's play windows: shut-down calls it before the center goes.
    // Idempotent; the destructor calls it too.
    void StopThreads();

    // How long a call waits for the module's answer to its own request.
    static void SetReplyTimeoutMs(int ms);
    // The local time that a recording's file name begins with
    // ("yyyyMMddhhmmss"), in seconds since 1970; 0 when it has none.
    static int64_t ParseFileNameTime(const QByteArray &path);

signals:
    void Sig_FileEnd(int window);

public slots:
    void Slot_FileEnd(int window);

private:
    friend class LazySingleton<CPlaybackHandle>;
    CPlaybackHandle();
    ~CPlaybackHandle() override;

    PlayWindow *Window(int window) const;
    CDecodeChannel *Channel(int window) const;
    // Posts a request and waits for its own answer: the result, or -100 when
    // none came in time.
    int PostAndWait(TaskRecord &task);
    int Post(TaskRecord &task);
    bool StopOrNextFile(int id, bool last, int nextIndex = -1, int *sequence = nullptr);
    void StopWindow(int window, int *stopSequence);
    bool SpeedStep(int window, bool faster);
    void ApplySpeed(int window, int speed, bool remote);
    void NotifyPlaybackState(int deviceId, int channel, int state, int window, int remote);
    // Where the first file of a list starts: inside its own span, or inside
    // the indexed span of a manually recorded file.
    static void PositionFirstFile(CDecodeChannel &channel, const PlaybackFileList &list);
    void OnDownloadOrPlayProgress(const TaskRecord &n);
    void ProgressLoop();
    static void OnFileEnd(int32_t port, void *user);
    static void OnConvertProgress(int32_t done, int32_t total, void *user);
    int NextRequestId();

    QThread m_eventThread;
    std::mutex m_mutex;
    std::set<int> m_localWindows;
    std::map<int, int> m_watch; // window -> window, under m_mutex
    QByteArray m_keptAviPath;
    int m_nextRequest = 1000;

    std::mutex m_replyMutex;
    std::condition_variable m_replyWake;
    std::map<int, int> m_replies; // sequence -> result, the latest ones

    std::mutex m_progressMutex;
    std::condition_variable m_progressWake;
    bool m_stopProgress = false;
    std::thread m_progress;
};
