/*
 * Turns one cut media unit into a framed buffer for the AVI writer. The unit's type picks the
 * frame info and the header kind, a private header is built in front of the payload, and both go
 * to AviWriteFrame as one block, whose result is returned.
 */
#include "AviUnits.h"

#include "CAviWriter.h"
#include "PrivateFrame.h"

#include <vector>

namespace torvin::player {

int writeUnitToAvi(CAviWriter *writer, const MediaUnit &unit, int fallbackWidth, int fallbackHeight, int fallbackRate)
{
    AviFrameInfo info;
    int kind = PrivateFrame::VideoFrame;
    PrivateFrame::KeyInfo key;
    if (unit.type == MediaUnit::Video) {
        info.type = 1;
        info.subType = unit.key ? 0 : 1;
        // Size, rate and codec go in with key frames alone, because the writer reads them from
        // that header.
        if (unit.key) {
            kind = PrivateFrame::KeyFrame;
            key.frameRate = unit.frameRate > 0 ? unit.frameRate : fallbackRate;
            key.width = unit.width > 0 ? unit.width : fallbackWidth;
            key.height = unit.height > 0 ? unit.height : fallbackHeight;
            key.codec = uint8_t(unit.codec == CodecH265 ? PrivateFrame::CodecH265 : PrivateFrame::CodecH264);
            // Repeated for each key frame, but the writer ignores it once its first key frame is
            // in.
            AviSetVideoCodec(writer, unit.codec == CodecH265 ? AviH265 : AviH264);
        }
    } else if (unit.type == MediaUnit::Audio && !unit.pcm) {
        info.type = 2;
        info.bitsPerSample = 16;
        info.sampleRate = 8000;
        kind = PrivateFrame::AudioFrame;
    } else {
        // PCM audio and other unit types end here, with nothing written.
        return AviRejected;
    }
    uint8_t head[PrivateFrame::KeyHeaderSize];
    const size_t headSize = PrivateFrame::writeHeader(head, kind, key, uint32_t(unit.payload.size()));
    std::vector<uint8_t> frame(headSize + size_t(unit.payload.size()));
    std::copy(head, head + headSize, frame.begin());
    std::copy(unit.payload.begin(), unit.payload.end(), frame.begin() + std::ptrdiff_t(headSize));
    return AviWriteFrame(writer, frame.data(), int32_t(frame.size()), &info);
}

} // namespace torvin::player
