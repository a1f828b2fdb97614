/*
 * Maps a record file into memory and builds one list of entries that point into the mapping, with
 * a second list giving the entry index of each video frame. open tells an AVI from an elementary
 * stream by its first 12 bytes, runs the matching indexer and then finishTimes, which needs the
 * complete list and the frame rate. A file without a video entry is refused, so the lookups may
 * rely on at least one while the source is open. unit hands out payloads that still lie in the
 * mapping.
 */
#include "FileSource.h"

#include "PrivateFrame.h"
#include "UnitCutter.h"

#include <cstring>

namespace torvin::player {

namespace {

constexpr int kDefaultFrameRate = 25;

uint32_t le32(const uint8_t *p)
{
    // The top byte is made unsigned before its shift, since 128 or more shifted by 24 does not fit
    // a signed int.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// Accepts two digits followed by two lower-case letters, such as 00dc or 01wb, besides the fixed
// ids. It reads up to four bytes, so the caller checks first that they exist.
bool isChunkId(const uint8_t *p)
{
    auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    auto lower = [](uint8_t c) { return c >= 'a' && c <= 'z'; };
    return (digit(p[0]) && digit(p[1]) && lower(p[2]) && lower(p[3])) || std::memcmp(p, "LIST", 4) == 0 ||
           std::memcmp(p, "JUNK", 4) == 0 || std::memcmp(p, "ix", 2) == 0;
}

} // namespace

bool FileSource::open(const QString &path)
{
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly) || m_file.size() == 0) {
        m_file.close();
        return false;
    }
    m_size = size_t(m_file.size());
    m_data = m_file.map(0, m_file.size());
    if (!m_data) {
        close();
        return false;
    }
    const bool avi = m_size >= 12 && std::memcmp(m_data, "RIFF", 4) == 0 && std::memcmp(m_data + 8, "AVI ", 4) == 0;
    const bool ok = avi ? indexAvi(m_data, m_size) : indexStream(m_data, m_size);
    if (!ok || m_videoEntries.empty()) {
        close();
        return false;
    }
    finishTimes();
    return true;
}

void FileSource::close()
{
    // Unmapping comes while the file is still open and the pointer is known; payloads from unit
    // must not be used after this.
    if (m_data)
        m_file.unmap(const_cast<uint8_t *>(m_data));
    m_data = nullptr;
    m_size = 0;
    m_file.close();
    m_entries.clear();
    m_videoEntries.clear();
    m_frameRate = 0;
}

void FileSource::addEntry(Entry e)
{
    if (e.type == MediaUnit::Video) {
        // The ordinal is taken before the push, so m_videoEntries[videoOrdinal] is the index of
        // this very entry.
        e.videoOrdinal = int(m_videoEntries.size());
        m_videoEntries.push_back(int(m_entries.size()));
    }
    m_entries.push_back(e);
}

bool FileSource::indexStream(const uint8_t *p, size_t n)
{
    int codec = 0;
    size_t pos = 0;
    while (pos < n) {
        const UnitCut cut = cutUnit(p + pos, n - pos, true, codec);
        // An incomplete tail ends the index with what was found so far, and a cut of length zero
        // would otherwise repeat this position for ever.
        if (cut.result == UnitCut::NeedMore || cut.length == 0)
            break;
        if (cut.result == UnitCut::Frame && cut.meta.type != MediaUnit::Info && cut.dataLength > 0) {
            Entry e;
            e.offset = qint64(pos + cut.dataOffset);
            e.length = qint32(cut.dataLength);
            e.type = cut.meta.type;
            e.codec = cut.meta.codec;
            e.key = cut.meta.key ||
                    (e.type == MediaUnit::Video && containsKeyPicture(p + e.offset, size_t(e.length), cut.meta.codec));
            e.stamp = cut.meta.stamp;
            // The first rate announced counts for the whole file; later ones are ignored.
            if (cut.meta.frameRate > 0 && m_frameRate == 0)
                m_frameRate = cut.meta.frameRate;
            addEntry(e);
        }
        pos += cut.length;
    }
    return true;
}

