/*
 * Runs one blocking request and answer over a TCP socket that is itself non-blocking.
 * sendAndReceive clears the answer, then resolves, connects, sends and receives in that order; the
 * first non-zero code ends the call, and the guard closes the socket on every path. Each wait for
 * the socket goes through one poll helper, with a time-out taken from the timing record.
 */
#include "CloudTransport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace vaskel {
namespace {

// Reading stops below this much free room: with the 102400-byte buffer, once more than 101376
// bytes have arrived.
constexpr size_t kMinRoom = 1024;

class SocketGuard
{
public:
    explicit SocketGuard(int fd) : m_fd(fd) {}
    ~SocketGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    SocketGuard(const SocketGuard &) = delete;
    SocketGuard &operator=(const SocketGuard &) = delete;

private:
    int m_fd;
};

// poll() that resumes after signals; returns the revents or 0 on time-out.
short waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r > 0)
            return p.revents;
        // A poll error other than an interruption also gives 0, so callers treat it as a time-out.
        if (r == 0 || errno != EINTR)
            return 0;
    }
}

bool resolve(const std::string &host, in_addr &out)
{
    if (::inet_pton(AF_INET, host.c_str(), &out) == 1)
        return true;
    if (host.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list)
        return false;
    // The hints ask for AF_INET only, which makes the cast valid. The first address is copied out
    // before the list is freed.
    out = reinterpret_cast<const sockaddr_in *>(list->ai_addr)->sin_addr;
    ::freeaddrinfo(list);
    return true;
}

int connectWithin(int fd, const in_addr &address, uint16_t port, int timeoutMs)
{
    // The socket stays non-blocking after the connect, which is why sending and receiving handle
    // EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return -9;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr = address;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return -9;
    // POLLERR and POLLHUP pass as well as POLLOUT, because SO_ERROR below gives the verdict; a
    // time-out yields 0 and fails here.
    if (!(waitFor(fd, POLLOUT, timeoutMs) & (POLLOUT | POLLERR | POLLHUP)))
        return -9;
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
        return -9;
    return 0;
}

int sendAll(int fd, const uint8_t *message, size_t length, int timeoutMs)
{
    size_t sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
        // which would by default end the process.
        const ssize_t n = ::send(fd, message + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full send buffer gets a bounded wait, never an endless one.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && (waitFor(fd, POLLOUT, timeoutMs) & POLLOUT))
            continue;
        return -5;
    }
    return 0;
}

int receive(int fd, CloudAnswer &answer, int idlePolls, const AnswerComplete &complete, const CloudTiming &timing)
{
    const size_t limit = answer.buffer.size() - 1; // the last byte stays a terminator
    int idle = 0;
    for (;;) {
        if (answer.buffer.size() - answer.size < kMinRoom)
            return 0;
        if (waitFor(fd, POLLIN, timing.pollMs)) {
            const ssize_t n = ::recv(fd, answer.buffer.data() + answer.size, limit - answer.size, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                return 0; // closed by the server: what arrived is the answer
            answer.size += size_t(n);
            if (complete && complete(answer.data(), answer.size))
                return 0;
            continue;
        }
        // Arriving bytes do not reset this count, so silent polls before the first byte and
        // between pieces add up.
        ++idle;
        if (answer.size > 0 && idle >= idlePolls)
            return 0;
        if (idle >= timing.maxIdlePolls)
            return -12;
    }
}

} // namespace

int sendAndReceive(const std::string &host, uint16_t port, const uint8_t *message, size_t length, CloudAnswer &answer,
                   int idlePolls, const AnswerComplete &complete, const CloudTiming &timing)
{
    // The whole buffer is cleared, since a reused answer could otherwise show old bytes behind a
    // shorter new one.
    std::fill(answer.buffer.begin(), answer.buffer.end(), 0);
    answer.size = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -3;
    SocketGuard guard(fd);
    in_addr address{};
    if (!resolve(host, address))
        return -11;
    if (const int r = connectWithin(fd, address, port, timing.connectMs))
        return r;
    if (const int r = sendAll(fd, message, length, timing.sendMs))
        return r;
    return receive(fd, answer, idlePolls, complete, timing);
}

} // namespace vaskel
