// Local recording in the decode channel, fed with the simulated fleet's streams.
#include "DevSimClip.h"
#include "DevSimStreamer.h"
#include "HalvoClient.h"
#include "PlayerTestSupport.h"
#include "RiffWalker.h"
#include "media/CChannelRecorder.h"
#include "media/CDecodeSoftChannel.h"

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

// One call of the streamer's sink. The bytes are a copy, so a chunk outlives the buffer it was
// delivered in.
struct Chunk
{
    QByteArray bytes;
    int kind; // PrivateFrame kind
};

// The frames a simulated camera sends for a clip, framed as on the wire.
std::vector<Chunk> fleetStream(const char *clip, int width, int height, bool audio, int frames, qint64 baseTime = 0)
{
    const bool h265 = QString(clip).endsWith("265");
    devsim::Streamer::Params p;
    p.mode = devsim::Streamer::Playback; // sends audio too
    p.video = devsim::Clip::load(clipPath(clip), h265);
    if (audio)
        p.audio = devsim::Clip::loadRaw(clipPath("audio.alaw"));
    p.width = width;
    p.height = height;
    p.totalFrames = frames;
    p.pace = 0.001;
    p.baseTime = baseTime;
    std::vector<Chunk> out;
    // Guards out and finished, which the streamer's callbacks write while this function waits for
    // the end of the stream.
    std::mutex m;
    bool finished = false;
    std::condition_variable done;
    p.sink = [&](const uint8_t *data, size_t length, size_t, int kind) {
        std::lock_guard<std::mutex> lock(m);
        out.push_back({QByteArray(reinterpret_cast<const char *>(data), qsizetype(length)), kind});
    };
    p.finished = [&] {
        std::lock_guard<std::mutex> lock(m);
        finished = true;
        done.notify_all();
    };
    devsim::Streamer streamer(p);
    // Declared after the streamer, so on return the lock is released before the streamer is
    // destroyed, and a callback waiting for the mutex can still finish.
    std::unique_lock<std::mutex> lock(m);
    // After 30 seconds the wait gives up and the chunks received so far are returned, so a test
    // that needs an exact count has to check it, as the first one does with videoFrames.
    done.wait_for(lock, std::chrono::seconds(30), [&] { return finished; });
    return out;
}

// Audio and other kinds are left out, so the result can be compared with the frame count of a
// recorded video stream.
int videoFrames(const std::vector<Chunk> &chunks)
{
    int n = 0;
    for (const Chunk &c : chunks)
        n += c.kind == PrivateFrame::KeyFrame || c.kind == PrivateFrame::VideoFrame;
    return n;
}

// Makes one InputData call for each chunk, which keeps the boundaries the streamer delivered.
void feed(CDecodeChannel &channel, const std::vector<Chunk> &chunks)
{
    for (const Chunk &c : chunks)
        channel.InputData(reinterpret_cast<const uint8_t *>(c.bytes.constData()), int(c.bytes.size()));
}

// Decodes the whole file into ffmpeg's null output. At this log level stderr carries errors only,
// so an empty string is the expected result. The input options stand before -i because ffmpeg
// applies them to the input that follows.
QString decodeErrors(const QString &path, const QStringList &input = {})
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error"} + input + QStringList{"-i", path, "-f", "null", "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardError()).trimmed();
}

// Gives each test a new channel on port 60 and a temporary folder of its own. A test may destroy
// the channel itself, which is why TearDown checks the pointer first. dir is declared before
// channel, so the folder outlasts it.
class ChannelRecording : public ::testing::Test
{
protected:
    void SetUp() override { channel = std::make_unique<CDecodeSoftChannel>(60); }
    void TearDown() override
    {
        if (channel && channel->IsOpened())
            channel->CloseStream();
        channel.reset();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    std::unique_ptr<CDecodeSoftChannel> channel;
};

} // namespace

