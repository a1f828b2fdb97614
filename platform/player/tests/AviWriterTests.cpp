/*
 * Exercises the AVI writer through its plain functions: a recording is created, fed one frame at a
 * time, finished, and only then read back from disk. The input is either real clips wrapped in the
 * private frame format or small synthetic frames whose sizes and fill bytes are known. Results are
 * checked from two sides: walkAvi exposes the raw header fields, chunks and index, while ffmpeg
 * and probe show what an ordinary reader makes of the file. Later tests break a recording by a
 * size cap, a failing write or a kill, and check that the remains are still a well-formed file or
 * can be repaired into one.
 */
#include "CAviWriter.h"
#include "PlayerTestSupport.h"
#include "PrivateFrame.h"
#include "RiffWalker.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace torvin::player::test;

namespace {

// One input to the writer. The bytes and the info must agree, because the writer is given both and
// the tests count video by the info alone.
struct Frame
{
    // Private header and payload together, so sizes seen here exceed the payload by the header
    // length.
    QByteArray bytes;
    // In order: type (1 video, 2 audio), sub type (0 for a key frame, 1 for other video), then
    // bits per sample and sample rate, which stay 0 for video.
    AviFrameInfo info;
};

// The maker's framed stream of a clip, cut into frames as the stream reader
// reports them.
std::vector<Frame> makerFrames(const QString &clip, int width, int height, bool audio)
{
    // Without audio the stream is built from an empty sample buffer, which yields the video-only
    // case.
    const QByteArray alaw = audio ? readFile(clipPath("audio.alaw")) : QByteArray();
    const QByteArray stream =
        privateStream(accessUnits(clipPath(clip)), 2, width, height, alaw, packStamp(2026, 12, 27, 10, 0, 0));
    std::vector<Frame> out;
    const auto *p = reinterpret_cast<const uint8_t *>(stream.constData());
    size_t at = 0;
    PrivateFrame::Parsed h;
    // The search resumes at the given position and fills h for the frame it finds. A result that
    // is not below the stream size ends the loop, so h is only used for a frame that was found.
    while ((at = PrivateFrame::nextFrame(p, size_t(stream.size()), at, h)) < size_t(stream.size())) {
        Frame f;
        f.bytes = stream.mid(qsizetype(at), qsizetype(h.headerSize + h.payloadLength));
        if (h.kind == PrivateFrame::AudioFrame)
            f.info = {2, 0, 16, 8000};
        else
            f.info = {1, h.kind == PrivateFrame::KeyFrame ? 0 : 1, 0, 0};
        out.push_back(f);
        // Stepping over header and payload keeps payload bytes from being searched for another
        // header.
        at += h.headerSize + h.payloadLength;
    }
    return out;
}

// Returns the writer's own result code, so callers can expect refusals as well as success.
int write(CAviWriter *w, const Frame &f)
{
    return AviWriteFrame(w, reinterpret_cast<const uint8_t *>(f.bytes.constData()), int32_t(f.bytes.size()), &f.info);
}

// Key frames and other video frames both have type 1, so this is the number of pictures the
// finished file should hold.
int videoCount(const std::vector<Frame> &frames)
{
    return int(std::count_if(frames.begin(), frames.end(), [](const Frame &f) { return f.info.type == 1; }));
}

// The identifiers used here are 00dc for video chunks and 01wb for audio chunks.
int chunkCount(const AviWalk &walk, const char *id)
{
    return int(std::count_if(walk.chunks.begin(), walk.chunks.end(), [id](const AviChunk &c) { return c.id == id; }));
}

// A frame of our own making: type, sub type and a payload of n bytes.
Frame synthetic(int kind, int n, char fill = 'x', int rate = 25, int width = 640, int height = 360)
{
    // The rate and size are given to writeHeader for each kind of frame; the tests depend on them
    // for key frames, from which the writer takes its header values.
    PrivateFrame::KeyInfo info;
    info.frameRate = rate;
    info.width = width;
    info.height = height;
    uint8_t head[16];
    // writeHeader returns the length it used, which differs by kind, so the payload is joined at
    // hs and not at the end of the 16-byte buffer.
    const size_t hs = PrivateFrame::writeHeader(head, kind, info, uint32_t(n));
    Frame f;
    f.bytes = QByteArray(reinterpret_cast<const char *>(head), qsizetype(hs)) + QByteArray(n, fill);
    if (kind == PrivateFrame::AudioFrame)
        f.info = {2, 0, 16, 8000};
    else
        f.info = {1, kind == PrivateFrame::KeyFrame ? 0 : 1, 0, 0};
    return f;
}

// Returns what the program printed to standard error, trimmed, and hands over standard output only
// when asked. The wait is bounded to 60 seconds.
QString run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (out)
        *out = p.readAllStandardOutput();
    return QString::fromUtf8(p.readAllStandardError()).trimmed();
}

