/*
 * Decodes one port by passing each call to one of three player libraries, picked by m_vendorType,
 * which open and OpenFile set and later calls rely on. The usual order is open or OpenFile,
 * StartPreview, InputData for a stream, then Stop and CloseStream or CloseFile. InputData also
 * feeds the recorder and the byte counter. The player's draw callback comes back through OnDraw,
 * which turns the counters into rates and calls the client's draw function.
 */
#include "CDecodeSoftChannel.h"

#include "Dhplay.h"
#include "HalvoClient.h"
#include "MediaLog.h"
#include "Ostrel.h"
#include "PlayCtrl.h"
#include "api/CDataCenter.h"
#include "api/ClientHelpers.h"
#include "api/DrawCallbackTable.h"

#include <QDateTime>
#include <QDebug>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int kMakerStreamBuffer = 1024000;
constexpr int kVendorStreamBuffer = 4096000;
// About 33.75 MiB, allocated for each Hikvision picture and freed when CapturePicture returns.
constexpr int kHikBmpBuffer = 35389440;
constexpr int kDisplayBuffers = 8;

// The stream header Hikvision's player expects before a pushed stream.
constexpr uint8_t kHikHeader[40] = {0x34, 0x48, 0x4B, 0x48, 0xFE, 0xB3, 0xD0, 0xD6, 0x08, 0x03, 0x04, 0x20, 0x00, 0x00,
                                    0x00, 0x00, 0x03, 0x10, 0x01, 0x10, 0x01, 0x10, 0x10, 0x00, 0x80, 0x3E, 0x00, 0x00,
                                    0x60, 0x01, 0x20, 0x01, 0x11, 0x10, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};

enum : int
{
    kHik = HalvoVendor_Hikvision,
    kDahua = HalvoVendor_Dahua,
    kNone = 4,
    kRaw5 = 5,
    kRaw6 = 6,
    kNull = 7,
};

// The maker's devices and their protocol variants.
bool IsMaker(int v)
{
    // Ids 5 and 6 stay out of this test. The two wider tests below add them for the operations
    // that take them; adding them here would also send them to the sound, colour and seek calls.
    return v == 0 || v == 1 || v == 8 || v == 9 || v == 10;
}
bool IsMakerOr5(int v)
{
    return IsMaker(v) || v == kRaw5;
}
bool IsMakerOr56(int v)
{
    return IsMakerOr5(v) || v == kRaw6;
}

int64_t NowMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so a measured period cannot turn
    // negative or stretch.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

CDecodeSoftChannel::CDecodeSoftChannel(int port) : CDecodeChannel(port) {}

CDecodeSoftChannel::~CDecodeSoftChannel()
{
    // The player keeps the channel as the user value of its callbacks; a
    // released channel must not be called back.
    Ostrel_SetDecodeCallBack(m_port, nullptr, nullptr);
    Ostrel_SetDrawCallBack(m_port, nullptr, nullptr);
    Ostrel_SetInfoFrameCallBack_V2(m_port, nullptr, nullptr);
    // The record files are finished with the recorder.
    TearDownRenderThread();
}

void CDecodeSoftChannel::ResetStatistics()
{
    // The zero in m_windowDraws is what matters most: it makes the next CountDraw take its own
    // time as the start of a new period.
    m_windowStart = 0;
    m_windowBytes = 0;
    m_windowDraws = 0;
    m_bitRate = 0;
    m_lastLength = 0;
    m_windowFrames = 0;
    m_frameRate = 0;
}

bool CDecodeSoftChannel::SetDecodeMode(bool batchOpen)
{
    // The vendor id is not looked at, so the call reaches the maker's player whatever the channel
    // has open.
    return Ostrel_SetDecodeMode(m_port, batchOpen ? 2 : 1) != 0;
}

