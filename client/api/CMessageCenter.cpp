/*
 * Holds what the application and the router's modules share: results waiting to be fetched,
 * tracked requests, event objects, the client callback and the play windows. Results go into an
 * inbox and are taken out either first in line or by id, while client events go directly to the
 * callback. The router is created on first demand and deleted in Release before the center goes.
 * Router, callback, live windows and playback windows each have their own mutex.
 */
#include "CMessageCenter.h"

#include "CLogicMdl.h"
#include "LibraryGuard.h"

void CMessageCenter::Release()
{
    CMessageCenter *p = Existing();
    if (!p)
        return;
    // The router's threads still push into the inbox while they stop, so the
    // center stays reachable until the router is gone.
    {
        CLogicMdl *router = nullptr;
        {
            // The pointer is taken out under the lock, but the router is deleted outside it.
            // Deleting waits for the module threads, and one of them blocked on this mutex in
            // ExistingLogicMdl would never finish. That method answers null from here on.
            std::lock_guard<std::mutex> lock(p->m_routerMutex);
            router = p->m_router;
            p->m_router = nullptr;
        }
        delete router;
    }
    // NotifyClient reads the center under the singleton's lock, so no caller
    // can still be inside it once it is released.
    UnInstance();
}

void CMessageCenter::NotifyClient(int category, int code, int param1, int param2, int param3, intptr_t data,
                                  intptr_t param4, intptr_t param5)
{
    ClientEventCallback callback = nullptr;
    void *user = nullptr;
    // Copies callback and user pointer under the locks and calls with none held, so the client may
    // call back into the center. Without a center the callback stays null and the event is
    // dropped.
    WithExisting([&](CMessageCenter &center) {
        std::lock_guard<std::mutex> lock(center.m_callbackMutex);
        callback = center.m_callback;
        user = center.m_user;
    });
    if (!callback)
        return;
    // Lives until the function returns, so it covers the whole client call.
    const LibraryGuard::CallbackScope inCallback;
    callback(category, code, param1, param2, param3, data, param4, param5, user);
}

// Live and playback windows are stored under their own number, starting at 0, and Register can add
// more. The alarm windows are a fixed array.
CMessageCenter::CMessageCenter()
{
    for (int i = 0; i < kLiveWindows; ++i)
        m_live.emplace(i, std::make_unique<PlayWindow>(i));
    for (int i = 0; i < kPlaybackWindows; ++i)
        m_playback.emplace(i, std::make_unique<PlayWindow>(i));
    for (int i = 0; i < kAlarmWindows; ++i)
        m_alarm[i].SetWindowNumber(i);
}

CMessageCenter::~CMessageCenter()
{
    ReleaseAllEventObjects();
}

// A call that has already copied the old callback can still be running when this returns, so the
// old user pointer has to stay valid for it.
void CMessageCenter::SetClientCallback(ClientEventCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_user = user;
}

int CMessageCenter::PushResult(const TaskRecord &record)
{
    return m_inbox.Add(record);
}

// Returns 0 when an entry was taken and -1 when there was none. The other Take methods use the
// same convention.
int CMessageCenter::TakeFirst(TaskRecord &out)
{
    return m_inbox.TakeFirst(out) ? 0 : -1;
}

int CMessageCenter::TakeResult(int id, TaskRecord &out)
{
    return m_inbox.Take(id, out) ? 0 : -1;
}

void CMessageCenter::WaitForInbox(int timeoutMs)
{
    m_inbox.WaitForEntry(timeoutMs);
}

void CMessageCenter::WakeInboxWaiters()
{
    m_inbox.Wake();
}

// The store passes its id to the lambda, which writes it into Sequence. TakeTrackedRequest later
// finds the record by that number.
void CMessageCenter::TrackRequest(TaskRecord &record)
{
    m_tracked.Add(record, [](TaskRecord &r, int id) { r.Sequence = id; });
}

int CMessageCenter::TakeTrackedRequest(int sequence, TaskRecord &out)
{
    return m_tracked.Take(sequence, out) ? 0 : -1;
}

int CMessageCenter::StoreEventObject(EventObject object)
{
    return m_events.Add(object, [](EventObject &o, int id) { o.Id = id; });
}

int CMessageCenter::TakeEventObject(int id, EventObject &out)
{
    return m_events.Take(id, out) ? 0 : -1;
}

void CMessageCenter::ReleaseAllEventObjects()
{
    m_events.Clear();
}