// ffmpeg decodes the whole file and reports nothing at level error.
QString decodeErrors(const QString &path)
{
    return run("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"});
}

// The test framework builds a new fixture for each test, so every test has its own directory,
// which is removed with its files when the fixture goes.
class AviWriterTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(AviWriterTest, RecordingsOfTheFleetClipsReadBackAsWritten)
{
    struct Case
    {
        const char *clip;
        int width, height;
        bool audio;
    } cases[] = {{"main.h264", 1280, 720, true}, {"sub.h264", 640, 360, true}, {"sub.h264", 640, 360, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 audio %2").arg(c.clip).arg(c.audio).toStdString());
        const std::vector<Frame> frames = makerFrames(c.clip, c.width, c.height, c.audio);
        // The audio flag is part of the name because sub.h264 occurs twice, and the two recordings
        // must not share a file.
        const QString file = path(QString("%1-%2.avi").arg(c.clip).arg(c.audio));
        CAviWriter *w = AviCreate(QFile::encodeName(file).constData());
        ASSERT_NE(w, nullptr);
        // Every frame must be accepted, which also requires the stream to open with a key frame,
        // since the writer refuses anything earlier.
        for (const Frame &f : frames)
            ASSERT_EQ(write(w, f), AviOk);
        ASSERT_EQ(AviFinish(w), AviOk);

        const int video = videoCount(frames);
        auto v =
            probe(file, "stream=codec_name,width,height,nb_read_frames:format=duration", {"-select_streams", "v:0"});
        EXPECT_EQ(v["codec_name"], "h264");
        EXPECT_EQ(v["width"].toInt(), c.width);
        EXPECT_EQ(v["height"].toInt(), c.height);
        EXPECT_EQ(v["nb_read_frames"].toInt(), video);
        // At 25 frames a second one frame lasts 0.04 s, so the tolerance allows an error of about
        // one frame.
        EXPECT_NEAR(v["duration"].toDouble(), video / 25.0, 0.05);
        auto a = probe(file, "stream=codec_name,sample_rate,channels,nb_frames", {"-select_streams", "a:0"});
        if (c.audio) {
            // The number of chunks comes from the raw file, so the count in the stream header is
            // compared with something the header did not supply.
            const int audioChunks = chunkCount(walkAvi(readFile(file)), "01wb");
            EXPECT_GT(audioChunks, 0);
            EXPECT_EQ(a["nb_frames"].toInt(), audioChunks) << "the audio stream header counts its chunks";
            EXPECT_EQ(a["codec_name"], "pcm_s16le");
            EXPECT_EQ(a["sample_rate"].toInt(), 8000);
            EXPECT_EQ(a["channels"].toInt(), 1);
        } else {
            EXPECT_TRUE(a.empty());
        }
        EXPECT_EQ(decodeErrors(file), "");
        // The side file for index entries must not outlive the recording.
        EXPECT_FALSE(QFile::exists(file + ".idx"));
    }
}

TEST_F(AviWriterTest, FinishedFileHasTheDocumentedLayout)
{
    struct Case
    {
        const char *name;
        int rate;
        bool audio;
        int extraByte; // makes the data end at an odd length
        // The junk position follows from the header list size: 12 bytes of RIFF header plus 8 of
        // list header plus the list, so 192 gives 212. The audio stream adds 100 bytes, giving 292
        // and 312. The rate is read over a scale of 1000, so 29970 means 29.97 frames a second.
        uint32_t expectRate, streams, hdrl, junkAt;
    } cases[] = {
        {"25 fps video", 25, false, 0, 25000, 1, 192, 212},
        {"30 fps video and audio", 30, true, 0, 29970, 2, 292, 312},
        {"odd data length", 25, false, 1, 25000, 1, 192, 212},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString(c.name) + ".avi");
        CAviWriter *w = AviCreate(QFile::encodeName(file).constData());
        ASSERT_NE(w, nullptr);
        std::vector<Frame> frames{synthetic(PrivateFrame::KeyFrame, 1000, 'k', c.rate, 704, 576),
                                  synthetic(PrivateFrame::VideoFrame, 300 + c.extraByte, 'p')};
        if (c.audio)
            frames.push_back(synthetic(PrivateFrame::AudioFrame, 320, char(0xD5)));
        frames.push_back(synthetic(PrivateFrame::VideoFrame, 200, 'q'));
        for (const Frame &f : frames)
            ASSERT_EQ(write(w, f), AviOk);
        ASSERT_EQ(AviFinish(w), AviOk);

        const QByteArray bytes = readFile(file);
        const AviWalk walk = walkAvi(bytes);
        ASSERT_EQ(walk.error, "");
        EXPECT_EQ(walk.flags, 0x910u);
        // Integer division, so 30 frames a second gives 33333. This field comes from the whole
        // rate, not from the 29.97 in the stream header.
        EXPECT_EQ(walk.microSecPerFrame, uint32_t(1000000 / c.rate));
        // One key frame and two others in each case; the audio frame of the second case must not
        // be counted.
        EXPECT_EQ(walk.totalFrames, 3u);
        EXPECT_EQ(walk.length, 3u);
        EXPECT_EQ(walk.scale, 1000u);
        EXPECT_EQ(walk.rate, c.expectRate);
        EXPECT_EQ(walk.streams, c.streams);
        EXPECT_EQ(walk.hdrlSize, c.hdrl);
        EXPECT_EQ(walk.junkAt, c.junkAt);
        EXPECT_EQ(walk.width, 704u);
        EXPECT_EQ(walk.height, 576u);
        // Fixed positions in the header block: 36 and 60 lie in the main header, 148 in the video
        // stream header, and 192 is the image size of the bitmap header, here 704 * 576 * 3 =
        // 1216512.
        EXPECT_EQ(le32(bytes, 36), 50000u);
        EXPECT_EQ(le32(bytes, 60), 1048576u);
        EXPECT_EQ(le32(bytes, 148), 0xFFFFFFFFu);
        EXPECT_EQ(le32(bytes, 192), 704u * 576u * 3u);
        if (c.audio) {
            EXPECT_EQ(walk.audioRate, 8000u);
            EXPECT_EQ(walk.audioBlockAlign, 2u);
            EXPECT_EQ(walk.audioByteRate, 16000u);
            // The audio stream header gives its rate in bytes, 8000 samples of 2 bytes, yet its
            // length counts chunks and not samples.
            EXPECT_EQ(le32(bytes, 256), 16000u);
            EXPECT_EQ(le32(bytes, 264), uint32_t(chunkCount(walk, "01wb")));
        }
        // Chunks: key frame = marker, stamp, payload; then the others as they came.
        ASSERT_EQ(walk.chunks.size(), frames.size());
        // The 16-byte private header is replaced by 4 marker and 4 stamp bytes, so a payload of
        // 1000 makes a chunk of 1016 - 8 = 1008.
        EXPECT_EQ(walk.chunks[0].size, uint32_t(frames[0].bytes.size() - 8));
        // The first chunk starts at 2048; its identifier and size take 8 bytes, then the marker
        // follows, and the stamp copied from the frame's header comes 4 bytes later.
        EXPECT_EQ(bytes.mid(2048 + 8, 4), QByteArray::fromHex("000000FD"));
        EXPECT_EQ(bytes.mid(2048 + 12, 4), frames[0].bytes.mid(8, 4));
        EXPECT_EQ(walk.chunks[1].size, uint32_t(300 + c.extraByte));
        EXPECT_EQ(walk.padded, c.extraByte == 1);
        // The filler is the character 0, not a zero byte, and it counts as part of the data end.
        if (walk.padded) {
            EXPECT_EQ(bytes.at(walk.dataEnd - 1), '0');
        }
        // The list size counts from the movi identifier at 2044, which is 4 bytes before the first
        // chunk.
        EXPECT_EQ(walk.moviSize, uint32_t(walk.dataEnd - 2044));
        // The index names every chunk where it lies, key frames flagged.
        ASSERT_TRUE(walk.hasIndex);
        // The RIFF size leaves out its own 8-byte header but includes the 8-byte header of the
        // index. The two cancel, leaving data end plus index size.
        EXPECT_EQ(walk.riffSize, uint32_t(walk.dataEnd) + walk.indexSize);
        EXPECT_EQ(walk.indexSize, 16u * uint32_t(frames.size()));
        ASSERT_EQ(walk.index.size(), walk.chunks.size());
        for (size_t i = 0; i < walk.index.size(); ++i) {
            EXPECT_EQ(walk.index[i].id, walk.chunks[i].id) << i;
            EXPECT_EQ(walk.index[i].offset, walk.chunks[i].offset) << i;
            EXPECT_EQ(walk.index[i].size, walk.chunks[i].size) << i;
            EXPECT_EQ(walk.index[i].flags, i == 0 ? 0x10u : 0u) << i;
        }
        // Index offsets are relative to the movi identifier, so the first chunk at 2048 has offset
        // 2048 - 2044 = 4.
        EXPECT_EQ(walk.index[0].offset, 4u);
        EXPECT_TRUE(walk.trailingZeros);
    }
}

