/*
 * Carries out the record search, playback and download tasks that reach the module as task
 * envelopes. Requests and notifications are dispatched by task code to sessions held in a map
 * under device, channel and kind, while a shared table supplies the file lists and time spans that
 * a task names by id. Search results arrive through a static callback, are matched to their query
 * by a context number, stored as a page and posted on one record at a time. Session events come
 * back through OnPlaybackEvent and leave as tasks. Separate mutexes guard the live module pointer,
 * the session map and the query contexts; the callback path takes the pointer's lock first and the
 * contexts' lock inside it.
 */
#include "CPlayBackMdl.h"

#include "CPlaybackSession.h"
#include "CPlaybackSessionTable.h"
#include "FixedText.h"
#include "LiveDevices.h"
#include "PlaybackTask.h"
#include "api/CMessageCenter.h"

#include <cstring>

namespace {

// Passed to the connector as the capacity of a query; the number of records that come back is not
// checked against it here.
constexpr int kMaxQueryEntries = 512;

// Flattens one found record into the fixed block that RecordFiles copies byte for byte into a task
// payload.
Halvo_RecordInfo RecordInfoOf(int deviceId, const RecordFileItem &item)
{
    Halvo_RecordInfo info;
    // Fields not set below must read as zero, because the whole block is copied out as raw bytes.
    std::memset(&info, 0, sizeof info);
    info.DeviceID = deviceId;
    info.Channel = item.Channel;
    info.IsDeviceFile = 1;
    info.Source[0] = item.RecordKind;
    info.Source[1] = item.Reserved1;
    info.Source[2] = item.Size;
    info.Source[3] = item.Reserved2;
    FixedText::write(info.FileName, FixedText::bytes(item.FileName));
    info.StartTime = DeviceTimeToSeconds(item.Begin);
    info.EndTime = DeviceTimeToSeconds(item.End);
    return info;
}

// The running module, for the connectors' record callbacks.
std::mutex g_liveMutex;
// Read and written only under g_liveMutex; null while no module is running.
CPlayBackMdl *g_live = nullptr;

} // namespace

// From here on record callbacks reach this object. A module made later takes the place over.
CPlayBackMdl::CPlayBackMdl(CProcessBase *parent) : CProcessBase(parent, false)
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    g_live = this;
}

CPlayBackMdl::~CPlayBackMdl()
{
    {
        // OnRecordFiles holds this mutex for its whole run, so taking it waits for a callback in
        // progress, and later ones find no module. That has to come before the members are torn
        // down.
        std::lock_guard<std::mutex> lock(g_liveMutex);
        // A newer module may have registered itself meanwhile; its entry must stay.
        if (g_live == this)
            g_live = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    for (auto &entry : m_sessions) {
        // A zero handle means nothing is open. The kind is not looked at, so an open session gets
        // both stop calls.
        if (entry.second->Handle() != 0) {
            entry.second->Stop();
            entry.second->StopDownload();
        }
    }
    m_sessions.clear();
}

// Device 7, channel 2 and kind 1 give "7:2:1". The kind is part of the key, so a playback and a
// download of one channel are separate sessions.
QString CPlayBackMdl::SessionKey(int deviceId, int channel, int kind)
{
    return QStringLiteral("%1:%2:%3").arg(deviceId).arg(channel).arg(kind);
}

// The lock covers the lookup only. The returned pointer stays owned by the map and is good until
// RemoveSession or the destructor takes the entry out.
CPlaybackSession *CPlayBackMdl::FindSession(const QString &key)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second.get();
}

CPlaybackSession *CPlayBackMdl::FindOrCreate(const QString &key)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    // Indexing inserts an empty slot for an unknown key, which is filled before the lock is
    // released, so other holders of the lock never see a null session.
    auto &slot = m_sessions[key];
    if (!slot)
        slot = std::make_unique<CPlaybackSession>(this);
    return slot.get();
}

void CPlayBackMdl::RemoveSession(const QString &key)
{
    // Declared outside the locked block so that the session is destroyed after m_sessionMutex is
    // released, not while the map is locked.
    std::unique_ptr<CPlaybackSession> gone;
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        auto it = m_sessions.find(key);
        if (it == m_sessions.end())
            return;
        gone = std::move(it->second);
        m_sessions.erase(it);
    }
}