bool CDecodeSoftChannel::SetDisplayRegion(uintptr_t, int fromX, int fromY, int toX, int toY, int, int, bool enable)
{
    const int v = m_vendorType;
    if (IsMaker(v)) {
        const Ostrel_Rect rect{fromX, fromY, toX, toY};
        // A disabled region goes to the player as a null rectangle, and the coordinates are passed
        // on unscaled.
        return Ostrel_SetDisplayRegion(m_port, 0, enable ? &rect : nullptr, m_playWnd, enable) != 0;
    }
    if (v == kDahua) {
        // They stay 0 if the player reports no size, and the scaled rectangle below is then empty.
        int width = 0, height = 0;
        Dhplay_GetPictureSize(m_port, &width, &height);
        Dhplay_Rect rect{0, 0, 0, 0};
        if (enable)
            rect = {fromX, fromY, toX, toY};
        else if (fromX == 0 && fromY == 0 && toX == 8192 && toY == 8192) {
            // Switching off with the full 0..8192 range is sent as an enabled region over the
            // whole picture; switching off with other coordinates sends an empty, disabled one.
            rect = {0, 0, 8192, 8192};
            enable = true;
        }
        // Dahua's player gets picture pixels, so the 0..8192 coordinates are scaled by the picture
        // size: with a width of 1920, 4096 becomes 4096 * 1920 / 8192 = 960. The multiplication
        // comes first because the integer division would otherwise cut nearly every value to 0.
        rect = {rect.left * width / 8192, rect.top * height / 8192, rect.right * width / 8192,
                rect.bottom * height / 8192};
        Dhplay_SetDisplayRegion(m_port, 0, &rect, m_playWnd, enable);
    }
    return false;
}

bool CDecodeSoftChannel::open(int vendorType, bool realTime)
{
    // An open channel keeps its vendor and mode: a second open with other arguments succeeds
    // without applying them. CloseStream has to come first to switch.
    if (m_opened)
        return true;
    m_vendorType = vendorType;
    bool ok = false;
    if (IsMakerOr5(vendorType)) {
        const uint8_t header = 0;
        ok = Ostrel_OpenStream(m_port, &header, 1, kMakerStreamBuffer) != 0;
        if (ok)
            ok = Ostrel_SetStreamOpenMode(m_port, realTime ? OSTREL_STREAM_REALTIME : OSTREL_STREAM_FILE) != 0;
        // The matching CloseReader is in CloseStream, under the same vendor test.
        m_recorder.OpenReader();
    } else if (vendorType == kHik) {
        ok = PlayM4_OpenStream(m_port, kHikHeader, sizeof kHikHeader, kVendorStreamBuffer) != 0;
        PlayM4_SetStreamOpenMode(m_port, realTime ? 0 : 1);
    } else if (vendorType == kDahua) {
        // The mode is set before the stream is opened here, while the two other libraries get it
        // afterwards.
        Dhplay_SetStreamOpenMode(m_port, realTime ? 0 : 1);
        ok = Dhplay_OpenStream(m_port, nullptr, 0, kVendorStreamBuffer) != 0;
    } else if (vendorType == kNull) {
        // No library is involved: StartPreview and InputData later answer true for this id as
        // well.
        ok = true;
    }
    m_opened = ok;
    return ok;
}

namespace {
constexpr int kClosesPerTrim = 4;

// A stream's frames were decoded on its own thread, so they were freed into
// that thread's allocator pool, which keeps them: without a trim, the memory
// of closed windows never goes back and every open/close cycle adds more. A
// trim walks every pool (a few milliseconds), so it is made once every few
// closes: a page of windows closing pays it a few times, not once a window.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    static std::atomic<int> closes{0};
    // The counter is shared by all channels of the process and is atomic, as channels may close on
    // different threads. Each close sees its own number, so exactly one thread trims at the 4th,
    // the 8th and so on.
    if (++closes % kClosesPerTrim == 0)
        malloc_trim(0);
#endif
}
} // namespace

// Closes in the library that m_vendorType names now, so the id must still be the one the stream
// was opened with.
bool CDecodeSoftChannel::CloseStream()
{
    m_opened = false;
    // A recording ends with its stream, so its files are finished and playable.
    m_recorder.StopAll();
    const int v = m_vendorType;
    bool ok = false;
    if (IsMakerOr5(v)) {
        ok = Ostrel_CloseStream(m_port) != 0;
        m_recorder.CloseReader();
    } else if (v == kHik) {
        ok = PlayM4_CloseStream(m_port) != 0;
    } else if (v == kDahua) {
        ok = Dhplay_CloseStream(m_port) != 0;
    } else {
        // Ids without a player stream, 7 among them, end here with false; the open flag is cleared
        // and the recordings are stopped all the same.
        return false;
    }
    giveBackFreedMemory();
    return ok;
}

