#pragma once

#include "CDeviceSession.h"
#include "HalvoClient.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// Voice talk with one device: the PC's captured audio is encoded, framed and
// sent over the device's voice channel, and the device's audio goes to the
// talk player. The session also carries the device-control module's
// maintenance operations. Start and Stop run on the device-control module's
// thread; the capture callback runs on the capture thread.
class CTalkSession : public CDeviceSession
{
public:
    enum TalkMode : int32_t
    {
        ModeRaw8 = 0,
        ModeRaw8Too = 1,
        ModeAlaw = 2,
        ModeSilent = 3,
        ModeUlaw = 4,
    };
    static constexpr int kTalkPlayerPort = 499;
    static constexpr int kSendBufferSize = 4096;
    static constexpr int kFrameHeaderSize = 8;
    static constexpr int kCaptureBlockBytes = 640;

    CTalkSession(const QString &name, int32_t deviceId);
    ~CTalkSession() override;

    void SetTalkMode(int mode) { m_mode.store(mode); }
    int TalkMode() const { return m_mode.load(); }
    int VoiceHandle() const { return m_voice.load(); }

    bool Start();
    bool Stop();

    // Maintenance of the session's device: 1 done, 0 not (unknown or not
    // logged-in device, no connector, refused).
    uint8_t RebootDevice();
    uint8_t ClearDeviceLog();
    uint8_t SyncDeviceTime();

    // Builds the talk frame of one captured block of 16-bit PCM into out
    // (room for kSendBufferSize bytes): the frame length, 0 in silent mode.
    // Raw modes change the block in place.
    int BuildFrame(uint8_t *block, int length, uint8_t *out) const;

    static void CaptureCallback(const uint8_t *block, int32_t length, void *user);
    static void VoiceCallback(int32_t voice, const char *data, int32_t length, int32_t flag, void *user);

    // G.711 encoders of 16-bit samples: output length := input length / 2.
    static int EncodeAlaw(const int16_t *samples, uint8_t *out, int inputBytes, int *outputLength);
    static int EncodeUlaw(const int16_t *samples, uint8_t *out, int inputBytes, int *outputLength);

private:
    enum class Maintenance
    {
        Reboot,
        ClearLog,
        SyncTime
    };
    uint8_t RunMaintenance(Maintenance what);
    void OnCapture(const uint8_t *block, int length);

    std::atomic<int> m_mode{ModeAlaw};
    std::atomic<int> m_voice{0};
    std::atomic<int> m_vendor{-1}; // of the record copy taken at start
    Halvo_DeviceInfo m_record{};   // while talk runs
    int m_playerPort = kTalkPlayerPort;
    int32_t m_formatBits = 0;
    int32_t m_formatRate = 0;
    std::unique_ptr<uint8_t[]> m_sendBuffer; // capture thread only
};