TEST_F(AviWriterTest, IndexSpillKeepsFrameOrderAndLeavesNoSideFile)
{
    const QString file = path("long.avi");
    CAviWriter *w = AviCreate(QFile::encodeName(file).constData());
    ASSERT_NE(w, nullptr);
    // One more than the 30000 entries that are moved out, so the finished index has to join
    // spilled entries with one still in memory.
    const int frames = 30001;
    for (int i = 0; i < frames; ++i) {
        // Each chunk a different length, so the order shows in the index.
        const Frame f = synthetic(i % 25 == 0 ? PrivateFrame::KeyFrame : PrivateFrame::VideoFrame, 20 + i % 97);
        ASSERT_EQ(write(w, f), AviOk) << i;
        // Checked on the last frame, while the writer is still open, because finishing removes the
        // side file.
        if (i == 30000) {
            EXPECT_TRUE(QFile::exists(file + ".idx")) << "the first 30000 entries are spilled";
        }
    }
    ASSERT_EQ(AviFinish(w), AviOk);
    EXPECT_FALSE(QFile::exists(file + ".idx"));
    const AviWalk walk = walkAvi(readFile(file));
    ASSERT_EQ(walk.error, "");
    ASSERT_EQ(walk.index.size(), size_t(frames));
    ASSERT_EQ(walk.chunks.size(), size_t(frames));
    // Key frames fall on every 25th entry and lengths repeat every 97, so a swapped or lost block
    // of entries would disagree with the chunks.
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(walk.index[size_t(i)].offset, walk.chunks[size_t(i)].offset) << i;
        ASSERT_EQ(walk.index[size_t(i)].flags, i % 25 == 0 ? 0x10u : 0u) << i;
    }
    EXPECT_EQ(walk.totalFrames, uint32_t(frames));
}

