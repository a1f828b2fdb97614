/*
 * Runs the simulated media: live view, playback, downloads, talk, file search and camera movement.
 * Each start call goes through deviceFor, builds a Stream with its Streamer parameters, enters it
 * in State under a new handle and only then creates the streamer that feeds the client's
 * callbacks. State's mutex guards the map of streams, while each stream's callbackMutex guards its
 * callbacks. Stop calls, logout and cleanup take the Stream out of the map, and dropping the last
 * reference ends its thread.
 */
#include "PardixState.h"

#include "DevSimFisheye.h"
#include "FixedText.h"
#include "PrivateFrame.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstring>

using namespace pardix;

namespace {

// Besides being the frame rate given to the streamer, this converts seconds to frames: a span of
// 120 s is 3000 frames.
constexpr int Fps = 25;
constexpr size_t FileEntry = PARDIX_FILE_ENTRY_SIZE;
constexpr size_t TimeBlock = PARDIX_TIME_BLOCK_SIZE;
// Downloads run this many times faster than real time.
constexpr double DownloadSpeedUp = 8.0;

// Channels count from 0, so a device with 4 takes 0 to 3. The qMax keeps channel 0 usable on a
// device that reports none.
bool validChannel(const devsim::Device &d, int channel)
{
    return channel >= 0 && channel < qMax(1, d.channels());
}

void streamSize(int stream, int *w, int *h)
{
    *w = stream == 0 ? 1280 : 640;
    *h = stream == 0 ? 720 : 360;
}

std::shared_ptr<Stream> newStream(Stream::Kind kind, int login, int deviceId)
{
    auto s = std::make_shared<Stream>();
    s->kind = kind;
    s->login = login;
    s->deviceId = deviceId;
    return s;
}

// The handle is set before the map sees the stream, because the callbacks pass s->handle to the
// client. From here on stop calls and logout can find it.
int registerStream(const std::shared_ptr<Stream> &s)
{
    auto &st = State::get();
    std::lock_guard<std::mutex> lk(st.mutex);
    s->handle = st.newHandle();
    st.streams[s->handle] = s;
    return s->handle;
}

// Hands stream data to the client's data callback of the stream.
devsim::Streamer::Params dataParams(Stream *s, const devsim::Device &d, int stream)
{
    // The callbacks capture a plain pointer: a shared one would make the Stream own itself through
    // its streamer and never be freed. The pointer outlasts its use because ~Stream joins the
    // streamer first.
    devsim::Streamer::Params p;
    p.video = clipOf(d, stream);
    p.audio = devsim::Clip::loadRaw(devsim::audioPath());
    streamSize(stream, &p.width, &p.height);
    // Same condition as in clipOf, so the size given fits the clip that was loaded.
    if (d.fisheye && stream == 0 && !d.mainH265) {
        p.width = p.height = devsim::FisheyeClipSize;
        // Reads the device again by id on each call, so later changes to it reach the info frames.
        p.infoFrames = [id = d.id] {
            devsim::Device now;
            return devsim::Fleet::instance().device(id, &now) ? devsim::fisheyeInfoFrames(now) : QByteArray();
        };
    }
    p.fps = Fps;
    // The lock keeps the function and its user pointer a matching pair while
    // Pardix_SetRealDataCallback replaces them. Frames go out whole, private header included.
    p.sink = [s](const uint8_t *data, size_t len, size_t, int) {
        std::lock_guard<std::mutex> lk(s->callbackMutex);
        if (s->data)
            s->data(s->handle, PARDIX_DATA_PRIVATE, data, int(len), s->dataUser);
    };
    p.progress = [s](int total, int current) {
        std::lock_guard<std::mutex> lk(s->callbackMutex);
        if (s->pos)
            s->pos(s->handle, total, current, s->posUser);
    };
    return p;
}

// The device's file with this name on the channel, searched over its record days.
bool findFile(const devsim::Device &d, int channel, const QString &name, devsim::RecordFile *out)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const auto &f : d.recordFiles(channel, now - qint64(d.recordDays + 1) * 86400, now + 86400, 0))
        if (f.name == name) {
            *out = f;
            return true;
        }
    return false;
}

