/*
 * Drives the exported functions end to end against a fake cloud server on loopback and checks both
 * the returned codes and what the server received. The fixture starts a server, points the shared
 * client object at it, shortens the waits and loads two accounts and two devices. A test then lets
 * the server's own model answer or scripts the answer for one message id. The client object
 * outlives each test, so its host and timing carry over until they are set again. A table of the
 * request exports lets the failure tests run one scenario through all of them.
 */
#include "CloudClient.h"
#include "FakeCloudServer.h"
#include "Vaskel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>

using namespace vaskel;
using Behaviour = FakeCloudServer::Behaviour;
using Clock = std::chrono::steady_clock;

namespace {

// Connect, send, poll and idle count, in that order: five silent polls of 50 ms give up after
// about 250 ms instead of five seconds.
const CloudTiming kShort{1000, 1000, 50, 5};

// The copies are unchecked, so serial may have at most 31 characters and name 127. The fixed
// values reappear in the request body that ChangesReachTheServer expects.
KorvelCloudAddDeviceInfo addInfo(const char *serial, const char *name)
{
    KorvelCloudAddDeviceInfo info{};
    std::strcpy(info.Devmac, serial);
    std::strcpy(info.Devname, name);
    std::strcpy(info.Devip, "127.0.0.5");
    std::strcpy(info.devPort, "34567");
    std::strcpy(info.loginName, "admin");
    std::strcpy(info.loginPsw, "devpw");
    return info;
}

// The login fields differ from those addInfo stores, so a change that took effect is visible on
// the server.
KorvelCloudDeviceInfo deviceInfo(const char *serial, const char *alias)
{
    KorvelCloudDeviceInfo info{};
    std::strcpy(info.DeviceID, serial);
    std::strcpy(info.Alias, alias);
    std::strcpy(info.LoginName, "root");
    std::strcpy(info.LoginPsw, "newpw");
    return info;
}

// Without an id the server answers with the one that matches the request, so a test can vary the
// result alone.
FakeCloudServer::Script answering(std::optional<int32_t> result, std::optional<int32_t> id = std::nullopt)
{
    FakeCloudServer::Script s;
    s.result = result;
    s.messageId = id;
    return s;
}

// GoogleTest builds a new fixture, and so a new server, for each test, while the client object is
// shared by the whole process.
class CloudExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asserted rather than expected, because nothing after it makes sense without a listening
        // port.
        ASSERT_TRUE(server.listening());
        ASSERT_EQ(KorvelCloudClient_Init("127.0.0.1", server.port(), 5000), 1);
        // The time-out given to Init has no effect on the waits; this call is what shortens them.
        CloudClient::instance().setTiming(kShort);
        server.addAccount("alice", "secret");
        server.addAccount("bob", "hunter2");
        server.addDevice("alice", {"SN0001", "front door", "admin", "pw1", "", ""});
        server.addDevice("alice", {"SN0002", "yard", "viewer", "pw2", "", ""});
        // States are characters, not numbers: '1' is online and '0' offline.
        server.setDeviceState("SN0001", '1');
        server.setDeviceState("SN0002", '0');
    }
    // Puts the default waits back so that the short ones do not leak into tests outside this
    // fixture.
    void TearDown() override { CloudClient::instance().setTiming(CloudTiming{}); }

    // Gives an empty text when no request arrived, so a comparison fails cleanly instead of
    // reading from an empty list.
    std::string lastBody() const
    {
        const auto all = server.requests();
        return all.empty() ? std::string() : all.back().body;
    }

    FakeCloudServer server;
};

// Every request export with its answer to a server that closes the request
// connection without a byte.
struct Export
{
    const char *name;
    // Also the key under which a test scripts the server's answer to this call.
    int32_t id;
    std::function<int()> call;
    int closedEarly;
};