bool CDecodeSoftChannel::OpenFile(int vendorType, const char *path)
{
    m_vendorType = vendorType;
    // The assignment yields false, so a null path marks the channel as closed and reports failure
    // in one step.
    if (!path)
        return m_opened = false;
    // The path goes on whole: a recording's path is as long as the file
    // system lets it be, and a cut one would name another file or none.
    bool ok = false;
    // Id 6 is taken for files but not by open, so it can be played from a file only.
    if (IsMakerOr56(vendorType)) {
        Ostrel_SetFileIndexCallBack(m_port, nullptr, this);
        ok = Ostrel_OpenFile(m_port, path) != 0;
        Ostrel_GetLastError(m_port);
    } else if (vendorType == kHik) {
        ok = PlayM4_OpenFile(m_port, path) != 0;
    } else if (vendorType == kDahua) {
        Dhplay_SetFileRefCallBack(
            m_port, [](int32_t, void *) {}, this);
        ok = Dhplay_OpenFile(m_port, path) != 0;
    }
    m_opened = ok;
    return ok;
}

bool CDecodeSoftChannel::CloseFile()
{
    // Unlike CloseStream, this leaves the recorder alone and does not count towards a memory trim.
    m_opened = false;
    const int v = m_vendorType;
    if (IsMakerOr56(v))
        return Ostrel_CloseFile(m_port) != 0;
    if (v == kHik)
        return PlayM4_CloseFile(m_port) != 0;
    if (v == kDahua)
        return Dhplay_CloseFile(m_port) != 0;
    return false;
}

bool CDecodeSoftChannel::StartPreview()
{
    const int v = m_vendorType;
    if (IsMakerOr56(v)) {
        // The callbacks are registered before Ostrel_Play, so that the first frames already find
        // them. Kinds 1 and 3 ignore the two null arguments and install the channel's own
        // functions.
        SetInfoFrameCallback(1, nullptr, nullptr);
        // Looked up at each start, so a draw function registered while a preview runs is picked up
        // at the next StartPreview.
        const DrawCallbackTable::Entry entry = DrawCallbackTable::Instance().DrawEntryForPort(m_port);
        SetInfoFrameCallback(2, entry.callback, entry.user);
        SetInfoFrameCallback(3, nullptr, nullptr);
        Ostrel_SetDisplayBuffers(m_port, kDisplayBuffers);
        const bool ok = Ostrel_Play(m_port, m_playWnd) != 0;
        ProbeOpenGLOnce();
        AllowRenderThread();
        // Bytes that arrived before the preview began must not count towards its first bit rate.
        ResetStatistics();
        if (!ok)
            qCDebug(lcMedia) << "Ostrel_Play failed" << Ostrel_GetLastError(m_port);
        return ok;
    }
    if (v == kHik)
        return PlayM4_Play(m_port, m_playWnd) != 0;
    if (v == kDahua)
        return Dhplay_Play(m_port, m_playWnd) != 0;
    return v == kNull;
}

bool CDecodeSoftChannel::Stop()
{
    const int v = m_vendorType;
    if (IsMakerOr56(v)) {
        // The player is stopped before the render thread goes, since its frames are what feeds
        // that thread.
        const bool ok = Ostrel_Stop(m_port) != 0;
        TearDownRenderThread();
        ResetStatistics();
        return ok;
    }
    if (v == kHik)
        return PlayM4_Stop(m_port) != 0;
    if (v == kDahua)
        return Dhplay_Stop(m_port) != 0;
    return false;
}

bool CDecodeSoftChannel::InputData(const uint8_t *data, int length)
{
    // Counted before the player is asked, so refused data is in the bit rate too. A negative
    // length counts as 0, as the cast to unsigned would otherwise add about 4 billion.
    m_windowBytes += uint32_t(length > 0 ? length : 0);
    m_lastLength = length;
    const int v = m_vendorType;
    // The result speaks for the player alone. Id 5 matches no branch and gets false, yet its data
    // still reaches the recorder below.
    bool taken = v == kNull;
    if (IsMaker(v))
        taken = Ostrel_InputData(m_port, data, length) != 0;
    else if (v == kHik)
        taken = PlayM4_InputData(m_port, data, uint32_t(length)) != 0;
    else if (v == kDahua)
        taken = Dhplay_InputData(m_port, data, length) != 0;
    m_recorder.Feed(v, data, length);
    return taken;
}

bool CDecodeSoftChannel::OpenSound()
{
    if (IsMaker(m_vendorType))
        return Ostrel_OpenSound(m_port) != 0;
    return m_vendorType == kDahua && Dhplay_PlaySound(m_port) != 0;
}

