#pragma once

#include "connectors/ISocketInterFace.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A record file in the form the connectors receive it (408 bytes): channel
// byte at 7, begin and end seconds at 12 and 16, file name at 20, size word
// at 128.
struct PlaybackFileEntry
{
    int32_t DeviceId = 0;
    uint8_t Local = 0;   // 1: a local file (IsDeviceFile 0)
    uint8_t Picture = 0; // always 0
    uint8_t Kind = 0;    // low byte of the record's first attribute
    uint8_t Channel = 0;
    int32_t Zero = 0;
    int32_t Begin = 0; // seconds since 1970
    int32_t End = 0;
    char FileName[108] = {};
    int32_t Size = 0; // the record's third attribute
    uint8_t Rest[276] = {};
};
static_assert(sizeof(PlaybackFileEntry) == 408, "PlaybackFileEntry is 408 bytes");
static_assert(offsetof(PlaybackFileEntry, Channel) == 7, "Channel at 7");
static_assert(offsetof(PlaybackFileEntry, Begin) == 12, "Begin at 12");
static_assert(offsetof(PlaybackFileEntry, FileName) == 20, "FileName at 20");
static_assert(offsetof(PlaybackFileEntry, Size) == 128, "Size at 128");
static_assert(PlaybackFileDescriptorSize <= sizeof(PlaybackFileEntry), "the descriptor lies inside the entry");

// (window or request, per mille 0-1000 or -1, played time, user).
using PlaybackProgressCallback = void (*)(int window, int position, int64_t time, void *user);

// A playback of record files, or the download of one: what the exports hand
// to the playback handle. Internal; never leaves the library.
struct PlaybackFileList
{
    int RequestId = 0; // playback: the window number; download: a fresh number
    int DeviceId = 0;
    int Channel = 0;
    int Window = -1; // -1: none (downloads)
    intptr_t NativeWindow = 0;
    int64_t StartTime = 0; // 0: from the first file's beginning
    int CurrentIndex = 0;
    int PlayerType = 0;
    std::vector<PlaybackFileEntry> Entries;
    PlaybackProgressCallback Callback = nullptr;
    void *User = nullptr;

    bool IndexInside() const { return CurrentIndex >= 0 && CurrentIndex < int(Entries.size()); }
    const PlaybackFileEntry &Current() const { return Entries[size_t(CurrentIndex)]; }
};

// The download of a time span of a device channel.
struct PlaybackTimeSpan
{
    int RequestId = 0;
    int64_t Begin = 0;
    int64_t End = 0;
    int DeviceId = 0;
    int Channel = 0;
    int Window = -1;
    intptr_t NativeWindow = 0;
    PlaybackProgressCallback Callback = nullptr;
    void *User = nullptr;
};

// One page of a record query's results.
struct RecordResultPage
{
    int Count = 0;
    int DeviceId = 0;
    std::vector<RecordFileItem> Items;
};

// Session kinds; also the mode of the open and stop tasks.
enum PlaybackSessionKind
{
    PlaybackKind_File = 0,
    PlaybackKind_FileDownload = 2,
    PlaybackKind_TimeDownload = 3,
};
