#pragma once

class CPlaybackSession;

// Where sessions report to (the playback module). Called on the sessions'
// watch threads and the connectors' threads.
class IPlaybackListener
{
public:
    enum Code
    {
        PlaybackProgress = 3,
        DownloadProgress = 4,
        DownloadStalled = 5, // no progress for the stall time: to be stopped
    };
    virtual ~IPlaybackListener() = default;
    virtual void OnPlaybackEvent(int code, CPlaybackSession *session, int value) = 0;
};