bool CDecodeSoftChannel::CloseSound()
{
    if (IsMaker(m_vendorType))
        return Ostrel_CloseSound(m_port) != 0;
    return m_vendorType == kDahua && Dhplay_StopSound(m_port) != 0;
}

bool CDecodeSoftChannel::CapturePicture(const char *path)
{
    if (!path)
        return false;
    const int v = m_vendorType;
    if (IsMakerOr5(v))
        return Ostrel_CapturePicture(m_port, path, 0) != 0;
    if (v == kDahua)
        return Dhplay_SnapPicture(m_port, path) != 0;
    if (v != kHik)
        return false;
    // The non-throwing new turns a lack of memory into a null pointer, which ends in the failure
    // path below instead of an exception.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kHikBmpBuffer]);
    uint32_t size = 0;
    if (buffer && PlayM4_GetBMP(m_port, buffer.get(), kHikBmpBuffer, &size) && size > 0) {
        std::FILE *file = std::fopen(path, "wb");
        if (!file)
            return false;
        const bool written = std::fwrite(buffer.get(), 1, size, file) == size;
        // The file is closed first, even after a short write. The result of fclose counts because
        // buffered bytes may reach the disk only then, and a full disk can show up at that point.
        return std::fclose(file) == 0 && written;
    }
    qCDebug(lcMedia) << QString("nError == %1").arg(PlayM4_GetLastError(m_port));
    return false;
}

bool CDecodeSoftChannel::SetColor(int brightness, int contrast, int saturation, int hue)
{
    if (IsMaker(m_vendorType))
        return Ostrel_SetColor(m_port, 0, brightness, contrast, saturation, hue) != 0;
    return m_vendorType == kDahua && Dhplay_SetColor(m_port, 0, brightness, contrast, saturation, hue) != 0;
}

bool CDecodeSoftChannel::GetColor(int *brightness, int *contrast, int *saturation, int *hue)
{
    // All four pointers are required, and the values go through locals, so a failed query leaves
    // the caller's variables untouched.
    if (!brightness || !contrast || !saturation || !hue)
        return false;
    int32_t b = 0, c = 0, s = 0, h = 0;
    bool ok = false;
    if (IsMaker(m_vendorType))
        ok = Ostrel_GetColor(m_port, 0, &b, &c, &s, &h) != 0;
    else if (m_vendorType == kDahua)
        ok = Dhplay_GetColor(m_port, 0, &b, &c, &s, &h) != 0;
    if (ok) {
        *brightness = b;
        *contrast = c;
        *saturation = s;
        *hue = h;
    }
    return ok;
}

// Generates one method per use: maker ids go to the first call, Dahua to the second, and other
// ids, Hikvision included, get false. A new one-argument player step needs just one more line here
// and its declaration in the class.
#define HALVO_PLAYER_STEP(Name, MakerCall, DahuaCall)                                                                  \
    bool CDecodeSoftChannel::Name()                                                                                    \
    {                                                                                                                  \
        if (IsMaker(m_vendorType))                                                                                     \
            return MakerCall(m_port) != 0;                                                                             \
        return m_vendorType == kDahua && DahuaCall(m_port) != 0;                                                       \
    }
HALVO_PLAYER_STEP(Fast, Ostrel_Fast, Dhplay_Fast)
HALVO_PLAYER_STEP(Slow, Ostrel_Slow, Dhplay_Slow)
HALVO_PLAYER_STEP(NextFrame, Ostrel_NextFrame, Dhplay_OneByOne)
HALVO_PLAYER_STEP(PrevFrame, Ostrel_PrevFrame, Dhplay_OneByOneBack)
HALVO_PLAYER_STEP(ResetSourceBuffer, Ostrel_ResetSourceBuffer, Dhplay_ResetSourceBuffer)
#undef HALVO_PLAYER_STEP

bool CDecodeSoftChannel::Pause(bool pause)
{
    if (IsMaker(m_vendorType)) {
        // Resuming also issues Ostrel_Play on the same window again, but the result reported is
        // that of the pause call alone.
        const bool ok = Ostrel_Pause(m_port, pause ? 1 : 0) != 0;
        if (!pause)
            Ostrel_Play(m_port, m_playWnd);
        return ok;
    }
    return m_vendorType == kDahua && Dhplay_Pause(m_port, pause ? 1 : 0) != 0;
}

