#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Byte level of the cloud-account protocol: the fixed headers of requests and
// answers and the mapping of server results to the library's codes. All
// integers are little-endian.
namespace vaskel {

constexpr int32_t kRequestMarker = 102;
constexpr int32_t kListStateMarker = 101;
constexpr int32_t kHandshakeCode = 103;

constexpr size_t kRequestHeaderSize = 44;
constexpr size_t kReplyHeaderSize = 16;
constexpr size_t kHandshakeSize = 28;
constexpr size_t kAnswerBufferSize = 102400;
constexpr size_t kXmlMessageBufferSize = 1024;
constexpr size_t kStateMessageBufferSize = 8192;
// The longest XML text that fits the message buffer behind the header.
constexpr size_t kMaxXmlText = kXmlMessageBufferSize - kRequestHeaderSize;

namespace MessageId {
constexpr int32_t DeviceStateQuery = 5020;
constexpr int32_t Login = 5030;
constexpr int32_t Register = 5050;
constexpr int32_t ChangePsw = 5060;
constexpr int32_t AddDevice = 5070;
constexpr int32_t ChangeDevice = 5090;
constexpr int32_t DeleteDevice = 5100;
constexpr int32_t Update = 5110;
constexpr int32_t RestorePsw = 5120;
constexpr int32_t CheckUser = 5130;
constexpr int32_t CopyDevInfo = 5140;
constexpr int32_t DevicesStateQuery = 5160;
} // namespace MessageId

using HandshakeBlock = std::array<uint8_t, kHandshakeSize>;

// The 44 bytes in front of every request.
struct CloudRequestHeader
{
    int32_t marker = kRequestMarker;
    int32_t messageId = 0;
    int32_t length = 0; // bytes of XML text behind the header; 0 for the binary queries
    int32_t reserved = 0;
    HandshakeBlock handshake{};

    void encode(uint8_t *out) const; // writes kRequestHeaderSize bytes
    // False when fewer than kRequestHeaderSize bytes are given.
    static bool decode(const uint8_t *in, size_t size, CloudRequestHeader &header);
};

// The 16 bytes in front of every answer.
struct CloudReplyHeader
{
    int32_t marker = 0;
    int32_t messageId = 0;
    int32_t count = 0; // entries of the list-state answer
    int32_t result = 0;

    void encode(uint8_t *out) const; // writes kReplyHeaderSize bytes
    // Bytes missing from a short answer read as 0, as in the zeroed answer buffer.
    static CloudReplyHeader decode(const uint8_t *in, size_t size);
};

// The library code of a server result of a request that only reports success.
int mapServerResult(int32_t serverResult);

// The library code of the answer to requestId: -6 unless the answer carries
// the id that answers that request (request id plus one).
int mapReplyCode(const uint8_t *answer, size_t size, int32_t requestId);

} // namespace vaskel
