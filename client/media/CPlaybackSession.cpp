/*
 * Runs one remote playback or download at a time against a device's connector. An open call looks
 * up the live device and its connector, starts the operation and keeps the connector's handle,
 * which the later calls pass back. From then on the connector calls in with this session as user
 * pointer: stream data goes into the decode channel of the playback window, and progress is turned
 * into per mille for the listener. A watch thread compares the time of the last progress report
 * with the stall limit. The handle, the window and the report time are atomics because these
 * threads share them; the two texts have a mutex.
 */
#include "CPlaybackSession.h"

#include "CDecodeChannel.h"
#include "CDecodeChannelManager.h"
#include "FixedText.h"
#include "IPlaybackListener.h"
#include "LiveDevices.h"
#include "MediaLog.h"
#include "PlaybackTask.h"
#include "SafePath.h"
#include "connectors/ISocketInterFace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>

namespace {

// One limit for all sessions, read by each watch thread at every check, so a change also reaches
// downloads already running.
std::atomic<int> g_stallSeconds{30};
constexpr int kWatchPeriodMs = 500;
constexpr int kMaxSpeedLevel = 3;

int64_t SteadySeconds()
{
    using namespace std::chrono;
    // Never 0: 0 means "no report".
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

// A file in folder named after the device and channel and the time, that no
// other download uses; empty when it would lie outside the folder.
QString DownloadPath(const QString &folder, const QString &deviceName, int channel)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    // arg() binds tighter than +, so it fills only the literal's own place marker and a percent
    // sign in the device name stays as it is. The channel counts from 0 inside and from 1 in the
    // name: channel 0 of a device "Gate" gives "Gate_1_" and then the time.
    const QString base = SafePath::component(deviceName) + QStringLiteral("_%1_").arg(channel + 1) + stamp;
    QString path = QDir(folder).filePath(base + QStringLiteral(".h264"));
    // Two downloads of one channel within the same second get the same base; the second one
    // becomes "_2", the next "_3".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(base + QStringLiteral("_%1.h264").arg(n));
    return SafePath::isInside(folder, path) ? path : QString();
}

// The progress reports name the file being written in a fixed field: a path
// that would be cut there would name another file, so such a download is
// refused at its start and said in the log (the folder alone was checked
// before the request was made).
bool PathFitsTheReports(const QByteArray &path)
{
    if (PlaybackTask::Fits(path))
        return true;
    qCWarning(lcMedia).noquote() << "download into" << path << "refused: the download's path is not shorter than"
                                 << PlaybackTask::kTextSize << "bytes";
    return false;
}

} // namespace

void CPlaybackSession::SetStallSeconds(int seconds)
{
    g_stallSeconds = seconds;
}

CPlaybackSession::CPlaybackSession(IPlaybackListener *listener) : m_listener(listener)
{
    // The thread starts in the body, when all members are built, since WatchLoop uses the mutex,
    // the condition variable and the atomics at once.
    m_watch = std::thread([this] { WatchLoop(); });
}

CPlaybackSession::~CPlaybackSession()
{
    // The remote operation is ended first and the watch thread joined last; the thread reads this
    // object's members, so it must be gone before they are destroyed.
    if (m_handle.load() != 0) {
        if (m_download)
            StopDownload();
        else
            Stop();
    }
    StopWatch();
}

void CPlaybackSession::StopWatch()
{
    {
        // The flag is set under the mutex the loop holds while it tests it, so the wake-up cannot
        // fall between that test and the wait. Joining only a joinable thread makes a second call
        // harmless.
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_stopWatch = true;
    }
    m_watchWake.notify_all();
    if (m_watch.joinable())
        m_watch.join();
}

void CPlaybackSession::Reset()
{
    // Without a window WindowChannel() finds no channel, so stream data that still arrives is
    // dropped. The file name and local path are left alone and can still be read afterwards.
    m_window = -1;
    m_kind = 0;
    m_requestId = 0;
    m_handle = 0;
    m_download = false;
    m_deviceId = 0;
    m_channel = 0;
    m_paused = false;
    m_total = 0;
    m_current = 0;
    m_lastProgress = 0;
    m_endReported = false;
}

std::string CPlaybackSession::FileName() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return FixedText::bytes(m_fileName, sizeof m_fileName).toStdString();
}

std::string CPlaybackSession::LocalPath() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return FixedText::bytes(m_localPath, sizeof m_localPath).toStdString();
}

bool CPlaybackSession::Device(Halvo_DeviceInfo *device, ISocketInterFace **socket) const
{
    // False both for a device that is not among the live ones and for a vendor without a
    // connector; after true, the socket is not null.
    if (!LiveDevices::Find(m_deviceId, *device))
        return false;
    *socket = GetSocketInterFace(0, device->Vendor);
    return *socket != nullptr;
}