// Only the channel and the name are taken from the entry, at the offsets writeFileEntry uses; the
// span comes from the device's own file, not from the entry's times.
bool entryFile(int login, const void *entry, devsim::Device *d, devsim::RecordFile *f, const char *op)
{
    if (!entry) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return false;
    }
    const int id = deviceFor(login, op);
    if (!id || !devsim::Fleet::instance().device(id, d))
        return false;
    const int channel = RecordField::getInt32(entry, FileEntry, 0);
    if (!findFile(*d, channel, RecordField::getText(entry, FileEntry, 8, 108), f)) {
        setError(PARDIX_E_NOTFOUND);
        return false;
    }
    return true;
}

// Reads channel, begin and end out of a time block. Begin takes bytes 8 to 31 and end 32 to 55,
// six words each. An empty or reversed span is refused, so on success end - begin is at least 1.
bool blockSpan(int login, const void *block, devsim::Device *d, int *channel, qint64 *begin, qint64 *end,
               const char *op)
{
    if (!block) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return false;
    }
    const int id = deviceFor(login, op);
    if (!id || !devsim::Fleet::instance().device(id, d))
        return false;
    int32_t b[6], e[6];
    for (int i = 0; i < 6; ++i) {
        b[i] = RecordField::getInt32(block, TimeBlock, 8 + 4 * size_t(i));
        e[i] = RecordField::getInt32(block, TimeBlock, 32 + 4 * size_t(i));
    }
    *channel = RecordField::getInt32(block, TimeBlock, 0);
    *begin = localSeconds(b);
    *end = localSeconds(e);
    if (!validChannel(*d, *channel) || *end <= *begin) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return false;
    }
    return true;
}

int startPlayback(int login, const devsim::Device &d, int channel, qint64 begin, qint64 end, Pardix_DataCallback data,
                  void *dataUser, Pardix_PosCallback pos, void *posUser)
{
    auto s = newStream(Stream::Playback, login, d.id);
    s->channel = channel;
    s->data = data;
    s->dataUser = dataUser;
    s->pos = pos;
    s->posUser = posUser;
    s->spanSeconds = end - begin;
    auto p = dataParams(s.get(), d, 0);
    if (!p.video) {
        setError(PARDIX_E_NOTFOUND);
        return 0;
    }
    // A record file covers its span: the clip loops for span x frame rate frames.
    s->totalFrames = int(s->spanSeconds * Fps);
    p.mode = devsim::Streamer::Playback;
    p.totalFrames = s->totalFrames;
    p.baseTime = begin;
    p.pace = devsim::Fleet::instance().timeScale();
    // Registered first so that the handle exists when the first frame comes. Holding callbackMutex
    // while the streamer is made keeps the client's callbacks waiting until s->streamer is
    // assigned.
    const int h = registerStream(s);
    std::lock_guard<std::mutex> lk(s->callbackMutex);
    s->streamer = std::make_unique<devsim::Streamer>(p);
    return h;
}

int startDownload(int login, const devsim::Device &d, int channel, qint64 begin, qint64 end, const QString &path,
                  Pardix_PosCallback pos, void *user)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.absoluteDir().exists()) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    auto s = newStream(Stream::Download, login, d.id);
    s->channel = channel;
    s->pos = pos;
    s->posUser = user;
    // From here the Stream owns the file: when a later step returns early, s goes and ~Stream
    // closes it.
    s->file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!s->file) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    auto p = dataParams(s.get(), d, 0);
    if (!p.video) {
        setError(PARDIX_E_NOTFOUND);
        return 0;
    }
    p.audio.reset();
    s->spanSeconds = end - begin;
    s->totalFrames = int(s->spanSeconds * Fps);
    p.mode = devsim::Streamer::Download;
    p.totalFrames = s->totalFrames;
    p.baseTime = begin;
    // Dividing the pace by 8 makes a span that plays back in 80 s download in about 10 s.
    p.pace = devsim::Fleet::instance().timeScale() / DownloadSpeedUp;
    // The device's record files are elementary streams: the frames without
    // their private headers.
    Stream *raw = s.get();
    // Replaces the sink that calls the client. Of a 1040 byte frame with a 40 byte header, the
    // last 1000 bytes are written.
    p.sink = [raw](const uint8_t *data, size_t len, size_t headerSize, int) {
        std::fwrite(data + headerSize, 1, len - headerSize, raw->file);
    };
    // Copied out first, since p.progress is about to be replaced by a function that still has to
    // call it.
    auto progress = p.progress;
    p.progress = [raw, progress](int total, int current) {
        // Flushing before the client hears of it lets a client that opens the file in this
        // callback see all that was written.
        if (current < 0)
            std::fflush(raw->file);
        progress(total, current);
    };
    const int h = registerStream(s);
    std::lock_guard<std::mutex> lk(s->callbackMutex);
    s->streamer = std::make_unique<devsim::Streamer>(p);
    return h;
}

