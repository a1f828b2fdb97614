/*
 * Keeps the process-wide sound sink behind a mutex and expands A-law bytes to 16-bit samples. The
 * getter returns a shared pointer, so a sink replaced during playback lives until its last user
 * lets go.
 */
#include "AudioOutput.h"

#include <mutex>

namespace torvin::player {

namespace {
std::mutex g_sinkMutex;
std::shared_ptr<AudioSink> g_sink;
} // namespace

void setAudioSink(std::shared_ptr<AudioSink> sink)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

std::shared_ptr<AudioSink> audioSink()
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    return g_sink;
}

int16_t alawToLinear(uint8_t a)
{
    // 0xD5 becomes 0x80: exponent 0, sign bit set, result 8.
    a ^= 0x55;
    const int exponent = (a >> 4) & 7;
    int value = ((a & 0x0F) << 4) + 8;
    if (exponent != 0)
        value = (value + 0x100) << (exponent - 1);
    return int16_t((a & 0x80) ? value : -value);
}

QByteArray alawToPcm16(const QByteArray &alaw)
{
    QByteArray pcm(alaw.size() * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<int16_t *>(pcm.data());
    for (qsizetype i = 0; i < alaw.size(); ++i)
        out[i] = alawToLinear(uint8_t(alaw[i]));
    return pcm;
}

} // namespace torvin::player