CDecodeChannel *CPlaybackSession::WindowChannel() const
{
    return m_window >= 0 ? CDecodeChannelManager::Instance()->getChannel(m_window) : nullptr;
}

int CPlaybackSession::OpenByFile(bool download, const PlaybackFileList &list, const QByteArray &folder)
{
    m_kind = download ? PlaybackKind_FileDownload : PlaybackKind_File;
    m_download = download;
    m_deviceId = list.DeviceId;
    m_channel = list.Channel;
    m_requestId = list.RequestId;
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        // An index outside the list leaves the name empty instead of reading an entry that is not
        // there. The local path holds just the folder until a download has its full path.
        FixedText::write(m_fileName,
                         list.IndexInside() ? FixedText::bytes(list.Current().FileName, 108) : QByteArray());
        FixedText::write(m_localPath, folder);
    }
    Halvo_DeviceInfo device{};
    ISocketInterFace *socket = nullptr;
    if (!Device(&device, &socket))
        return 0;
    if (download) {
        if (m_handle.load() != 0 || !list.IndexInside())
            return 0;
        qCDebug(lcMedia) << "pInterFace->DownLoadByRecordFile" << device.LoginHandle;
        const QString path =
            DownloadPath(QString::fromUtf8(folder), FixedText::read(device.Name, sizeof device.Name), list.Channel);
        if (path.isEmpty())
            return 0;
        // Checked before the connector is called, so a path that is too long never starts anything
        // on the device.
        if (!PathFitsTheReports(path.toUtf8()))
            return kPathTooLong;
        {
            std::lock_guard<std::mutex> lock(m_textMutex);
            FixedText::write(m_localPath, path.toUtf8());
        }
        const int h = socket->DownLoadByRecordFile(device.LoginHandle, list.Channel, &list.Current(),
                                                   path.toUtf8().constData(), &CPlaybackSession::OnProgress, this);
        if (h > 0) {
            // 0 keeps the stall watch idle until the first progress report: the stall time runs
            // from the last report, not from the start of the download.
            m_lastProgress = 0;
            m_endReported = false;
            m_handle = h;
        }
        return h > 0 ? h : 0;
    }
    m_window = list.Window;
    CDecodeChannel *channel = WindowChannel();
    if (!channel)
        return 0;
    // The decoder is opened and started before the device is asked to play, because OnData drops
    // what arrives while the channel is not open.
    channel->SetPlayWnd(uintptr_t(list.NativeWindow));
    if (!channel->open(device.Vendor, false) || !channel->StartPreview())
        return 0;
    if (!list.IndexInside())
        return 0;
    // A session that still plays, as when a list moves on to its next file, ends the old stream
    // here. The decode channel is not closed for that.
    if (m_handle.load() != 0)
        socket->StopPlayback(m_handle.load(), 0, 0);
    const PlaybackFileEntry &entry = list.Current();
    const int h = socket->PlaybackByRecordFile(device.LoginHandle, list.Channel, &entry, &CPlaybackSession::OnProgress,
                                               &CPlaybackSession::OnData, this, list.NativeWindow);
    if (h <= 0) {
        m_handle = 0;
        channel->Stop();
        channel->CloseStream();
        Reset();
        return 0;
    }
    // Cleared for each file, or the end of the second file of a list would be swallowed as already
    // reported.
    m_endReported = false;
    m_handle = h;
    // Only the first file can start in its middle, and only with a start time strictly inside it.
    // With an entry from 1000 to 4600 and a start time of 1600, the device is sent 600 forward; a
    // refused seek ends the playback.
    if (list.CurrentIndex == 0 && list.StartTime > entry.Begin && list.StartTime < entry.End &&
        !socket->SeekPlayback(h, int(list.StartTime - entry.Begin), 0, 0, 0)) {
        Stop();
        return 0;
    }
    m_speedState = m_speedLevel = 0;
    return h;
}

int CPlaybackSession::OpenByTime(const PlaybackTimeSpan &span, const QByteArray &folder, const QByteArray &name)
{
    m_download = true;
    m_kind = PlaybackKind_TimeDownload;
    m_deviceId = span.DeviceId;
    m_channel = span.Channel;
    m_requestId = span.RequestId;
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        FixedText::write(m_fileName, name);
        std::memset(m_localPath, 0, sizeof m_localPath);
    }
    Halvo_DeviceInfo device{};
    ISocketInterFace *socket = nullptr;
    // An empty or reversed span is refused before the device is asked.
    if (!Device(&device, &socket) || span.End <= span.Begin)
        return 0;
    char written[256] = {};
    const int h = socket->DownLoadByTime(device.LoginHandle, span.Channel, span.Begin, span.End, written,
                                         folder.constData(), &CPlaybackSession::OnProgress, 0, this);
    if (h <= 0)
        return 0;
    // The connector names the file it writes inside the folder.
    const QByteArray file = FixedText::bytes(written, sizeof written);
    // The path is known only after the start, since the connector chooses the name. That is why
    // the length check comes later here than in OpenByFile and has to undo a running download.
    const QByteArray path = file.isEmpty() ? QByteArray() : folder + '/' + file;
    if (!PathFitsTheReports(path)) {
        // The file this download just began is its own: nothing else is in it.
        socket->StopDownload(h, m_deviceId, m_channel);
        QFile::remove(QString::fromUtf8(path));
        return kPathTooLong;
    }
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        FixedText::write(m_localPath, path);
    }
    m_lastProgress = 0;
    m_endReported = false;
    m_handle = h;
    return h;
}

