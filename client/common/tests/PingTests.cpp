/*
 * Checks the ICMP pinger from single bytes up to the public call. The request and reply tests work
 * on buffers in memory: small helpers build IPv4 and ICMP headers, join them into datagrams and
 * hand them to the static functions, so no socket is needed. The loopback test sends real pings
 * and is skipped where the process can't open an ICMP socket. The last test installs a recording
 * pinger and follows a PingHost call through it.
 */
#include "CIcmpPinger.h"
#include "IPinger.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kId = 0x1234;

// The length is counted in 32-bit words, so 5 gives the plain 20-byte header and 6 gives 24 bytes
// with four zero option bytes. Fields other than the version, length and source address stay zero.
std::vector<uint8_t> ipHeader(uint8_t ihlWords, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // A header that claims fewer than 20 bytes still carries the address
    // fields, so the case tests the length check rather than a short buffer.
    std::vector<uint8_t> h(std::max<size_t>(size_t(ihlWords) * 4, 20), 0);
    // Version 4 sits in the high half and the length in the low half: 5 words give 0x45.
    h[0] = uint8_t(0x40 | ihlWords);
    h[12] = a;
    h[13] = b;
    h[14] = c;
    h[15] = d;
    return h;
}

// The checksum bytes stay zero, so the cases expected to match also need matchReply to accept a
// reply whose checksum is wrong.
std::vector<uint8_t> icmp(uint8_t type, uint16_t id, uint16_t seq)
{
    return {type, 0, 0, 0, uint8_t(id >> 8), uint8_t(id), uint8_t(seq >> 8), uint8_t(seq)};
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool canOpenIcmpSocket()
{
    // Systems differ in which of the two kinds they grant an ordinary process, so one success is
    // enough.
    for (int type : {SOCK_RAW, SOCK_DGRAM}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

} // namespace

TEST(IcmpPinger, RequestIsFortyBytesWithAValidChecksum)
{
    uint8_t packet[CIcmpPinger::kRequestSize];
    CIcmpPinger::buildRequest(packet, kId);
    EXPECT_EQ(packet[0], 8);
    EXPECT_EQ(packet[1], 0);
    EXPECT_EQ(packet[4], 0x12);
    EXPECT_EQ(packet[5], 0x34);
    EXPECT_EQ(packet[6], 0);
    EXPECT_EQ(packet[7], 0);
    for (size_t i = 8; i < sizeof packet; ++i)
        EXPECT_EQ(packet[i], 0x45) << i;
    EXPECT_EQ(CIcmpPinger::checksum(packet, sizeof packet), 0) << "a correct checksum sums to zero";
    const uint8_t odd[] = {0x01, 0x02, 0x03};
    // An odd last byte counts as the high half of a word padded with zero: 0x0102 + 0x0300 is
    // 0x0402, and its complement is 0xFBFD.
    EXPECT_EQ(CIcmpPinger::checksum(odd, sizeof odd), uint16_t(~(0x0102 + 0x0300)));
}

TEST(IcmpPinger, ReplyMatching)
{
    const auto ip = ipHeader(5, 127, 0, 0, 9);
    const auto ipWithOptions = ipHeader(6, 127, 0, 0, 9);
    struct Case
    {
        const char *name;
        std::vector<uint8_t> datagram;
        bool withIpHeader;
        bool matched;
    };
    // Type 0 is an echo reply, 8 a request, 3 destination unreachable and 11 time exceeded. A type
    // 11 message has its own identifier field at zero; ours stands in the quoted request. In the
    // fourth case that is offset 20 + 8 + 24 + 4 = 56, which is found only if the quoted header's
    // own length is used.
    const Case cases[] = {
        {"echo reply after the IP header", join({ip, icmp(0, kId, 0)}), true, true},
        {"echo reply after a header with options", join({ipWithOptions, icmp(0, kId, 0)}), true, true},
        {"echo reply of a datagram socket (no IP header)", icmp(0, kId, 0), false, true},
        {"time exceeded quoting our request", join({ip, icmp(11, 0, 0), ipWithOptions, icmp(8, kId, 0)}), true, true},
        {"time exceeded without an IP header", join({icmp(11, 0, 0), ip, icmp(8, kId, 0)}), false, true},
        {"another process's reply", join({ip, icmp(0, kId + 1, 0)}), true, false},
        {"another sequence", join({ip, icmp(0, kId, 1)}), true, false},
        {"our own request looped back", join({ip, icmp(8, kId, 0)}), true, false},
        {"destination unreachable", join({ip, icmp(3, kId, 0)}), true, false},
        {"shorter than the header and 8 bytes", join({ip, {0, 0, 0}}), true, false},
        {"time exceeded cut inside the quote", join({ip, icmp(11, 0, 0), ip}), true, false},
        {"header length below 20 bytes", join({ipHeader(2, 1, 2, 3, 4), icmp(0, kId, 0)}), true, false},
        {"empty", {}, true, false},
    };
    for (const Case &c : cases) {
        // The empty case may pass a null pointer with size 0, so the length has to be checked
        // before any byte is read.
        const CIcmpPinger::Reply r = CIcmpPinger::matchReply(c.datagram.data(), c.datagram.size(), c.withIpHeader, kId);
        EXPECT_EQ(r.matched, c.matched) << c.name;
        // The source is that of the outer header, bytes 12 to 15, compared in network order.
        // Without an IP header there is no address to compare.
        if (c.matched && c.withIpHeader) {
            EXPECT_EQ(std::memcmp(&r.source, c.datagram.data() + 12, 4), 0) << c.name << ": source address";
        }
    }
}

TEST(IcmpPinger, LoopbackAnswers)
{
    if (!canOpenIcmpSocket())
        GTEST_SKIP() << "this machine refuses ICMP sockets to the process";
    CIcmpPinger pinger;
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(pinger.ping(QStringLiteral("127.0.0.1"), 1000));
    EXPECT_TRUE(pinger.ping(QStringLiteral("localhost"), 1000)) << "a host name resolves";
    // Two pings that both ran to their timeout would take 2000 ms, so the bound fails if neither
    // is answered early.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(pinger.ping(QString(), 100));
}

TEST(IcmpPinger, InstalledPingerAnswersPingHost)
{
    struct Table : IPinger
    {
        bool ping(const QString &host, int timeoutMs) override
        {
            asked = host;
            timeout = timeoutMs;
            return host == QLatin1String("127.0.0.8");
        }
        QString asked;
        int timeout = 0;
    };
    auto table = std::make_shared<Table>();
    // The earlier pinger is put back at the end. The checks between are EXPECT, which carry on
    // after a failure, so the restore is still reached.
    const std::shared_ptr<IPinger> previous = installPinger(table);
    EXPECT_TRUE(PingHost("127.0.0.8", 100));
    EXPECT_EQ(table->timeout, 100);
    EXPECT_FALSE(PingHost("127.0.0.9", 100));
    EXPECT_EQ(table->asked, "127.0.0.9");
    EXPECT_FALSE(PingHost(nullptr, 100)) << "a null host gives false at once";
    // The last host asked is unchanged, which shows that the null host did not reach the pinger.
    EXPECT_EQ(table->asked, "127.0.0.9");
    installPinger(previous);
}
