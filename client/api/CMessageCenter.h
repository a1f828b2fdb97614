#pragma once

#include "HalvoClient.h"
#include "LazySingleton.h"
#include "NumberedStore.h"
#include "PlayWindow.h"
#include "TaskRecord.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>

class CLogicMdl;

// The meeting point of the application side and the module threads: the
// client callback, the inbox of results and events for the dispatch thread,
// the requests that await a reply, event objects, the router and the play
// windows. Created on first use; released at shut-down by the dispatch
// thread's owner.
class CMessageCenter : public LazySingleton<CMessageCenter>
{
public:
    static constexpr int kLiveWindows = 256;
    static constexpr int kPlaybackWindows = 64;
    static constexpr int kAlarmWindows = 9;
    // Registered as live windows too: the decoder display box's outputs
    // (320-383), the e-map preview and alarm pop-up windows (384-393) and the
    // alarm-recording channels (394-447), up to the last decode port.
    static constexpr int kDecoderWindowFirst = 320;
    static constexpr int kDecoderWindowEnd = 384;
    static constexpr int kLiveWindowEnd = 448;
    static constexpr bool IsLiveWindow(int number)
    {
        return (number >= 0 && number < kLiveWindows) || (number >= kDecoderWindowFirst && number < kLiveWindowEnd);
    }

    // Deletes the router (and with it the module threads), then the center.
    static void Release();

    // Calls the client callback, when one is registered, on the calling
    // thread. Does nothing when no center exists, so nothing is called
    // before Init or after UnInit.
    static void NotifyClient(int category, int code, int param1, int param2, int param3, intptr_t data, intptr_t param4,
                             intptr_t param5);

    void SetClientCallback(ClientEventCallback callback, void *user);

    // Inbox: ids grow from 1, so the smallest id is the oldest entry.
    int PushResult(const TaskRecord &record);
    int TakeFirst(TaskRecord &out);
    int TakeResult(int id, TaskRecord &out);
    // Waits up to timeoutMs (-1: without limit) for an entry; returns at once
    // when one is there or WakeInboxWaiters was called.
    void WaitForInbox(int timeoutMs);
    void WakeInboxWaiters();

    // Requests posted from the exported interface that await their reply.
    void TrackRequest(TaskRecord &record);
    int TakeTrackedRequest(int sequence, TaskRecord &out);

    struct EventObject
    {
        int32_t Id;
        intptr_t Values[3];
        std::shared_ptr<void> Object; // owned; freed with the entry
    };
    int StoreEventObject(EventObject object);
    int TakeEventObject(int id, EventObject &out);
    void ReleaseAllEventObjects();

    // The router, constructed on first use.
    CLogicMdl *GetLogicMdl();
    CLogicMdl *ExistingLogicMdl();

    void RegisterLiveWindow(intptr_t displayHandle, int number);
    void RegisterPlaybackWindow(intptr_t displayHandle, int number);
    PlayWindow *GetPlayWindow(int number);
    PlayWindow *GetPlaybackWindow(int number);
    PlayWindow *GetAlarmWindow(int index);
    void SetAlarmWindowHandle(int index, intptr_t displayHandle);
    void SetPlaybackWindowHandle(int number, intptr_t displayHandle);
    // Only one walk at a time: the cursor is shared.
    PlayWindow *FirstLiveWindow();
    PlayWindow *NextLiveWindow();
    PlayWindow *FindLiveWindow(int deviceId, int channel);
    // A playback window 0..63 that plays (type other than 0 and 1) the channel.
    PlayWindow *FindPlaybackWindow(int deviceId, int channel);

    int GetTourState() const { return m_tourState.load(); }
    void SetTourState(int state) { m_tourState.store(state); }

private:
    friend class LazySingleton<CMessageCenter>;
    CMessageCenter();
    ~CMessageCenter();

    using WindowMap = std::map<int, std::unique_ptr<PlayWindow>>;
    static void Register(std::mutex &mutex, WindowMap &map, intptr_t displayHandle, int number);
    static PlayWindow *Find(std::mutex &mutex, WindowMap &map, int number);

    std::mutex m_callbackMutex;
    ClientEventCallback m_callback = nullptr;
    void *m_user = nullptr;

    NumberedStore<TaskRecord> m_inbox;
    NumberedStore<TaskRecord> m_tracked; // by sequence id
    NumberedStore<EventObject> m_events;

    std::mutex m_routerMutex;
    CLogicMdl *m_router = nullptr;

    std::mutex m_liveMutex;
    WindowMap m_live;
    int m_cursor = -1;
    std::mutex m_playbackMutex;
    WindowMap m_playback;
    std::array<PlayWindow, kAlarmWindows> m_alarm;

    std::atomic<int> m_tourState{0};
};
