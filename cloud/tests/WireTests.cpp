/*
 * Pins the cloud protocol's header layouts and reply-code mapping to bytes and numbers written out
 * by hand, so an encoder and decoder that share a mistake still fail. The header tests compare
 * with literal bytes and also run the opposite direction. The mapping tests build replies with
 * CloudReplyHeader::encode and pass them to mapReplyCode, so they rely on the layout that the
 * reply header test checks.
 */
#include "CloudWire.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace vaskel;

namespace {

using Bytes = std::vector<uint8_t>;

// Neighbouring bytes differ, so a handshake copied to a shifted offset or in the wrong order does
// not compare equal; a block of equal bytes would hide that.
HandshakeBlock countingBlock()
{
    HandshakeBlock block;
    std::iota(block.begin(), block.end(), uint8_t(0));
    return block;
}

Bytes concat(Bytes head, const HandshakeBlock &block)
{
    head.insert(head.end(), block.begin(), block.end());
    return head;
}

} // namespace

TEST(CloudWire, RequestHeaderEncodesAndDecodesHandWorkedBytes)
{
    struct Case
    {
        const char *name;
        int32_t messageId;
        int32_t length;
        Bytes head; // the first 16 bytes, worked out by hand
    };
    // The four words are marker, message id, length and reserved, each little-endian: 980 is
    // 0x03D4 and becomes D4 03 00 00, message id 5030 is 0x13A6 and becomes A6 13 00 00.
    const Case cases[] = {
        {"login with 37 bytes of XML",
         MessageId::Login,
         37,
         {0x66, 0, 0, 0, 0xA6, 0x13, 0, 0, 0x25, 0, 0, 0, 0, 0, 0, 0}},
        {"list-state query, binary body",
         MessageId::DevicesStateQuery,
         0,
         {0x66, 0, 0, 0, 0x28, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"update with a full 980-byte text",
         MessageId::Update,
         980,
         {0x66, 0, 0, 0, 0xF6, 0x13, 0, 0, 0xD4, 0x03, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloudRequestHeader header;
        header.messageId = c.messageId;
        header.length = c.length;
        header.handshake = countingBlock();
        // The 0xEE fill exposes header bytes that encode leaves unwritten, such as the reserved
        // word, which must come out as 0.
        Bytes encoded(kRequestHeaderSize, 0xEE);
        header.encode(encoded.data());
        EXPECT_EQ(encoded, concat(c.head, countingBlock()));

        CloudRequestHeader decoded;
        ASSERT_TRUE(CloudRequestHeader::decode(encoded.data(), encoded.size(), decoded));
        EXPECT_EQ(decoded.marker, kRequestMarker);
        EXPECT_EQ(decoded.messageId, c.messageId);
        EXPECT_EQ(decoded.length, c.length);
        EXPECT_EQ(decoded.reserved, 0);
        EXPECT_EQ(decoded.handshake, countingBlock());
        // One byte less than a full header must be refused, unlike a short reply, whose missing
        // fields read as 0.
        EXPECT_FALSE(CloudRequestHeader::decode(encoded.data(), kRequestHeaderSize - 1, decoded));
    }
}

TEST(CloudWire, ReplyHeaderDecodesHandWorkedBytes)
{
    struct Case
    {
        const char *name;
        Bytes bytes;
        CloudReplyHeader expected;
    };
    // The result is a signed word: 9B FF FF FF is 0xFFFFFF9B, which reads as -101. In the ten-byte
    // case count has two of its four bytes, 07 00, and must read as 0 rather than 7.
    const Case cases[] = {
        {"list-state answer with three entries",
         {0x65, 0, 0, 0, 0x29, 0x14, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0},
         {101, 5161, 3, 1}},
        {"negative server result",
         {0x66, 0, 0, 0, 0x15, 0x14, 0, 0, 0, 0, 0, 0, 0x9B, 0xFF, 0xFF, 0xFF},
         {102, 5141, 0, -101}},
        {"login answer, account without devices",
         {0, 0, 0, 0, 0xA7, 0x13, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0},
         {0, 5031, 0, 3}},
        {"answer cut after ten bytes reads the missing fields as 0",
         {0x65, 0, 0, 0, 0x01, 0x14, 0, 0, 7, 0},
         {101, 5121, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CloudReplyHeader h = CloudReplyHeader::decode(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(h.marker, c.expected.marker);
        EXPECT_EQ(h.messageId, c.expected.messageId);
        EXPECT_EQ(h.count, c.expected.count);
        EXPECT_EQ(h.result, c.expected.result);
        // The cut answer is left out because encode writes a full header, which cannot equal its
        // ten bytes.
        if (c.bytes.size() == kReplyHeaderSize) {
            Bytes encoded(kReplyHeaderSize, 0xEE);
            h.encode(encoded.data());
            EXPECT_EQ(encoded, c.bytes);
        }
    }
}

TEST(CloudWire, ServerResultsMapToLibraryCodes)
{
    // In this table only server result 1 maps to success. -1 and -9 share -21, while 0 and 2 give
    // -26, the same as -4 and -6.
    const std::pair<int32_t, int> cases[] = {
        {1, 1},    {-1, -21}, {-2, -22}, {-3, -23},  {-4, -26},   {-5, -25}, {-6, -26},
        {-7, -27}, {-8, -28}, {-9, -21}, {-10, -29}, {-101, -31}, {0, -26},  {2, -26},
    };
    for (const auto &[server, library] : cases) {
        Bytes answer(kReplyHeaderSize, 0);
        // The id is the request's plus one, so the id check passes and the result alone decides
        // the code.
        CloudReplyHeader{102, MessageId::Register + 1, 0, server}.encode(answer.data());
        EXPECT_EQ(mapReplyCode(answer.data(), answer.size(), MessageId::Register), library)
            << "server result " << server;
    }
}

TEST(CloudWire, ReplyIdMustAnswerItsRequest)
{
    struct Case
    {
        const char *name;
        int32_t request;
        int32_t answerId;
        int expected;
    };
    const Case cases[] = {
        {"registration answered as registration", MessageId::Register, 5051, 1},
        {"password change answered as password change", MessageId::ChangePsw, 5061, 1},
        {"add device", MessageId::AddDevice, 5071, 1},
        {"change device", MessageId::ChangeDevice, 5091, 1},
        {"delete device", MessageId::DeleteDevice, 5101, 1},
        {"restore password", MessageId::RestorePsw, 5121, 1},
        {"check user", MessageId::CheckUser, 5131, 1},
        {"copy device", MessageId::CopyDevInfo, 5141, 1},
        {"registration answered with the password change's id", MessageId::Register, 5061, -6},
        {"registration answered with an id no request has", MessageId::Register, 5151, -6},
        {"registration answered with its own request id", MessageId::Register, 5050, -6},
        {"delete answered with the add device's id", MessageId::DeleteDevice, 5071, -6},
    };
    for (const Case &c : cases) {
        Bytes answer(kReplyHeaderSize, 0);
        // Each answer carries result 1, so -6 can come only from the id, which must be exactly the
        // request's plus one.
        CloudReplyHeader{102, c.answerId, 0, 1}.encode(answer.data());
        EXPECT_EQ(mapReplyCode(answer.data(), answer.size(), c.request), c.expected) << c.name;
    }
    // A server that closed without a byte: nothing answers the request.
    EXPECT_EQ(mapReplyCode(nullptr, 0, MessageId::Register), -6);
}
