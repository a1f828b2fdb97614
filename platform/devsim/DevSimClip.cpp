/*
 * Cuts a video byte stream into pictures and shares one read-only copy per file. Clip::load goes
 * through cachedFile, which reads the file and hands over its bytes; split then finds the start
 * codes with findNals and groups the units into frames. Frames are offsets into the clip's own
 * bytes, so the two must stay together.
 */
#include "DevSimClip.h"

#include <QFile>
#include <QHash>

#include <mutex>

namespace devsim {
namespace {

struct Nal
{
    int start = 0;   // offset of the start code
    int payload = 0; // offset of the NAL header
};

std::vector<Nal> findNals(const QByteArray &d)
{
    std::vector<Nal> out;
    const auto *p = reinterpret_cast<const unsigned char *>(d.constData());
    const int n = int(d.size());
    for (int i = 0; i + 3 <= n; ++i) {
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            // A zero before the three-byte code makes it a four-byte start code: in 00 00 00 01
            // the match is at i = 1, giving start 0 and payload 4.
            const int start = (i > 0 && p[i - 1] == 0) ? i - 1 : i;
            out.push_back({start, i + 3});
            i += 2;
        }
    }
    return out;
}

} // namespace

std::vector<Clip::Frame> Clip::split(const QByteArray &data, bool h265)
{
    std::vector<Frame> frames;
    const auto nals = findNals(data);
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const int n = int(data.size());
    bool inPicture = false; // current unit already holds a slice
    for (size_t k = 0; k < nals.size(); ++k) {
        const int h = nals[k].payload;
        if (h >= n)
            break;
        bool vcl, key, firstSlice, prefix;
        if (h265) {
            // The first-slice flag is in the third byte, after H.265's two-byte NAL header. A unit
            // too short for it ends the scan, and its bytes stay in the last open frame.
            if (h + 2 >= n)
                break;
            const int type = (p[h] >> 1) & 0x3F;
            vcl = type < 32;
            key = type >= 16 && type <= 23;
            firstSlice = vcl && (p[h + 2] & 0x80);
            prefix = type == 32 || type == 33 || type == 34 || type == 35 || type == 39;
        } else {
            const int type = p[h] & 0x1F;
            vcl = type >= 1 && type <= 5;
            key = type == 5;
            // H.264 starts the slice header with first_mb_in_slice in Exp-Golomb code, where 0 is
            // the single bit 1, so a set top bit marks a picture's first slice.
            firstSlice = vcl && h + 1 < n && (p[h + 1] & 0x80);
            prefix = type == 6 || type == 7 || type == 8 || type == 9;
        }
        // In the sequence SPS, PPS, IDR, P the SPS opens frame 0, PPS and IDR join it, and P opens
        // frame 1. A further slice of the same picture has its flag clear and stays.
        const bool starts = frames.empty() || (prefix && inPicture) || (firstSlice && inPicture);
        if (starts) {
            if (!frames.empty())
                frames.back().length = nals[k].start - frames.back().offset;
            frames.push_back({nals[k].start, 0, false});
            inPicture = false;
        }
        if (vcl)
            inPicture = true;
        if (key)
            frames.back().key = true;
    }
    if (!frames.empty())
        frames.back().length = n - frames.back().offset;
    return frames;
}

namespace {

// One copy of each file per process, whoever asks first loads it. The cache
// lives as long as the process: the simulated devices' streaming threads may
// still load or read a clip while the statics are destroyed at exit.
template <typename T, typename Make> std::shared_ptr<const T> cachedFile(const QString &path, Make make)
{
    static auto &mutex = *new std::mutex;
    static auto &cache = *new QHash<QString, std::shared_ptr<const T>>;
    // Held through reading and parsing, so threads that ask for the same file at once load it a
    // single time.
    std::lock_guard<std::mutex> lk(mutex);
    auto it = cache.find(path);
    if (it != cache.end())
        return it.value();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    std::shared_ptr<const T> value = make(f.readAll());
    // Failures are not cached, so a later call tries the file again.
    if (value)
        cache.insert(path, value);
    return value;
}

} // namespace

std::shared_ptr<const Clip> Clip::load(const QString &path, bool h265)
{
    return cachedFile<Clip>(path, [h265](QByteArray bytes) -> std::shared_ptr<const Clip> {
        auto clip = std::make_shared<Clip>();
        clip->m_data = std::move(bytes);
        clip->m_h265 = h265;
        clip->m_frames = split(clip->m_data, h265);
        if (clip->m_frames.empty())
            return nullptr;
        return clip;
    });
}

std::shared_ptr<const QByteArray> Clip::loadRaw(const QString &path)
{
    return cachedFile<QByteArray>(
        path, [](QByteArray bytes) { return std::make_shared<const QByteArray>(std::move(bytes)); });
}

} // namespace devsim
