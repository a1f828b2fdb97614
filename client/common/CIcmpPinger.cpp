/*
 * Sends one IPv4 echo request and waits for the datagram that answers it, writing a transcript as
 * it goes. ping resolves the host, opens a socket, sends the packet from buildRequest and passes
 * each received datagram to matchReply until one matches or the wait ends. The identifier ties the
 * two sides together: it starts as the process id, and on a datagram socket it is replaced by the
 * kernel's number after the send and before the first reply is examined.
 */
#include "CIcmpPinger.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kTimeExceeded = 11;
constexpr size_t kIcmpHeader = 8;

uint16_t readBigEndian16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// Closes the socket on every way out.
struct Socket
{
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// Adds the data as big-endian 16-bit words, folds the carries back in and inverts the result. A
// request with identifier 0x1234 sums to 0x0800 + 0x1234 + 16 * 0x4545 = 0x46E84, which folds to
// 0x6E88 and gives 0x9177.
uint16_t CIcmpPinger::checksum(const uint8_t *data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (size % 2)
        sum += uint32_t(data[size - 1] << 8);
    // Adding the carry can itself carry, so the folding repeats until the sum fits 16 bits.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

void CIcmpPinger::buildRequest(uint8_t (&packet)[kRequestSize], uint16_t identifier)
{
    // The checksum field must be zero while the sum is taken, and matchReply expects the sequence
    // number left at 0 here.
    std::memset(packet, 0, sizeof packet);
    packet[0] = kEchoRequest;
    packet[4] = uint8_t(identifier >> 8);
    packet[5] = uint8_t(identifier);
    std::memset(packet + kIcmpHeader, 0x45, kRequestSize - kIcmpHeader);
    const uint16_t sum = checksum(packet, sizeof packet);
    packet[2] = uint8_t(sum >> 8);
    packet[3] = uint8_t(sum);
}

CIcmpPinger::Reply CIcmpPinger::matchReply(const uint8_t *data, size_t size, bool withIpHeader, uint16_t identifier)
{
    Reply reply;
    if (!data)
        return reply;
    size_t at = 0;
    if (withIpHeader) {
        if (size < 1)
            return reply;
        // The low nibble counts 32-bit words, so 0x45 means a 20-byte header. Smaller headers are
        // refused, which also keeps the source address at bytes 12 to 15 inside the data.
        at = size_t(data[0] & 0x0F) * 4;
        if (size < at + kIcmpHeader || at < 20)
            return reply;
        std::memcpy(&reply.source, data + 12, 4);
    } else if (size < kIcmpHeader) {
        return reply;
    }
    const uint8_t type = data[at];
    size_t ids = 0;
    if (type == kEchoReply) {
        ids = at + 4;
    } else if (type == kTimeExceeded) {
        // The quoted datagram: its IP header, then the first 8 bytes of our
        // request.
        const size_t quoted = at + kIcmpHeader;
        if (size < quoted + 1)
            return reply;
        // With two 20-byte IP headers the quote starts at 28 and the identifier at 28 + 20 + 4 =
        // 52, so at least 56 bytes must have arrived.
        const size_t quotedHeader = size_t(data[quoted] & 0x0F) * 4;
        ids = quoted + quotedHeader + 4;
    } else {
        return reply;
    }
    if (size < ids + 4)
        return reply;
    reply.matched = readBigEndian16(data + ids) == identifier && readBigEndian16(data + ids + 2) == 0;
    return reply;
}

bool CIcmpPinger::ping(const QString &host, int timeoutMs)
{
    const QByteArray name = host.toLocal8Bit();
    if (name.isEmpty())
        return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (::inet_pton(AF_INET, name.constData(), &target.sin_addr) == 1) {
        std::fprintf(stdout, "Pinging %s with 32 bytes of data:\n", name.constData());
    } else {
        addrinfo hints{};
        // Restricting the lookup to IPv4 makes the cast to sockaddr_in below valid.
        hints.ai_family = AF_INET;
        addrinfo *found = nullptr;
        if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found) {
            std::fprintf(stdout, "Ping request could not find host %s. Please check the name and try again.",
                         name.constData());
            return false;
        }
        // The address is copied out before the result list is freed.
        target.sin_addr = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &target.sin_addr, text, sizeof text);
        std::fprintf(stdout, "\nPinging %s [%s] with 32 bytes of data:", name.constData(), text);
    }

    // A raw socket where allowed; an ICMP datagram socket otherwise.
    Socket socket;
    // Decides later whether replies begin with an IP header, which identifier they carry and how
    // many header bytes to subtract.
    bool raw = true;
    socket.fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (socket.fd < 0) {
        raw = false;
        socket.fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    }
    if (socket.fd < 0) {
        std::fprintf(stdout, "Create socket error");
        return false;
    }
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    if (::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        std::fprintf(stderr, "failed to set recv timeout: %d", errno);
        return false;
    }
    if (::setsockopt(socket.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
        std::fprintf(stderr, "failed to set send timeout: %d", errno);
        return false;
    }

    uint16_t identifier = uint16_t(::getpid());
    uint8_t request[kRequestSize];
    buildRequest(request, identifier);
    // Started before sending, so the reported time covers the send as well.
    QElapsedTimer sent;
    sent.start();
    if (::sendto(socket.fd, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&target), sizeof target) !=
        ssize_t(sizeof request)) {
        std::fprintf(stdout, "\nDestination host unreachable.");
        return false;
    }
    if (!raw) {
        // The kernel puts the socket's own number in place of the identifier.
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(socket.fd, reinterpret_cast<sockaddr *>(&local), &length) == 0)
            identifier = ntohs(local.sin_port);
    }

    bool matched = false;
    // Stays the target's address when the reply has no IP header to name a sender.
    uint32_t source = target.sin_addr.s_addr;
    ssize_t received = 0;
    // Unrelated datagrams do not extend the wait beyond the time-out.
    while (sent.elapsed() <= timeoutMs) {
        uint8_t buffer[1024];
        received = ::recv(socket.fd, buffer, sizeof buffer, 0);
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                std::fprintf(stdout, "\nRequest time out.");
                break;
            }
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "\nFailed to call recvfrom\nerror code:%d", errno);
            return false;
        }
        const Reply reply = matchReply(buffer, size_t(received), raw, identifier);
        if (reply.matched) {
            matched = true;
            if (reply.source)
                source = reply.source;
            break;
        }
    }
    char from[INET_ADDRSTRLEN] = {};
    in_addr sourceAddress{};
    sourceAddress.s_addr = source;
    ::inet_ntop(AF_INET, &sourceAddress, from, sizeof from);
    if (matched) {
        const qint64 ms = sent.elapsed();
        // Takes off the headers: 20 bytes of IP without options plus 8 of ICMP, so a raw reply of
        // 60 bytes reports 32, as does a datagram reply of 40.
        const long bytes = long(received) - (raw ? 28 : 8);
        if (ms == 0)
            std::fprintf(stdout, "\nReplay from %s: bytes=%ld time<1 ms", from, bytes);
        else
            std::fprintf(stdout, "\nReplay from %s: bytes=%ld time=%lldms", from, bytes, static_cast<long long>(ms));
    }
    char targetText[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &target.sin_addr, targetText, sizeof targetText);
    const int r = matched ? 1 : 0;
    std::fprintf(stdout, "\n\nPing statistics for %s:\n\tPackets: Sent = 1, Received = %d, Lost = %d (%d%% loss),\n",
                 targetText, r, 1 - r, (1 - r) * 100);
    std::fflush(stdout);
    return matched;
}
