#pragma once

#include "CloudWire.h"

#include <functional>
#include <string>
#include <vector>

namespace vaskel {

// The fixed waits of one exchange. Tests shorten them; the library uses the defaults.
struct CloudTiming
{
    int connectMs = 5000; // until the connection is established
    int sendMs = 5000;    // until a full send buffer takes more bytes
    int pollMs = 1000;    // one wait for answer bytes
    int maxIdlePolls = 5; // silent polls before an exchange gives up
};

// Whether the bytes received so far are a whole answer.
using AnswerComplete = std::function<bool(const uint8_t *data, size_t size)>;

// One answer: a zeroed buffer of kAnswerBufferSize bytes whose last byte
// always stays 0, so the received text is NUL-terminated.
struct CloudAnswer
{
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kAnswerBufferSize, 0);
    size_t size = 0;

    const uint8_t *data() const { return buffer.data(); }
};

// One connection: connect, send the whole message, collect the answer, close.
// The answer ends when the server closes, when `complete` accepts it, when
// less than 1024 bytes of room remain, or when idlePolls silent polls have
// passed after the first byte. Result 0, or -3 (no socket), -11 (host not
// resolved), -9 (no connection), -5 (send failed), -12 (no answer byte).
int sendAndReceive(const std::string &host, uint16_t port, const uint8_t *message, size_t length, CloudAnswer &answer,
                   int idlePolls, const AnswerComplete &complete, const CloudTiming &timing);

} // namespace vaskel