// Begin fills bytes 116 to 147 and end 148 to 179, each as eight words in local time.
void writeFileEntry(uint8_t *e, const devsim::RecordFile &f)
{
    RecordField::setInt32(e, FileEntry, 0, f.channel);
    RecordField::setInt32(e, FileEntry, 4, f.sizeKB);
    RecordField::setText(e, FileEntry, 8, 108, f.name);
    int32_t b[8], en[8];
    toDateTime8(f.begin, b, false);
    toDateTime8(f.end, en, false);
    for (int i = 0; i < 8; ++i) {
        RecordField::setInt32(e, FileEntry, 116 + 4 * size_t(i), b[i]);
        RecordField::setInt32(e, FileEntry, 148 + 4 * size_t(i), en[i]);
    }
    RecordField::setInt32(e, FileEntry, 180, f.kind);
}

// The kind must match, so a talk handle given to Pardix_StopPlayBack is refused and its stream
// runs on.
void stopStream(int handle, Stream::Kind kind, int *ok)
{
    auto s = State::get().stream(handle);
    if (!s || s->kind != kind) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        *ok = 0;
        return;
    }
    // Only the map's reference goes here. s still holds the Stream, whose thread is joined when
    // the last reference is dropped, normally s at return, with State's mutex free.
    State::get().take(handle);
    *ok = 1;
}

} // namespace