void CPlayBackMdl::PostToApp(TaskRecord &task)
{
    CProcessBase::PostToApp(task, Module_PlayBack);
}

void CPlayBackMdl::Answer(const TaskEnvelope &request, int result)
{
    if (request.Task.Kind == TaskKind_Request) // not the module's own stop of a stalled download
        PostReply(request, result);
}

void CPlayBackMdl::RaiseClient(int code, int p1, int p2, int p3, const QByteArray &text)
{
    // The text travels as an address in an integer and points into the caller's byte array, which
    // therefore has to outlive this call.
    CMessageCenter::NotifyClient(3, code, p1, p2, p3, reinterpret_cast<intptr_t>(text.constData()), 0, 0);
}

// Apart from the record query, the handlers post their own reply when they return 0; a nonzero
// result is returned without one.
int CPlayBackMdl::HandleRequest(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    switch (t.Code) {
    case TaskCode::RecordFileQuery:
        return QueryRecordFiles(envelope);
    case TaskCode::PlaybackStart:
        return StartSession(envelope);
    case TaskCode::DownloadStop:
        return StopSession(envelope);
    // These two tasks carry the file list id in Param1, while 408 to 411 carry it in DeviceId.
    case TaskCode::PlaybackPause:
    case TaskCode::PlaybackSeek:
        return SessionCall(envelope, t.Param1, t.Code);
    case 408:
    case 409:
    case 410:
    case 411:
        return SessionCall(envelope, t.DeviceId, t.Code);
    case TaskCode::PlaybackReply415:
        Answer(envelope, 0);
        return 0;
    default:
        return -1;
    }
}

void CPlayBackMdl::HandleNotify(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    if (t.Code == TaskCode::DownloadStop) {
        StopSession(envelope);
        return;
    }
    if (t.Code < 412 || t.Code > 414)
        return;
    // Held across the session calls below, so RemoveSession cannot take the session out of the map
    // while one of them runs.
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    auto it = m_sessions.find(SessionKey(t.DeviceId, t.Param1, t.Value1));
    if (it == m_sessions.end())
        return;
    CPlaybackSession &s = *it->second;
    if (t.Code == 413) {
        s.OpenSound();
    } else if (t.Code == 414) {
        s.CloseSound();
    } else {
        // Two pairs of integers lie at the start of the two text areas of the payload. They are
        // copied out because the bytes need not be aligned for an int32_t.
        int32_t a[2], b[2];
        std::memcpy(a, t.Payload, sizeof a);
        std::memcpy(b, t.Payload + PlaybackTask::kTextSize, sizeof b);
        // Only the low byte of Param4 counts as the flag: 0x101 is true, 0x100 is false.
        s.SetDisplayRegion(t.Object, a[0], a[1], b[0], b[1], t.Param2, t.Param3, (t.Param4 & 0xFF) != 0);
    }
}

// ----- record query -----

int CPlayBackMdl::QueryRecordFiles(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    const int serial = t.Param4;
    // A new serial starts a new search and empties the stored pages, from page 0 up to the first
    // number RemovePage does not accept. Queries repeating the serial keep pages and contexts, so
    // several of them can add to one search.
    if (serial != m_lastSerial.load()) {
        for (int page = 0; CPlaybackSessionTable::Instance()->RemovePage(page) == 0; ++page) {
        }
        // Set before the contexts are erased: a callback arriving in between already fails the
        // serial comparison in RecordFiles.
        m_lastSerial = serial;
        // The contexts of older searches are void: their late results are dropped.
        std::lock_guard<std::mutex> lock(m_queryMutex);
        for (auto it = m_queries.begin(); it != m_queries.end();)
            it = it->second.serial != serial ? m_queries.erase(it) : std::next(it);
    }
    RecordQuery q;
    q.Channel = t.Param1;
    q.Begin = t.Value2;
    q.End = int32_t(t.Value3);
    q.Type = t.Param3;
    q.Capacity = kMaxQueryEntries;
    Halvo_DeviceInfo device{};
    // These checks come before a context is registered, so the early returns leave nothing to
    // undo.
    if (!LiveDevices::Find(t.DeviceId, device) || device.LoginHandle <= 0)
        return -1;
    ISocketInterFace *socket = GetSocketInterFace(device.DeviceType, device.Vendor);
    if (!socket)
        return -1;
    int id;
    {
        // The context must exist before the connector is called, since it may call back from
        // inside QueryRecordFile. The lock must be gone by then, because RecordFiles takes the
        // same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_queryMutex);
        id = m_nextContext++;
        m_queries[id] = {this, serial, t.DeviceId};
    }
    q.Login = device.LoginHandle;
    q.Key = t.DeviceId;
    const int result = socket->QueryRecordFile(q, &CPlayBackMdl::OnRecordFiles, reinterpret_cast<void *>(intptr_t(id)));
    // On a zero result the context stays until a callback with a count of zero or less ends the
    // query.
    if (result != 0) {
        // A connector that answers at once has made its last callback.
        std::lock_guard<std::mutex> lock(m_queryMutex);
        m_queries.erase(id);
    }
    return result;
}