TEST_F(AviWriterTest, FramesBeforeTheFirstKeyFrameAndInfoFrames)
{
    const QString file = path("gate.avi");
    CAviWriter *w = AviCreate(QFile::encodeName(file).constData());
    ASSERT_NE(w, nullptr);
    // 8 header bytes and 62 of filling make 70, so one such frame stays below the 128-byte limit
    // and two, at 140, do not.
    const QByteArray info70 = QByteArray::fromHex("000001F904003E00") + QByteArray(62, 'i');
    const AviFrameInfo other{3, 0, 0, 0};
    auto writeInfo = [&] {
        return AviWriteFrame(w, reinterpret_cast<const uint8_t *>(info70.constData()), int32_t(info70.size()), &other);
    };
    EXPECT_EQ(write(w, synthetic(PrivateFrame::AudioFrame, 320)), AviRejected) << "audio before a key frame";
    EXPECT_EQ(write(w, synthetic(PrivateFrame::VideoFrame, 300)), AviRejected) << "video before a key frame";
    // Type 3 is refused as well until a key frame has come, whatever its bytes are.
    EXPECT_EQ(AviWriteFrame(w, reinterpret_cast<const uint8_t *>("0123456789abcdef"), 16, &other), AviRejected);
    EXPECT_EQ(write(w, synthetic(PrivateFrame::KeyFrame, 500)), AviOk);
    // An accepted info frame makes no chunk of its own; it waits and is put in front of the next
    // video payload.
    EXPECT_EQ(writeInfo(), AviOk);
    EXPECT_EQ(write(w, synthetic(PrivateFrame::VideoFrame, 100, 'a')), AviOk) << "carries one info frame";
    EXPECT_EQ(writeInfo(), AviOk);
    EXPECT_EQ(writeInfo(), AviOk) << "would reach 128 bytes: drops the pending info";
    EXPECT_EQ(write(w, synthetic(PrivateFrame::VideoFrame, 100, 'b')), AviOk) << "carries no info";
    ASSERT_EQ(AviFinish(w), AviOk);
    const QByteArray bytes = readFile(file);
    const AviWalk walk = walkAvi(bytes);
    ASSERT_EQ(walk.error, "");
    EXPECT_EQ(walk.streams, 2u) << "audio seen before the key frame still declares the stream";
    // Three chunks for the three accepted video frames; the refused frames and the info frames add
    // none.
    ASSERT_EQ(walk.chunks.size(), 3u);
    // 70 info bytes and 100 bytes of payload.
    EXPECT_EQ(walk.chunks[1].size, 170u);
    // The offset counts from 2044, and 8 more bytes skip the chunk's identifier and size.
    EXPECT_EQ(bytes.mid(2044 + walk.chunks[1].offset + 8, 70), info70);
    EXPECT_EQ(walk.chunks[2].size, 100u);
}

