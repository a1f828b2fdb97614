/*
 * Runs a talk as two one-way paths that share m_voice as their switch. Each captured block goes
 * from CaptureCallback through OnCapture and BuildFrame to the connector's SendTalkData, while
 * device audio goes from VoiceCallback straight to the talk player. Start brings up the capture,
 * the player and the voice channel in that order and sets m_voice last, so both paths drop data
 * until then. Stop works from the stored vendor and handle and clears the handle only after its
 * steps succeed. The maintenance calls use only the device id and need no running talk.
 */
#include "CTalkSession.h"

#include "G711.h"
#include "ISocketInterFace.h"
#include "api/CDataCenter.h"
#include "media/CDecodeChannelManager.h"
#include "media/LiveDevices.h"

#include <QDebug>

#include <cstring>

namespace {

constexpr int kLoggedIn = 2;
constexpr int kCaptureBits = 16;
constexpr int kCaptureRate = 8000;

// Writes the 8 bytes in front of each payload. The payload length is stored low byte first in
// bytes 6 and 7: 320 bytes (0x0140) become 0x40, 0x01. The length excludes the header itself.
void PutHeader(uint8_t *out, uint8_t code, uint8_t format, int payload)
{
    out[0] = 0x00;
    out[1] = 0x00;
    out[2] = 0x01;
    out[3] = code;
    out[4] = format;
    out[5] = 0x02;
    out[6] = uint8_t(payload & 0xFF);
    out[7] = uint8_t((payload >> 8) & 0xFF);
}

} // namespace

CTalkSession::CTalkSession(const QString &name, int32_t deviceId) : CDeviceSession(name, deviceId) {}

CTalkSession::~CTalkSession()
{
    Stop();
}

// Two input bytes make one output byte, so out needs inputBytes / 2 bytes: 640 bytes in give 320
// out. An odd last byte is ignored, and outputLength may be null.
int CTalkSession::EncodeAlaw(const int16_t *samples, uint8_t *out, int inputBytes, int *outputLength)
{
    const int n = inputBytes / 2;
    for (int i = 0; i < n; ++i)
        out[i] = G711::Alaw(samples[i]);
    if (outputLength)
        *outputLength = n;
    return 1;
}

int CTalkSession::EncodeUlaw(const int16_t *samples, uint8_t *out, int inputBytes, int *outputLength)
{
    const int n = inputBytes / 2;
    for (int i = 0; i < n; ++i)
        out[i] = G711::Ulaw(samples[i]);
    if (outputLength)
        *outputLength = n;
    return 1;
}

int CTalkSession::BuildFrame(uint8_t *block, int length, uint8_t *out) const
{
    // Clears the whole send buffer, not just the frame, so out must hold kSendBufferSize bytes
    // even for a short block or the silent mode.
    std::memset(out, 0, kSendBufferSize);
    // A block never fills more than the send buffer.
    const int room = kSendBufferSize - kFrameHeaderSize;
    switch (m_mode.load()) {
    case ModeRaw8:
    case ModeRaw8Too: {
        const int n = length < room ? length : room;
        // The addition wraps within a byte, which flips its top bit: 0x00 becomes 0x80 and 0x80
        // becomes 0x00.
        for (int i = 0; i < n; ++i)
            block[i] = uint8_t(block[i] + 128);
        PutHeader(out, 0xF0, m_formatBits == 16 ? 0x0C : 0x07, n);
        std::memcpy(out + kFrameHeaderSize, block, size_t(n));
        return n + kFrameHeaderSize;
    }
    case ModeAlaw:
    case ModeUlaw: {
        int n = 0;
        // The limit is twice the room because encoding halves the data: up to 8176 input bytes fit
        // the 4088 bytes behind the header. A 640-byte block gives a 328-byte frame here, but 648
        // bytes in the raw modes.
        const int bytes = length < 2 * room ? length : 2 * room;
        const auto *samples = reinterpret_cast<const int16_t *>(block);
        const bool alaw = m_mode.load() == ModeAlaw;
        if (alaw)
            EncodeAlaw(samples, out + kFrameHeaderSize, bytes, &n);
        else
            EncodeUlaw(samples, out + kFrameHeaderSize, bytes, &n);
        PutHeader(out, alaw ? 0xFA : 0xF0, alaw ? 0x0E : 0x0A, n);
        return n + kFrameHeaderSize;
    }
    default:
        return 0;
    }
}

