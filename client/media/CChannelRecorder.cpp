/*
 * Writes up to three record files for one channel from a single stream. Feed sends maker streams
 * through the stream reader, which yields frames for the AVI writers, and writes other streams to
 * the files as they arrive. When the reader reports H.265, the open AVI files are replaced by raw
 * ones and the chunks bypass the reader from then on. Methods ending in Locked expect m_lock to be
 * held already; the mutex is not recursive, so they must not call the public methods.
 */
#include "CChannelRecorder.h"

#include "CAviWriter.h"
#include "MediaLog.h"
#include "Quendle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstring>

namespace {

constexpr int kReaderBuffer = 1024000;
// Any path the file system takes: the longest it names.
constexpr size_t kLongestPath = PATH_MAX;
constexpr int kCodecH264 = QUENDLE_CODEC_H264;
constexpr int kCodecH265 = QUENDLE_CODEC_H265;

// Vendor types whose bytes go through the stream reader; Feed writes the chunks of any other type
// raw.
bool IsMaker(int v)
{
    return v == 0 || v == 1 || v == 8 || v == 9 || v == 10;
}

} // namespace

CChannelRecorder::~CChannelRecorder()
{
    // StopAll takes and releases the lock itself, so it has to come before the lock below.
    StopAll();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_reader)
        Quendle_Destroy(m_reader);
    m_reader = nullptr;
}

bool CChannelRecorder::IsAviPath(const std::string &path)
{
    const size_t dot = path.rfind('.');
    // The match is case-sensitive and looks at the last dot only: "a.avi" passes, "a.AVI" and
    // "a.avi.idx" do not.
    return dot != std::string::npos && path.compare(dot + 1, std::string::npos, "avi") == 0;
}

bool CChannelRecorder::Start(Kind kind, const char *path)
{
    // PATH_MAX counts the terminating null, so a path of exactly that many characters is already
    // refused.
    if (!path || !*path || std::strlen(path) >= kLongestPath)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    return StartLocked(kind, path);
}

bool CChannelRecorder::StartLocked(Kind kind, const std::string &path)
{
    File &f = m_files[kind];
    if (f.file)
        return true; // the running file goes on
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const QString folder = QFile::decodeName(QByteArray::fromStdString(path.substr(0, slash)));
        // Makes one folder level only; when the parent is missing as well, the start fails.
        if (!QFileInfo::exists(folder) && !QDir().mkdir(folder))
            return false;
    }
    const bool idle = !m_files[Plain].file && !m_files[Motion].file && !m_files[Alarm].file;
    // With H.265 the reader is no longer fed, so it is left alone. This also holds when
    // SwitchToH265Locked restarts the only running kind.
    if (idle && m_reader && m_codec != kCodecH265) {
        // The reader saw nothing while nothing recorded: start it afresh.
        Quendle_Destroy(m_reader);
        m_reader = Quendle_Create(kReaderBuffer);
        m_gateOpen = false;
    }
    // Drops the full and failed marks of the kind's previous file.
    f = File{};
    f.file = std::fopen(path.c_str(), "ab+");
    if (!f.file)
        return false;
    if (IsAviPath(path)) {
        f.path = path;
        f.avi = AviCreate(path.c_str());
        if (!f.avi) {
            std::fclose(f.file);
            f = File{};
            return false;
        }
        // A limit of 0 leaves the writer's own limit in place. A changed limit applies only to
        // files started afterwards.
        if (m_sizeLimit > 0)
            AviSetSizeLimit(f.avi, m_sizeLimit);
    }
    return true;
}

bool CChannelRecorder::CloseLocked(Kind kind)
{
    File &f = m_files[kind];
    bool closed = false;
    if (f.file) {
        if (kind == Plain && !m_held.empty()) {
            // The chunk the file lags behind belongs to this file.
            std::fwrite(m_held.data(), 1, m_held.size(), f.file);
            m_held.clear();
        }
        std::fclose(f.file);
        closed = true;
    }
    bool failed = f.failed;
    if (f.avi) {
        // A finish that could not write the index or the last frames is kept
        // as the kind's failure, for the caller to see after the stop.
        if (AviFinish(f.avi) == AviWriteFailed) {
            failed = true;
            qCWarning(lcMedia) << "finishing the record file failed:" << QString::fromLocal8Bit(f.path.c_str());
        }
        closed = true;
    }
    // The reset clears the path and the full mark too; the failure alone is carried over, until
    // the next start.
    f = File{};
    f.failed = failed;
    return closed;
}

bool CChannelRecorder::Stop(Kind kind, bool *isH265)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (isH265)
        *isH265 = m_codec == kCodecH265;
    return CloseLocked(kind);
}

bool CChannelRecorder::IsRecording(Kind kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_files[kind].file != nullptr;
}

std::string CChannelRecorder::Path(Kind kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_files[kind].path;
}

bool CChannelRecorder::IsFull(Kind kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_files[kind].full;
}

bool CChannelRecorder::HasFailed(Kind kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_files[kind].failed;
}

void CChannelRecorder::SetSizeLimit(int64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sizeLimit = bytes;
}