TEST_F(AviWriterTest, RecordingWithoutKeyFrameKeepsItsPlaceholder)
{
    const QString file = path("nokey.avi");
    CAviWriter *w = AviCreate(QFile::encodeName(file).constData());
    ASSERT_NE(w, nullptr);
    write(w, synthetic(PrivateFrame::VideoFrame, 300));
    EXPECT_EQ(AviFinish(w), AviRejected);
    // With no key frame there is nothing to build a header from, so the file keeps the 2048 zero
    // bytes reserved for it. The repair test feeds the same content and expects it to be refused.
    EXPECT_EQ(readFile(file), QByteArray(2048, '\0'));
    // A path in a directory that does not exist gives a null writer.
    EXPECT_EQ(AviCreate(QFile::encodeName(path("missing/x.avi")).constData()), nullptr);
}

TEST_F(AviWriterTest, KeyFramesNamingNoFrameRateKeepEveryFrame)
{
    // The rate of each key frame's header; the first one known holds while later headers say 0.
    struct Case
    {
        const char *name;
        std::vector<int> keyRates;
        // The first known rate of 30 gives 33333. When none is ever named, 25 is assumed, which
        // gives 40000.
        uint32_t microSecPerFrame;
    } cases[] = {{"rate lost after the first key frame", {30, 0, 0}, 1000000 / 30},
                 {"no key frame names a rate", {0, 0}, 1000000 / 25}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString(c.name) + ".avi");
        CAviWriter *w = AviCreate(QFile::encodeName(file).constData());
        ASSERT_NE(w, nullptr);
        int written = 0;
        for (int rate : c.keyRates) {
            ASSERT_EQ(write(w, synthetic(PrivateFrame::KeyFrame, 400, 'k', rate)), AviOk);
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(write(w, synthetic(PrivateFrame::VideoFrame, 100 + i, 'p')), AviOk);
            // One key frame and four others in each round, so the cases end with 15 and 10 frames.
            written += 5;
        }
        EXPECT_EQ(AviFinish(w), AviOk);
        const AviWalk walk = walkAvi(readFile(file));
        ASSERT_EQ(walk.error, "");
        EXPECT_TRUE(walk.hasIndex);
        EXPECT_EQ(walk.microSecPerFrame, c.microSecPerFrame);
        EXPECT_EQ(int(walk.totalFrames), written);
        EXPECT_EQ(int(walk.index.size()), written);
    }
}