// The lambdas run after this function has returned, so the buffers they use are static. The update
// record is captured by reference and must outlive the returned table.
std::vector<Export> allRequests(KorvelCloudUpdateInfo &update)
{
    static KorvelCloudDeviceInfo devices[KORVEL_CLOUD_MAX_DEVICES];
    static const char *serials[] = {"SN0001", "SN0002"};
    static unsigned char states[2];
    static const KorvelCloudDeviceInfo changed = deviceInfo("SN0001", "porch");
    // The last value depends on how an empty answer is read. The list and state readers call it
    // malformed, -1; the calls that only report success see id 0 and give -6; the update check
    // counts the exchange as completed and gives 0.
    return {
        {"GetDeviceByUserName", MessageId::Login,
         [] { return KorvelCloudClient_GetDeviceByUserName(devices, "alice", "secret"); }, -1},
        {"GetDevicesState", MessageId::DevicesStateQuery,
         [] { return KorvelCloudClient_GetDevicesState(serials, 2, states, 0, 0); }, -1},
        {"GetDeviceState", MessageId::DeviceStateQuery, [] { return KorvelCloudClient_GetDeviceState("SN0001", 0, 0); },
         -1},
        {"UserRegister", MessageId::Register, [] { return KorvelCloudClient_UserRegister("carol", "pw", "c@x"); }, -6},
        {"UserCheckValid", MessageId::CheckUser, [] { return KorvelCloudClient_UserCheckValid("alice"); }, -6},
        {"ChangePsw", MessageId::ChangePsw, [] { return KorvelCloudClient_ChangePsw("alice", "secret", "s2"); }, -6},
        {"AddDevice", MessageId::AddDevice,
         [] { return KorvelCloudClient_AddDevice(addInfo("SN0003", "hall"), "alice", "secret"); }, -6},
        {"ChangeDevInfo", MessageId::ChangeDevice,
         [] { return KorvelCloudClient_ChangeDevInfo(&changed, "alice", "secret"); }, -6},
        {"DeleteDevice", MessageId::DeleteDevice,
         [] { return KorvelCloudClient_DeleteDevice("SN0002", "alice", "secret"); }, -6},
        {"TestUpdate", MessageId::Update, [&update] { return KorvelCloudClient_TestUpdate(&update, nullptr, 0); }, 0},
        {"RestorePsw", MessageId::RestorePsw, [] { return KorvelCloudClient_RestorePsw("alice", "fresh"); }, -6},
        {"CopyDeviceInfo", MessageId::CopyDevInfo,
         [] { return KorvelCloudClient_CopyDeviceInfo("SN0001", "alice", "bob", "shared"); }, -6},
    };
}

} // namespace

TEST_F(CloudExports, InitKeepsTheServerAndRefusesWhatItCannotStore)
{
    EXPECT_EQ(KorvelCloudClient_Init(nullptr, 1, 0), -100);
    EXPECT_EQ(CloudClient::instance().host(), "127.0.0.1");
    EXPECT_EQ(KorvelCloudClient_UserCheckValid("alice"), 1) << "the previous server stays in use";

    // The limit is checked from both sides: 255 characters are stored, 256 are refused and the
    // stored host stays.
    const std::string longest(255, 'h');
    EXPECT_EQ(KorvelCloudClient_Init(longest.c_str(), 1, 0), 1);
    EXPECT_EQ(CloudClient::instance().host(), longest);
    EXPECT_EQ(KorvelCloudClient_Init((longest + "h").c_str(), 1, 0), -100);
    EXPECT_EQ(CloudClient::instance().host(), longest);

    // Without a usable server every request fails at the handshake.
    EXPECT_EQ(KorvelCloudClient_Init("", 0, 0), 1);
    EXPECT_EQ(KorvelCloudClient_UserCheckValid("alice"), -30);
    // The one handshake is that of the first UserCheckValid; the call made after the host was
    // emptied never reached this server.
    EXPECT_EQ(server.handshakes(), 1);
}

