// The exports that wrap one frame in the maker's private frame header.
#include "HalvoClient.h"
#include "PrivateFrame.h"

#include <cstdio>
#include <cstring>

namespace {

// Header of the frame into out; -1 when the arguments cannot make a frame.
int buildHeader(const PrivateFrameInfo *info, int kind, int length, uint8_t out[PrivateFrame::KeyHeaderSize],
                size_t *headerSize)
{
    // A null Data passes only with length 0, which gives a frame of header alone.
    if (!info || length < 0 || (length > 0 && !info->Data))
        return -1;
    PrivateFrame::KeyInfo k;
    k.frameRate = info->FrameRate;
    k.width = info->Width;
    k.height = info->Height;
    k.time = {info->Year, info->Month, info->Day, info->Hour, info->Minute, info->Second};
    *headerSize = PrivateFrame::writeHeader(out, kind, k, uint32_t(length));
    return 1;
}

} // namespace

extern "C" {

// Writes the header, then the payload, at the stream's current position. The result is 1, -1 for
// arguments that make no frame, or -2 for a null stream, which is tested first.
HALVO_API int AddPrivateHead(const PrivateFrameInfo *info, int kind, int length, FILE *stream)
{
    if (!stream)
        return -2;
    uint8_t header[PrivateFrame::KeyHeaderSize];
    size_t n = 0;
    if (buildHeader(info, kind, length, header, &n) < 0)
        return -1;
    // The header size comes from writeHeader, and a size of 0 leaves only the payload to write.
    if (n)
        std::fwrite(header, 1, n, stream);
    if (length > 0)
        std::fwrite(info->Data, 1, size_t(length), stream);
    return 1;
}

// Same frame as AddPrivateHead, but into memory. The caller provides room for the header plus
// length bytes, at most KeyHeaderSize + length, because dest comes without a size to check
// against.
HALVO_API int AddPrivateHead1(const PrivateFrameInfo *info, uint8_t *dest, int kind, int length)
{
    if (!dest)
        return -2;
    uint8_t header[PrivateFrame::KeyHeaderSize];
    size_t n = 0;
    if (buildHeader(info, kind, length, header, &n) < 0)
        return -1;
    std::memcpy(dest, header, n);
    if (length > 0)
        std::memcpy(dest + n, info->Data, size_t(length));
    return 1;
}

} // extern "C"
