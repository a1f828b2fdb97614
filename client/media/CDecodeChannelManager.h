#pragma once

#include "api/LazySingleton.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

class CDecodeChannel;

using TalkCaptureCallback = void (*)(const uint8_t *block, int32_t length, void *user);
using AviConvertCallback = void (*)(int32_t done, int32_t total, void *user);

// Owner of every decode channel: one per decode port 0..447, created on first
// request and handed out again afterwards, plus the hidden shared channel of
// port 490. Also carries the player calls of talk audio and the conversion of
// a local recording into AVI.
class CDecodeChannelManager : public LazySingleton<CDecodeChannelManager>
{
public:
    static constexpr int kDefaultChannels = 448;
    static constexpr int kMaxChannels = 448;
    static constexpr int kSharedPort = 490;

    // False for more than 448 ports. The first successful call sizes the
    // manager and creates the shared channel; later calls keep them.
    bool Init(int channelCount);
    int channelCount() const { return m_channelCount.load(); }

    // Port 490: the shared channel (null before Init); 0..count-1: that
    // port's channel, created on first use; other ports null. Any thread.
    CDecodeChannel *getChannel(int port);
    // Destroys the channel of a port 0..count-1 (never the shared one); a
    // later getChannel creates a fresh one.
    void releaseChannel(int port);

    bool openTalkPlayer(int port, int vendorType);
    bool closeTalkPlayer(int port, int vendorType);
    bool inputTalkData(int port, int vendorType, const uint8_t *data, int length);
    bool startTalkCapture(TalkCaptureCallback callback, int bitsPerSample, int sampleRate, int blockLength, void *user,
                          int vendorType);
    bool stopTalkCapture(int vendorType);
    bool convertH264ToAvi(const char *source, const char *target, AviConvertCallback progress, void *user);

    static void OnStreamState(int32_t port, int32_t state, void *user);

private:
    friend class LazySingleton<CDecodeChannelManager>;
    CDecodeChannelManager() = default;
    ~CDecodeChannelManager();

    std::mutex m_channelLock;
    std::array<CDecodeChannel *, kMaxChannels> m_channels{};
    CDecodeChannel *m_sharedChannel = nullptr;
    std::atomic<int> m_channelCount{0};
};