bool FileSource::indexAvi(const uint8_t *p, size_t n)
{
    // Frame rate from the main header: microseconds per frame at offset 32.
    if (n >= 36 && std::memcmp(p + 24, "avih", 4) == 0) {
        const uint32_t usPerFrame = le32(p + 32);
        // Adding half the divisor rounds to the nearest rate: 40000 gives 25, and 33367 gives
        // 1016683 / 33367 = 30.
        if (usPerFrame > 0)
            m_frameRate = int((1000000 + usPerFrame / 2) / usPerFrame);
    }
    size_t movi = 0;
    for (size_t i = 12; i + 12 <= n;) {
        const uint64_t size = le32(p + i + 4);
        if (std::memcmp(p + i, "LIST", 4) == 0 && std::memcmp(p + i + 8, "movi", 4) == 0) {
            movi = i + 12;
            break;
        }
        // In 64 bits a damaged size cannot wrap the step to zero; a chunk
        // reaching past the end ends the walk.
        const uint64_t next = uint64_t(i) + 8 + size + (size & 1);
        if (next <= i || next > n)
            break;
        i = size_t(next);
    }
    if (movi == 0)
        return false;
    int codec = 0;
    for (size_t i = movi; i + 8 <= n;) {
        if (!isChunkId(p + i)) {
            if (i + 9 <= n && isChunkId(p + i + 1)) {
                ++i; // writers that pad chunks to even sizes
                continue;
            }
            break;
        }
        const uint32_t size = le32(p + i + 4);
        const size_t data = i + 8;
        // A chunk that reaches past the end of the file is dropped and ends the walk; the entries
        // before it stay.
        if (data + size > n)
            break;
        const uint8_t *c = p + data;
        const char *id = reinterpret_cast<const char *>(p + i);
        if (id[2] == 'd' && (id[3] == 'c' || id[3] == 'b') && size > 0) {
            Entry e;
            e.offset = qint64(data);
            e.length = qint32(size);
            // Key frames carry 00 00 00 FD and the packed time in front.
            if (size >= 8 && c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0xFD) {
                e.stamp = PrivateFrame::timeToEpoch(le32(c + 4));
                e.offset += 8;
                e.length -= 8;
            }
            // Info frames held back by the writer come before the picture.
            PrivateFrame::Parsed h;
            // Cuts header and payload of each leading info frame off the entry. The clamp stops
            // the length at zero when a frame claims more bytes than are left, which also ends the
            // loop.
            while (e.length > 0 &&
                   PrivateFrame::readHeader(p + e.offset, size_t(e.length), h) == PrivateFrame::Complete &&
                   h.kind == PrivateFrame::InfoFrame) {
                const qint64 skip = qint64(h.headerSize) + qint64(h.payloadLength);
                e.offset += skip;
                e.length -= qint32(std::min<qint64>(skip, e.length));
            }
            // Sniffing is repeated until a picture reveals the codec, which then holds for the
            // rest of the file. Pictures before that point get no entry, since they could not be
            // decoded or checked for a key picture.
            if (codec == 0)
                codec = sniffCodec(p + e.offset, size_t(e.length));
            e.codec = codec;
            e.key = codec != 0 && containsKeyPicture(p + e.offset, size_t(e.length), codec);
            if (e.length > 0 && codec != 0)
                addEntry(e);
        } else if (id[2] == 'w' && id[3] == 'b' && size > 0) {
            Entry e;
            e.offset = qint64(data);
            e.length = qint32(size);
            e.type = MediaUnit::Audio;
            e.pcm = true;
            addEntry(e);
        }
        // No padding is added to the step; where a padding byte follows, the id check at the top
        // of the loop passes over it.
        i = data + size;
    }
    return true;
}

// Fills in what the indexers could not know. Play time comes from the video ordinal alone: at 25
// frames per second, frame 50 starts at 2000 ms. An audio entry takes the time of the last video
// frame before it, or 0 when there is none.
void FileSource::finishTimes()
{
    if (m_frameRate <= 0)
        m_frameRate = kDefaultFrameRate;
    qint64 lastStamp = -1;
    int sinceStamp = 0;
    int lastVideo = 0;
    for (Entry &e : m_entries) {
        if (e.type == MediaUnit::Video) {
            lastVideo = e.videoOrdinal;
            if (e.stamp >= 0) {
                lastStamp = e.stamp;
                sinceStamp = 0;
            } else if (lastStamp >= 0) {
                // Frames without a stamp count on from the last one known: at 25 frames per
                // second, the 30th frame after stamp 1000 gets 1000 + 30 / 25 = 1001. Frames ahead
                // of the first stamp keep -1.
                e.stamp = lastStamp + sinceStamp / m_frameRate;
            }
            ++sinceStamp;
        }
        e.timeMs = qint64(lastVideo) * 1000 / m_frameRate;
    }
}

// Walks back from the given frame, which must be below videoCount. When no key frame is found, or
// the ordinal is negative, the first video frame is the starting point.
int FileSource::keyEntryBefore(int ordinal) const
{
    for (int o = ordinal; o >= 0; --o) {
        const int idx = m_videoEntries[size_t(o)];
        if (m_entries[size_t(idx)].key)
            return idx;
    }
    return m_videoEntries.front();
}

qint64 FileSource::durationMs() const
{
    return qint64(m_videoEntries.size()) * 1000 / (m_frameRate > 0 ? m_frameRate : 25);
}

MediaUnit FileSource::unit(int index) const
{
    const Entry &e = m_entries[size_t(index)];
    MediaUnit u;
    u.type = e.type;
    u.key = e.key;
    u.codec = e.codec;
    u.pcm = e.pcm;
    u.stamp = e.stamp;
    u.frameRate = m_frameRate;
    // fromRawData copies nothing, so the payload is valid only until close; a unit kept longer
    // needs a deep copy.
    u.payload = QByteArray::fromRawData(reinterpret_cast<const char *>(m_data + e.offset), e.length);
    return u;
}

} // namespace torvin::player