TEST_F(AviWriterTest, SizeLimitCutsTheFileWellFormed)
{
    const QString file = path("limit.avi");
    CAviWriter *w = AviCreate(QFile::encodeName(file).constData());
    ASSERT_NE(w, nullptr);
    // The clip has to be larger than this limit; otherwise the writer would never report that it
    // is full.
    AviSetSizeLimit(w, 400 * 1000);
    const std::vector<Frame> frames = makerFrames("main.h264", 1280, 720, false);
    int written = 0, result = AviOk;
    for (const Frame &f : frames) {
        if ((result = write(w, f)) != AviOk)
            break;
        ++written;
    }
    // The refused frame is not counted, and the file must later hold exactly the accepted ones.
    EXPECT_EQ(result, AviFull);
    ASSERT_GT(written, 0);
    // Reaching the limit is a regular end, so finishing still succeeds, and the size checked next
    // includes the index.
    ASSERT_EQ(AviFinish(w), AviOk);
    EXPECT_LE(QFileInfo(file).size(), 400 * 1000);
    EXPECT_EQ(probe(file)["nb_read_frames"].toInt(), written);
    EXPECT_EQ(decodeErrors(file), "");
}

TEST_F(AviWriterTest, FailedWriteFinishesTheFileOverWhatWasWritten)
{
    const QString file = path("full.avi");
    const std::vector<Frame> frames = makerFrames("main.h264", 1280, 720, true);
    // The size cap applies to a whole process, so it is set in a child and the test runner keeps
    // its own limits.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size cap stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // With the signal ignored, a write beyond 300000 bytes returns an error instead of ending
        // the child.
        rlimit cap{300 * 1000, 300 * 1000};
        setrlimit(RLIMIT_FSIZE, &cap);
        CAviWriter *w = AviCreate(QFile::encodeName(file).constData());
        int r = AviOk;
        // Refusals do not stop the loop, as frames ahead of the first key frame may be refused;
        // the first other result does.
        for (size_t i = 0; i < frames.size() && (r == AviOk || r == AviRejected); ++i)
            r = write(w, frames[i]);
        // After a failed write the writer takes no more frames and answers with a refusal, not
        // with the failure again.
        const int after = write(w, frames.back());
        const int finished = AviFinish(w);
        // _exit skips destructors and exit handlers; a normal return would let the child remove
        // the temporary directory the parent is about to read.
        _exit(r == AviWriteFailed && after == AviRejected && finished == AviWriteFailed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failure is reported by the frame and by the finish";
    const AviWalk walk = walkAvi(readFile(file));
    ASSERT_EQ(walk.error, "");
    EXPECT_GT(walk.totalFrames, 0u);
    // The header total must match the chunks really on disk, so the frame that failed must not be
    // counted.
    EXPECT_EQ(int(walk.totalFrames), chunkCount(walk, "00dc"));
    EXPECT_EQ(probe(file, "stream=nb_read_frames", {"-select_streams", "v:0"})["nb_read_frames"].toUInt(),
              walk.totalFrames);
    EXPECT_EQ(decodeErrors(file), "");
}

TEST_F(AviWriterTest, KilledRecordingStaysReadable)
{
    const QString file = path("killed.avi");
    const std::vector<Frame> frames = makerFrames("main.h264", 1280, 720, true);
    // The child reports its frame count through the pipe, so the parent knows how far the
    // recording had come when it was killed.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Frames at the stream's pace, the clip repeated; each video frame reported.
        ::close(pipeFds[0]);
        CAviWriter *w = AviCreate(QFile::encodeName(file).constData());
        // The child never finishes the writer or leaves the loop by itself; the parent's kill ends
        // it in the middle of recording.
        for (int32_t n = 0;; ++n) {
            const Frame &f = frames[size_t(n) % frames.size()];
            write(w, f);
            if (f.info.type == 1) {
                const int32_t count = AviVideoFrames(w);
                if (::write(pipeFds[1], &count, sizeof count) != sizeof count)
                    _exit(1);
                // 40 ms for each video frame is 25 frames a second, so losses counted in frames
                // can be read as time.
                usleep(40000);
            }
        }
    }
    ::close(pipeFds[1]);
    int32_t count = 0, last = 0;
    // 75 frames are about three seconds of recording. The parent has closed its own write end, so
    // a child that dies early ends the read instead of blocking it.
    while (last < 75 && read(pipeFds[0], &count, sizeof count) == sizeof count)
        last = count;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ::close(pipeFds[0]);

    const AviWalk walk = walkAvi(readFile(file));
    ASSERT_EQ(walk.error, "");
    // The index is written only by finishing, so readers must manage here with the header and the
    // chunks alone.
    EXPECT_FALSE(walk.hasIndex);
    const int counted = probe(file, "stream=nb_read_frames", {"-select_streams", "v:0"})["nb_read_frames"].toInt();
    EXPECT_LE(counted, last);
    // 30 frames at 40 ms are 1.2 s, so a recording killed at 75 must still give at least 45.
    EXPECT_GE(counted, last - 30) << "frames up to about a second before the kill";
    EXPECT_GE(int(walk.totalFrames), last - 30);
    EXPECT_EQ(decodeErrors(file), "");

    // Repaired, with the start of a chunk the kill tore off behind the last whole one.
    {
        QFile torn(file);
        ASSERT_TRUE(torn.open(QIODevice::Append));
        // The size field is little-endian 0x1000, so the chunk claims 4096 bytes and only 100
        // follow. The explicit length of 8 is needed because the literal contains zero bytes.
        torn.write(QByteArray("00dc\x00\x10\x00\x00", 8) + QByteArray(100, 'x'));
    }
    const qint64 tornSize = QFileInfo(file).size();
    ASSERT_EQ(AviRepair(QFile::encodeName(file).constData()), AviOk);
    const AviWalk repaired = walkAvi(readFile(file));
    ASSERT_EQ(repaired.error, "");
    EXPECT_EQ(repaired.flags, 0x910u);
    ASSERT_TRUE(repaired.hasIndex);
    EXPECT_LT(repaired.dataEnd, tornSize) << "the torn chunk is cut off";
    ASSERT_EQ(repaired.index.size(), repaired.chunks.size());
    for (size_t i = 0; i < repaired.index.size(); ++i) {
        EXPECT_EQ(repaired.index[i].offset, repaired.chunks[i].offset) << i;
        EXPECT_EQ(repaired.index[i].size, repaired.chunks[i].size) << i;
    }
    // A recording begins with a key frame, so the first rebuilt entry must carry the key flag.
    EXPECT_EQ(int(repaired.index.front().flags), 0x10);
    const int videoChunks = chunkCount(repaired, "00dc");
    // Repair counts the whole chunks it finds, which may be more than a reader got from the
    // unfinished file, but never fewer.
    EXPECT_GE(videoChunks, counted);
    EXPECT_EQ(int(repaired.totalFrames), videoChunks);
    EXPECT_EQ(probe(file, "stream=nb_read_frames", {"-select_streams", "v:0"})["nb_read_frames"].toInt(), videoChunks);
    EXPECT_EQ(probe(file, "stream=nb_frames", {"-select_streams", "a:0"})["nb_frames"].toInt(),
              chunkCount(repaired, "01wb"));
    EXPECT_EQ(decodeErrors(file), "");
    // Kept to show that a second repair changes no byte.
    const QByteArray finished = readFile(file);
    EXPECT_EQ(AviRepair(QFile::encodeName(file).constData()), AviOk) << "a finished file";
    EXPECT_EQ(readFile(file), finished) << "is left as it is";
}