extern "C" {

int Pardix_RealPlay(int login, const void *client)
{
    if (!client) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    const int id = deviceFor(login, "realplay");
    devsim::Device d;
    if (!id || !devsim::Fleet::instance().device(id, &d))
        return 0;
    const int channel = RecordField::getInt32(client, 20, 0);
    const int stream = RecordField::getInt32(client, 20, 4);
    if (!validChannel(d, channel) || stream < 0 || stream > 1) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    auto s = newStream(Stream::RealPlay, login, id);
    s->channel = channel;
    s->stream = stream;
    auto p = dataParams(s.get(), d, stream);
    if (!p.video) {
        setError(PARDIX_E_NOTFOUND);
        return 0;
    }
    p.mode = devsim::Streamer::Live;
    p.followClock = true;
    // With followClock the base is the offset of the device's clock; playback puts an absolute
    // start time here instead.
    p.baseTime = d.clockOffset;
    const int h = registerStream(s);
    std::lock_guard<std::mutex> lk(s->callbackMutex);
    s->streamer = std::make_unique<devsim::Streamer>(p);
    return h;
}

int Pardix_SetRealDataCallback(int play, Pardix_DataCallback callback, void *user)
{
    auto s = State::get().stream(play);
    if (!s || s->kind != Stream::RealPlay) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    // Waits for a callback in progress, so the old function is no longer running once this
    // returns. A null callback stops the delivery while the stream goes on.
    std::lock_guard<std::mutex> lk(s->callbackMutex);
    s->data = callback;
    s->dataUser = user;
    return 1;
}

int Pardix_StopRealPlay(int play, int)
{
    int ok = 0;
    stopStream(play, Stream::RealPlay, &ok);
    return ok;
}

// Having no matching live stream is still a success. Errors forced for "realplay" apply here too.
int Pardix_MakeKeyFrame(int login, int channel, int stream)
{
    if (!deviceFor(login, "realplay"))
        return 0;
    auto &st = State::get();
    std::lock_guard<std::mutex> lk(st.mutex);
    for (auto &kv : st.streams) {
        auto &s = *kv.second;
        if (s.kind == Stream::RealPlay && s.login == login && s.channel == channel && s.stream == stream && s.streamer)
            s.streamer->seekFrame(0); // the clip starts with a key frame
    }
    return 1;
}

static int ptz(int login, int channel, int command, int stop, int value = 0)
{
    const int id = deviceFor(login, "control");
    devsim::Device d;
    if (!id || !devsim::Fleet::instance().device(id, &d))
        return 0;
    if (!validChannel(d, channel)) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    devsim::Fleet::instance().recordPtz({id, channel, command, stop, value});
    return 1;
}

int Pardix_PTZControl(int login, int channel, int command, int stop, int value)
{
    return ptz(login, channel, command, stop, value);
}
// values needs at least four words: the first is the value, and the low byte of the fourth is the
// stop flag, so 0x101 counts as 1.
int Pardix_PTZControlBlock(int login, int channel, const int32_t *values)
{
    // The block form is the maker's command 31.
    return values ? ptz(login, channel, 31, values[3] & 0xFF, values[0]) : 0;
}
int Pardix_PTZControlEx(int login, int channel, int command, int value, int, int, int stop)
{
    return ptz(login, channel, command, stop, value);
}

int Pardix_FindFile(int login, const void *block, void *buffer, int bytes, int *count, int)
{
    devsim::Device d;
    int channel;
    qint64 begin, end;
    if (!buffer || !count || bytes < int(FileEntry)) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    if (!blockSpan(login, block, &d, &channel, &begin, &end, "findfile"))
        return 0;
    const int type = RecordField::getInt32(block, TimeBlock, 4);
    const auto files = d.recordFiles(channel, begin, end, type);
    // Room is the smaller of the page limit and the whole entries that fit: a buffer of two and a
    // half entries gets at most 2. Files beyond that are left out, and *count gives only what was
    // written.
    const int room = qMin(PARDIX_FILES_PER_PAGE, bytes / int(FileEntry));
    const int n = qMin(room, int(files.size()));
    auto *out = static_cast<uint8_t *>(buffer);
    std::memset(out, 0, size_t(n) * FileEntry);
    for (int i = 0; i < n; ++i)
        writeFileEntry(out + size_t(i) * FileEntry, files[i]);
    *count = n;
    return 1;
}

int Pardix_PlayBackByFile(int login, const void *entry, Pardix_PosCallback pos, Pardix_DataCallback data, void *user)
{
    devsim::Device d;
    devsim::RecordFile f;
    if (!entryFile(login, entry, &d, &f, "playback"))
        return 0;
    return startPlayback(login, d, f.channel, f.begin, f.end, data, user, pos, user);
}

int Pardix_PlayBackByTime(int login, const void *block, Pardix_DataCallback data, void *dataUser,
                          Pardix_PosCallback pos, void *posUser)
{
    devsim::Device d;
    int channel;
    qint64 begin, end;
    if (!blockSpan(login, block, &d, &channel, &begin, &end, "playback"))
        return 0;
    return startPlayback(login, d, channel, begin, end, data, dataUser, pos, posUser);
}

int Pardix_DownloadByFile(int login, const void *entry, const char *savePath, Pardix_PosCallback pos, void *user, int)
{
    devsim::Device d;
    devsim::RecordFile f;
    if (!savePath || !entryFile(login, entry, &d, &f, "download"))
        return 0;
    return startDownload(login, d, f.channel, f.begin, f.end, QString::fromUtf8(savePath), pos, user);
}

int Pardix_DownloadByTime(int login, void *block, const char *savePath, int pathIsFolder, Pardix_PosCallback pos,
                          void *user, int)
{
    devsim::Device d;
    int channel;
    qint64 begin, end;
    if (!savePath || !blockSpan(login, block, &d, &channel, &begin, &end, "download"))
        return 0;
    QString path = QString::fromUtf8(savePath);
    if (pathIsFolder) {
        // The name fits the 32 bytes the block has for it.
        const QString name = QStringLiteral("ch%1_%2.h264")
                                 .arg(channel + 1, 2, 10, QLatin1Char('0'))
                                 .arg(QDateTime::fromSecsSinceEpoch(begin).toString(QStringLiteral("yyyyMMddHHmmss")));
        // The chosen name is handed back in the caller's block, which is why block is not const
        // here. Channel 0 begins it with ch01, and 4 + 1 + 14 + 5 gives 24 characters.
        RecordField::setText(block, TimeBlock, 56, 32, name);
        path = QDir(path).filePath(name);
    }
    return startDownload(login, d, channel, begin, end, path, pos, user);
}

int Pardix_StopPlayBack(int handle)
{
    int ok = 0;
    stopStream(handle, Stream::Playback, &ok);
    return ok;
}

int Pardix_StopDownload(int handle)
{
    int ok = 0;
    stopStream(handle, Stream::Download, &ok);
    return ok;
}

int Pardix_PlayBackControl(int handle, int action, int value, int)
{
    auto s = State::get().stream(handle);
    if (!s || s->kind != Stream::Playback || !s->streamer) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    switch (action) {
    case PARDIX_PLAY_PAUSE:
        s->streamer->setPaused(true);
        return 1;
    case PARDIX_PLAY_RESUME:
        s->streamer->setPaused(false);
        return 1;
    case PARDIX_PLAY_SEEK:
        if (value < 0 || s->spanSeconds <= 0 || value > s->spanSeconds) {
            setError(PARDIX_E_ILLEGAL_PARAM);
            return 0;
        }
        // value counts seconds from the start, so 60 seeks to frame 1500.
        s->streamer->seekFrame(int(qint64(value) * Fps));
        return 1;
    case PARDIX_PLAY_SLOW:
        // Slow and fast share one signed speed, so the later call replaces the earlier. Steps are
        // limited to 4: a slow value of 9 becomes -4.
        s->streamer->setSpeed(-qBound(0, value, 4));
        return 1;
    case PARDIX_PLAY_FAST:
        s->streamer->setSpeed(qBound(0, value, 4));
        return 1;
    default:
        setError(PARDIX_E_SDK_NOTSUPPORT);
        return 0;
    }
}

// Carries the device's sound to the client; the client's own sound comes in through
// Pardix_SendTalkData under the same handle.
int Pardix_StartTalk(int login, Pardix_TalkCallback callback, void *user)
{
    const int id = deviceFor(login, "talk");
    if (!id)
        return 0;
    auto s = newStream(Stream::Talk, login, id);
    s->talk = callback;
    s->talkUser = user;
    devsim::Streamer::Params p;
    p.audio = devsim::Clip::loadRaw(devsim::audioPath());
    if (!p.audio) {
        setError(PARDIX_E_NOTFOUND);
        return 0;
    }
    p.fps = Fps;
    Stream *raw = s.get();
    p.sink = [raw](const uint8_t *data, size_t len, size_t, int) {
        std::lock_guard<std::mutex> lk(raw->callbackMutex);
        if (raw->talk)
            raw->talk(raw->handle, reinterpret_cast<const char *>(data), int(len), 0, raw->talkUser);
    };
    const int h = registerStream(s);
    std::lock_guard<std::mutex> lk(s->callbackMutex);
    s->streamer = std::make_unique<devsim::Streamer>(p);
    return h;
}

// The buffer must hold exactly one audio frame: a 40 byte header announcing 320 bytes needs length
// 360. The call does not pass deviceFor, so the answer delay and forced errors applied there have
// no effect here.
int Pardix_SendTalkData(int voice, const char *buffer, int length)
{
    auto s = State::get().stream(voice);
    PrivateFrame::Parsed parsed;
    if (!s || s->kind != Stream::Talk || !buffer || length <= 0 ||
        !PrivateFrame::parseHeader(reinterpret_cast<const uint8_t *>(buffer), size_t(length), parsed) ||
        parsed.kind != PrivateFrame::AudioFrame || parsed.headerSize + parsed.payloadLength != size_t(length)) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    devsim::Fleet::instance().update(s->deviceId, [&](devsim::Device &d) {
        d.talkFramesReceived += 1;
        d.talkBytesReceived += parsed.payloadLength;
        // The size is tested before appending, so the kept sound can pass 1048576 bytes by part of
        // one frame; the counters above go on counting after that.
        if (d.talkPayload.size() < (1 << 20))
            d.talkPayload.append(buffer + parsed.headerSize, int(parsed.payloadLength));
    });
    return 1;
}

int Pardix_StopTalk(int voice)
{
    int ok = 0;
    stopStream(voice, Stream::Talk, &ok);
    return ok;
}

} // extern "C"