TEST_F(CloudExports, LoginListsTheAccountsDevices)
{
    // One record more than the library may fill; the 0x5A pattern makes any write past the end
    // visible.
    KorvelCloudDeviceInfo devices[KORVEL_CLOUD_MAX_DEVICES + 1];
    std::memset(devices, 0x5A, sizeof devices);
    ASSERT_EQ(KorvelCloudClient_GetDeviceByUserName(devices, "alice", "secret"), 2);
    EXPECT_STREQ(devices[0].DeviceID, "SN0001");
    EXPECT_STREQ(devices[0].Alias, "front door");
    EXPECT_STREQ(devices[0].LoginName, "admin");
    EXPECT_STREQ(devices[0].LoginPsw, "pw1");
    EXPECT_STREQ(devices[1].DeviceID, "SN0002");
    // Only as many records as there are devices are written, so the third still holds the pattern.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(&devices[2])[0], 0x5A);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(server.handshakes(), 1);
    EXPECT_TRUE(requests[0].handshakeValid);
    EXPECT_EQ(requests[0].header.messageId, MessageId::Login);
    EXPECT_EQ(requests[0].body,
              "<LoginMessage>\n    <UserName>alice</UserName>\n    <Password>secret</Password>\n</LoginMessage>\n");

    struct Case
    {
        const char *name;
        const char *user;
        const char *password;
        int expected;
    };
    // An account without devices gives 0, which must stay distinct from the negative codes.
    server.addAccount("empty", "e");
    const Case cases[] = {{"unknown account", "mallory", "x", -21},
                          {"wrong password", "alice", "nope", -22},
                          {"account without devices", "empty", "e", 0}};
    for (const Case &c : cases) {
        std::memset(devices, 0x5A, sizeof devices);
        EXPECT_EQ(KorvelCloudClient_GetDeviceByUserName(devices, c.user, c.password), c.expected) << c.name;
        EXPECT_EQ(reinterpret_cast<uint8_t *>(&devices[0])[0], 0x5A) << c.name << ": nothing written";
    }

    std::vector<FakeCloudServer::Device> many;
    // 120 devices exceed the capacity of 100. Serials count from S0, so the last one that fits is
    // S99.
    for (int i = 0; i < 120; ++i)
        many.push_back({"S" + std::to_string(i), "cam", "u", "p", "", ""});
    FakeCloudServer::Script oversized;
    oversized.body = FakeCloudServer::deviceListXml(many);
    server.script(MessageId::Login, oversized);
    std::memset(devices, 0x5A, sizeof devices);
    EXPECT_EQ(KorvelCloudClient_GetDeviceByUserName(devices, "alice", "secret"), 100);
    EXPECT_STREQ(devices[99].DeviceID, "S99");
    EXPECT_EQ(reinterpret_cast<uint8_t *>(&devices[100])[0], 0x5A) << "the 101st record stays untouched";
    // The scripted list is still in force, so the -1 comes from the null array and not from a lack
    // of devices.
    EXPECT_EQ(KorvelCloudClient_GetDeviceByUserName(nullptr, "alice", "secret"), -1);
}