bool CPlaybackSession::SeekByFile(int position, const PlaybackFileList &list)
{
    if (m_handle.load() == 0 || !list.IndexInside())
        return false;
    m_kind = PlaybackKind_File;
    m_deviceId = list.DeviceId;
    m_channel = list.Channel;
    m_requestId = list.RequestId;
    Halvo_DeviceInfo device{};
    ISocketInterFace *socket = nullptr;
    if (!Device(&device, &socket))
        return false;
    // What is buffered belongs to the old position; it is thrown away before the seek so that it
    // is not shown after the jump.
    if (CDecodeChannel *channel = WindowChannel()) {
        channel->ResetBuffers();
        channel->ResetSourceBuffer();
    }
    // The entry that plays, not the list's first.
    const PlaybackFileEntry &entry = list.Current();
    // The device gets the target both as time and as bytes. Position 250 in an entry from 1000 to
    // 4600 with size 8000 gives 900 and 2000. The products are formed in 64 bits, as size times
    // 1000 can exceed an int.
    const int p = qBound(0, position, 1000);
    const int64_t span = qMax<int64_t>(0, int64_t(entry.End) - entry.Begin);
    return socket->SeekPlayback(m_handle.load(), int(span * p / 1000), int(int64_t(entry.Size) * p / 1000), 0, 0);
}

bool CPlaybackSession::TogglePause()
{
    Halvo_DeviceInfo device{};
    ISocketInterFace *socket = nullptr;
    if (m_handle.load() == 0 || !Device(&device, &socket))
        return false;
    const bool pause = !m_paused;
    const bool ok = socket->PausePlayback(m_handle.load(), 0, 0, pause);
    if (!ok)
        return false;
    // Changed only once the device has agreed, so a refused call leaves the next toggle asking for
    // the same thing again.
    m_paused = pause;
    if (!m_download)
        if (CDecodeChannel *channel = WindowChannel())
            if (channel->Pause(pause))
                m_speedState = m_speedLevel = 0;
    return true;
}

bool CPlaybackSession::ChangeSpeed(int direction)
{
    Halvo_DeviceInfo device{};
    ISocketInterFace *socket = nullptr;
    if (m_handle.load() == 0 || !Device(&device, &socket))
        return false;
    // The quickened state drives the device's fast operation and the slowed
    // state its slow one; a step against the state goes back towards normal.
    const int towards = direction == 2 ? 2 : 1;
    const int old = m_speedState;
    int state, level = m_speedLevel, driving;
    // From quickened level 2, a slower step gives quickened level 1 through FastPlayback, the next
    // gives level 0 and state 0, still through FastPlayback, and only the one after that enters
    // slowed level 1 through SlowPlayback. State and level are kept only if the device accepts.
    if (old != 0 && old != towards) {
        --level;
        state = level == 0 ? 0 : old;
        driving = old;
    } else {
        ++level;
        if (level > kMaxSpeedLevel)
            return false; // refused: state and level stay
        state = driving = towards;
    }
    // Level 0 is normal speed for either operation.
    const bool ok = driving == 2 ? socket->FastPlayback(m_handle.load(), m_channel, level)
                                 : socket->SlowPlayback(m_handle.load(), m_channel, level);
    if (ok) {
        m_speedState = state;
        m_speedLevel = level;
        // The window's decoder keeps pace with the device; a reopened stream
        // starts at normal speed, so the step is taken here, after the open.
        if (CDecodeChannel *channel = WindowChannel())
            direction == 2 ? channel->Fast() : channel->Slow();
    }
    return ok;
}

bool CPlaybackSession::NextFrame()
{
    CDecodeChannel *channel = WindowChannel();
    if (!channel || !channel->IsOpened())
        return false;
    // Stepping is done by the decoder alone, without a call to the device. The session counts as
    // paused from here, so the next TogglePause asks the device to resume.
    m_paused = true;
    m_speedState = m_speedLevel = 0;
    return channel->NextFrame();
}

bool CPlaybackSession::PrevFrame()
{
    CDecodeChannel *channel = WindowChannel();
    if (!channel || !channel->IsOpened())
        return false;
    m_paused = true;
    m_speedState = m_speedLevel = 0;
    return channel->PrevFrame();
}