void CPlayBackMdl::OnRecordFiles(int32_t, RecordFileItem *items, int32_t count, void *user)
{
    // The user value is the number of the query's context, looked up in the
    // running module: a connector may call after the module has gone.
    std::lock_guard<std::mutex> lock(g_liveMutex);
    if (g_live)
        g_live->RecordFiles(int(reinterpret_cast<intptr_t>(user)), items, count);
}

// A positive count is a batch of records; zero or less ends the query. Runs with g_liveMutex held
// by OnRecordFiles.
void CPlayBackMdl::RecordFiles(int contextId, RecordFileItem *items, int count)
{
    QueryContext context;
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        auto it = m_queries.find(contextId);
        if (it == m_queries.end() || it->second.serial != m_lastSerial.load())
            return; // a search that is no longer the last
        // Copied because the entry may be erased on the next lines and is used after the lock is
        // released.
        context = it->second;
        if (count <= 0)
            m_queries.erase(it); // the end of the query
    }
    Halvo_DeviceInfo device{};
    if (!LiveDevices::Find(context.deviceId, device))
        return;
    if (count <= 0) {
        if (device.ID < 1)
            return;
        TaskRecord n = TaskRecord::zeroed();
        n.Code = TaskCode::RecordFileQuery;
        n.DeviceId = device.ID;
        // In the closing call items is not read as records: its first four bytes, if there are
        // any, are passed on as a plain integer.
        if (items) {
            int32_t first;
            std::memcpy(&first, items, sizeof first);
            n.Value1 = first;
        }
        // The closing task always has a negative result: a count of 0 becomes -1, a count of -3
        // stays -3.
        n.Result = count != 0 ? count : -1;
        PostToApp(n);
        return;
    }
    RecordResultPage page;
    page.Count = count;
    page.DeviceId = device.ID;
    // The page takes its own copy of the connector's array, and the loop below reads that copy.
    page.Items.assign(items, items + count);
    CPlaybackSessionTable *table = CPlaybackSessionTable::Instance();
    // Stored before the tasks go out, so the page is already in the table when the first of them
    // is handled.
    table->StorePage(table->FirstFreePage(), page);
    // A batch of three records makes one page and three tasks.
    for (const RecordFileItem &item : page.Items) {
        const Halvo_RecordInfo info = RecordInfoOf(device.ID, item);
        TaskRecord n = TaskRecord::zeroed();
        n.Code = TaskCode::RecordFileQuery;
        n.DeviceId = device.ID;
        static_assert(sizeof info <= sizeof n.Payload, "the record fits the texts");
        std::memcpy(n.Payload, &info, sizeof info);
        PostToApp(n);
    }
}

// ----- sessions -----

