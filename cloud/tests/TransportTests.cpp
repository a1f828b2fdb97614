/*
 * Runs sendAndReceive against a scripted server on the loopback address and checks the result
 * code, the bytes collected and the time taken. The exchanges send a handshake challenge, so the
 * server's script for the handshake connection decides how it behaves. Time bounds are multiples
 * of the poll interval, which tells apart an end by completion, by a close and by silent polls.
 */
#include "CloudHandshake.h"
#include "CloudMessages.h"
#include "CloudTransport.h"
#include "FakeCloudServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

using namespace vaskel;
using Clock = std::chrono::steady_clock;

namespace {

const CloudTiming kShort{1000, 1000, 100, 5};

// Produces complete answer bytes for a script's raw field, which the server sends in place of its
// own header and body.
std::string replyBytes(const CloudReplyHeader &header, const std::string &body)
{
    std::string bytes(kReplyHeaderSize, '\0');
    header.encode(reinterpret_cast<uint8_t *>(&bytes[0]));
    return bytes + body;
}

struct Outcome
{
    int result;
    size_t size;
    std::string text; // what arrived behind the reply header
    long long ms;
};

// One exchange carrying a handshake challenge, which the server answers as scripted.
Outcome converse(FakeCloudServer &server, const AnswerComplete &complete, int idlePolls = 5)
{
    const HandshakeBlock challenge = CloudHandshake::challenge(0x10);
    CloudAnswer answer;
    const auto start = Clock::now();
    const int r = sendAndReceive("127.0.0.1", server.port(), challenge.data(), challenge.size(), answer, idlePolls,
                                 complete, kShort);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // The last byte of the buffer must stay 0 however much arrived, so that the answer can be read
    // as a C string.
    EXPECT_EQ(answer.buffer[kAnswerBufferSize - 1], 0) << "the answer stays NUL-terminated";
    const char *text = reinterpret_cast<const char *>(answer.data()) + kReplyHeaderSize;
    // The size check comes before the subtraction, which would wrap for answers shorter than the
    // header, such as the empty one after an early close.
    return {r, answer.size, answer.size > kReplyHeaderSize ? std::string(text, answer.size - kReplyHeaderSize) : "",
            ms};
}

// Binding with port 0 lets the system choose a free port, and getsockname reports which. The
// socket never listens and is closed again, so a connection to that port should be refused.
uint16_t closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

} // namespace

TEST(CloudTransport, SilentAndClosingServersEndWithinTheBound)
{
    FakeCloudServer server;
    ASSERT_TRUE(server.listening());

    server.script(FakeCloudServer::kHandshake, FakeCloudServer::act(FakeCloudServer::Behaviour::NeverAnswer));
    Outcome o = converse(server, nullptr);
    EXPECT_EQ(o.result, -12);
    // Five silent polls must pass before giving up; 50 ms of slack below and 500 ms above absorb
    // timer and scheduling differences.
    EXPECT_GE(o.ms, 5 * kShort.pollMs - 50);
    EXPECT_LT(o.ms, 5 * kShort.pollMs + 500);

    server.script(FakeCloudServer::kHandshake, FakeCloudServer::act(FakeCloudServer::Behaviour::CloseEarly));
    o = converse(server, nullptr);
    EXPECT_EQ(o.result, 0) << "a close without an answer is an empty answer";
    EXPECT_EQ(o.size, 0u);
    // Finishing within one poll interval shows that the close itself ended the wait.
    EXPECT_LT(o.ms, kShort.pollMs);

    const HandshakeBlock challenge = CloudHandshake::challenge(0x10);
    CloudAnswer answer;
    EXPECT_EQ(sendAndReceive("127.0.0.1", closedPort(), challenge.data(), challenge.size(), answer, 1, nullptr, kShort),
              -9);
}

TEST(CloudTransport, AnswerInPiecesIsCollectedUntilComplete)
{
    FakeCloudServer server;
    const std::string list =
        FakeCloudServer::deviceListXml({{"A1", "front", "admin", "x", "", ""}, {"B2", "back", "u", "y", "", ""}});
    FakeCloudServer::Script split;
    split.raw = replyBytes({0, 5031, 0, 0}, list);
    // The first piece holds the header and 20 bytes of the list. The gap of one and a half polls
    // outlasts one silent poll but not the five allowed by default, and the held connection rules
    // out a close as the reason for ending.
    split.splitAt = {kReplyHeaderSize + 20};
    split.pieceGapMs = kShort.pollMs * 3 / 2;
    split.holdOpen = true;

    // The pause inside the list does not cut it: the answer ends when it is whole.
    server.script(FakeCloudServer::kHandshake, split);
    Outcome o = converse(server, answerCompletion(MessageId::Login));
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, list);
    EXPECT_LT(o.ms, split.pieceGapMs + kShort.pollMs) << "a complete answer ends at once, open connection or not";

    // Ending at the first silent poll would have cut the list after its first piece.
    server.script(FakeCloudServer::kHandshake, split);
    // With no predicate and one idle poll allowed, the gap between the pieces already ends the
    // exchange. The result is still 0, so a short answer is not reported as an error here.
    o = converse(server, nullptr, 1);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, list.substr(0, 20));

    // An incomplete answer from a server that stays open is taken after five silent polls.
    split.raw = replyBytes({0, 5031, 0, 0}, list.substr(0, 30));
    // Without the split the 30 bytes arrive in one piece, and the remaining time is spent on idle
    // polls.
    split.splitAt.clear();
    server.script(FakeCloudServer::kHandshake, split);
    o = converse(server, answerCompletion(MessageId::Login));
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, list.substr(0, 30));
    EXPECT_LT(o.ms, 5 * kShort.pollMs + 500);
}

TEST(CloudTransport, AnswerIsBoundedByTheBuffer)
{
    FakeCloudServer server;
    FakeCloudServer::Script big;

    // Exactly 102399 bytes on a connection left open: done once less than 1024 bytes of room remain.
    big.raw = std::string(kAnswerBufferSize - 1, 'x');
    big.holdOpen = true;
    server.script(FakeCloudServer::kHandshake, big);
    Outcome o = converse(server, nullptr);
    EXPECT_EQ(o.result, 0);
    // The buffer has 102400 bytes, so stopping with less than 1024 left means a size from 101377
    // to 102399. The exact value depends on how the data arrives.
    EXPECT_GE(o.size, kAnswerBufferSize - 1023);
    EXPECT_LE(o.size, kAnswerBufferSize - 1);
    EXPECT_LT(o.ms, kShort.pollMs);

    // Far more than the buffer, then a close: cut, still terminated.
    big.raw = std::string(3 * kAnswerBufferSize, 'y');
    big.holdOpen = false;
    server.script(FakeCloudServer::kHandshake, big);
    o = converse(server, nullptr);
    EXPECT_EQ(o.result, 0);
    // Of the 307200 bytes sent, at most 102399 are kept, and the cut answer still counts as
    // success.
    EXPECT_LE(o.size, kAnswerBufferSize - 1);
}
