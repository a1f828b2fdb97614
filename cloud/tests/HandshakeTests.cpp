/*
 * Exercises the handshake arithmetic without a network. The tests pin the byte layout of the
 * challenge, map operation numbers back to message kinds, and play the server by building blocks
 * for transform and verify. The group and variant selectors inside a block decide which bytes
 * transform changes, so the last test walks their combinations and compares proof and sent block
 * range by range.
 */
#include "CloudHandshake.h"
#include "FixedText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>

using namespace vaskel;

namespace {

const int32_t kAllKinds[] = {MessageId::DeviceStateQuery, MessageId::Login,       MessageId::Register,
                             MessageId::ChangePsw,        MessageId::AddDevice,   MessageId::ChangeDevice,
                             MessageId::DeleteDevice,     MessageId::Update,      MessageId::RestorePsw,
                             MessageId::CheckUser,        MessageId::CopyDevInfo, MessageId::DevicesStateQuery};

// The random fill comes first and the fixed fields go over it; the other way round it would wipe
// the code at offset 0, the variant at 20 and the group at 22. Bytes 4 to 19 and 24 to 27 stay
// random.
HandshakeBlock serverTest(std::mt19937 &rng, int group, int variant)
{
    HandshakeBlock b{};
    for (auto &byte : b)
        byte = uint8_t(rng());
    RecordField::setInt32(b.data(), b.size(), 0, kHandshakeCode);
    RecordField::setUInt16(b.data(), b.size(), 20, uint16_t(variant));
    RecordField::setUInt16(b.data(), b.size(), 22, uint16_t(group));
    return b;
}

} // namespace

TEST(CloudHandshake, ChallengeCarriesKindCodeAndOperationNumber)
{
    // The random part 0x123 moves up one hex digit and the kind takes the lowest digit, 1 for a
    // login, giving 0x1231.
    const uint16_t op = CloudHandshake::operationNumber(MessageId::Login, 0x123);
    EXPECT_EQ(op, 0x1231);
    // The operation number sits at offset 22, low byte first, so 0x1231 appears as 0x31, 0x12.
    const HandshakeBlock expected = {0x67, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0,
                                     0,    0, 0, 0, 0, 0, 0, 0, 0x31, 0x12, 0, 0, 0, 0};
    EXPECT_EQ(CloudHandshake::challenge(op), expected);
}

TEST(CloudHandshake, OperationNumberNamesTheKindAndSpreadsOverGroups)
{
    for (const int32_t kind : kAllKinds) {
        bool seen[CloudHandshake::kGroups] = {};
        // Steps of 7 sample 586 of the 4096 values below 0x1000, which has to be enough to reach
        // each group for each kind.
        for (uint16_t random = 0; random < 0x1000; random += 7) {
            const uint16_t op = CloudHandshake::operationNumber(kind, random);
            ASSERT_EQ(CloudHandshake::messageIdOf(op), kind) << "kind " << kind << " random " << random;
            seen[CloudHandshake::groupFor(op)] = true;
        }
        for (int g = 0; g < CloudHandshake::kGroups; ++g)
            EXPECT_TRUE(seen[g]) << "kind " << kind << " never reaches group " << g;
    }
    // A lowest digit of 15 names no kind, which is reported as 0.
    EXPECT_EQ(CloudHandshake::messageIdOf(0x000F), 0);
}

TEST(CloudHandshake, EveryGroupAndVariantProvesItselfAndRejectsTampering)
{
    struct Group
    {
        // What transform may do in a group: charsChange concerns bytes 12 to 19, numericChanges
        // bytes 8 to 11, and lettersOnly requires the changed characters to be letters.
        int group;
        bool charsChange;
        bool numericChanges;
        bool lettersOnly;
    };
    const Group groups[] = {
        {0, true, false, true}, {1, false, true, false}, {2, true, true, true}, {3, true, true, false}};
    // The fixed seed gives the same blocks on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (const Group &g : groups) {
        for (int variant = 0; variant < CloudHandshake::kVariants; ++variant) {
            SCOPED_TRACE("group " + std::to_string(g.group) + " variant " + std::to_string(variant));
            const HandshakeBlock sent = serverTest(rng, g.group, variant);
            HandshakeBlock proof = sent;
            CloudHandshake::transform(proof);
            // Kind code, the passed-through value and the selectors stay as answered.
            EXPECT_EQ(std::memcmp(proof.data(), sent.data(), 8), 0);
            EXPECT_EQ(std::memcmp(proof.data() + 20, sent.data() + 20, 8), 0);
            EXPECT_EQ(std::memcmp(proof.data() + 8, sent.data() + 8, 4) != 0, g.numericChanges);
            EXPECT_EQ(std::memcmp(proof.data() + 12, sent.data() + 12, 8) != 0, g.charsChange);
            if (g.lettersOnly) {
                for (int i = 12; i < 20; ++i)
                    EXPECT_TRUE(std::isalpha(proof[i])) << "byte " << i;
            }

            EXPECT_TRUE(CloudHandshake::verify(sent, proof));
            HandshakeBlock withRandom = proof;
            RecordField::setInt32(withRandom.data(), withRandom.size(), 24, 4711);
            EXPECT_TRUE(CloudHandshake::verify(sent, withRandom))
                << "the client's random value is not part of the proof";
            // The loop stops at 24 because bytes 24 to 27 hold the client's random value, which
            // verify ignores; flipping one bit in an earlier byte must be enough for a refusal.
            for (size_t i = 0; i < 24; ++i) {
                HandshakeBlock forged = proof;
                forged[i] ^= 0x01;
                EXPECT_FALSE(CloudHandshake::verify(sent, forged)) << "byte " << i;
            }
            EXPECT_FALSE(CloudHandshake::verify(sent, sent)) << "an untransformed answer is no proof";
        }
    }
}
