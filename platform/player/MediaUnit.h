#pragma once

#include <QByteArray>
#include <cstdint>

namespace torvin::player {

// Codec numbers as the stream reader and the players report them.
enum Codec : int
{
    CodecUnknown = 0,
    CodecH264 = 2,
    CodecH265 = 5
};

// One frame cut out of a stream or a file: a video access unit, an audio
// frame or an info frame.
struct MediaUnit
{
    enum Type : int
    {
        Video = 1,
        Audio = 2,
        Info = 3
    };
    Type type = Video;
    bool key = false;
    bool complete = true; // false for the first frame after lost bytes
    int codec = CodecUnknown;
    int frameRate = 0; // from the maker's key-frame header, 0 when unknown
    int width = 0;     // picture size announced by the header, 0 when unknown
    int height = 0;
    qint64 stamp = -1;    // frame time in seconds since 1970, -1 when the stream carries none
    int infoType = 0;     // info frames only
    bool pcm = false;     // audio payload is 16-bit PCM (AVI files) instead of A-law
    QByteArray payload;   // elementary stream, audio samples or info bytes
    qint64 arrivalNs = 0; // steady-clock time the bytes were pushed, 0 for files
};

} // namespace torvin::player