void CChannelRecorder::OpenReader()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_reader)
        Quendle_Destroy(m_reader);
    m_reader = Quendle_Create(kReaderBuffer);
    // A reopened stream may use another codec, so the codec is detected again from its first video
    // frames.
    m_codec = -1;
    m_gateOpen = false;
}

void CChannelRecorder::CloseReader()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_reader)
        Quendle_Destroy(m_reader);
    m_reader = nullptr;
    m_codec = -1;
    m_gateOpen = false;
}

int CChannelRecorder::Codec()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_codec;
}

void CChannelRecorder::StopAll()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (int k = 0; k < kKinds; ++k)
        CloseLocked(Kind(k));
}

void CChannelRecorder::WriteRawLocked(Kind kind, const uint8_t *data, size_t length)
{
    File &f = m_files[kind];
    if (!f.file || !data || length == 0)
        return;
    if (kind == Plain) {
        if (!m_held.empty())
            std::fwrite(m_held.data(), 1, m_held.size(), f.file);
        // Chunks A, B, C show the lag: A is held, B writes A, C writes B, and CloseLocked writes
        // C.
        m_held.assign(data, data + length); // kept whole, whatever its size
        return;
    }
    std::fwrite(data, 1, length, f.file);
}

// Takes one chunk of a maker stream. Frames cut from it go to the AVI files while the codec is
// unknown or H.264. Once the codec is H.265 the chunk itself is written raw, including the one in
// which the codec was recognised.
void CChannelRecorder::FeedMakerLocked(const uint8_t *data, int length)
{
    bool written = false;
    if (m_reader && (m_codec == -1 || m_codec == kCodecH264)) {
        Quendle_Push(m_reader, data, length);
        Quendle_Frame frame;
        // A chunk may complete several frames or none, so the reader is drained before the next
        // push.
        while (m_reader && Quendle_GetFrame(m_reader, &frame) == 1) {
            if (frame.length == 0)
                continue;
            if (!frame.complete) {
                // After a damaged frame, later frames could refer to data that is lost, so writing
                // pauses until the next key frame.
                m_gateOpen = false;
                continue;
            }
            if (frame.type == QUENDLE_FRAME_VIDEO) {
                if (frame.codec != 0)
                    m_codec = frame.codec;
                if (frame.subType == QUENDLE_VIDEO_KEY)
                    m_gateOpen = true;
            }
            // H.265 frames end here with written still false, which leads to the raw path below.
            if (!m_gateOpen || m_codec != kCodecH264)
                continue;
            if (frame.type < QUENDLE_FRAME_VIDEO || frame.type > QUENDLE_FRAME_OTHER)
                continue;
            const AviFrameInfo info{frame.type, frame.subType, frame.bitsPerSample, frame.sampleRate};
            // Each kind has its own writer, so a full or failed file is skipped while the others
            // go on.
            for (File &f : m_files) {
                if (!f.avi || f.full || f.failed)
                    continue;
                const int r = AviWriteFrame(f.avi, frame.data, frame.length, &info);
                if (r == AviFull) {
                    // The file stays open and the kind still counts as recording; frames are
                    // skipped until it is stopped.
                    f.full = true;
                } else if (r == AviWriteFailed) {
                    // The writer finished over what was written; the kind ends.
                    f.failed = true;
                    AviFinish(f.avi);
                    // Both pointers are cleared so that a later CloseLocked does not finish or
                    // close them a second time.
                    f.avi = nullptr;
                    std::fclose(f.file);
                    f.file = nullptr;
                }
            }
            written = true;
        }
    }
    if (written || m_codec != kCodecH265)
        return;
    // Runs for every H.265 chunk. Raw files have an empty path and are passed over, so only a kind
    // newly started as AVI is switched.
    SwitchToH265Locked();
    for (int k = 0; k < kKinds; ++k)
        WriteRawLocked(Kind(k), data, size_t(length));
}

void CChannelRecorder::SwitchToH265Locked()
{
    for (int k = 0; k < kKinds; ++k) {
        File &f = m_files[k];
        if (!f.file || !IsAviPath(f.path))
            continue;
        // Copied because CloseLocked resets the record that holds the path.
        const std::string avi = f.path;
        CloseLocked(Kind(k));
        std::remove(avi.c_str());
        std::remove((avi + ".idx").c_str());
        // Removing three characters keeps the dot: "x/1.avi" becomes "x/1." and then "x/1.h265".
        StartLocked(Kind(k), avi.substr(0, avi.size() - 3) + "h265");
    }
}

void CChannelRecorder::Feed(int vendorType, const uint8_t *data, int length)
{
    if (!data || length <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    // Nothing is read while nothing records; a start begins at the next key frame.
    if (!m_files[Plain].file && !m_files[Motion].file && !m_files[Alarm].file)
        return;
    if (IsMaker(vendorType)) {
        FeedMakerLocked(data, length);
        return;
    }
    for (int k = 0; k < kKinds; ++k)
        WriteRawLocked(Kind(k), data, size_t(length));
}