bool CTalkSession::Start()
{
    Halvo_DeviceInfo record;
    if (!LiveDevices::Find(DeviceId(), record))
        return false;
    const int vendor = record.Vendor;
    ISocketInterFace *socket = GetSocketInterFace(0, vendor);
    CDataCenter *dc = CDataCenter::Existing();
    if (!socket || !dc || dc->GetDeviceLoginStatus(DeviceId()) != kLoggedIn)
        return false;
    CDecodeChannelManager *media = CDecodeChannelManager::Instance();
    // Stored before the capture starts, because OnCapture picks its connector by this value on
    // another thread.
    m_vendor.store(vendor);
    if (!media->startTalkCapture(&CTalkSession::CaptureCallback, kCaptureBits, kCaptureRate, kCaptureBlockBytes, this,
                                 vendor))
        return false;
    // From here on a failing step must undo the earlier ones, or the capture would keep running
    // with this session as its user pointer although Start returned false.
    if (!media->openTalkPlayer(m_playerPort, vendor)) {
        media->stopTalkCapture(vendor);
        return false;
    }
    uint8_t format[16] = {};
    const int voice = socket->StartTalk(record.LoginHandle, format, &CTalkSession::VoiceCallback, this);
    if (voice <= 0) {
        media->closeTalkPlayer(m_playerPort, vendor);
        media->stopTalkCapture(vendor);
        return false;
    }
    m_record = record;
    // Opens both paths: until this store OnCapture returns early and VoiceCallback finds no
    // matching handle, so audio arriving while StartTalk is still running is dropped.
    m_voice.store(voice);
    return true;
}

bool CTalkSession::Stop()
{
    // A running talk is stopped with the vendor it started with, also when
    // the device has been removed meanwhile: the capture must not go on
    // calling a session that may be deleted next.
    const int voice = m_voice.load();
    if (voice > 0) {
        const int vendor = m_vendor.load();
        CDecodeChannelManager *media = CDecodeChannelManager::Instance();
        // The capture is stopped first so that no new blocks are sent while the voice channel
        // closes. On failure m_voice keeps its handle, and a later Stop tries again.
        if (!media->stopTalkCapture(vendor))
            return false;
        media->closeTalkPlayer(m_playerPort, vendor);
        ISocketInterFace *socket = GetSocketInterFace(0, vendor);
        if (socket && !socket->StopTalk(voice, 0))
            return false;
        m_voice.store(0);
    }
    std::memset(&m_record, 0, sizeof m_record);
    return true;
}

void CTalkSession::CaptureCallback(const uint8_t *block, int32_t length, void *user)
{
    if (user && block && length > 0)
        static_cast<CTalkSession *>(user)->OnCapture(block, length);
}

void CTalkSession::OnCapture(const uint8_t *block, int length)
{
    // Read once, so the check and the send below use the same handle even if Stop clears it in
    // between.
    const int voice = m_voice.load();
    if (voice <= 0)
        return;
    ISocketInterFace *socket = GetSocketInterFace(0, m_vendor.load());
    if (!socket)
        return;
    // Allocated on the first block sent and then reused, so a session that never talks carries no
    // buffer.
    if (!m_sendBuffer)
        m_sendBuffer = std::make_unique<uint8_t[]>(kSendBufferSize);
    // The raw modes change the block in place: work on a copy of the
    // capture's block, which the capture still owns.
    const int n = length < kSendBufferSize ? length : kSendBufferSize;
    uint8_t copy[kSendBufferSize];
    std::memcpy(copy, block, size_t(n));
    const int frame = BuildFrame(copy, n, m_sendBuffer.get());
    socket->SendTalkData(voice, reinterpret_cast<const char *>(m_sendBuffer.get()), frame);
}

void CTalkSession::VoiceCallback(int32_t voice, const char *data, int32_t length, int32_t, void *user)
{
    auto *self = static_cast<CTalkSession *>(user);
    // The handle comparison also drops late audio of an earlier talk, which would otherwise be
    // mixed into the current one.
    if (!self || !data || length <= 0 || voice != self->m_voice.load())
        return;
    CDecodeChannelManager::Instance()->inputTalkData(self->m_playerPort, self->m_vendor.load(),
                                                     reinterpret_cast<const uint8_t *>(data), length);
}

uint8_t CTalkSession::RunMaintenance(Maintenance what)
{
    // Only a known, logged-in device with a connector can be maintained;
    // anything else is reported as not done.
    Halvo_DeviceInfo record;
    // The record is looked up on every call, so the operation uses the device's current login
    // handle and not one remembered from a talk.
    if (!LiveDevices::Find(DeviceId(), record) || record.LoginHandle < 1)
        return 0;
    ISocketInterFace *socket = GetSocketInterFace(0, record.Vendor);
    if (!socket)
        return 0;
    bool ok = false;
    switch (what) {
    case Maintenance::Reboot:
        ok = socket->RebootDevice(record.LoginHandle);
        break;
    case Maintenance::ClearLog:
        ok = socket->ClearDeviceLog(record.LoginHandle);
        break;
    case Maintenance::SyncTime:
        ok = socket->SyncDeviceTime(record.LoginHandle);
        break;
    }
    return ok ? 1 : 0;
}

uint8_t CTalkSession::RebootDevice()
{
    return RunMaintenance(Maintenance::Reboot);
}

uint8_t CTalkSession::ClearDeviceLog()
{
    return RunMaintenance(Maintenance::ClearLog);
}

uint8_t CTalkSession::SyncDeviceTime()
{
    return RunMaintenance(Maintenance::SyncTime);
}