bool CDecodeSoftChannel::SetPlayPos(float position)
{
    if (IsMaker(m_vendorType))
        return Ostrel_SetPlayPos(m_port, position) != 0;
    return m_vendorType == kDahua && Dhplay_SetPlayPos(m_port, position) != 0;
}

float CDecodeSoftChannel::GetPlayPos()
{
    if (IsMaker(m_vendorType))
        return Ostrel_GetPlayPos(m_port);
    return m_vendorType == kDahua ? Dhplay_GetPlayPos(m_port) : 0.0f;
}

int64_t CDecodeSoftChannel::GetPlayedTime()
{
    return IsMaker(m_vendorType) ? int64_t(Ostrel_GetPlayedTime(m_port)) : 0;
}

bool CDecodeSoftChannel::ResetBuffers()
{
    // Buffer 1 is reset only if resetting buffer 3 succeeded; true means that both were.
    if (IsMaker(m_vendorType))
        return Ostrel_ResetBuffer(m_port, 3) != 0 && Ostrel_ResetBuffer(m_port, 1) != 0;
    return m_vendorType == kDahua && Dhplay_ResetBuffer(m_port, 3) != 0 && Dhplay_ResetBuffer(m_port, 1) != 0;
}

bool CDecodeSoftChannel::QueryPlayInfo(int kind, uint8_t *buffer, int length, int *outLength)
{
    // Dahua's player answers every kind itself, and the checks on kind and buffer below apply to
    // the maker's ids only.
    if (m_vendorType == kDahua)
        return Dhplay_QueryInfo(m_port, kind, buffer, length, outLength) != 0;
    if (!IsMaker(m_vendorType) || kind != 1)
        return false;
    // Set before the buffer is checked, so a caller can pass a null buffer to learn the size,
    // although that call returns false.
    if (outLength)
        *outLength = 24;
    if (!buffer || length < 24)
        return false;
    // The played time is read as seconds since the epoch and turned into local time.
    const QDateTime shown = QDateTime::fromSecsSinceEpoch(int64_t(Ostrel_GetPlayedTime(m_port)));
    if (!shown.isValid())
        return false;
    // Six 32-bit values make the 24 bytes, in the machine's byte order: a shown time of 13:07:09
    // fills the last three with 13, 7 and 9. They are copied with memcpy because the caller's
    // buffer may not be aligned for int32_t.
    const int32_t words[6] = {shown.date().year(), shown.date().month(),  shown.date().day(),
                              shown.time().hour(), shown.time().minute(), shown.time().second()};
    std::memcpy(buffer, words, sizeof words);
    return true;
}

bool CDecodeSoftChannel::StartPlayerRecord(const char *path, int type)
{
    if (!path)
        return false;
    const int v = m_vendorType;
    // The maker's player records only while a stream or file is open; the flag is tested here so
    // the call is not made otherwise.
    if (IsMaker(v))
        return m_opened && Ostrel_StartDataRecord(m_port, path, type) != 0;
    if (v == kDahua) {
        char local[512] = {};
        Utf8ToAnsi(path, local, sizeof local);
        return Dhplay_StartDataRecord(m_port, local) != 0;
    }
    if (v == kRaw5) {
        // The lock makes the test and the open one step; two starts at once could otherwise both
        // open a file and lose one handle.
        std::lock_guard<std::mutex> lock(m_recordLock);
        // A second start keeps the file already open and ignores the new path. Append mode keeps
        // what an existing file holds and adds to its end.
        if (!m_playerRecordFile)
            m_playerRecordFile = std::fopen(path, "ab+");
        return m_playerRecordFile != nullptr;
    }
    return false;
}

bool CDecodeSoftChannel::StopPlayerRecord()
{
    const int v = m_vendorType;
    if (IsMaker(v))
        return Ostrel_StopDataRecord(m_port) != 0;
    if (v == kDahua)
        return Dhplay_StopDataRecord(m_port) != 0;
    if (v == kRaw5) {
        std::lock_guard<std::mutex> lock(m_recordLock);
        if (!m_playerRecordFile)
            return false;
        std::fclose(m_playerRecordFile);
        // Cleared so that a second stop reports false instead of closing the same file twice, and
        // so that the next start opens a new one.
        m_playerRecordFile = nullptr;
        return true;
    }
    return false;
}

