#pragma once

#include "CloudWire.h"

#include <cstdint>

// The handshake that precedes every request: the client sends a challenge
// naming the operation, the server answers with a test, and the client puts
// its transform of that test into the request header. Client and the test
// server share these routines, so both sides always agree on the constants.
//
// Layout of the 28-byte block: 0 kind code 103, 4 a value passed through,
// 8 numeric field, 12 eight-byte character field, 20 variant selector
// (int16), 22 operation number (challenge) or group selector (answer),
// 24 a random value the client writes after the transform.
class CloudHandshake
{
public:
    static constexpr int kGroups = 4;
    static constexpr int kVariants = 3;

    // A 16-bit operation number: the request kind in the low four bits, the
    // random part above it.
    static uint16_t operationNumber(int32_t messageId, uint16_t random);
    // The request kind an operation number names, or 0 when it names none.
    static int32_t messageIdOf(uint16_t operationNumber);
    // The transform group a server picks for an operation number.
    static int groupFor(uint16_t operationNumber);

    static vaskel::HandshakeBlock challenge(uint16_t operationNumber);
    // The client's proof, computed from the server's answer in place; bytes
    // 0 to 7 and 20 to 27 are left as they are.
    static void transform(vaskel::HandshakeBlock &block);
    // Whether a request's block is the transform of the answer a server sent
    // (the random value at 24 is not compared).
    static bool verify(const vaskel::HandshakeBlock &sentAnswer, const vaskel::HandshakeBlock &fromRequest);
};
