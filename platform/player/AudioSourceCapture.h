#pragma once

#include "CaptureDevice.h"

#include <QThread>

namespace torvin::player {

// The system's default audio input through QAudioSource, run on a thread of
// its own with an event loop, cut into blocks of the requested size.
class AudioSourceCapture : public CaptureDevice
{
public:
    ~AudioSourceCapture() override { stop(); }
    bool start(int bitsPerSample, int sampleRate, int blockBytes, BlockHandler onBlock) override;
    void stop() override;

private:
    QThread *m_thread = nullptr;
};

} // namespace torvin::player
