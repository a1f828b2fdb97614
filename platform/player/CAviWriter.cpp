/*
 * Writes H.264 or H.265 frames and A-law sound into an AVI file and can rebuild the index of one
 * left unfinished. AviWriteFrame strips the stream's frame header and hands the payload to
 * writeChunk, which buffers the chunk and notes an index entry. flushBuffer moves chunks to disk,
 * spillIndex parks full blocks of entries in a side file, and AviSync renews the header as frames
 * arrive. AviFinish appends the index and frees the writer. No chunk is taken before the first key
 * frame, and after a failed write no more are taken.
 */
#include "CAviWriter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kHeaderArea = 2048;
constexpr int kMoviList = 2036; // "LIST" of the movi list; its fourcc at 2044, chunks from 2048
constexpr int kIndexEntries = 30000;
constexpr int kEntrySize = 16;
constexpr int kCopyBlock = 51200;
constexpr size_t kWriteBuffer = 256 * 1024;
constexpr size_t kInfoRoom = 128;
constexpr uint32_t kFlagsFinished = 0x910; // has index, interleaved, trust chunk type
constexpr uint32_t kFlagsOpen = 0x900;     // the same without idx1 while the file grows
constexpr uint32_t kKeyFlag = 0x10;
constexpr auto kSyncPeriod = std::chrono::seconds(1);
// Streams whose key-frame header names no frame rate play at the devices' usual rate.
constexpr int32_t kDefaultFrameRate = 25;

struct IndexEntry
{
    uint8_t id[4];
    uint32_t flags;
    // Counted from the "movi" code at 2044, so the first chunk, at 2048, has offset 4.
    uint32_t offset;
    uint32_t size;
};
static_assert(sizeof(IndexEntry) == kEntrySize, "idx1 entries are 16 bytes");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "index entries are written as they lie in memory");

// Decodes all 256 A-law bytes once. 0x2A becomes 0x7F after the XOR: segment 7, (240 + 264) << 6 =
// 32256, and the clear sign bit makes it -32256.
std::array<int16_t, 256> makeAlawTable()
{
    std::array<int16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const int a = i ^ 0x55;
        int t = (a & 0x0F) << 4;
        const int seg = (a & 0x70) >> 4;
        if (seg == 0)
            t += 8;
        else
            t = (t + 0x108) << (seg - 1);
        table[size_t(i)] = int16_t((a & 0x80) ? t : -t);
    }
    return table;
}

const std::array<int16_t, 256> kAlaw = makeAlawTable();

void put16(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void putCode(uint8_t *p, const char *fourcc)
{
    std::memcpy(p, fourcc, 4);
}

// Continues after short writes at an explicit offset, so the descriptor's own position plays no
// part. A result of 0 counts as failure, or the loop might not end.
bool writeAll(int fd, const uint8_t *data, size_t size, int64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, off_t(offset));
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

} // namespace

// Between calls, onDisk plus the buffered bytes equals end, and nextOffset equals end - 2044. Code
// that moves one of these must move the others, or index offsets stop matching the chunks.
struct CAviWriter
{
    int fd = -1;
    int32_t frameRate = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    // Set by the first key frame; from then on the codec is fixed and the header may be written.
    bool started = false;
    bool hasAudio = false;
    // Once set it stays set: further frames are rejected and AviFinish reports the failure.
    bool failed = false;
    int32_t videoFrames = 0;
    int32_t audioChunks = 0;
    int codec = AviH264;
    std::string indexPath;
    bool sideFile = false;
    int64_t spilledEntries = 0;
    std::vector<IndexEntry> entries; // pending, at most kIndexEntries
    uint32_t nextOffset = 4;
    // Units held back until the next non-key picture, which they precede inside the same chunk.
    std::vector<uint8_t> info;
    std::vector<int16_t> pcm;
    int64_t sizeLimit = AviDefaultSizeLimit;
    // Bytes accepted so far (chunks end here) and bytes that reached the file.
    int64_t end = kHeaderArea;
    int64_t onDisk = kHeaderArea;
    std::vector<uint8_t> buffer;
    std::chrono::steady_clock::time_point lastSync{};
};

