#pragma once

#include <cstddef>
#include <cstdint>

namespace torvin::player {

// The maker's private frame header in front of every frame of its streams:
//   00 00 01 FC  key frame, 16 bytes: byte 4 codec (low nibble) and the high
//                bits of width and height, byte 5 frame rate, bytes 6/7 width
//                and height / 8, bytes 8-11 packed local time, 12-15 length;
//   00 00 01 FD  other video frame, 8 bytes: bytes 4-7 length;
//   00 00 01 FA  audio frame, 8 bytes: bytes 4/5 format, bytes 6-7 length;
//   00 00 01 F9  info frame, 8 bytes: byte 4 info type, bytes 6-7 length.
struct PrivateFrameHeader
{
    enum Kind : int
    {
        Key,
        Video,
        Audio,
        Info
    };
    Kind kind = Video;
    int headerLength = 0;
    uint32_t payloadLength = 0;
    int codec = 0; // 2 or 5 when the key-frame header names it, else 0
    int frameRate = 0;
    int width = 0;
    int height = 0;
    uint32_t stamp = 0;
    int infoType = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
};

// Frames longer than this are taken for damaged headers.
constexpr uint32_t kMaxPrivatePayload = 8u * 1024u * 1024u;

// True when the bytes start with one of the four frame codes.
bool hasPrivateFrameCode(const uint8_t *p, size_t n);

// Reads the header at p. Returns 1 when it is complete and sane, 0 when more
// bytes are needed, -1 when p does not start a valid header.
int parsePrivateFrameHeader(const uint8_t *p, size_t n, PrivateFrameHeader &out);

// The packed local time of a key frame as seconds since 1970, -1 when invalid.
long long privateStampToEpoch(uint32_t stamp);

} // namespace torvin::player