int CDecodeSoftChannel::SetVendorType(int vendorType)
{
    // Changes the routing of later calls only. On an open channel a different id would send Stop
    // and CloseStream to a library that does not hold the stream.
    m_vendorType = vendorType;
    return 1;
}

bool CDecodeSoftChannel::StartRecord(const char *path)
{
    const bool started = m_recorder.Start(CChannelRecorder::Plain, path);
    if (started) {
        // Read back from the recorder instead of copied from the argument, so m_recordPath holds
        // the path the recorder itself reports. A failed start leaves the earlier one in place.
        const std::string avi = m_recorder.Path(CChannelRecorder::Plain);
        m_recordPath = avi;
    }
    return started;
}
bool CDecodeSoftChannel::StopRecord(bool *isH265)
{
    return m_recorder.Stop(CChannelRecorder::Plain, isH265);
}
bool CDecodeSoftChannel::IsRecording()
{
    return m_recorder.IsRecording(CChannelRecorder::Plain);
}
bool CDecodeSoftChannel::StartMotionRecord(const char *path)
{
    // Motion, alarm and plain recordings are told apart by their kind alone, so each stop and
    // query must pass the same kind as its start.
    return m_recorder.Start(CChannelRecorder::Motion, path);
}
bool CDecodeSoftChannel::StopMotionRecord(bool *isH265)
{
    return m_recorder.Stop(CChannelRecorder::Motion, isH265);
}
bool CDecodeSoftChannel::IsMotionRecording()
{
    return m_recorder.IsRecording(CChannelRecorder::Motion);
}
bool CDecodeSoftChannel::StartAlarmRecord(const char *path)
{
    return m_recorder.Start(CChannelRecorder::Alarm, path);
}
bool CDecodeSoftChannel::StopAlarmRecord(bool *isH265)
{
    return m_recorder.Stop(CChannelRecorder::Alarm, isH265);
}
bool CDecodeSoftChannel::IsAlarmRecording()
{
    return m_recorder.IsRecording(CChannelRecorder::Alarm);
}

bool CDecodeSoftChannel::SetVolume(uint16_t volume)
{
    if (IsMaker(m_vendorType))
        return Ostrel_SetVolume(m_port, volume) != 0;
    return m_vendorType == kDahua && Dhplay_SetVolume(m_port, volume) != 0;
}

uint16_t CDecodeSoftChannel::GetVolume()
{
    if (IsMaker(m_vendorType))
        return Ostrel_GetVolume(m_port);
    return m_vendorType == kDahua ? Dhplay_GetVolume(m_port) : 0;
}

bool CDecodeSoftChannel::GetPictureSize(int *width, int *height)
{
    if (!width || !height)
        return false;
    const int v = m_vendorType;
    // Hikvision has no branch below, so ok stays false and the caller's variables keep their
    // values.
    int32_t w = 0, h = 0;
    bool ok = false;
    // The ONVIF variant (1) reports no size.
    if (v == 0 || v == 8 || v == 9 || v == 10)
        ok = Ostrel_GetPictureSize(m_port, &w, &h) != 0;
    else if (v == kDahua)
        ok = Dhplay_GetPictureSize(m_port, &w, &h) != 0;
    if (ok) {
        *width = w;
        *height = h;
    }
    return ok;
}

bool CDecodeSoftChannel::AuxCheck(int, int, int)
{
    return false;
}

bool CDecodeSoftChannel::SetFisheyeMode(int mode)
{
    if (IsMaker(m_vendorType))
        return Ostrel_SetPlayerOption(m_port, 0, mode) != 0;
    // Other vendors get true although nothing is set, so the result does not tell whether the mode
    // took effect.
    return true;
}

bool CDecodeSoftChannel::SetFluencyLevel(int level)
{
    return IsMaker(m_vendorType) && Ostrel_SetFluency(m_port, level) != 0;
}

bool CDecodeSoftChannel::SetFileEndCallback(DecodeFileEndCallback callback, void *user)
{
    // The player gets the caller's function and user value directly, with no step through the
    // channel, so that value must stay valid for as long as the player may call.
    if (IsMaker(m_vendorType))
        return Ostrel_SetFileEndCallBack(m_port, callback, user) != 0;
    return m_vendorType == kDahua && Dhplay_SetFileEndCallBack(m_port, callback, user) != 0;
}

// Accepts a callback and drops it: no stream state is reported from this channel.
bool CDecodeSoftChannel::SetStreamStateCallback(DecodeStreamStateCallback, void *)
{
    return true;
}