TEST_F(CloudExports, ChangesReachTheServer)
{
    // The password holds characters that XML reserves: they must be escaped in the body and reach
    // the server's model unchanged. The empty e-mail is still sent, as an empty element.
    EXPECT_EQ(KorvelCloudClient_UserRegister("carol", "pw&<", ""), 1);
    EXPECT_EQ(server.passwordOf("carol"), std::optional<std::string>("pw&<"));
    EXPECT_NE(lastBody().find("<Password>pw&amp;&lt;</Password>\n    <Email></Email>"), std::string::npos);
    // -23 stands for server result -3.
    EXPECT_EQ(KorvelCloudClient_UserRegister("carol", "again", "c@x"), -23) << "the server refuses a second account";

    EXPECT_EQ(KorvelCloudClient_UserCheckValid("carol"), 1);
    EXPECT_EQ(KorvelCloudClient_UserCheckValid("nobody"), -21);

    // The refused attempt comes first; the next call still succeeds with the old password, so the
    // refusal changed nothing.
    EXPECT_EQ(KorvelCloudClient_ChangePsw("alice", "wrong", "s2"), -22);
    EXPECT_EQ(KorvelCloudClient_ChangePsw("alice", "secret", "s2"), 1);
    EXPECT_EQ(server.passwordOf("alice"), std::optional<std::string>("s2"));
    // Puts the first password back without giving the current one. The calls below log in with it.
    EXPECT_EQ(KorvelCloudClient_RestorePsw("alice", "secret"), 1);
    EXPECT_EQ(server.passwordOf("alice"), std::optional<std::string>("secret"));

    EXPECT_EQ(KorvelCloudClient_AddDevice(addInfo("SN0003", "hall"), "alice", "secret"), 1);
    // The whole body is compared, so the order and spelling of the elements are fixed too.
    EXPECT_EQ(lastBody(), "<AddDeviceMessage>\n    <UserName>alice</UserName>\n    <Password>secret</Password>\n"
                          "    <Devmac>SN0003</Devmac>\n    <Devname>hall</Devname>\n    <Devip>127.0.0.5</Devip>\n"
                          "    <devPort>34567</devPort>\n    <loginName>admin</loginName>\n"
                          "    <loginPsw>devpw</loginPsw>\n</AddDeviceMessage>\n");
    // Must hold before the next line reads index 2.
    ASSERT_EQ(server.devices("alice").size(), 3u);
    EXPECT_EQ(server.devices("alice")[2].ip, "127.0.0.5");

    const KorvelCloudDeviceInfo changed = deviceInfo("SN0003", "hallway");
    EXPECT_EQ(KorvelCloudClient_ChangeDevInfo(&changed, "alice", "secret"), 1);
    EXPECT_EQ(server.devices("alice")[2].alias, "hallway");
    EXPECT_EQ(server.devices("alice")[2].loginPsw, "newpw");
    EXPECT_EQ(KorvelCloudClient_ChangeDevInfo(nullptr, "alice", "secret"), -1);

    // The copy gets its own name in the destination account; the body lists both users before the
    // serial, unlike the argument order.
    EXPECT_EQ(KorvelCloudClient_CopyDeviceInfo("SN0003", "alice", "bob", "bobs hall"), 1);
    EXPECT_EQ(lastBody(), "<CopyDevInfoMessage>\n    <SrcUser>alice</SrcUser>\n    <DestUser>bob</DestUser>\n"
                          "    <Devmac>SN0003</Devmac>\n    <DevName>bobs hall</DevName>\n</CopyDevInfoMessage>\n");
    ASSERT_EQ(server.devices("bob").size(), 1u);
    EXPECT_EQ(server.devices("bob")[0].alias, "bobs hall");

    EXPECT_EQ(KorvelCloudClient_DeleteDevice("SN0003", "alice", "secret"), 1);
    EXPECT_EQ(server.devices("alice").size(), 2u);
    // The server's refusal has no code of its own here and arrives as the catch-all -26.
    EXPECT_EQ(KorvelCloudClient_DeleteDevice("SN0003", "alice", "secret"), -26) << "already gone";

    // Covers the refused requests as well as the successful ones.
    for (const auto &r : server.requests())
        EXPECT_TRUE(r.handshakeValid) << "request " << r.header.messageId;
}

TEST_F(CloudExports, EveryServerResultMapsToItsCode)
{
    // Pairs of server result and expected code. -4 and 0 have no code of their own and must give
    // -26; -1 and -9 share -21.
    const std::pair<int32_t, int> results[] = {{-1, -21}, {-2, -22}, {-3, -23},  {-4, -26},   {-5, -25}, {-7, -27},
                                               {-8, -28}, {-9, -21}, {-10, -29}, {-101, -31}, {0, -26}};
    KorvelCloudUpdateInfo update{};
    for (const Export &e : allRequests(update)) {
        // The value -6 picks out the eight calls that go by the reply's id and result alone.
        if (e.closedEarly != -6)
            continue; // only the requests that merely report success or failure
        for (const auto &[server_result, code] : results) {
            server.script(e.id, answering(server_result));
            EXPECT_EQ(e.call(), code) << e.name << " answered " << server_result;
        }
        // An answer carrying another request's id, or one no request has, does not count.
        server.script(e.id, answering(1, e.id == MessageId::Register ? 5061 : 5051));
        // Register is scripted with 5061 because 5051 is its own answer id, 5050 plus one. The
        // result is 1 each time, so only the id can cause the refusal.
        EXPECT_EQ(e.call(), -6) << e.name << " with a foreign answer id";
        server.script(e.id, answering(1, 5151));
        EXPECT_EQ(e.call(), -6) << e.name << " with answer id 5151";
        // The same result with the matching id passes, which shows that the id alone made the
        // difference.
        server.script(e.id, answering(1));
        EXPECT_EQ(e.call(), 1) << e.name;
    }
}