// Runs a plain and a motion recording over one stream and checks both files with ffprobe, ffmpeg
// and the RIFF walker. Both clips use the same channel, so each round has to close the stream
// before the next one opens it.
TEST_F(ChannelRecording, FleetH264ChannelsBecomeAviFilesOfWhatWasRecorded)
{
    const struct
    {
        const char *clip;
        int width, height;
    } cases[] = {{"main.h264", 1280, 720}, {"sub.h264", 640, 360}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clip);
        const std::vector<Chunk> stream = fleetStream(c.clip, c.width, c.height, true, 100);
        ASSERT_EQ(videoFrames(stream), 100);
        ASSERT_TRUE(channel->open(HalvoVendor_Korvel, true));
        const QString file = path(QString("Ch1_Cam/%1.avi").arg(c.clip));
        ASSERT_TRUE(channel->StartRecord(QFile::encodeName(file).constData())) << "creates the folder";
        EXPECT_TRUE(channel->IsRecording());
        EXPECT_STREQ(channel->GetRecordPath(), QFile::encodeName(file).constData());
        // A motion recording of the same stream from its middle.
        const QString motion = path(QString("motion-%1.avi").arg(c.clip));
        // The split counts chunks, audio included, so fewer than 60 video frames may have passed
        // when the motion recording starts.
        feed(*channel, std::vector<Chunk>(stream.begin(), stream.begin() + 60));
        ASSERT_TRUE(channel->StartMotionRecord(QFile::encodeName(motion).constData()));
        feed(*channel, std::vector<Chunk>(stream.begin() + 60, stream.end()));
        // Starts as the opposite of the expected answer, so the check below fails if StopRecord
        // leaves it unwritten.
        bool h265 = true;
        EXPECT_TRUE(channel->StopRecord(&h265));
        EXPECT_FALSE(h265);
        EXPECT_FALSE(channel->IsRecording());
        EXPECT_FALSE(channel->StopRecord(&h265)) << "nothing left to close";
        EXPECT_TRUE(channel->StopMotionRecord(&h265));

        auto v =
            probe(file, "stream=codec_name,width,height,nb_read_frames:format=duration", {"-select_streams", "v:0"});
        EXPECT_EQ(v["codec_name"], "h264");
        EXPECT_EQ(v["width"].toInt(), c.width);
        EXPECT_EQ(v["height"].toInt(), c.height);
        EXPECT_EQ(v["nb_read_frames"].toInt(), 100);
        // 100 frames in 4 seconds are 25 frames a second, 40 ms each; the tolerance is little more
        // than one frame.
        EXPECT_NEAR(v["duration"].toDouble(), 4.0, 0.05);
        EXPECT_EQ(probe(file, "stream=codec_name", {"-select_streams", "a:0"})["codec_name"], "pcm_s16le");
        EXPECT_EQ(decodeErrors(file), "");
        // The motion file starts at the first key frame after its start.
        auto firstKey = std::find_if(stream.begin() + 60, stream.end(),
                                     [](const Chunk &k) { return k.kind == PrivateFrame::KeyFrame; });
        const int fromKey = videoFrames(std::vector<Chunk>(firstKey, stream.end()));
        ASSERT_GT(fromKey, 0);
        // Makes sure that video frames lie between the motion start and the next key frame.
        // Without them the count below would also match a recorder that does not wait for a key
        // frame.
        ASSERT_LT(fromKey, videoFrames(std::vector<Chunk>(stream.begin() + 60, stream.end())));
        EXPECT_EQ(probe(motion, "stream=nb_read_frames", {"-select_streams", "v:0"})["nb_read_frames"].toInt(),
                  fromKey);
        EXPECT_EQ(decodeErrors(motion), "");
        const AviWalk walk = walkAvi(readFile(file));
        EXPECT_EQ(walk.error, "");
        EXPECT_EQ(walk.totalFrames, 100u);
        EXPECT_TRUE(walk.hasIndex);
        channel->CloseStream();
    }
}

TEST_F(ChannelRecording, MakerH265StreamEndsAsRawH265File)
{
    const std::vector<Chunk> stream = fleetStream("sub.h265", 640, 360, false, 50);
    ASSERT_TRUE(channel->open(HalvoVendor_Korvel, true));
    const QString file = path("rec.v1.avi");
    ASSERT_TRUE(channel->StartRecord(QFile::encodeName(file).constData()));
    feed(*channel, stream);
    bool h265 = false;
    EXPECT_TRUE(channel->StopRecord(&h265));
    EXPECT_TRUE(h265);
    EXPECT_FALSE(QFile::exists(file));
    // The side file next to the AVI has to be gone as well.
    EXPECT_FALSE(QFile::exists(file + ".idx"));
    const QString raw = path("rec.v1.h265");
    ASSERT_TRUE(QFile::exists(raw));
    QByteArray all;
    for (const Chunk &c : stream)
        all += c.bytes;
    EXPECT_EQ(readFile(raw), all) << "the stream bytes as delivered";
    // A raw stream has no container to recognise it by, so ffprobe is told the format.
    EXPECT_EQ(probe(raw, "stream=codec_name,width,height", {"-f", "hevc"})["codec_name"], "hevc");
}