// Creation happens under the mutex, so two first callers cannot build two routers. The constructor
// starts the threads, and one that asks for the router meanwhile waits until it is set. Code that
// must not start the pipeline uses ExistingLogicMdl.
CLogicMdl *CMessageCenter::GetLogicMdl()
{
    std::lock_guard<std::mutex> lock(m_routerMutex);
    if (!m_router)
        m_router = new CLogicMdl();
    return m_router;
}

CLogicMdl *CMessageCenter::ExistingLogicMdl()
{
    std::lock_guard<std::mutex> lock(m_routerMutex);
    return m_router;
}

// A known number keeps its PlayWindow object and only gets the new handle, so pointers handed out
// earlier stay good. An unknown number gets a new window.
void CMessageCenter::Register(std::mutex &mutex, WindowMap &map, intptr_t displayHandle, int number)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = map.find(number);
    if (it != map.end())
        it->second->SetDisplayHandle(displayHandle);
    else
        map.emplace(number, std::make_unique<PlayWindow>(number, displayHandle));
}

// The lock covers the lookup only. The returned pointer remains usable because windows are held by
// pointer and no method here erases one.
PlayWindow *CMessageCenter::Find(std::mutex &mutex, WindowMap &map, int number)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = map.find(number);
    return it == map.end() ? nullptr : it->second.get();
}

void CMessageCenter::RegisterLiveWindow(intptr_t displayHandle, int number)
{
    Register(m_liveMutex, m_live, displayHandle, number);
}

void CMessageCenter::RegisterPlaybackWindow(intptr_t displayHandle, int number)
{
    Register(m_playbackMutex, m_playback, displayHandle, number);
}

PlayWindow *CMessageCenter::GetPlayWindow(int number)
{
    return Find(m_liveMutex, m_live, number);
}

PlayWindow *CMessageCenter::GetPlaybackWindow(int number)
{
    if (number < 0)
        return nullptr;
    return Find(m_playbackMutex, m_playback, number);
}

// Takes no lock: the array has a fixed size and its elements never move.
PlayWindow *CMessageCenter::GetAlarmWindow(int index)
{
    if (index < 0 || index >= kAlarmWindows)
        return nullptr;
    return &m_alarm[index];
}

void CMessageCenter::SetAlarmWindowHandle(int index, intptr_t displayHandle)
{
    if (PlayWindow *w = GetAlarmWindow(index))
        w->SetDisplayHandle(displayHandle);
}

// Unlike RegisterPlaybackWindow this does not create a window; an unknown number is ignored.
void CMessageCenter::SetPlaybackWindowHandle(int number, intptr_t displayHandle)
{
    if (PlayWindow *w = GetPlaybackWindow(number))
        w->SetDisplayHandle(displayHandle);
}

// Starts a walk that NextLiveWindow continues. The center has a single cursor, so two walks at the
// same time would disturb each other.
PlayWindow *CMessageCenter::FirstLiveWindow()
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    if (m_live.empty())
        return nullptr;
    m_cursor = m_live.begin()->first;
    return m_live.begin()->second.get();
}

PlayWindow *CMessageCenter::NextLiveWindow()
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    // The cursor holds a window number, not an iterator, so windows may be added during a walk.
    // With windows 0, 1 and 5 the walk gives 0, 1, 5 and then null; at the end the cursor stays on
    // 5.
    auto it = m_live.upper_bound(m_cursor);
    if (it == m_live.end())
        return nullptr;
    m_cursor = it->first;
    return it->second.get();
}

// Only a window with play type 1 matches. If several show the same channel, the lowest window
// number wins.
PlayWindow *CMessageCenter::FindLiveWindow(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    for (auto &entry : m_live) {
        PlayWindow *w = entry.second.get();
        if (w->GetPlayType() == 1 && w->GetDeviceId() == deviceId && w->GetChannel() == channel)
            return w;
    }
    return nullptr;
}

PlayWindow *CMessageCenter::FindPlaybackWindow(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_playbackMutex);
    // Searches the numbers below kPlaybackWindows only, in ascending order; windows registered
    // under higher numbers are not considered.
    for (int i = 0; i < kPlaybackWindows; ++i) {
        auto it = m_playback.find(i);
        if (it == m_playback.end())
            continue;
        PlayWindow *w = it->second.get();
        const int type = w->GetPlayType();
        // Play types 0 and 1 are left out, and type 1 is the one FindLiveWindow looks for.
        if (type != 0 && type != 1 && w->GetDeviceId() == deviceId && w->GetChannel() == channel)
            return w;
    }
    return nullptr;
}
