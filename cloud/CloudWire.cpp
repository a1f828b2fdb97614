/*
 * Converts the fixed protocol headers to and from bytes and turns server results into library
 * codes. The encoders need a buffer that holds the whole header; the request decoder refuses short
 * input, while the reply decoder accepts it. mapReplyCode ties the parts together: it decodes the
 * reply header, checks the id and only then maps the result.
 */
#include "CloudWire.h"

#include "FixedText.h"

#include <cstring>

namespace vaskel {

// The four integers fill bytes 0 to 15 and the 28 handshake bytes fill 16 to 43, which makes 44.
void CloudRequestHeader::encode(uint8_t *out) const
{
    RecordField::setInt32(out, kRequestHeaderSize, 0, marker);
    RecordField::setInt32(out, kRequestHeaderSize, 4, messageId);
    RecordField::setInt32(out, kRequestHeaderSize, 8, length);
    RecordField::setInt32(out, kRequestHeaderSize, 12, reserved);
    std::memcpy(out + 16, handshake.data(), handshake.size());
}

bool CloudRequestHeader::decode(const uint8_t *in, size_t size, CloudRequestHeader &header)
{
    // The copy below reads up to byte 43, so short input must be refused first; header is then
    // left unchanged.
    if (!in || size < kRequestHeaderSize)
        return false;
    header.marker = RecordField::getInt32(in, size, 0);
    header.messageId = RecordField::getInt32(in, size, 4);
    header.length = RecordField::getInt32(in, size, 8);
    header.reserved = RecordField::getInt32(in, size, 12);
    std::memcpy(header.handshake.data(), in + 16, header.handshake.size());
    return true;
}

void CloudReplyHeader::encode(uint8_t *out) const
{
    RecordField::setInt32(out, kReplyHeaderSize, 0, marker);
    RecordField::setInt32(out, kReplyHeaderSize, 4, messageId);
    RecordField::setInt32(out, kReplyHeaderSize, 8, count);
    RecordField::setInt32(out, kReplyHeaderSize, 12, result);
}

CloudReplyHeader CloudReplyHeader::decode(const uint8_t *in, size_t size)
{
    CloudReplyHeader header;
    header.marker = RecordField::getInt32(in, size, 0);
    header.messageId = RecordField::getInt32(in, size, 4);
    header.count = RecordField::getInt32(in, size, 8);
    header.result = RecordField::getInt32(in, size, 12);
    return header;
}

int mapServerResult(int32_t serverResult)
{
    switch (serverResult) {
    case 1:
        return 1;
    case -1:
    case -9:
        return -21;
    case -2:
        return -22;
    case -3:
        return -23;
    case -5:
        return -25;
    case -7:
        return -27;
    case -8:
        return -28;
    case -10:
        return -29;
    case -101:
        return -31;
    // A server result of 0 lands here too and becomes -26; only 1 is success.
    default:
        return -26;
    }
}

int mapReplyCode(const uint8_t *answer, size_t size, int32_t requestId)
{
    // A login, id 5030, must be answered with 5031. An empty answer decodes to id 0 and gives -6.
    const CloudReplyHeader header = CloudReplyHeader::decode(answer, size);
    // An answer to another request (or a stale one) must not pass as this one's result.
    if (header.messageId != requestId + 1)
        return -6;
    return mapServerResult(header.result);
}

} // namespace vaskel