TEST_F(ChannelRecording, OtherVendorsRecordTheRawStream)
{
    channel->SetVendorType(HalvoVendor_Hikvision);
    ASSERT_TRUE(channel->open(HalvoVendor_Hikvision, true));
    // The contents are no valid video on purpose: for this vendor the bytes must reach the file
    // unparsed. The middle chunk of 2 MiB is larger than the 1 MiB named in the check below.
    const QByteArray a(300, 'a'), b(2 * 1024 * 1024, 'b'), c(100, 'c');
    // The folder name contains ".avi" while the file name does not end in it, so a mere search of
    // the path for ".avi" would be caught by the next check.
    const QString plain = path("x.avi.d/plain.h264"), motion = path("motion.h264");
    ASSERT_TRUE(channel->StartRecord(QFile::encodeName(plain).constData()));
    EXPECT_STREQ(channel->GetRecordPath(), "") << "only an AVI path is kept";
    ASSERT_TRUE(channel->StartMotionRecord(QFile::encodeName(motion).constData()));
    EXPECT_TRUE(channel->StartRecord(QFile::encodeName(path("other.h264")).constData()))
        << "a start on a running kind keeps the running file";
    for (const QByteArray *chunk : {&a, &b, &c})
        channel->InputData(reinterpret_cast<const uint8_t *>(chunk->constData()), int(chunk->size()));
    // QFileInfo reports size 0 for a missing file too, so this holds whether or not the file was
    // created.
    EXPECT_EQ(QFileInfo(path("other.h264")).size(), 0);
    bool h265 = true;
    EXPECT_TRUE(channel->StopRecord(&h265));
    EXPECT_FALSE(h265);
    EXPECT_EQ(readFile(plain), a + b + c) << "the held chunk is written at the stop, a chunk above 1 MiB whole";
    EXPECT_TRUE(channel->StopMotionRecord(&h265));
    EXPECT_EQ(readFile(motion), a + b + c);

    // A second recording on the same channel shows that nothing held back for the first file leaks
    // into this one.
    const QString next = path("next.h264");
    ASSERT_TRUE(channel->StartRecord(QFile::encodeName(next).constData()));
    channel->InputData(reinterpret_cast<const uint8_t *>(a.constData()), int(a.size()));
    channel.reset(); // destroying the channel finishes its files
    EXPECT_EQ(readFile(next), a) << "the next file does not start with the previous file's chunk";
}

// Neither recording is stopped by hand, so an index and the full 30 frames in both files can only
// come from CloseStream.
TEST_F(ChannelRecording, ClosingTheStreamFinishesTheFiles)
{
    const std::vector<Chunk> stream = fleetStream("sub.h264", 640, 360, false, 30);
    ASSERT_TRUE(channel->open(HalvoVendor_Korvel, true));
    const QString file = path("closed.avi"), alarm = path("alarm.avi");
    ASSERT_TRUE(channel->StartRecord(QFile::encodeName(file).constData()));
    ASSERT_TRUE(channel->StartAlarmRecord(QFile::encodeName(alarm).constData()));
    feed(*channel, stream);
    channel->CloseStream();
    EXPECT_FALSE(channel->IsRecording());
    EXPECT_FALSE(channel->IsAlarmRecording());
    for (const QString &f : {file, alarm}) {
        const AviWalk walk = walkAvi(readFile(f));
        EXPECT_EQ(walk.error, "") << f.toStdString();
        EXPECT_TRUE(walk.hasIndex) << f.toStdString();
        EXPECT_EQ(walk.totalFrames, 30u) << f.toStdString();
    }
    // Here two folders, a and a/b, would have to be created, while "Ch1_Cam/..." in the first test
    // needed just one.
    EXPECT_FALSE(channel->StartRecord(QFile::encodeName(path("a/b/c.avi")).constData())) << "one folder level only";
    EXPECT_FALSE(channel->StartRecord(QByteArray(300, 'p').constData())) << "does not fit the path field";
}

