#pragma once

#include <cstddef>
#include <cstdint>

// The maker's private stream format: every encoded frame travels behind a
// small header that tells its kind and length (and, for key frames, rate,
// picture size and time). One module writes and reads it for the simulated
// devices, the stream reader of the media engine and the tests.
namespace PrivateFrame {

enum Kind : int
{
    InfoFrame = -1, // 8-byte header, 00 00 01 F9; read only, never written
    KeyFrame = 0,   // 16-byte header, start code 00 00 01 FC
    VideoFrame = 1, // 8-byte header, 00 00 01 FD
    AudioFrame = 2, // 8-byte header, 00 00 01 FA
};

// Low nibble of byte 4 of a key-frame header: the codec of the stream. The
// maker's own writers always put 2 there; our simulated devices mark H.265
// streams with 5 so that a reader can choose its decoder before it has seen
// a parameter set.
enum Codec : uint8_t
{
    CodecH264 = 2,
    CodecH265 = 5,
};

constexpr size_t KeyHeaderSize = 16;
constexpr size_t ShortHeaderSize = 8;
constexpr uint8_t InfoFrameCode = 0xF9;

// Frames longer than this are taken for damaged headers by the stream
// readers (nothing the devices send comes near it).
constexpr uint32_t MaxPayloadLength = 8u * 1024u * 1024u;

struct FrameTime
{
    int year = 2000; // 2000-2063
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct KeyInfo
{
    int frameRate = 25; // 0-255 written, 0-31 read back
    int width = 0;      // pixels, multiple of 8, below 8192
    int height = 0;     // pixels, multiple of 8, below 8192
    FrameTime time;
    uint8_t codec = CodecH264;
};

// Header bytes of a frame of the given kind we write; 0 for any other kind
// (which has no header of ours).
size_t headerSize(int kind);

// Writes the header of a frame of length payloadLength into out (which holds
// at least headerSize(kind) bytes) and returns the header size. Every value is
// kept inside its own field, so an out-of-range value cannot spill into its
// neighbours. An audio frame's length field is 16 bits wide.
size_t writeHeader(uint8_t *out, int kind, const KeyInfo &info, uint32_t payloadLength);

// The 32-bit time word of a key frame.
uint32_t packTime(const FrameTime &t);
FrameTime unpackTime(uint32_t word);

// The time word read as local time, in seconds since 1970; -1 when it names
// no real date and time.
long long timeToEpoch(uint32_t word);

// One frame as read back from a buffer.
struct Parsed
{
    int kind = -1;    // KeyFrame, VideoFrame, AudioFrame or InfoFrame
    uint8_t code = 0; // fourth byte of the start code (FC, FD, FA, F9)
    size_t headerSize = 0;
    uint32_t payloadLength = 0;
    int frameRate = 0; // key frames only
    int width = 0;
    int height = 0;
    uint8_t codec = 0; // raw low nibble of byte 4
    uint32_t stamp = 0;
    int infoType = 0; // info frames only: byte 4
};

// The codec a key frame names (CodecH264 or CodecH265), 0 when the header
// names none the readers know, so they must look at the stream itself.
int namedCodec(const Parsed &p);

// True when the bytes start with one of the four frame start codes.
bool hasFrameCode(const uint8_t *data, size_t size);

// Reads the header at data[0..size). Returns false when the bytes do not
// start a header or the header is incomplete; the payload need not be there.
bool parseHeader(const uint8_t *data, size_t size, Parsed &out);

// The same for readers cutting a live stream, which must tell a header still
// arriving from bytes that are none: Complete when the header is all there
// and its length is plausible (at most MaxPayloadLength), NeedMore when more
// bytes are needed, Damaged when the bytes do not start a sane header.
enum ReadResult : int
{
    Damaged = -1,
    NeedMore = 0,
    Complete = 1,
};
ReadResult readHeader(const uint8_t *data, size_t size, Parsed &out);

// Walks a buffer of framed data: finds the next frame starting at or after
// offset whose header and payload lie completely inside the buffer. Returns the offset of the
// frame, or size when none is complete.
// Info frames (00 00 01 F9) carry their type in byte 4 and a 16-bit length
// in bytes 6-7.
size_t nextFrame(const uint8_t *data, size_t size, size_t offset, Parsed &out);

} // namespace PrivateFrame