int CPlayBackMdl::StartSession(const TaskEnvelope &envelope)
{
    // Returns 0 when opened, 2 when the channel is already busy, 5 when the device is not found
    // and -1 when opening fails or the mode is unknown.
    const TaskRecord &t = envelope.Task;
    const int id = t.Param1;
    const int mode = t.Param2;
    const QByteArray folder = PlaybackTask::Text(t, 1);
    const QByteArray name = PlaybackTask::Text(t, 2);
    CPlaybackSessionTable *table = CPlaybackSessionTable::Instance();
    Halvo_DeviceInfo device{};
    if (mode == PlaybackKind_File || mode == PlaybackKind_FileDownload) {
        PlaybackFileList list;
        // An id without a list is answered as done and opens nothing.
        if (!table->FindFileList(id, &list)) {
            Answer(envelope, 0);
            return 0;
        }
        if (!LiveDevices::Find(list.DeviceId, device))
            return 5;
        // The name is only for client events; it is empty when the list's index lies outside the
        // list.
        const QByteArray current = list.IndexInside() ? FixedText::bytes(list.Current().FileName) : QByteArray();
        if (mode == PlaybackKind_FileDownload) {
            // A download by time has a key of its own, so the lookup by this task's key further
            // down would miss it. Both kinds must be checked to keep one download per channel.
            CPlaybackSession *span = FindSession(SessionKey(list.DeviceId, list.Channel, PlaybackKind_TimeDownload));
            if (span && span->Handle() != 0) {
                RaiseClient(12, list.DeviceId, list.Channel, -1, current);
                return 2;
            }
        }
        const QString key = SessionKey(list.DeviceId, list.Channel, mode);
        CPlaybackSession *s = FindSession(key);
        if (s && s->Handle() != 0) {
            // One download per channel: a second one is refused and told so.
            if (mode == PlaybackKind_FileDownload)
                RaiseClient(12, list.DeviceId, list.Channel, -1, current);
            return 2;
        }
        // A session left with a zero handle is used again instead of being replaced.
        if (!s)
            s = FindOrCreate(key);
        const int opened = s->OpenByFile(mode == PlaybackKind_FileDownload, list, folder);
        if (opened == CPlaybackSession::kPathTooLong)
            RaiseClient(12, list.DeviceId, list.Channel, -2, current);
        // A failed open leaves the session in the map, where the next start for this key finds it.
        if (opened <= 0)
            return -1;
        if (mode == PlaybackKind_File)
            CMessageCenter::NotifyClient(3, 8, list.DeviceId, list.Channel, list.Window, 0, 0, 0);
        Answer(envelope, 0);
        return 0;
    }
    if (mode != PlaybackKind_TimeDownload)
        return -1;
    PlaybackTimeSpan span;
    if (!table->FindTimeSpan(id, &span)) {
        Answer(envelope, 0);
        return 0;
    }
    if (!LiveDevices::Find(span.DeviceId, device))
        return 5;
    CPlaybackSession *file = FindSession(SessionKey(span.DeviceId, span.Channel, PlaybackKind_FileDownload));
    const QString key = SessionKey(span.DeviceId, span.Channel, PlaybackKind_TimeDownload);
    CPlaybackSession *s = FindSession(key);
    // The mirror of the check for file downloads: an open download of either kind refuses this
    // one.
    if ((file && file->Handle() != 0) || (s && s->Handle() != 0)) {
        RaiseClient(13, span.DeviceId, span.Channel, -1, name);
        return 2;
    }
    if (!s)
        s = FindOrCreate(key);
    const int opened = s->OpenByTime(span, folder, name);
    if (opened == CPlaybackSession::kPathTooLong)
        RaiseClient(13, span.DeviceId, span.Channel, -1, name);
    if (opened <= 0)
        return -1;
    Answer(envelope, 0);
    return 0;
}

int CPlayBackMdl::StopSession(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    const int id = t.Param1;
    const int mode = t.Param2;
    // The module's own stop of a stalled download: the download is over
    // whatever the device answers to the stop (it may have dropped it).
    const bool stalled = t.Kind == TaskKind_Notify;
    CPlaybackSessionTable *table = CPlaybackSessionTable::Instance();
    Halvo_DeviceInfo device{};
    if (mode == PlaybackKind_File || mode == PlaybackKind_FileDownload) {
        PlaybackFileList list;
        // The list has to be in the table even for a playback, whose device and channel then come
        // from the task.
        if (!table->FindFileList(id, &list))
            return -1;
        // A playback's list may already be the next one of the window: the
        // stop names the device and channel that played.
        const int deviceId = mode == PlaybackKind_File ? int(t.Value3) : list.DeviceId;
        const int channel = mode == PlaybackKind_File ? t.Param4 : list.Channel;
        if (!LiveDevices::Find(deviceId, device))
            return -1;
        const QString key = SessionKey(deviceId, channel, mode);
        CPlaybackSession *s = FindSession(key);
        if (!s)
            return -1;
        // An own copy of the name, since the event needs it after the stop and the session is
        // destroyed below.
        const QByteArray fileName = QByteArray::fromStdString(s->FileName());
        // Here the result decides only whether the client event is raised; the session is removed
        // and the request answered either way.
        const bool ok = s->Stop();
        if ((ok || stalled) && mode == PlaybackKind_FileDownload)
            RaiseClient(12, deviceId, channel, -2, fileName);
        RemoveSession(key);
        Answer(envelope, 0);
        return 0;
    }
    PlaybackTimeSpan span;
    if (mode != PlaybackKind_TimeDownload || !table->FindTimeSpan(id, &span))
        return -1;
    const QString key = SessionKey(span.DeviceId, span.Channel, PlaybackKind_TimeDownload);
    CPlaybackSession *s = FindSession(key);
    if (!s)
        return -1;
    const QByteArray fileName = QByteArray::fromStdString(s->FileName());
    const bool ok = s->StopDownload();
    if (ok || stalled)
        RaiseClient(13, span.DeviceId, span.Channel, -2, fileName);
    RemoveSession(key);
    // Unlike the file branch, a stop that failed is returned as -1 without a reply, after the
    // session has been removed.
    if (!ok)
        return -1;
    Answer(envelope, 0);
    return 0;
}

