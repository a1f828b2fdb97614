// The facade's calls of the decoder page: the digital-channel record and
// the decoder's output split.
#include "CGlobalLogic.h"

#include "FixedText.h"

#include <cstring>

namespace {

constexpr int kDigitalChannelsType = 63;
constexpr int kSplitFunction = 13;
constexpr int kSplitRecordSize = 16;
constexpr size_t kSplitWindowAt = 0;
constexpr size_t kSplitCountAt = 4;

// The output split a decoder offers for a window count.
int SplitFor(int count)
{
    // The limits run downwards, so the first match is the smallest split that holds the count: 10
    // gives 16 and 17 gives 25. Exactly 9 needs its own case, since 5 to 8 give 8. Above 64 the
    // answer stays 64.
    if (count > 36)
        return 64;
    if (count > 25)
        return 36;
    if (count > 16)
        return 25;
    if (count > 9)
        return 16;
    if (count == 9)
        return 9;
    if (count > 4)
        return 8;
    if (count > 1)
        return 4;
    return 1;
}

} // namespace

int CGlobalLogic::getDeviceConfigV2(long device, int channel, int type, void *buffer, int length, int extra)
{
    // Other types and a null buffer get -1 without a library call.
    if (type != kDigitalChannelsType || !buffer)
        return -1;
    return m_env.api.GetDeviceConfig_V2(int(device), channel, type, buffer, length, extra, 0);
}

int CGlobalLogic::setDeviceConfigV2(long device, int channel, int type, const void *buffer, int length)
{
    if (type != kDigitalChannelsType || !buffer)
        return -1;
    return m_env.api.SetDeviceConfig_V2(int(device), channel, type, buffer, length, 0);
}

int CGlobalLogic::setDecoderSplit(long device, int count, void *record, int window)
{
    if (!record)
        return -1;
    // The caller's record must have room for 16 bytes.
    std::memset(record, 0, kSplitRecordSize);
    // A negative window splits the whole output: count 10 writes window 0 and split 16. Window 3
    // writes 3 and split 1, and count is ignored.
    RecordField::setInt32(record, kSplitRecordSize, kSplitWindowAt, window < 0 ? 0 : window);
    RecordField::setInt32(record, kSplitRecordSize, kSplitCountAt, window < 0 ? SplitFor(count) : 1);
    return m_env.api.SetDeviceConfigByFunction(int(device), 0, kSplitFunction, record, kSplitRecordSize, 0, "");
}
