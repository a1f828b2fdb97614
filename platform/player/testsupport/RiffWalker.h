#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace torvin::player::test {

// Reads an AVI file the way our writer lays it out: the header area at its
// fixed offsets, then the movi chunks one after the other (unpadded), then
// idx1. Anything that does not fit makes error non-empty.
struct AviChunk
{
    QByteArray id;
    uint32_t flags = 0;  // index entries only
    uint32_t offset = 0; // relative to the "movi" fourcc
    uint32_t size = 0;
};

struct AviWalk
{
    QString error;
    uint32_t riffSize = 0;
    uint32_t hdrlSize = 0;
    uint32_t flags = 0;
    uint32_t microSecPerFrame = 0;
    uint32_t totalFrames = 0;
    uint32_t streams = 0;
    uint32_t width = 0, height = 0;
    uint32_t scale = 0, rate = 0, length = 0;
    uint32_t audioRate = 0, audioByteRate = 0, audioBlockAlign = 0;
    uint32_t junkAt = 0, junkSize = 0;
    uint32_t moviSize = 0;
    int64_t dataEnd = 0; // L: where the chunks (and the pad byte) end
    bool padded = false;
    bool hasIndex = false;
    uint32_t indexSize = 0;
    bool trailingZeros = false; // the 16 zero bytes after the RIFF chunk
    std::vector<AviChunk> chunks;
    std::vector<AviChunk> index;
};

uint32_t le32(const QByteArray &b, qsizetype at);
AviWalk walkAvi(const QByteArray &file);

} // namespace torvin::player::test