bool CPlaybackSession::OpenSound()
{
    CDecodeChannel *channel = WindowChannel();
    return channel && channel->IsOpened() && channel->OpenSound();
}

bool CPlaybackSession::CloseSound()
{
    CDecodeChannel *channel = WindowChannel();
    return channel && channel->IsOpened() && channel->CloseSound();
}

bool CPlaybackSession::SetDisplayRegion(intptr_t window, int fromX, int fromY, int toX, int toY, int width, int height,
                                        bool on)
{
    CDecodeChannel *channel = WindowChannel();
    return channel && channel->IsOpened() &&
           channel->SetDisplayRegion(uintptr_t(window), fromX, fromY, toX, toY, width, height, on);
}

bool CPlaybackSession::Stop()
{
    bool result = true;
    Halvo_DeviceInfo device{};
    ISocketInterFace *socket = nullptr;
    const int h = m_handle.load();
    // With no handle, or with the device gone, nothing is sent and the result stays true; the
    // session is reset in either case. Reset comes last because it forgets the window whose
    // channel is closed here.
    if (h != 0 && Device(&device, &socket)) {
        if (m_download) {
            result = socket->StopDownload(h, 0, 0);
        } else {
            result = socket->StopPlayback(h, 0, 0);
            if (CDecodeChannel *channel = WindowChannel()) {
                channel->Stop();
                channel->CloseStream();
            }
        }
    }
    Reset();
    return result;
}

bool CPlaybackSession::StopDownload()
{
    Halvo_DeviceInfo device{};
    ISocketInterFace *socket = nullptr;
    const int h = m_handle.load();
    if (h == 0 || !Device(&device, &socket))
        return false;
    const bool ok = socket->StopDownload(h, m_deviceId, m_channel);
    // On refusal the handle stays, so the stop can be tried again. Unlike Stop, this keeps the
    // kind, device, channel and request number.
    if (ok) {
        m_handle = 0;
        m_lastProgress = 0;
    }
    return ok;
}

void CPlaybackSession::OnProgress(int32_t, int32_t total, int32_t current, void *user)
{
    if (auto *self = static_cast<CPlaybackSession *>(user))
        self->Progress(total, current);
}

void CPlaybackSession::Progress(int total, int current)
{
    if (!m_listener || total <= 0)
        return;
    int permille;
    // A current value of -1 is the connector's end mark and counts as the full total. Otherwise
    // 500 of 2000 gives 250, and a value beyond the total is held at 1000.
    if (current == -1) {
        permille = 1000;
        m_current = uint32_t(total);
        m_lastProgress = 0; // finished: the stall watch ends
    } else {
        m_current = uint32_t(qMax(0, current));
        permille = int(qMin<int64_t>(1000, int64_t(m_current.load()) * 1000 / total));
        m_lastProgress = SteadySeconds();
    }
    m_total = uint32_t(total);
    // The last picture's report and the end report both come to 1000: a
    // playback moves on to its next file only once.
    if (permille == 1000 && m_endReported.exchange(true))
        return;
    m_listener->OnPlaybackEvent(m_download ? IPlaybackListener::DownloadProgress : IPlaybackListener::PlaybackProgress,
                                this, permille);
}

void CPlaybackSession::OnData(int32_t, int32_t, const uint8_t *buffer, int32_t length, void *user)
{
    auto *self = static_cast<CPlaybackSession *>(user);
    // A download has no picture to show, so its data is ignored here.
    if (!self || self->m_download || !buffer || length <= 0)
        return;
    if (CDecodeChannel *channel = self->WindowChannel())
        if (channel->IsOpened())
            channel->InputData(buffer, length);
}

void CPlaybackSession::WatchLoop()
{
    std::unique_lock<std::mutex> lock(m_watchMutex);
    while (!m_stopWatch) {
        // A wake-up without cause does no harm: it only brings the next check forward.
        m_watchWake.wait_for(lock, std::chrono::milliseconds(kWatchPeriodMs));
        if (m_stopWatch)
            break;
        const int64_t last = m_lastProgress.load();
        if (!m_download || m_handle.load() == 0 || last == 0 || !m_listener)
            continue;
        // With a limit of 30 and a last report at 100, the stall is found at the first check from
        // 130 on. Clearing the time afterwards makes it one event per stall.
        if (SteadySeconds() - last < g_stallSeconds.load())
            continue;
        // A download that stopped reporting is stopped and reported so; it is
        // never taken for finished.
        m_lastProgress = 0;
        // The listener is called without the mutex, so that StopWatch on another thread can set
        // its flag meanwhile; its join still waits for the call to return.
        lock.unlock();
        m_listener->OnPlaybackEvent(IPlaybackListener::DownloadStalled, this, -2);
        lock.lock();
    }
}