TEST_F(AviWriterTest, RepairLeavesWhatIsNoRecordingAlone)
{
    const struct
    {
        const char *name;
        // The text is 22 * 200 = 4400 bytes, longer than the 2048-byte header block, so it is not
        // refused for its length. The last case has the right first four bytes and nothing after
        // them.
        QByteArray bytes;
    } cases[] = {{"placeholder of a recording without key frame", QByteArray(2048, '\0')},
                 {"text", QByteArray("not a recording at all").repeated(200)},
                 {"short", QByteArray("RIFF")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString(c.name) + ".avi");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(AviRepair(QFile::encodeName(file).constData()), AviRejected);
        // A refusal must come before any write, so the content is compared byte for byte.
        EXPECT_EQ(readFile(file), c.bytes);
    }
    EXPECT_EQ(AviRepair(QFile::encodeName(path("missing.avi")).constData()), AviRejected);
}

TEST(AlawToPcm16, MatchesFfmpegOnTheFleetAudioOfAnyLength)
{
    const QByteArray alaw = readFile(clipPath("audio.alaw"));
    ASSERT_GT(alaw.size(), 4000);
    QByteArray reference;
    run("ffmpeg",
        {"-v", "error", "-f", "alaw", "-ar", "8000", "-ac", "1", "-i", clipPath("audio.alaw"), "-f", "s16le", "-"},
        &reference);
    // Each A-law byte becomes one 16-bit sample, so the reference has twice the bytes. This also
    // stops the test when ffmpeg delivered nothing.
    ASSERT_EQ(reference.size(), alaw.size() * 2);
    std::vector<int16_t> pcm(size_t(alaw.size()));
    int32_t bytes = 0;
    AlawToPcm16(reinterpret_cast<const uint8_t *>(alaw.constData()), int32_t(alaw.size()), pcm.data(), &bytes);
    // The count handed back is in bytes, not samples.
    EXPECT_EQ(bytes, alaw.size() * 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(pcm.data()), bytes), reference);
}