TEST_F(CloudExports, DeviceStatesAreReadAtTheirSerials)
{
    EXPECT_EQ(KorvelCloudClient_GetDeviceState("SN0001", 0, 0), 1);
    EXPECT_EQ(lastBody(), "SN0001");
    EXPECT_EQ(KorvelCloudClient_GetDeviceState("SN0002", 0, 0), 0);
    FakeCloudServer::Script noMark;
    // The serial is there but no state mark follows it, so the call must fail rather than report
    // offline.
    noMark.body = "SN0001 online";
    server.script(MessageId::DeviceStateQuery, noMark);
    EXPECT_EQ(KorvelCloudClient_GetDeviceState("SN0001", 0, 0), -1);

    // An unknown serial comes first and a known one appears twice, so positions in the answer and
    // in the request differ.
    const char *serials[] = {"SN9999", "SN0002", "SN0001", "SN0002"};
    // 0x11 is neither a state character nor 0xFF, so an entry left unwritten would show.
    unsigned char states[4] = {0x11, 0x11, 0x11, 0x11};
    EXPECT_EQ(KorvelCloudClient_GetDevicesState(serials, 4, states, 0, 0), 0);
    // The explicit length keeps the zero bytes, at which a plain literal would end. They form the
    // count 4 in little-endian order.
    const std::string expectedBody = std::string("\x04\0\0\0", 4) + "SN9999**SN0002**SN0001**SN0002**";
    EXPECT_EQ(lastBody(), expectedBody);
    EXPECT_EQ(states[0], 0xFF) << "not in the answer";
    EXPECT_EQ(states[1], '0');
    EXPECT_EQ(states[2], '1');
    EXPECT_EQ(states[3], 0xFF) << "a repeated serial gets its state at the first index only";

    // Pieces 1.5 polls apart still make one answer.
    FakeCloudServer::Script split;
    split.marker = 101;
    split.count = 2;
    split.body = "SN0001**1,SN0002**1,";
    // The cut falls after the 16 header bytes and the 10 characters of the first entry, so the
    // first piece looks tidy but holds one of the two announced entries.
    split.splitAt = {16 + 10};
    // 75 ms against polls of 50 ms, so at least one poll between the pieces stays silent.
    split.pieceGapMs = kShort.pollMs * 3 / 2;
    server.script(MessageId::DevicesStateQuery, split);
    EXPECT_EQ(KorvelCloudClient_GetDevicesState(serials + 1, 2, states, 0, 0), 0);
    EXPECT_EQ(states[0], '1');
    // The fixture has SN0002 offline, so this '1' can only come from the scripted second piece.
    EXPECT_EQ(states[1], '1');

    // An answer claiming far more entries than asked reads no more than asked.
    FakeCloudServer::Script oversized;
    oversized.marker = 101;
    oversized.count = 1000000;
    oversized.body = "SN0001**0,SN0002**1,SN0003**1,";
    server.script(MessageId::DevicesStateQuery, oversized);
    // Asks for SN0001 alone, although the body also lists two others.
    EXPECT_EQ(KorvelCloudClient_GetDevicesState(serials + 2, 1, states, 0, 0), 0);
    EXPECT_EQ(states[0], '0');
    // The '1' is left over from the split answer above.
    EXPECT_EQ(states[1], '1') << "beyond the asked count nothing is written";

    // The same body under another marker is refused as a whole, yet the asked states are still set
    // to 0xFF.
    oversized.marker = 102;
    server.script(MessageId::DevicesStateQuery, oversized);
    EXPECT_EQ(KorvelCloudClient_GetDevicesState(serials, 2, states, 0, 0), -1);
    EXPECT_EQ(states[0], 0xFF);
    EXPECT_EQ(states[1], 0xFF);
}