// Param2 of the task must name the kind the session was started with, because it is part of the
// key.
int CPlayBackMdl::SessionCall(const TaskEnvelope &envelope, int listId, int code)
{
    const TaskRecord &t = envelope.Task;
    PlaybackFileList list;
    if (!CPlaybackSessionTable::Instance()->FindFileList(listId, &list))
        return -1;
    CPlaybackSession *s = FindSession(SessionKey(list.DeviceId, list.Channel, t.Param2));
    if (!s)
        return -1;
    bool ok = false;
    switch (code) {
    case TaskCode::PlaybackPause:
        // A toggle that fails gives 1, where the other calls give -1.
        if (!s->TogglePause())
            return 1;
        Answer(envelope, 0);
        return 0;
    case TaskCode::PlaybackSeek:
        ok = s->SeekByFile(t.Value1, list);
        break;
    case 408:
    case 409:
        ok = s->ChangeSpeed(code == 408 ? 2 : 1);
        break;
    case 410:
        ok = s->NextFrame();
        break;
    case 411:
        ok = s->PrevFrame();
        break;
    default:
        return -1;
    }
    if (!ok)
        return -1;
    Answer(envelope, 0);
    return 0;
}

void CPlayBackMdl::OnPlaybackEvent(int code, CPlaybackSession *session, int value)
{
    if (!session)
        return;
    if (code == IPlaybackListener::DownloadStalled) {
        // Stopped through this module's own queue, and reported as stopped.
        TaskEnvelope stop = TaskEnvelope::zeroed();
        // Queued, not called directly: StopSession destroys the session, which the caller of this
        // event may still be using. The notify kind makes StopSession treat the download as over
        // and keeps Answer silent.
        stop.Task.Code = TaskCode::DownloadStop;
        stop.Task.Kind = TaskKind_Notify;
        // The id of the list or time span the session was opened from, which StopSession looks up
        // in the table.
        stop.Task.Param1 = session->RequestId();
        stop.Task.Param2 = session->Kind();
        stop.Source = Module_PlayBack;
        stop.Target = Module_PlayBack;
        Enqueue(stop);
        return;
    }
    TaskRecord n = TaskRecord::zeroed();
    n.Code = TaskCode::PlaybackEvent;
    n.Param1 = code;
    n.Param2 = session->Kind();
    // DeviceId carries the request id here; the real device id goes into Value2, and only for
    // progress events.
    n.DeviceId = session->RequestId();
    n.Value1 = value;
    if (code == IPlaybackListener::DownloadProgress) {
        n.Param3 = session->Channel();
        n.Value2 = session->DeviceId();
        PlaybackTask::SetText(n, 1, QByteArray::fromStdString(session->FileName()));
        PlaybackTask::SetText(n, 2, QByteArray::fromStdString(session->LocalPath()));
        // 1000 sets state 5, 0 to 999 set state 4, and a negative value leaves the state as it was
        // but is still posted.
        if (value == 1000)
            session->SetDownloadState(5);
        else if (value >= 0)
            session->SetDownloadState(4);
    }
    PostToApp(n);
}
