#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The decoder's digital-channel record (DIGIT_CHANNEL_CONFIG_INFO) as the
// device's configuration module defines it: 64 channel blocks and a tail.
// Only the fields below are read or written, through the shared record
// helper; every other byte goes back to the device as it came.
namespace DigitChannelRecord {

constexpr int kBlocks = 64;
constexpr int kSources = 32;

// One remote source of a channel block.
struct SourceLayout
{
    uint8_t enabled;
    char user[64];
    char password[64];
    char address[131];
    int32_t zeroAt260;
    int32_t port;
    int32_t channel;
    uint8_t reserved272[4];
    char protocol[64];
    int32_t notIpCamera;
    int32_t zeroAt344;
    uint8_t reserved348[256];
};
static_assert(sizeof(SourceLayout) == 604, "source record of 604 bytes");
static_assert(offsetof(SourceLayout, user) == 1 && offsetof(SourceLayout, password) == 65 &&
                  offsetof(SourceLayout, address) == 129,
              "source texts at 1, 65 and 129");
static_assert(offsetof(SourceLayout, zeroAt260) == 260 && offsetof(SourceLayout, port) == 264 &&
                  offsetof(SourceLayout, channel) == 268 && offsetof(SourceLayout, protocol) == 276 &&
                  offsetof(SourceLayout, notIpCamera) == 340 && offsetof(SourceLayout, zeroAt344) == 344,
              "source numbers at 260 to 344");

// The head of one channel block; the sources follow at 316.
struct BlockHeadLayout
{
    uint8_t reserved0[296];
    uint8_t enabled;
    uint8_t reserved297[3];
    int32_t connectionMode; // 0 single link, else a tour of sources
    uint8_t reserved304[4];
    uint32_t singleSource; // single link: the source played, from 1; 0 none
    uint8_t bound;
    uint8_t reserved313[3];
};
static_assert(sizeof(BlockHeadLayout) == 316, "sources from byte 316");
static_assert(offsetof(BlockHeadLayout, enabled) == 296 && offsetof(BlockHeadLayout, connectionMode) == 300 &&
                  offsetof(BlockHeadLayout, singleSource) == 308 && offsetof(BlockHeadLayout, bound) == 312,
              "block fields at 296, 300, 308 and 312");

constexpr size_t kBlockSize = 19356;
constexpr size_t kTailSize = 552;
constexpr size_t kSize = kBlocks * kBlockSize + kTailSize;
static_assert(kSize == 1239336, "DIGIT_CHANNEL_CONFIG_INFO of 1239336 bytes");
constexpr size_t kSourcesAt = sizeof(BlockHeadLayout);
constexpr size_t kSourceSize = sizeof(SourceLayout);
// The block is shorter than 32 whole source records: the 32nd would begin
// at the block's end. Only what lies inside the block is read or written.
constexpr int kSourcesInBlock = int((kBlockSize - kSourcesAt) / kSourceSize);
static_assert(kSourcesInBlock == 31, "31 whole sources fit a block");

// What a channel shows, as its block says.
struct ChannelState
{
    enum Kind
    {
        NotConfigured,
        Source,
        Tour,
        Disabled
    } kind = Disabled;
    QString address; // Source: the address and channel of the source played
    int channel = 0;
};

// The state of block (0 to 63) of a record of size bytes; a block or a
// source outside the record reads as not configured.
ChannelState state(const char *record, size_t size, int block);

// The source that a camera bound to a channel becomes.
struct Source
{
    QByteArray user;
    QByteArray password;
    QByteArray address;
    int port = 0;
    int channel = 0;
    bool ipCamera = false;
};

// Binds block to the source alone: single source 1, enabled, bound, every
// source record of the block cleared and the first one written. The
// connection mode stays. False for a block outside the record.
bool bind(char *record, size_t size, int block, const Source &source);

} // namespace DigitChannelRecord

// The 16-byte record of a decoder output split.
struct DecoderSplitRecord
{
    int32_t window;
    int32_t count;
    uint8_t reserved[8];
};
static_assert(sizeof(DecoderSplitRecord) == 16, "split record of 16 bytes");
static_assert(offsetof(DecoderSplitRecord, count) == 4, "split count at 4");
