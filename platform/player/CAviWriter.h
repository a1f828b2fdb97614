#pragma once

#include <cstdint>

// Turns the maker's framed H.264 stream, one frame at a time as the stream
// reader cuts it, into an AVI file: one H.264 video stream and, once audio
// frames arrive, a 16-bit PCM stream decoded from G.711 A-law. The index is
// kept in memory and spilled to "<path>.idx" in blocks, so recordings of any
// length can be indexed; AviFinish assembles the final index.
//
// A recording that is killed stays readable: from the first key frame on the
// header area describes the data written so far, and about once a second the
// sizes and frame counts are rewritten and the file flushed, so the file on
// disk is always a well-formed AVI (without idx1 until AviFinish).
//
// One writer is used by one thread at a time.
struct CAviWriter;

// What the stream reader tells about a frame.
struct AviFrameInfo
{
    int32_t type = 0;    // 1 video, 2 audio, 3 other
    int32_t subType = 0; // video: 0 key frame, else a following frame
    int32_t bitsPerSample = 0;
    int32_t sampleRate = 0;
};

enum AviResult : int
{
    AviOk = 0,
    AviRejected = -1,    // bad input, no key frame yet, or the writer failed before
    AviFull = -2,        // the frame would carry the file past its size limit: cut the file
    AviWriteFailed = -3, // the file could not be written; it is finished over what was written
};

// Video compressions; the maker's streams are H.264, the player's own data
// recordings may carry H.265.
enum AviVideoCodec : int
{
    AviH264 = 2,
    AviH265 = 5,
};

// Files stay below 2 GiB, so every offset fits the 32-bit index and the size fields.
constexpr int64_t AviDefaultSizeLimit = (int64_t(1) << 31) - 1;

// Opens path "wb" (truncating it) and writes the 2048-byte placeholder header
// area; null when the file cannot be opened.
CAviWriter *AviCreate(const char *path);
// Chooses the fourcc of the video stream (before the first frame).
void AviSetVideoCodec(CAviWriter *writer, int codec);
// The most bytes the finished file (index included) may take; for tests and
// for callers that cut files earlier.
void AviSetSizeLimit(CAviWriter *writer, int64_t bytes);
// Returns an AviResult.
int AviWriteFrame(CAviWriter *writer, const uint8_t *data, int32_t length, const AviFrameInfo *frame);
// Rewrites the header area with the sizes known so far and flushes; nothing
// before the first key frame. AviWriteFrame calls it about once a second.
void AviSync(CAviWriter *writer);
// Video frames written so far.
int32_t AviVideoFrames(const CAviWriter *writer);
// True once a write of the file failed.
bool AviHasFailed(const CAviWriter *writer);
// Writes the final header and index and frees the writer: AviOk; AviRejected
// when no key frame was written (the placeholder header stays); AviWriteFailed
// when a write failed at any time (the file is finished over what was written).
int AviFinish(CAviWriter *writer);

// Finishes a recording of this writer that was never finished (the program
// was killed or the power cut): the chunks that lie whole in the file are
// kept, a torn last chunk is cut off, the header's sizes and frame counts are
// rewritten from the chunks and the index is appended. AviOk when the file is
// finished (or already was); AviRejected when it is no recording of this
// writer or holds no frame (the file is left as it is); AviWriteFailed when
// it could not be written.
int AviRepair(const char *path);

// G.711 A-law to 16-bit linear PCM; *outBytes = count * 2.
void AlawToPcm16(const uint8_t *alaw, int32_t count, int16_t *out, int32_t *outBytes);