int CDecodeSoftChannel::SetInfoFrameCallback(int kind, void *value, void *user)
{
    switch (kind) {
    case 1:
        return Ostrel_SetDecodeCallBack(m_port, &CDecodeSoftChannel::OnDecodedFrame, this);
    case 2:
        // Stored before OnDraw is registered, so a draw that comes at once finds the client's
        // function. The player itself only knows OnDraw and this channel.
        m_drawCallback = value;
        m_drawUser = user;
        return Ostrel_SetDrawCallBack(m_port, &CDecodeSoftChannel::OnDraw, this);
    case 3:
        return Ostrel_SetInfoFrameCallBack_V2(m_port, &CDecodeSoftChannel::OnInfoFrame, this);
    default:
        return 0;
    }
}

int CDecodeSoftChannel::SetFrameSize(int width, int height)
{
    // A refused size leaves the previous one in force. The return value is 0 for accepted and
    // refused sizes alike.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return 0;
    m_nominalWidth = width;
    m_nominalHeight = height;
    // Three bytes per pixel, zero-filled: 1920 x 1080 takes 6220800 bytes, and the largest
    // accepted size, 8192 x 8192, takes 192 MiB.
    m_frameBuffer.assign(size_t(width) * size_t(height) * 3, 0);
    return 0;
}

bool CDecodeSoftChannel::SetRenderStatus(bool on)
{
    return IsMakerOr56(m_vendorType) && Ostrel_SetPlayerOption(m_port, 1, on ? 1 : 0) != 0;
}

bool CDecodeSoftChannel::OpenQuendle()
{
    // Does only the recorder's part of open. InputData feeds the recorder for every vendor id, so
    // it can be given data without a player stream.
    m_recorder.OpenReader();
    return true;
}

bool CDecodeSoftChannel::CloseQuendle()
{
    m_recorder.CloseReader();
    return true;
}

void CDecodeSoftChannel::CountDraw()
{
    const StatisticsClock clock = m_clock.load();
    const int64_t now = clock ? clock() : NowMs();
    // True only for the first draw after ResetStatistics, because the draw count is not cleared
    // when a period ends.
    if (m_windowDraws.load() == 0)
        m_windowStart = now;
    ++m_windowDraws;
    const int64_t elapsed = now - m_windowStart.load();
    // Checked only when a draw comes, so a period may last longer than a second; both rates are
    // divided by the real elapsed time to allow for that.
    if (elapsed >= 1000) {
        // exchange reads and clears in one step, so bytes added by InputData at the same moment
        // fall into this period or the next and are not lost.
        const uint32_t bytes = m_windowBytes.exchange(0);
        const uint32_t frames = m_windowFrames.exchange(0);
        // In units of 1024 bits per second: 500000 bytes in 1000 ms give 4000000 >> 10 = 3906. The
        // 64-bit widening matters because bytes * 8 passes 32 bits from 512 MiB on.
        m_bitRate = uint32_t((uint64_t(bytes) * 8 >> 10) * 1000 / uint64_t(elapsed));
        // The division cuts off fractions: 25 frames in 1010 ms are shown as 24.
        m_frameRate = uint32_t(uint64_t(frames) * 1000 / uint64_t(elapsed));
        // The next period starts here, where its counters start empty: one
        // that started at the next draw would count a frame interval more
        // than its elapsed time (26 fps for a 25 fps stream).
        m_windowStart = now;
    }
}

void CDecodeSoftChannel::OnDraw(int32_t port, void *painter, void *user)
{
    auto *self = static_cast<CDecodeSoftChannel *>(user);
    // Ports from 256 up, the shared port 490 among them, are neither drawn by the client nor
    // counted.
    if (!self || port >= 256)
        return;
    // Loaded once into a local, so the pointer that is checked is also the one called, even if
    // SetInfoFrameCallback replaces it in between.
    auto callback = reinterpret_cast<WindowDrawCallback>(self->m_drawCallback.load());
    if (!callback)
        return;
    // Counted before the call, so the draw that completes a period already passes on the new
    // rates.
    self->CountDraw();
    callback(port, painter, reinterpret_cast<void *>(self->m_playWnd), self->m_nominalWidth, self->m_nominalHeight,
             int(self->m_frameRate.load()), int(self->m_bitRate.load()), self->m_drawUser.load());
}