TEST_F(AviWriterTest, LongAudioFramesAreWrittenWhole)
{
    const QString file = path("audio.avi");
    CAviWriter *w = AviCreate(QFile::encodeName(file).constData());
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(write(w, synthetic(PrivateFrame::KeyFrame, 500)), AviOk);
    const QByteArray alaw = readFile(clipPath("audio.alaw")).left(3000);
    Frame audio = synthetic(PrivateFrame::AudioFrame, 3000);
    // The first 8 bytes are the audio header, which already states a payload of 3000; only the
    // filling is exchanged for real samples.
    audio.bytes = audio.bytes.left(8) + alaw;
    ASSERT_EQ(write(w, audio), AviOk);
    ASSERT_EQ(AviFinish(w), AviOk);
    const QByteArray bytes = readFile(file);
    const AviWalk walk = walkAvi(bytes);
    ASSERT_EQ(walk.error, "");
    ASSERT_EQ(walk.chunks.size(), 2u);
    EXPECT_EQ(walk.chunks[1].id, "01wb");
    // 3000 A-law bytes become 6000 bytes of PCM in a single chunk, neither cut nor split.
    ASSERT_EQ(walk.chunks[1].size, 6000u);
    std::vector<int16_t> pcm(3000);
    int32_t n = 0;
    AlawToPcm16(reinterpret_cast<const uint8_t *>(alaw.constData()), 3000, pcm.data(), &n);
    EXPECT_EQ(bytes.mid(2044 + walk.chunks[1].offset + 8, 6000),
              QByteArray(reinterpret_cast<const char *>(pcm.data()), 6000));
}