TEST_F(CloudExports, UpdateCheckFillsTheRecordFromAnUpdateAnswer)
{
    server.setUpdate(
        {true, "2.1.0", "/down/torvin-2.1.0", "faster;safer", {{"logo", "2016-01-01", "/down/logo", true}}});
    KorvelCloudUpdateInfo update{};
    // A value the library does not report, so the 1 checked below must have been written by the
    // call.
    update.Flag = -1;
    std::strcpy(update.Version, "1");
    // Only the first of the 64 records is announced to the call; its name and time are inputs.
    std::vector<KorvelCloudPicInfo> pics(64);
    std::strcpy(pics[0].PicName, "logo");
    std::strcpy(pics[0].PicTime, "2015-06-23-15");
    EXPECT_EQ(KorvelCloudClient_TestUpdate(&update, pics.data(), 1), 0);
    EXPECT_EQ(update.Flag, 1);
    EXPECT_STREQ(update.Version, "2.1.0");
    EXPECT_STREQ(update.DownPath, "/down/torvin-2.1.0");
    // The server separates the notes with semicolons, and the record receives them as lines.
    EXPECT_STREQ(update.UpdateTip, "faster\nsafer");
    EXPECT_EQ(pics[0].Flag, 1);
    EXPECT_STREQ(pics[0].PicTime, "2016-01-01");
    EXPECT_STREQ(pics[0].PicDownPath, "/down/logo");
    EXPECT_NE(lastBody().find("<AppVision>1</AppVision>"), std::string::npos);
    EXPECT_NE(lastBody().find("<PicUpdate PicCount=\"1\">"), std::string::npos);
    EXPECT_NE(lastBody().find("<PicTime>2015-06-23-15</PicTime>"), std::string::npos);

    // An answer that is not an update answer leaves the record as it was.
    server.script(MessageId::Update, answering(1, 5121));
    KorvelCloudUpdateInfo untouched{};
    untouched.Flag = 42;
    std::strcpy(untouched.Version, "1");
    // The return value does not show that the record was left alone; only the preset Flag does.
    EXPECT_EQ(KorvelCloudClient_TestUpdate(&untouched, nullptr, 0), 0);
    EXPECT_EQ(untouched.Flag, 42);
    EXPECT_STREQ(untouched.Version, "1");
    EXPECT_EQ(KorvelCloudClient_TestUpdate(nullptr, nullptr, 0), -1);
}

TEST_F(CloudExports, FailedHandshakeSendsNoRequest)
{
    // The block has its full 28 bytes, so only the code in its first byte, 104 instead of 103, can
    // be the reason for failure.
    std::string wrongCode(kHandshakeSize, '\0');
    wrongCode[0] = 104;
    FakeCloudServer::Script wrong;
    wrong.raw = wrongCode;
    FakeCloudServer::Script shortAnswer;
    // The opposite case: the code is right, as 0x67 is 103, but 24 of the 28 bytes are missing.
    // The length is given because the literal contains zero bytes.
    shortAnswer.raw = std::string("\x67\0\0\0", 4);
    const std::pair<const char *, FakeCloudServer::Script> failures[] = {
        {"never answers", FakeCloudServer::act(Behaviour::NeverAnswer)},
        {"closes early", FakeCloudServer::act(Behaviour::CloseEarly)},
        {"answers with kind code 104", wrong},
        {"answers four bytes", shortAnswer},
    };
    KorvelCloudUpdateInfo update{};
    for (const auto &[name, script] : failures) {
        for (const Export &e : allRequests(update)) {
            // The handshake is scripted under its own key, so the same failure meets each export
            // whatever its message id.
            server.script(FakeCloudServer::kHandshake, script);
            const auto start = Clock::now();
            EXPECT_EQ(e.call(), -30) << e.name << ", handshake " << name;
            // 5 polls of 50 ms plus 500 ms of slack allow 750 ms, far below the default five
            // seconds.
            EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kShort.maxIdlePolls * kShort.pollMs + 500));
        }
    }
    // After 48 calls, four failures for each of twelve exports, no request may have been sent.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CloudExports, HandshakeAnswerLongerThanItsBlockIsUsedByItsFirst28Bytes)
{
    FakeCloudServer::Script longer;
    // The surplus bytes must neither fail the handshake nor end up in the header of the request
    // that follows.
    longer.trailer = std::string(100, '\x7F');
    server.script(FakeCloudServer::kHandshake, longer);
    EXPECT_EQ(KorvelCloudClient_UserCheckValid("alice"), 1);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].handshakeValid);
}

