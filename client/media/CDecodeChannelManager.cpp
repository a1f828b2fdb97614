/*
 * Hands out decode channels by port and drives the player for talk audio. Init fixes the port
 * count and makes the shared channel; before it the count is 0, so getChannel answers null for
 * every port. getChannel and releaseChannel work on the same table under one lock, while the talk
 * and AVI calls keep no state here: they check the vendor id or the pointers and go straight to
 * the player.
 */
#include "CDecodeChannelManager.h"

#include "CDecodeSoftChannel.h"
#include "CMonitorHandle.h"
#include "Ostrel.h"
#include "api/CDataCenter.h"

namespace {
constexpr int kTalkStreamBuffer = 1024000;

bool TalkPlays(int v)
{
    return v == 0 || v == 1 || v == 8 || v == 9 || v == 10;
}
// Vendor 10 plays and captures but takes no data here; vendor 1 plays and takes data but does not
// capture.
bool TalkTakesData(int v)
{
    return v == 0 || v == 1 || v == 8 || v == 9;
}
bool TalkCaptures(int v)
{
    return v == 0 || v == 8 || v == 9 || v == 10;
}
} // namespace

CDecodeChannelManager::~CDecodeChannelManager()
{
    for (CDecodeChannel *&channel : m_channels) {
        delete channel;
        channel = nullptr;
    }
    delete m_sharedChannel;
}

bool CDecodeChannelManager::Init(int channelCount)
{
    if (channelCount > kMaxChannels || channelCount < 0)
        return false;
    std::lock_guard<std::mutex> lock(m_channelLock);
    if (m_sharedChannel)
        return true;
    // A repeated Init has already returned, so a different count given later is ignored.
    m_channelCount.store(channelCount);
    // The live-view engine starts here, once per process: from now on the
    // removal of a device closes its windows first.
    CDataCenter::SetDeviceCloser([](int deviceId) { CMonitorHandle::Instance()->CloseDevice(deviceId); });
    m_sharedChannel = new CDecodeSoftChannel(kSharedPort);
    m_sharedChannel->SetStreamStateCallback(&CDecodeChannelManager::OnStreamState, this);
    return true;
}

CDecodeChannel *CDecodeChannelManager::getChannel(int port)
{
    std::lock_guard<std::mutex> lock(m_channelLock);
    // Tested before the range: 490 is above the highest table port, 447, and would be refused
    // below.
    if (port == kSharedPort)
        return m_sharedChannel;
    if (port < 0 || port >= m_channelCount.load())
        return nullptr;
    // A reference to the table entry, so the new channel is stored in the table itself.
    CDecodeChannel *&slot = m_channels[size_t(port)];
    if (!slot) {
        slot = new CDecodeSoftChannel(port);
        slot->SetStreamStateCallback(&CDecodeChannelManager::OnStreamState, this);
    }
    return slot;
}

void CDecodeChannelManager::releaseChannel(int port)
{
    CDecodeChannel *channel = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_channelLock);
        if (port < 0 || port >= m_channelCount.load())
            return;
        // Only the pointer is taken out under the lock. The delete runs after it, so that the
        // channel's teardown does not hold up getChannel for other ports. Pointers handed out
        // earlier are dangling from then on.
        channel = m_channels[size_t(port)];
        m_channels[size_t(port)] = nullptr;
    }
    delete channel;
}

bool CDecodeChannelManager::openTalkPlayer(int port, int vendorType)
{
    if (!TalkPlays(vendorType))
        return false;
    if (!Ostrel_OpenStream(port, nullptr, 0, kTalkStreamBuffer))
        return false;
    bool playing = false;
    // The chain stops at the first failure, and playing records whether Ostrel_Play was reached
    // and succeeded, so the cleanup stops only a player that runs.
    const bool ok = Ostrel_SetStreamOpenMode(port, OSTREL_STREAM_REALTIME) && (playing = Ostrel_Play(port, 0)) &&
                    Ostrel_OpenSound(port);
    if (ok)
        return true;
    if (playing)
        Ostrel_Stop(port);
    Ostrel_CloseStream(port);
    return false;
}

bool CDecodeChannelManager::closeTalkPlayer(int port, int vendorType)
{
    if (!TalkPlays(vendorType))
        return false;
    // Each result goes into its own variable, because chaining the calls with && would leave the
    // stream open once an earlier step failed.
    const bool soundOff = Ostrel_CloseAllSound() != 0;
    const bool stopped = Ostrel_Stop(port) != 0;
    const bool closed = Ostrel_CloseStream(port) != 0;
    (void)Ostrel_GetPlayPos(port);
    return soundOff && stopped && closed;
}

bool CDecodeChannelManager::inputTalkData(int port, int vendorType, const uint8_t *data, int length)
{
    return TalkTakesData(vendorType) && data && length > 0 && Ostrel_InputData(port, data, length) != 0;
}

bool CDecodeChannelManager::startTalkCapture(TalkCaptureCallback callback, int bitsPerSample, int sampleRate,
                                             int blockLength, void *user, int vendorType)
{
    return TalkCaptures(vendorType) &&
           Ostrel_StartAudioCapture(callback, bitsPerSample, sampleRate, blockLength, 0, user) != 0;
}

bool CDecodeChannelManager::stopTalkCapture(int vendorType)
{
    return TalkCaptures(vendorType) && Ostrel_StopAudioCapture() != 0;
}

bool CDecodeChannelManager::convertH264ToAvi(const char *source, const char *target, AviConvertCallback progress,
                                             void *user)
{
    return source && target && Ostrel_ConvertToAvi(source, target, 2, progress, user) != 0;
}

// Registered on each new channel, but the soft channel's SetStreamStateCallback drops it.
void CDecodeChannelManager::OnStreamState(int32_t, int32_t, void *) {}
