#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>

namespace torvin::player {

// Where the players send the sound of a port whose sound is on. The process
// has one; without one the sound is decoded and dropped. Called on the port's
// decode thread.
class AudioSink
{
public:
    virtual ~AudioSink() = default;
    virtual void play(int port, const int16_t *samples, int count, int sampleRate) = 0;
};

void setAudioSink(std::shared_ptr<AudioSink> sink);
std::shared_ptr<AudioSink> audioSink();

// G.711 A-law to 16-bit linear PCM.
int16_t alawToLinear(uint8_t a);
QByteArray alawToPcm16(const QByteArray &alaw);

} // namespace torvin::player