namespace {

// Fills the whole 2048-byte area for one or two streams. Sizes and flags come from the caller,
// because a growing file and a finished one differ in them.
void buildHeader(const CAviWriter &w, uint8_t *h, uint32_t riffSize, uint32_t moviSize, uint32_t flags)
{
    std::memset(h, 0, kHeaderArea);
    const char *fourcc = w.codec == AviH265 ? "H265" : "H264";
    putCode(h + 0, "RIFF");
    put32(h + 4, riffSize);
    putCode(h + 8, "AVI ");
    putCode(h + 12, "LIST");
    put32(h + 16, w.hasAudio ? 292 : 192);
    putCode(h + 20, "hdrl");
    putCode(h + 24, "avih");
    put32(h + 28, 56);
    // Microseconds per picture: 25 frames a second give 40000.
    put32(h + 32, w.frameRate > 0 ? uint32_t(1000000 / w.frameRate) : 0);
    put32(h + 36, 50000);
    put32(h + 40, 0);
    put32(h + 44, flags);
    put32(h + 48, uint32_t(w.videoFrames));
    put32(h + 52, 0);
    put32(h + 56, w.hasAudio ? 2 : 1);
    put32(h + 60, 1048576);
    put32(h + 64, uint32_t(w.width));
    put32(h + 68, uint32_t(w.height));
    putCode(h + 88, "LIST");
    put32(h + 92, 116);
    putCode(h + 96, "strl");
    putCode(h + 100, "strh");
    put32(h + 104, 56);
    putCode(h + 108, "vids");
    putCode(h + 112, fourcc);
    put32(h + 128, 1000);
    // Rate over the scale of 1000 above: 25 gives 25000, while 30 is written as 29970, that is
    // 29.97 a second.
    put32(h + 132, w.frameRate == 30 ? 29970 : uint32_t(w.frameRate) * 1000);
    put32(h + 140, uint32_t(w.videoFrames));
    put32(h + 144, 1048576);
    put32(h + 148, 0xFFFFFFFF);
    put16(h + 160, uint32_t(w.width));
    put16(h + 162, uint32_t(w.height));
    putCode(h + 164, "strf");
    put32(h + 168, 40);
    put32(h + 172, 40);
    put32(h + 176, uint32_t(w.width));
    put32(h + 180, uint32_t(w.height));
    put16(h + 184, 1);
    put16(h + 186, 24);
    putCode(h + 188, fourcc);
    put32(h + 192, uint32_t(w.width) * uint32_t(w.height) * 3);
    // The JUNK chunk fills the gap up to the movi list, which keeps chunks at 2048 with or without
    // sound: its size is 2036 - 212 - 8 = 1816, or 1716 with the audio list.
    int junk = 212;
    if (w.hasAudio) {
        putCode(h + 212, "LIST");
        put32(h + 216, 92);
        putCode(h + 220, "strl");
        putCode(h + 224, "strh");
        put32(h + 228, 56);
        putCode(h + 232, "auds");
        put32(h + 236, 1);
        put32(h + 252, 2);
        put32(h + 256, 16000);
        put32(h + 264, uint32_t(w.audioChunks));
        put32(h + 268, 960);
        put32(h + 272, 0xFFFFFFFF);
        put32(h + 276, 2);
        putCode(h + 288, "strf");
        put32(h + 292, 16);
        put16(h + 296, 1);
        put16(h + 298, 1);
        put32(h + 300, uint32_t(w.sampleRate));
        // The samples are always 16-bit PCM, whatever width the A-law source named.
        put32(h + 304, 2 * uint32_t(w.sampleRate));
        put16(h + 308, 2);
        put16(h + 310, 16);
        junk = 312;
    }
    putCode(h + junk, "JUNK");
    put32(h + junk + 4, uint32_t(kMoviList - junk - 8));
    putCode(h + kMoviList, "LIST");
    put32(h + kMoviList + 4, moviSize);
    putCode(h + kMoviList + 8, "movi");
}

// Takes the sizes from end, so buffered chunks must be flushed first; otherwise the header would
// name data that is not in the file yet.
void writeOpenHeader(CAviWriter &w)
{
    uint8_t h[kHeaderArea];
    buildHeader(w, h, uint32_t(w.end - 8), uint32_t(w.end - (kMoviList + 8)), kFlagsOpen);
    if (!writeAll(w.fd, h, sizeof h, 0))
        w.failed = true;
}

// Writes the buffered chunks to the file; on a failure cuts the file after the
// last chunk that reached it whole and forgets the chunks after it.
bool flushBuffer(CAviWriter &w)
{
    if (w.buffer.empty())
        return !w.failed;
    size_t done = 0;
    while (done < w.buffer.size()) {
        const ssize_t n = ::pwrite(w.fd, w.buffer.data() + done, w.buffer.size() - done, off_t(w.onDisk + done));
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool ok = done == w.buffer.size();
    w.buffer.clear();
    if (ok) {
        w.onDisk = w.end;
        return true;
    }
    const int64_t reached = w.onDisk + int64_t(done);
    // Drops entries from the back until one lies wholly on disk. A chunk with offset 4 and size
    // 100 ends at 2044 + 4 + 8 + 100 = 2156 and is kept if at least that much was reached.
    while (!w.entries.empty()) {
        const IndexEntry &e = w.entries.back();
        if (kMoviList + 8 + int64_t(e.offset) + 8 + int64_t(e.size) <= reached)
            break;
        // The counters go back with the dropped chunks, so the header's totals match what is left.
        if (std::memcmp(e.id, "00dc", 4) == 0)
            --w.videoFrames;
        else if (std::memcmp(e.id, "01wb", 4) == 0)
            --w.audioChunks;
        w.entries.pop_back();
    }
    // Spilled entries name chunks flushed before the spill, all below the old end on disk.
    w.end = w.entries.empty() ? w.onDisk : kMoviList + 8 + int64_t(w.entries.back().offset) + 8 + w.entries.back().size;
    // Brings offset, end and disk position back in step after the cut.
    w.nextOffset = uint32_t(w.end - (kMoviList + 8));
    w.onDisk = w.end;
    w.failed = true;
    if (::ftruncate(w.fd, off_t(w.end)) == 0 && w.started)
        writeOpenHeader(w);
    return false;
}

// Appends the pending entries to the side file and empties the list, which bounds the memory a
// long recording needs: 30000 entries are 480000 bytes.
bool spillIndex(CAviWriter &w)
{
    // The side file may only name chunks that are in the file.
    if (!flushBuffer(w))
        return false;
    std::FILE *side = std::fopen(w.indexPath.c_str(), "ab");
    bool ok = side != nullptr;
    if (ok) {
        const size_t bytes = w.entries.size() * kEntrySize;
        ok = std::fwrite(w.entries.data(), 1, bytes, side) == bytes;
        // fclose writes out what stdio still holds, so its result decides as well.
        ok = std::fclose(side) == 0 && ok;
    }
    if (!ok) {
        w.failed = true;
        return false;
    }
    w.sideFile = true;
    w.spilledEntries += int64_t(w.entries.size());
    w.entries.clear();
    return true;
}

// Adds one chunk made of up to three parts. Chunks follow each other with no byte between them,
// which the walk in AviRepair relies on.
int writeChunk(CAviWriter &w, const char *id, uint32_t flags, const uint8_t *prefix, size_t prefixSize,
               const uint8_t *a, size_t aSize, const uint8_t *b, size_t bSize)
{
    const uint64_t size = prefixSize + aSize + bSize;
    const int64_t totalEntries = w.spilledEntries + int64_t(w.entries.size()) + 1;
    // The file's length if it were finished right after this chunk: chunk header, payload, a
    // possible pad byte, idx1 header, all entries and 16 closing bytes. A first chunk of 1000
    // bytes gives 2048 + 8 + 1000 + 1 + 8 + 16 + 16 = 3097.
    const int64_t finished = w.end + 8 + int64_t(size) + 1 + 8 + totalEntries * kEntrySize + 16;
    // Returns before anything has changed, so a full file can still be finished with its index.
    if (finished > w.sizeLimit)
        return AviFull;
    uint8_t head[8];
    putCode(head, id);
    put32(head + 4, uint32_t(size));
    auto append = [&w](const uint8_t *p, size_t n) {
        if (n)
            w.buffer.insert(w.buffer.end(), p, p + n);
    };
    append(head, sizeof head);
    append(prefix, prefixSize);
    append(a, aSize);
    append(b, bSize);
    IndexEntry e;
    std::memcpy(e.id, id, 4);
    e.flags = flags;
    e.offset = w.nextOffset;
    e.size = uint32_t(size);
    w.entries.push_back(e);
    if (std::memcmp(id, "00dc", 4) == 0)
        ++w.videoFrames;
    else if (std::memcmp(id, "01wb", 4) == 0)
        ++w.audioChunks;
    w.nextOffset += uint32_t(size) + 8;
    w.end += 8 + int64_t(size);
    if (w.buffer.size() >= kWriteBuffer && !flushBuffer(w))
        return AviWriteFailed;
    // The list is emptied as soon as it is full, so it does not outgrow its reserved room.
    if (int(w.entries.size()) >= kIndexEntries && !spillIndex(w))
        return AviWriteFailed;
    return AviOk;
}

} // namespace

// Returns a writer that the caller must hand to AviFinish, which deletes it. A failure to write
// the blank header area is not reported here but shows through AviHasFailed.
CAviWriter *AviCreate(const char *path)
{
    if (!path)
        return nullptr;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    auto *w = new CAviWriter;
    w->fd = fd;
    w->indexPath = std::string(path) + ".idx";
    w->entries.reserve(kIndexEntries);
    w->buffer.reserve(kWriteBuffer + 64 * 1024);
    // The header stays zero until the first key frame, so a file without one lacks "RIFF" and
    // AviRepair rejects it.
    const std::vector<uint8_t> zero(kHeaderArea, 0);
    if (!writeAll(fd, zero.data(), zero.size(), 0))
        w->failed = true;
    return w;
}

void AviSetVideoCodec(CAviWriter *writer, int codec)
{
    if (writer && !writer->started)
        writer->codec = codec == AviH265 ? AviH265 : AviH264;
}

void AviSetSizeLimit(CAviWriter *writer, int64_t bytes)
{
    // The limit can be lowered but not raised above the default.
    if (writer)
        writer->sizeLimit = std::min(bytes, AviDefaultSizeLimit);
}

int AviWriteFrame(CAviWriter *w, const uint8_t *data, int32_t length, const AviFrameInfo *frame)
{
    // Key frames lose 16 leading bytes, so a longer frame is needed for any payload to remain.
    if (!w || !data || !frame || length <= 16)
        return AviRejected;
    if (data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0xF9) {
        // If the total would reach 128 bytes, the held units and the new one are all dropped: 60
        // held plus 68 new clears the list.
        if (w->info.size() + size_t(length) >= kInfoRoom)
            w->info.clear();
        else
            w->info.insert(w->info.end(), data, data + length);
        return AviOk;
    }
    // Noted even when the frame is rejected below, so sound arriving before the first key frame
    // already puts an audio stream into the first header.
    if (frame->type == 2) {
        w->hasAudio = true;
        w->sampleRate = frame->sampleRate;
        w->bitsPerSample = frame->bitsPerSample;
    }
    if (!w->started && !(frame->type == 1 && frame->subType == 0))
        return AviRejected;
    if (w->failed)
        return AviRejected;

    int result = AviOk;
    const bool firstKey = !w->started;
    if (frame->type == 1 && frame->subType == 0) {
        const int32_t rate = data[5] & 0x1F;
        // Sizes are stored in units of 8 pixels with two high bits in data[4]. 0x10 there, 0x40 in
        // data[6] and 0xB4 in data[7] give (256 + 64) * 8 = 2560 by 180 * 8 = 1440.
        const int32_t width = ((((data[4] >> 4) & 3) << 8) | data[6]) * 8;
        const int32_t height = (((data[4] >> 6) << 8) | data[7]) * 8;
        static const uint8_t marker[8] = {0, 0, 0, 0xFD, 0, 0, 0, 0};
        uint8_t prefix[8];
        // The chunk opens with 00 00 00 FD and four header bytes; AviRepair later tells key frames
        // by this marker.
        std::memcpy(prefix, marker, 4);
        std::memcpy(prefix + 4, data + 8, 4);
        result = writeChunk(*w, "00dc", kKeyFlag, prefix, sizeof prefix, data + 16, size_t(length - 16), nullptr, 0);
        // AviWriteFailed counts as a start too, because writeChunk had taken the chunk before the
        // flush failed. AviFull leaves the writer unstarted.
        if (result == AviOk || result == AviWriteFailed) {
            w->started = true;
            // A header naming no rate keeps the one known so far.
            if (rate > 0)
                w->frameRate = rate;
            else if (w->frameRate == 0)
                w->frameRate = kDefaultFrameRate;
            w->width = width;
            w->height = height;
        }
    } else if (frame->type == 2) {
        const int32_t count = length - 8;
        // Each A-law byte after the 8-byte header becomes one 16-bit sample, so a frame of 168
        // bytes gives 320 bytes of sound.
        w->pcm.resize(size_t(count));
        int32_t bytes = 0;
        AlawToPcm16(data + 8, count, w->pcm.data(), &bytes);
        result = writeChunk(*w, "01wb", 0, nullptr, 0, reinterpret_cast<const uint8_t *>(w->pcm.data()), size_t(bytes),
                            nullptr, 0);
    } else {
        const int32_t skip = frame->type == 1 ? 8 : 0;
        result =
            writeChunk(*w, "00dc", 0, w->info.data(), w->info.size(), data + skip, size_t(length - skip), nullptr, 0);
        // On failure the held units stay.
        if (result == AviOk)
            w->info.clear();
    }
    if (result != AviOk)
        return result;
    const auto now = std::chrono::steady_clock::now();
    // The first key frame is synced at once, so the file has a valid header from then on; later
    // syncs come with the first frame after a second has passed.
    if (firstKey || now - w->lastSync >= kSyncPeriod) {
        w->lastSync = now;
        AviSync(w);
    }
    // AviSync returns nothing, so a failure in it shows only in this flag.
    return w->failed ? AviWriteFailed : AviOk;
}

void AviSync(CAviWriter *w)
{
    if (!w || !w->started)
        return;
    flushBuffer(*w);
    writeOpenHeader(*w);
}

int32_t AviVideoFrames(const CAviWriter *writer)
{
    return writer ? writer->videoFrames : 0;
}

bool AviHasFailed(const CAviWriter *writer)
{
    return writer && writer->failed;
}

// Appends padding, index and closing bytes after the chunks, then rewrites the header. It deletes
// a non-null writer on every path, so the pointer must not be used afterwards.
int AviFinish(CAviWriter *w)
{
    if (!w)
        return AviRejected;
    // With no key frame there is nothing to index; the file is closed and left on disk.
    if (!w->started) {
        ::close(w->fd);
        delete w;
        return AviRejected;
    }
    flushBuffer(*w);
    const int64_t dataEnd = w->end;
    bool ok = true;
    int64_t sideBytes = 0;
    std::FILE *side = w->sideFile ? std::fopen(w->indexPath.c_str(), "rb") : nullptr;
    if (side && std::fseek(side, 0, SEEK_END) == 0)
        sideBytes = std::ftell(side);
    // The side file must hold exactly 16 bytes per spilled entry, or the index would not match the
    // chunks.
    if (w->sideFile && (!side || sideBytes != w->spilledEntries * kEntrySize))
        ok = false;
    int64_t pos = dataEnd;
    // The index starts at an even position: data ending at 3057 gets one byte and idx1 goes to
    // 3058.
    if (ok && (pos & 1)) {
        const uint8_t pad = '0';
        ok = writeAll(w->fd, &pad, 1, pos);
        ++pos;
    }
    const int64_t L = pos;
    const uint32_t I = uint32_t(w->spilledEntries * kEntrySize + int64_t(w->entries.size()) * kEntrySize);
    if (ok) {
        uint8_t head[8];
        putCode(head, "idx1");
        put32(head + 4, I);
        ok = writeAll(w->fd, head, sizeof head, pos);
        pos += 8;
    }
    // Spilled entries are older than the pending ones, so they go first to keep the index in chunk
    // order.
    if (ok && side) {
        std::fseek(side, 0, SEEK_SET);
        std::vector<uint8_t> block(kCopyBlock);
        size_t n = 0;
        while (ok && (n = std::fread(block.data(), 1, block.size(), side)) > 0) {
            ok = writeAll(w->fd, block.data(), n, pos);
            pos += int64_t(n);
        }
    }
    if (ok) {
        const size_t bytes = w->entries.size() * kEntrySize;
        ok = writeAll(w->fd, reinterpret_cast<const uint8_t *>(w->entries.data()), bytes, pos);
        pos += int64_t(bytes);
    }
    if (ok) {
        const uint8_t zero[16] = {};
        ok = writeAll(w->fd, zero, sizeof zero, pos);
    }
    if (ok) {
        uint8_t h[kHeaderArea];
        // The RIFF size leaves out its own 8-byte head, which cancels the 8 of the idx1 head, so
        // it is L + I. The 16 zero bytes lie outside it. The header comes last, so the finished
        // flags appear only once the index is written.
        buildHeader(*w, h, uint32_t(L) + I, uint32_t(L - (kMoviList + 8)), kFlagsFinished);
        ok = writeAll(w->fd, h, sizeof h, 0);
    }
    if (side)
        std::fclose(side);
    if (!ok) {
        // No room for the index: keep the chunks as a well-formed file without it.
        if (::ftruncate(w->fd, off_t(dataEnd)) == 0) {
            // buildHeader takes its sizes from end, which must match the shortened file.
            w->end = dataEnd;
            writeOpenHeader(*w);
        }
    }
    // A write that failed earlier is reported even if the index went in well.
    const bool failed = !ok || w->failed;
    if (w->sideFile && ok)
        std::remove(w->indexPath.c_str());
    ::close(w->fd);
    delete w;
    return failed ? AviWriteFailed : AviOk;
}

namespace {

uint32_t get32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool readAll(int fd, uint8_t *data, size_t size, int64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, off_t(offset));
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

} // namespace

// Rebuilds the index by walking the chunks from 2048, without using the side file. Returns AviOk
// at once for a finished file and AviRejected for a foreign layout or a file with no whole
// picture.
int AviRepair(const char *path)
{
    if (!path)
        return AviRejected;
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return AviRejected;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const off_t fileSize = ::lseek(fd, 0, SEEK_END);
    uint8_t h[kHeaderArea];
    // A failed lseek gives -1 and is turned away here as well.
    if (fileSize < kHeaderArea || !readAll(fd, h, sizeof h, 0))
        return AviRejected;
    // Only the layout this writer leaves on disk from its first key frame on.
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "AVI ", 4) != 0 || std::memcmp(h + 24, "avih", 4) != 0 ||
        std::memcmp(h + kMoviList, "LIST", 4) != 0 || std::memcmp(h + kMoviList + 8, "movi", 4) != 0)
        return AviRejected;
    if (get32(h + 44) == kFlagsFinished)
        return AviOk;
    const bool audio = get32(h + 56) == 2;
    std::vector<IndexEntry> entries;
    uint32_t video = 0, sound = 0;
    int64_t pos = kHeaderArea;
    while (pos + 8 <= fileSize) {
        uint8_t head[12];
        // Four bytes past the chunk head are read for the key marker; near the end of the file
        // there may be only the head.
        const bool withMarker = pos + 12 <= fileSize;
        if (!readAll(fd, head, withMarker ? 12 : 8, pos))
            break;
        const bool isVideo = std::memcmp(head, "00dc", 4) == 0, isAudio = std::memcmp(head, "01wb", 4) == 0;
        const uint32_t size = get32(head + 4);
        // A part-written index also stops the walk, since "idx1" is neither chunk code; it is cut
        // off below and written anew.
        if ((!isVideo && !isAudio) || pos + 8 + int64_t(size) > fileSize)
            break; // the end of what was written whole
        IndexEntry e;
        std::memcpy(e.id, head, 4);
        const bool key =
            isVideo && withMarker && size >= 4 && head[8] == 0 && head[9] == 0 && head[10] == 0 && head[11] == 0xFD;
        e.flags = key ? kKeyFlag : 0;
        e.offset = uint32_t(pos - (kMoviList + 8));
        e.size = size;
        entries.push_back(e);
        video += isVideo;
        sound += isAudio;
        pos += 8 + int64_t(size);
    }
    if (video == 0)
        return AviRejected;
    const int64_t dataEnd = pos;
    // Cuts off the incomplete tail, so the index follows the last whole chunk.
    bool ok = ::ftruncate(fd, off_t(dataEnd)) == 0;
    if (ok && (pos & 1)) {
        const uint8_t pad = '0';
        ok = writeAll(fd, &pad, 1, pos);
        ++pos;
    }
    const int64_t L = pos;
    const uint32_t I = uint32_t(entries.size() * kEntrySize);
    uint8_t idx[8];
    putCode(idx, "idx1");
    put32(idx + 4, I);
    const uint8_t zero[16] = {};
    ok = ok && writeAll(fd, idx, sizeof idx, pos) &&
         writeAll(fd, reinterpret_cast<const uint8_t *>(entries.data()), I, pos + 8) &&
         writeAll(fd, zero, sizeof zero, pos + 8 + I);
    if (ok) {
        // The same fields the finish writes, the rest of the header as the writer left it.
        put32(h + 4, uint32_t(L) + I);
        put32(h + 44, kFlagsFinished);
        put32(h + 48, video);
        put32(h + 140, video);
        if (audio)
            put32(h + 264, sound);
        put32(h + kMoviList + 4, uint32_t(L - (kMoviList + 8)));
        // The header goes in after the index, and fsync must succeed before the side file is
        // removed.
        ok = writeAll(fd, h, sizeof h, 0) && ::fsync(fd) == 0;
    }
    if (!ok)
        return AviWriteFailed;
    std::remove((std::string(path) + ".idx").c_str());
    return AviOk;
}

void AlawToPcm16(const uint8_t *alaw, int32_t count, int16_t *out, int32_t *outBytes)
{
    // A null pointer or a negative count converts nothing, and outBytes then receives 0.
    const int32_t n = alaw && out ? std::max(count, 0) : 0;
    for (int32_t i = 0; i < n; ++i)
        out[i] = kAlaw[alaw[i]];
    if (outBytes)
        *outBytes = n * 2;
}