// The recorder runs in a forked child, so SIGKILL ends it with no destructor or stop run, and the
// parent then examines what reached the disk.
TEST_F(ChannelRecording, KilledRecorderLeavesAFileReadableUpToAboutASecondBefore)
{
    const std::vector<Chunk> stream = fleetStream("main.h264", 1280, 720, true, 100);
    const QString file = path("killed.avi");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        CChannelRecorder recorder;
        recorder.OpenReader();
        recorder.Start(CChannelRecorder::Plain, QFile::encodeName(file).constData());
        // This loop has no way out but a failed write to the pipe or the kill, so the child does
        // not return into the test framework.
        for (int32_t sent = 0;;) {
            for (const Chunk &c : stream) {
                recorder.Feed(0, reinterpret_cast<const uint8_t *>(c.bytes.constData()), int(c.bytes.size()));
                if (c.kind == PrivateFrame::KeyFrame || c.kind == PrivateFrame::VideoFrame) {
                    ++sent;
                    // The count is sent after the frame was fed, so the parent does not hear of a
                    // frame the recorder has not been given yet.
                    if (::write(fds[1], &sent, sizeof sent) != sizeof sent)
                        _exit(1);
                    // 40 ms a frame plays the stream at 25 frames a second, so the recorder sees
                    // real time pass between frames.
                    usleep(40000);
                }
            }
        }
    }
    ::close(fds[1]);
    // The parent has closed its own copy of the write end, so read reports the end of the pipe if
    // the child dies early instead of blocking for good. Otherwise the loop runs until frame 80,
    // after about 3.2 seconds.
    int32_t sent = 0, last = 0;
    while (last < 80 && read(fds[0], &sent, sizeof sent) == sizeof sent)
        last = sent;
    kill(child, SIGKILL);
    // Reaps the child, so that it is surely gone before its file is read.
    waitpid(child, nullptr, 0);
    ::close(fds[0]);
    const AviWalk walk = walkAvi(readFile(file));
    ASSERT_EQ(walk.error, "");
    const int counted = probe(file, "stream=nb_read_frames", {"-select_streams", "v:0"})["nb_read_frames"].toInt();
    EXPECT_LE(counted, last);
    // 30 frames at 40 ms are 1.2 seconds: with last at 80, between 50 and 80 frames must be
    // readable.
    EXPECT_GE(counted, last - 30);
    EXPECT_EQ(decodeErrors(file), "");
}

TEST_F(ChannelRecording, FinishThatCannotWriteIsReportedAfterTheStop)
{
    const std::vector<Chunk> stream = fleetStream("sub.h264", 640, 360, false, 50);
    const QString file = path("capped.avi");
    // The file size limit set below holds for the whole process and, once lowered, may not be
    // raised again without privilege, so it is confined to a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CChannelRecorder recorder;
        recorder.OpenReader();
        if (!recorder.Start(CChannelRecorder::Plain, QFile::encodeName(file).constData()))
            _exit(2);
        for (const Chunk &c : stream)
            recorder.Feed(0, reinterpret_cast<const uint8_t *>(c.bytes.constData()), int(c.bytes.size()));
        // A file size cap at what is on disk now stands in for a disk that fills before the stop.
        std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit fails with an error the recorder can see;
        // by default the signal would end the child.
        const rlim_t onDisk = rlim_t(QFileInfo(file).size());
        rlimit cap{onDisk, onDisk};
        setrlimit(RLIMIT_FSIZE, &cap);
        const bool closed = recorder.Stop(CChannelRecorder::Plain, nullptr);
        // Exit code 0 means the stop closed the file and the failure was kept, 1 that either was
        // missing, and 2 that the recording did not start. _exit skips the test framework's own
        // cleanup in the child.
        _exit(closed && recorder.HasFailed(CChannelRecorder::Plain) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the stop closes the file and the failed finish stays visible";
    const AviWalk walk = walkAvi(readFile(file));
    EXPECT_EQ(walk.error, "") << "what reached the disk stays a well-formed file";
}

// Started as a process of its own by the local recording's recovery test,
// which kills it: records the fleet's sub stream, its key frames stamped from
// HALVO_TEST_RECORD_TIME on, at the stream's pace into HALVO_TEST_RECORD_PATH
// and prints the count of video frames fed, one line each.
TEST(RecordingChild, DISABLED_RecordsUntilKilled)
{
    // The DISABLED_ prefix keeps this out of ordinary runs; without a path it also skips itself
    // when disabled tests are run as well.
    const QByteArray file = qgetenv("HALVO_TEST_RECORD_PATH");
    if (file.isEmpty())
        GTEST_SKIP() << "run by the recovery test only";
    const std::vector<Chunk> stream =
        fleetStream("sub.h264", 640, 360, false, 100, qgetenv("HALVO_TEST_RECORD_TIME").toLongLong());
    CChannelRecorder recorder;
    recorder.OpenReader();
    ASSERT_TRUE(recorder.Start(CChannelRecorder::Plain, file.constData()));
    // The 100 frames are fed again and again, so their stamps start over with each pass.
    for (int sent = 0;;) {
        for (const Chunk &c : stream) {
            recorder.Feed(0, reinterpret_cast<const uint8_t *>(c.bytes.constData()), int(c.bytes.size()));
            if (c.kind == PrivateFrame::KeyFrame || c.kind == PrivateFrame::VideoFrame) {
                std::printf("%d\n", ++sent);
                // Output to a pipe is buffered in blocks, and a killed process loses its buffer.
                // The flush lets the reader see each count at once.
                std::fflush(stdout);
                usleep(40000);
            }
        }
    }
}
