/*
 * Computes the proof a client puts into its request and repeats it on the server side. challenge()
 * starts a block that names the operation, groupFor() picks a transform group from that number,
 * transform() rewrites the numeric and character fields of the server's answer, and verify()
 * redoes the transform to compare. Both sides must produce identical bytes, so a change to a
 * constant, a shift or the table order breaks the agreement with a peer that lacks it.
 */
#include "CloudHandshake.h"

#include "FixedText.h"

#include <cstring>

namespace {

using vaskel::HandshakeBlock;

// The position in this table is the kind's four-bit index, so the order is part of the protocol
// and at most 16 entries fit. Login, at position 1, travels as 1.
constexpr int32_t kKinds[] = {
    vaskel::MessageId::DeviceStateQuery, vaskel::MessageId::Login,       vaskel::MessageId::Register,
    vaskel::MessageId::ChangePsw,        vaskel::MessageId::AddDevice,   vaskel::MessageId::ChangeDevice,
    vaskel::MessageId::DeleteDevice,     vaskel::MessageId::Update,      vaskel::MessageId::RestorePsw,
    vaskel::MessageId::CheckUser,        vaskel::MessageId::CopyDevInfo, vaskel::MessageId::DevicesStateQuery,
};
constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));

constexpr size_t kNumeric = 8;
constexpr size_t kChars = 12;
constexpr size_t kVariant = 20;
constexpr size_t kGroup = 22;

// Per-variant constants of the byte recomputations.
constexpr uint32_t kFoldSelf[] = {7, 13, 29};
constexpr uint32_t kFoldPrev[] = {3, 11, 17};
constexpr uint32_t kFoldPos[] = {5, 19, 23};
constexpr uint8_t kMixPrev[] = {0x1D, 0x35, 0x6B};
constexpr uint8_t kMixStep[] = {0x11, 0x27, 0x43};
constexpr uint8_t kMixAdd[] = {0x5C, 0xA3, 0x0F};

char letter(uint32_t x)
{
    const uint32_t k = x % 52;
    return k < 26 ? char('a' + k) : char('A' + (k - 26));
}

// Each byte from itself, the byte before it (the first from the last) and its position.
void foldLetters(uint8_t *c, int variant)
{
    // The copy keeps the old values: c[0] needs the old last byte, and the later bytes need their
    // old predecessors. With variant 0 and eight 'a' bytes, c[0] is 97 * 7 + 97 * 3 = 970, and 970
    // % 52 = 34 gives 'I'.
    uint8_t orig[8];
    std::memcpy(orig, c, 8);
    for (int i = 0; i < 8; ++i) {
        const uint32_t prev = orig[(i + 7) % 8];
        c[i] =
            uint8_t(letter(orig[i] * kFoldSelf[variant] + prev * kFoldPrev[variant] + uint32_t(i) * kFoldPos[variant]));
    }
}

void mixBytes(uint8_t *c, int variant)
{
    uint8_t orig[8];
    std::memcpy(orig, c, 8);
    for (int i = 0; i < 8; ++i) {
        const uint8_t prev = orig[(i + 7) % 8];
        c[i] =
            uint8_t((orig[i] ^ uint8_t(prev * kMixPrev[variant])) + uint8_t(i * kMixStep[variant]) + kMixAdd[variant]);
    }
}

uint32_t mixNumber(uint32_t n, int variant)
{
    switch (variant) {
    case 0:
        return ((n << 5) ^ (n >> 3)) + 0x3C6EF372u;
    case 1:
        return (n * 0x2545F491u) ^ 0x9E3779B9u;
    default:
        return n / 7u + (n ^ 0xA5A5A5A5u) * 3u;
    }
}

} // namespace

uint16_t CloudHandshake::operationNumber(int32_t messageId, uint16_t random)
{
    int index = 0;
    for (int i = 0; i < kKindCount; ++i)
        if (kKinds[i] == messageId)
            index = i;
    // Random bits above the twelfth are shifted out. Login with 0x123 gives 0x1231, for which
    // groupFor() yields (0x123 ^ 1) % 4 = 2.
    return uint16_t((random << 4) | index);
}

int32_t CloudHandshake::messageIdOf(uint16_t operationNumber)
{
    const int index = operationNumber & 0xF;
    return index < kKindCount ? kKinds[index] : 0;
}

int CloudHandshake::groupFor(uint16_t operationNumber)
{
    return ((operationNumber >> 4) ^ (operationNumber & 0xF)) % kGroups;
}

vaskel::HandshakeBlock CloudHandshake::challenge(uint16_t operationNumber)
{
    HandshakeBlock block{};
    RecordField::setInt32(block.data(), block.size(), 0, vaskel::kHandshakeCode);
    RecordField::setUInt16(block.data(), block.size(), kGroup, operationNumber);
    return block;
}

void CloudHandshake::transform(vaskel::HandshakeBlock &block)
{
    uint8_t *b = block.data();
    const size_t size = block.size();
    const int variant = RecordField::getUInt16(b, size, kVariant) % kVariants;
    const int group = RecordField::getUInt16(b, size, kGroup) % kGroups;
    uint32_t n = uint32_t(RecordField::getInt32(b, size, kNumeric));
    uint8_t *c = b + kChars;
    switch (group) {
    case 0:
        foldLetters(c, variant);
        break;
    case 1:
        n = mixNumber(n, variant);
        break;
    case 2:
        foldLetters(c, variant);
        n = mixNumber(n, variant);
        break;
    default:
        // The order counts: the number takes in c[7] before the bytes change, and the byte variant
        // depends on the new n and the old c[0]. The multiplication repeats c[7] in all four
        // bytes, 0x41 as 0x41414141.
        n = mixNumber(n ^ (uint32_t(c[7]) * 0x01010101u), variant);
        mixBytes(c, int((n + c[0]) % kVariants));
        break;
    }
    RecordField::setInt32(b, size, kNumeric, int32_t(n));
}

bool CloudHandshake::verify(const vaskel::HandshakeBlock &sentAnswer, const vaskel::HandshakeBlock &fromRequest)
{
    HandshakeBlock expected = sentAnswer;
    transform(expected);
    // The first 24 bytes include the kind code and both selectors, so a request that alters one of
    // those fails too.
    return std::memcmp(expected.data(), fromRequest.data(), 24) == 0;
}
