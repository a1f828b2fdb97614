#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

namespace torvin::player {

// The microphone behind the maker player's talk capture. Blocks of PCM are
// handed to the callback on the device's own thread.
class CaptureDevice
{
public:
    using BlockHandler = std::function<void(const QByteArray &block)>;
    virtual ~CaptureDevice() = default;
    virtual bool start(int bitsPerSample, int sampleRate, int blockBytes, BlockHandler onBlock) = 0;
    virtual void stop() = 0;
};

using CaptureFactory = std::function<std::unique_ptr<CaptureDevice>()>;

// The factory the talk capture uses; tests install a fake one. By default
// the system's audio input (QAudioSource) is used, or, on a machine without
// one, the media folder's A-law sample played in a loop.
void setCaptureFactory(CaptureFactory factory);
std::unique_ptr<CaptureDevice> makeCaptureDevice();

} // namespace torvin::player