TEST_F(CloudExports, SilentOrClosingRequestConnectionIsReported)
{
    KorvelCloudUpdateInfo update{};
    for (const Export &e : allRequests(update)) {
        server.script(e.id, FakeCloudServer::act(Behaviour::NeverAnswer));
        const auto start = Clock::now();
        // The login keeps the transport's code too: an unreachable server is no wrong password.
        EXPECT_EQ(e.call(), -12) << e.name << " never answered";
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kShort.maxIdlePolls * kShort.pollMs + 500));

        server.script(e.id, FakeCloudServer::act(Behaviour::CloseEarly));
        // The update check returns 0 after an early close, so only this preset value can show that
        // nothing was filled in.
        update.Flag = 5;
        EXPECT_EQ(e.call(), e.closedEarly) << e.name << " closed early";
        EXPECT_EQ(update.Flag, 5);
    }
    // Twelve exports with two calls each give 24, so a failed request is not repeated.
    EXPECT_EQ(server.requests().size(), 24u);
}

TEST_F(CloudExports, RequestTooLongForTheMessageIsRefusedUnsent)
{
    // An XML text may take at most 980 bytes, the 1024-byte message less its 44-byte header.
    const std::string huge(2000, 'x');
    EXPECT_EQ(KorvelCloudClient_UserRegister("u", huge.c_str(), ""), -1);
    EXPECT_EQ(KorvelCloudClient_GetDeviceState(huge.c_str(), 0, 0), -1);
    // The size is checked before any connection is opened, so not even a handshake is spent.
    EXPECT_EQ(server.handshakes(), 0);
}

// Runs outside the fixture with the default waits, so it takes about five real seconds.
TEST(CloudExportsTiming, ServerThatNeverAnswersIsGivenUpAfterFiveSeconds)
{
    FakeCloudServer server;
    ASSERT_TRUE(server.listening());
    CloudClient::instance().setTiming(CloudTiming{});
    ASSERT_EQ(KorvelCloudClient_Init("127.0.0.1", server.port(), 5000), 1);
    server.script(FakeCloudServer::kHandshake, FakeCloudServer::act(Behaviour::NeverAnswer));
    const auto start = Clock::now();
    EXPECT_EQ(KorvelCloudClient_UserCheckValid("alice"), -30);
    const auto elapsed = Clock::now() - start;
    // Five polls of 1000 ms are expected. The lower bound catches giving up early, the upper one a
    // second round of waiting; both leave slack for the clock and the scheduler.
    EXPECT_GE(elapsed, std::chrono::milliseconds(4900));
    EXPECT_LT(elapsed, std::chrono::milliseconds(6500));
}

TEST(CloudFakeServer, ListensOnTheLoopbackAddressItIsGivenOnly)
{
    // On Linux the whole 127 block is loopback, so a second address needs no set-up.
    FakeCloudServer other("127.0.0.2");
    ASSERT_TRUE(other.listening());
    other.addAccount("dave", "pw");
    CloudClient::instance().setTiming(kShort);
    ASSERT_EQ(KorvelCloudClient_Init("127.0.0.2", other.port(), 5000), 1);
    EXPECT_EQ(KorvelCloudClient_UserCheckValid("dave"), 1);

    // A script limited to one connection gives way to the model afterwards.
    FakeCloudServer::Script once = FakeCloudServer::act(Behaviour::CloseEarly);
    // The first call uses up the scripted close and fails at the handshake; the second meets the
    // normal model and succeeds.
    once.times = 1;
    other.script(FakeCloudServer::kHandshake, once);
    EXPECT_EQ(KorvelCloudClient_UserCheckValid("dave"), -30);
    EXPECT_EQ(KorvelCloudClient_UserCheckValid("dave"), 1);

    // This address is reserved for documentation, so no local interface should have it and
    // listening on it fails.
    EXPECT_FALSE(FakeCloudServer("192.0.2.1").listening());
    EXPECT_FALSE(FakeCloudServer("not an address").listening());
}
