#pragma once

#include <atomic>
#include <cstdint>

// The state of one plain copy of a play window, for callers that want all
// fields at one moment.
struct PlayWindowState
{
    intptr_t DisplayHandle;
    int32_t WindowNumber;
    int32_t PlayState;
    int32_t PlayType;
    int32_t PreviewRequested;
    int32_t StreamType;
    uint8_t AutoOpen;
    int32_t DeviceId;
    int32_t Channel;
    int32_t PlaySpeed;
    int32_t PlaybackValueA;
    int32_t PlaybackValueB;
    int32_t AuxHandle;
    int32_t PlayHandle;
    int32_t BeginTime;
    int32_t EndTime;
    int32_t CurrentTime;
    uint8_t ByTime;
    uint8_t FileEnd;
    uint8_t Recording;
    uint8_t SoundOn;
    int32_t OpenTime;
};

// The library's state of one display window. Client threads, the handles and
// the dispatch thread read and write it field by field, so every field is a
// single atomic value; there is no lock over the whole record.
class PlayWindow
{
public:
    static constexpr int32_t kNormalSpeed = 1024;

    explicit PlayWindow(int32_t number = 0, intptr_t displayHandle = 0);

    // Stops the window: everything but the display handle, the number and
    // the stream type goes back to its idle value.
    void Reset();
    PlayWindowState State() const;

#define HALVO_PLAYWINDOW_FIELD(Type, Name)                                                                             \
    Type Get##Name() const                                                                                             \
    {                                                                                                                  \
        return m_##Name.load(std::memory_order_relaxed);                                                               \
    }                                                                                                                  \
    void Set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        m_##Name.store(value, std::memory_order_relaxed);                                                              \
    }

    HALVO_PLAYWINDOW_FIELD(intptr_t, DisplayHandle)
    HALVO_PLAYWINDOW_FIELD(int32_t, WindowNumber)
    HALVO_PLAYWINDOW_FIELD(int32_t, PlayState)
    HALVO_PLAYWINDOW_FIELD(int32_t, PlayType)
    HALVO_PLAYWINDOW_FIELD(int32_t, PreviewRequested)
    HALVO_PLAYWINDOW_FIELD(int32_t, StreamType)
    HALVO_PLAYWINDOW_FIELD(uint8_t, AutoOpen)
    HALVO_PLAYWINDOW_FIELD(int32_t, DeviceId)
    HALVO_PLAYWINDOW_FIELD(int32_t, Channel)
    HALVO_PLAYWINDOW_FIELD(int32_t, PlaySpeed)
    HALVO_PLAYWINDOW_FIELD(int32_t, PlaybackValueA)
    HALVO_PLAYWINDOW_FIELD(int32_t, PlaybackValueB)
    HALVO_PLAYWINDOW_FIELD(int32_t, AuxHandle)
    HALVO_PLAYWINDOW_FIELD(int32_t, PlayHandle)
    HALVO_PLAYWINDOW_FIELD(int32_t, BeginTime)
    HALVO_PLAYWINDOW_FIELD(int32_t, EndTime)
    HALVO_PLAYWINDOW_FIELD(int32_t, CurrentTime)
    HALVO_PLAYWINDOW_FIELD(uint8_t, ByTime)
    HALVO_PLAYWINDOW_FIELD(uint8_t, FileEnd)
    HALVO_PLAYWINDOW_FIELD(uint8_t, Recording)
    HALVO_PLAYWINDOW_FIELD(uint8_t, SoundOn)
    HALVO_PLAYWINDOW_FIELD(int32_t, OpenTime)
#undef HALVO_PLAYWINDOW_FIELD

private:
    std::atomic<intptr_t> m_DisplayHandle;
    std::atomic<int32_t> m_WindowNumber;
    std::atomic<int32_t> m_PlayState{0};
    std::atomic<int32_t> m_PlayType{0};
    std::atomic<int32_t> m_PreviewRequested{0};
    std::atomic<int32_t> m_StreamType{0};
    std::atomic<uint8_t> m_AutoOpen{0};
    std::atomic<int32_t> m_DeviceId{0};
    std::atomic<int32_t> m_Channel{0};
    std::atomic<int32_t> m_PlaySpeed{kNormalSpeed};
    std::atomic<int32_t> m_PlaybackValueA{0};
    std::atomic<int32_t> m_PlaybackValueB{0};
    std::atomic<int32_t> m_AuxHandle{0};
    std::atomic<int32_t> m_PlayHandle{0};
    std::atomic<int32_t> m_BeginTime{0};
    std::atomic<int32_t> m_EndTime{0};
    std::atomic<int32_t> m_CurrentTime{0};
    std::atomic<uint8_t> m_ByTime{0};
    std::atomic<uint8_t> m_FileEnd{0};
    std::atomic<uint8_t> m_Recording{0};
    std::atomic<uint8_t> m_SoundOn{0};
    std::atomic<int32_t> m_OpenTime{0};
};
