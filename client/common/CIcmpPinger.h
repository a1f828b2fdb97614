#pragma once

#include "IPinger.h"

#include <cstddef>
#include <cstdint>

// One ICMP echo request and its answer. A raw socket is used where the
// process may open one (root); elsewhere an ICMP datagram socket, whose
// replies come without the IP header and whose identifier the kernel
// chooses. A transcript in the style of a console ping goes to the standard
// streams.
class CIcmpPinger : public IPinger
{
public:
    static constexpr size_t kRequestSize = 40;

    bool ping(const QString &host, int timeoutMs) override;

    // The 40-byte echo request: type 8, code 0, checksum, identifier,
    // sequence 0, 32 bytes of 0x45.
    static void buildRequest(uint8_t (&packet)[kRequestSize], uint16_t identifier);
    // Internet checksum (RFC 1071).
    static uint16_t checksum(const uint8_t *data, size_t size);

    struct Reply
    {
        bool matched = false;
        uint32_t source = 0; // IPv4 source in network order (0 when the datagram has no IP header)
    };
    // Whether a received datagram answers our request: an echo reply, or a
    // time-exceeded message quoting the request, carrying identifier and
    // sequence 0. withIpHeader: raw sockets deliver the IP header first.
    static Reply matchReply(const uint8_t *data, size_t size, bool withIpHeader, uint16_t identifier);
};
