/*
 * Checks the conversion between requests or answers and their bytes, without opening a connection.
 * Request tests build a message and decode it again to compare header, handshake block and body.
 * Answer tests assemble a reply in memory with answerOf, hand it to a parser, and look at both the
 * return value and the caller's records, which are filled with marker values beforehand so that
 * untouched memory shows. The last test covers the predicates that tell a receiver when it can
 * stop reading.
 */
#include "CloudMessages.h"
#include "FakeCloudServer.h"
#include "FixedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vaskel;

namespace {

// Lays out an answer as if it had been received: encoded header, body directly behind it, and size
// covering both. The copy has no bounds check, so the body must fit in the buffer behind the
// header. The header values in the tests are marker, message id, count and result, in that order.
CloudAnswer answerOf(const CloudReplyHeader &header, const std::string &body)
{
    CloudAnswer answer;
    header.encode(answer.buffer.data());
    std::memcpy(answer.buffer.data() + kReplyHeaderSize, body.data(), body.size());
    answer.size = kReplyHeaderSize + body.size();
    return answer;
}

std::string bodyText(const CloudRequest &request)
{
    return std::string(request.body.begin(), request.body.end());
}

// The inner text must bring its own line ends, as the output of device() does; several devices are
// listed by joining their texts.
std::string deviceXml(const std::string &inner)
{
    return "<DeviceList>\n" + inner + "</DeviceList>\n";
}

// A null loginName leaves the LoginName element out altogether, which differs from an empty one
// and lets a test offer an incomplete device.
std::string device(const std::string &serial, const std::string &alias, const char *loginName, const std::string &psw)
{
    std::string xml =
        "    <Device>\n        <DeviceID>" + serial + "</DeviceID>\n        <Alias>" + alias + "</Alias>\n";
    if (loginName)
        xml += std::string("        <LoginName>") + loginName + "</LoginName>\n";
    return xml + "        <LoginPsw>" + psw + "</LoginPsw>\n    </Device>\n";
}

} // namespace

// Compares the exact text, indentation included, then decodes the finished message to show that
// header and body agree. The length in the header must count bytes after escaping: the password
// a&b contributes the seven bytes of a&amp;b, not three.
TEST(CloudMessages, XmlRequestsUseTheLibraryLayoutAndCountEscapedBytes)
{
    struct Case
    {
        const char *name;
        std::optional<CloudRequest> request;
        int32_t id;
        std::string xml;
    };
    const Case cases[] = {
        {"login", xmlRequest(MessageId::Login, "LoginMessage", {{"UserName", "alice"}, {"Password", "pw"}}),
         MessageId::Login,
         "<LoginMessage>\n    <UserName>alice</UserName>\n    <Password>pw</Password>\n</LoginMessage>\n"},
        {"registration with an empty e-mail keeps an empty text element",
         xmlRequest(MessageId::Register, "RegisterMessage", {{"UserName", "bob"}, {"Password", "x"}, {"Email", ""}}),
         MessageId::Register,
         "<RegisterMessage>\n    <UserName>bob</UserName>\n    <Password>x</Password>\n    <Email></Email>\n"
         "</RegisterMessage>\n"},
        {"password with markup travels escaped",
         xmlRequest(MessageId::ChangePsw, "ChangePswMessage",
                    {{"UserName", "u"}, {"OldPassword", "a&b"}, {"NewPassword", "<c>"}}),
         MessageId::ChangePsw,
         "<ChangePswMessage>\n    <UserName>u</UserName>\n    <OldPassword>a&amp;b</OldPassword>\n"
         "    <NewPassword>&lt;c&gt;</NewPassword>\n</ChangePswMessage>\n"},
        {"update with one picture", updateRequest("1", {{"logo", "2015-06-23-15"}}), MessageId::Update,
         "<UpdateMessage>\n    <Morrik>\n        <AppVision>1</AppVision>\n    </Morrik>\n"
         "    <PicUpdate PicCount=\"1\">\n        <Pic>\n            <PicName>logo</PicName>\n"
         "            <PicTime>2015-06-23-15</PicTime>\n        </Pic>\n    </PicUpdate>\n</UpdateMessage>\n"},
    };
    HandshakeBlock block;
    // A non-zero pattern makes sure the comparison below sees the block that was passed in, not a
    // header left at zero.
    block.fill(0xAB);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.request);
        EXPECT_EQ(bodyText(*c.request), c.xml);
        const std::vector<uint8_t> message = c.request->message(block);
        ASSERT_EQ(message.size(), kRequestHeaderSize + c.xml.size());
        CloudRequestHeader header;
        ASSERT_TRUE(CloudRequestHeader::decode(message.data(), message.size(), header));
        EXPECT_EQ(header.messageId, c.id);
        EXPECT_EQ(header.length, int32_t(c.xml.size()));
        EXPECT_EQ(header.handshake, block);
        EXPECT_EQ(std::string(message.begin() + kRequestHeaderSize, message.end()), c.xml);
    }
}

TEST(CloudMessages, XmlRequestBeyondTheMessageBufferIsRefused)
{
    // The request with an empty name measures the bytes taken by the markup. Since a plain letter
    // adds one byte, a name of kMaxXmlText minus that overhead fills the body exactly to the
    // limit.
    const std::string overhead = bodyText(*xmlRequest(MessageId::CheckUser, "CheckUserMessage", {{"UserName", ""}}));
    const std::string fits(kMaxXmlText - overhead.size(), 'u');
    const auto atLimit = xmlRequest(MessageId::CheckUser, "CheckUserMessage", {{"UserName", fits}});
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->body.size(), kMaxXmlText);
    // One byte over the limit yields no request. The escaped variant after it drops three letters
    // and gains five bytes, so it ends two over although its raw name is shorter than the one that
    // fits.
    EXPECT_FALSE(xmlRequest(MessageId::CheckUser, "CheckUserMessage", {{"UserName", fits + "u"}}));
    // Escaping counts: one '&' becomes five bytes.
    EXPECT_FALSE(xmlRequest(MessageId::CheckUser, "CheckUserMessage", {{"UserName", fits.substr(3) + "&"}}));
}

TEST(CloudMessages, StateQueriesAppendWhatFitsAndKeepTheCallersCount)
{
    struct Case
    {
        const char *name;
        size_t serials;
        size_t serialLength;
        size_t expectedAppended;
        size_t expectedMessage;
    };
    // An entry is the serial plus two asterisks, behind 48 bytes of header and count. Three
    // serials of 10 give 48 + 3 * 12 = 84. With 20 characters an entry takes 22 bytes, so 370
    // entries give 48 + 8140 = 8188, and a 371st would need 8210.
    const Case cases[] = {
        {"three short serials", 3, 10, 3, 48 + 3 * 12},
        {"400 serials of 20 characters", 400, 20, 370, 8188},
        {"no serial", 0, 0, 0, 48},
    };
    HandshakeBlock block{};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> serials;
        for (size_t i = 0; i < c.serials; ++i) {
            std::string s = std::to_string(i);
            // Pads the number on the left with S, so index 7 at length 10 becomes nine S and a 7.
            // The serials stay distinct, which lets the body comparison notice a wrong order. The
            // min keeps the unsigned subtraction from wrapping when the number is longer than the
            // wanted length.
            serials.push_back(std::string(c.serialLength - std::min(c.serialLength, s.size()), 'S') + s);
        }
        const CloudRequest request = buildStateQuery(serials, int32_t(c.serials));
        const std::vector<uint8_t> message = request.message(block);
        EXPECT_EQ(message.size(), c.expectedMessage);
        // The extra one demands that at least one byte of the buffer stays free behind the
        // message.
        EXPECT_LE(message.size() + 1, kStateMessageBufferSize);
        CloudRequestHeader header;
        ASSERT_TRUE(CloudRequestHeader::decode(message.data(), message.size(), header));
        EXPECT_EQ(header.messageId, MessageId::DevicesStateQuery);
        // This query leaves the header's length at 0 although serials follow. The caller's count
        // stands at offset 44 and the serials start at 48; the count stays 400 even when 370
        // serials were appended.
        EXPECT_EQ(header.length, 0);
        EXPECT_EQ(RecordField::getInt32(message.data(), message.size(), 44), int32_t(c.serials));
        std::string expectedBody;
        for (size_t i = 0; i < c.expectedAppended; ++i)
            expectedBody += serials[i] + "**";
        EXPECT_EQ(std::string(message.begin() + 48, message.end()), expectedBody);
    }
    // The single query carries no count and no separator: the bare serial starts at offset 44,
    // where the list query has its count.
    const auto single = singleStateQuery("ABC123");
    ASSERT_TRUE(single);
    const std::vector<uint8_t> message = single->message(block);
    EXPECT_EQ(std::string(message.begin() + 44, message.end()), "ABC123");
    EXPECT_EQ(RecordField::getInt32(message.data(), message.size(), 8), 0);
}

// A result other than 0 decides the outcome before the list matters: 1 gives -21, 2 gives -22 and
// 3 gives 0 devices, even if a list follows. With result 0 the return value is the number of
// records filled, or -1 when the list is missing, cut or incomplete.
TEST(CloudMessages, DeviceListIsBoundedAndValidated)
{
    std::string many;
    for (int i = 0; i < 120; ++i)
        many += device("SN" + std::to_string(i), "cam", "admin", "pw");
    const std::string longAlias(300, 'a');
    struct Case
    {
        const char *name;
        int32_t result;
        std::string body;
        int expected;
        const char *firstSerial;
        size_t firstAliasLength;
    };
    // The 40 characters kept in the cut case end inside the first DeviceID tag. In the over-long
    // case the alias of 300 characters is cut to 127 and the login name of 21 to at most 15, and
    // the device still counts.
    const Case cases[] = {
        {"unknown account", 1, deviceXml(device("A", "a", "u", "p")), -21, nullptr, 0},
        {"wrong password", 2, "", -22, nullptr, 0},
        {"no devices, even with a list", 3, deviceXml(device("A", "a", "u", "p")), 0, nullptr, 0},
        {"two devices", 0, deviceXml(device("A1", "front", "admin", "x") + device("B2", "back", "u", "y")), 2, "A1", 5},
        {"120 devices yield the first 100", 0, deviceXml(many), 100, "SN0", 3},
        {"second device without LoginName", 0, deviceXml(device("A", "a", "u", "p") + device("B", "b", nullptr, "p")),
         -1, nullptr, 0},
        {"no root element", 0, "", -1, nullptr, 0},
        {"answer cut inside the list", 0, deviceXml(device("A", "a", "u", "p")).substr(0, 40), -1, nullptr, 0},
        {"over-long texts are cut to their fields", 0,
         deviceXml(device(std::string(40, '9'), longAlias, "averyveryverylongname", "p")), 1, "9999999999999999999",
         127},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One record beyond the maximum gives the check behind a full list something to look at.
        // The 0x5A fill makes a write there visible.
        std::vector<KorvelCloudDeviceInfo> out(KORVEL_CLOUD_MAX_DEVICES + 1);
        std::memset(out.data(), 0x5A, out.size() * sizeof(KorvelCloudDeviceInfo));
        EXPECT_EQ(parseDeviceList(answerOf({0, 5031, 0, c.result}, c.body), out.data()), c.expected);
        if (c.expected > 0) {
            EXPECT_STREQ(out[0].DeviceID, c.firstSerial);
            EXPECT_EQ(std::strlen(out[0].Alias), c.firstAliasLength);
            // Comparing the length with the smaller of 15 and itself passes for lengths up to 15,
            // so this is an upper bound, not an exact length.
            EXPECT_EQ(std::strlen(out[0].LoginName), std::min<size_t>(15, std::strlen(out[0].LoginName)));
        }
        // Nothing is written past the records the answer filled.
        const auto *after = reinterpret_cast<const uint8_t *>(&out[size_t(std::max(c.expected, 0))]);
        // For results of 0 or below this looks at the first record. A list whose second device is
        // incomplete must therefore leave even its valid first device unwritten.
        EXPECT_EQ(after[0], 0x5A);
    }
}

TEST(CloudMessages, UpdateAnswerFillsRecordAndAtMostTheCallersPictures)
{
    // The announced count and the number of Pic elements are set separately, so an answer can
    // claim 64 pictures and contain five. Pictures with an even index are marked as updated, odd
    // ones are not.
    const auto updateXml = [](const char *sign, const std::string &count, int pics) {
        std::string xml = std::string("<UpdateMessage><Morrik><AppSignUpdate>") + sign +
                          "</AppSignUpdate><AppVision>2.0</AppVision><AppDownPath>/dl/app</AppDownPath>"
                          "<MorrikTip>fixes;speed</MorrikTip></Morrik><PicUpdate PicCount=\"" +
                          count + "\">";
        for (int i = 0; i < pics; ++i)
            xml += "<Pic><PicName>p" + std::to_string(i) + "</PicName><PicSignUpdate>" + (i % 2 ? "0" : "1") +
                   "</PicSignUpdate><PicTime>t" + std::to_string(i) + "</PicTime><PicDownPath>/dl/p" +
                   std::to_string(i) + "</PicDownPath></Pic>";
        return xml + "</PicUpdate></UpdateMessage>";
    };
    struct Case
    {
        const char *name;
        int32_t id;
        std::string body;
        int callerPics;
        int expected;
        int32_t flag;
        const char *version;
        const char *tip;
        int filledPics;
    };
    // The number of pictures filled is limited by the caller's array as well as by the announced
    // count: 64 announced with room for 2 fills 2, and -3 fills none. A sign of 0 leaves the
    // version and tip as they were. A foreign message id returns -6 and leaves the flag at 7,
    // while an empty update answer returns 0 and sets the flag to 0.
    const Case cases[] = {
        {"offered update, tip items become lines", 5111, updateXml("1", "1", 1), 1, 0, 1, "2.0", "fixes\nspeed", 1},
        {"no update, both pictures filled", 5111, updateXml("0", "2", 2), 2, 0, 0, "1.0", "", 2},
        {"answer counts more pictures than the caller has", 5111, updateXml("1", "64", 5), 2, 0, 1, "2.0",
         "fixes\nspeed", 2},
        {"negative picture count", 5111, updateXml("1", "-3", 2), 2, 0, 1, "2.0", "fixes\nspeed", 0},
        {"not an update answer", 5121, updateXml("1", "1", 1), 1, -6, 7, "1.0", "", 0},
        {"update answer without any element", 5111, "", 1, 0, 0, "1.0", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KorvelCloudUpdateInfo info{};
        // The 7 here and the 9 in the pictures are values the answers never contain, so finding
        // them afterwards proves the parser left the field alone.
        info.Flag = 7;
        std::strcpy(info.Version, "1.0");
        KorvelCloudPicInfo pics[3] = {};
        for (auto &p : pics)
            p.Flag = 9;
        EXPECT_EQ(parseUpdateReply(answerOf({0, c.id, 0, 1}, c.body), &info, pics, c.callerPics), c.expected);
        EXPECT_EQ(info.Flag, c.flag);
        EXPECT_STREQ(info.Version, c.version);
        EXPECT_STREQ(info.UpdateTip, c.tip);
        for (int i = 0; i < 3; ++i) {
            if (i < c.filledPics) {
                EXPECT_EQ(pics[i].Flag, i % 2 ? 0 : 1) << "picture " << i;
                EXPECT_STREQ(pics[i].PicName, ("p" + std::to_string(i)).c_str());
                // The answer carries a time for odd pictures too, but without an update it is not
                // copied and the field stays empty.
                EXPECT_STREQ(pics[i].PicTime, i % 2 ? "" : ("t" + std::to_string(i)).c_str());
            } else {
                EXPECT_EQ(pics[i].Flag, 9) << "picture " << i << " must stay untouched";
            }
        }
    }
}

TEST(CloudMessages, StateAnswersAreReadAtTheAskedIndexes)
{
    struct Single
    {
        const char *text;
        int expected;
    };
    // The state is the character right behind the first pair of asterisks, where 0 means 0 and the
    // other characters tried here mean 1. In SN1**x**0 that character is x, so the result is 1
    // despite the later 0. Without the pair, or with nothing behind it, the result is -1.
    const Single singles[] = {{"SN1**0", 0}, {"SN1**1", 1}, {"SN1**x**0", 1}, {"SN1*0", -1}, {"", -1}, {"SN1**", -1}};
    for (const Single &s : singles)
        EXPECT_EQ(readSingleState(answerOf({0, 5021, 0, 1}, s.text)), s.expected) << "answer '" << s.text << "'";

    struct List
    {
        const char *name;
        CloudReplyHeader header;
        std::string body;
        std::vector<std::string> asked;
        int expected;
        std::vector<uint8_t> states;
    };
    // Entries are matched to the asked serials by text, not by position, and the state is stored
    // as its character. Serials without an answer get 0xFF. The number of entries read is capped
    // by the number asked: with one serial asked, X uses up the single entry and the following A
    // is not seen. A cut entry still returns 0 and keeps the states read before it.
    const List lists[] = {
        {"only the second is answered", {101, 5161, 1, 1}, "B**1,", {"A", "B", "C"}, 0, {0xFF, '1', 0xFF}},
        {"answered in another order", {101, 5161, 3, 1}, "C**0,A**1,B**0,", {"A", "B", "C"}, 0, {'1', '0', '0'}},
        {"a serial asked twice gets its state at the first index",
         {101, 5161, 1, 1},
         "A**1,",
         {"A", "A"},
         0,
         {'1', 0xFF}},
        {"more entries than asked are not read", {101, 5161, 500, 1}, "X**1,A**1,", {"A"}, 0, {0xFF}},
        {"entry serials are cut at 31 characters",
         {101, 5161, 1, 1},
         std::string(40, 'L') + "**1,",
         {std::string(31, 'L')},
         0,
         {'1'}},
        {"wrong marker", {102, 5161, 1, 1}, "A**1,", {"A"}, -1, {0xFF}},
        {"count below one", {101, 5161, 0, 1}, "A**1,", {"A"}, -1, {0xFF}},
        {"answer cut inside an entry", {101, 5161, 2, 1}, "A**1,B*", {"A", "B"}, 0, {'1', 0xFF}},
    };
    for (const List &l : lists) {
        SCOPED_TRACE(l.name);
        // The 0x11 fill differs from each expected value, so the 0xFF entries must have been
        // written by the call, even when it returns -1.
        std::vector<uint8_t> states(l.asked.size(), 0x11);
        EXPECT_EQ(readListState(answerOf(l.header, l.body), l.asked, states.data()), l.expected);
        EXPECT_EQ(states, l.states);
    }
}

TEST(CloudMessages, AnswersAreCompleteOnlyWhenWhole)
{
    const std::string list = FakeCloudServer::deviceListXml({{"A", "a", "u", "p", "", ""}});
    struct Case
    {
        const char *name;
        int32_t request;
        CloudReplyHeader header;
        std::string body;
        size_t asked;
        size_t cut; // bytes of the answer received so far; 0 for all of it
        bool complete;
    };
    // Whether a body is needed depends on request and header. A login needs its list for result 0
    // but not for 3, and an answer with a foreign id or marker is complete at once, as more bytes
    // would not make it usable. For list states the wait ends at the smaller of count and asked:
    // 90 announced and one asked is done after one entry.
    const Case cases[] = {
        {"report-only answer, header only", MessageId::Register, {102, 5051, 0, 1}, "", 0, 0, true},
        {"report-only answer cut in the header", MessageId::Register, {102, 5051, 0, 1}, "", 0, 15, false},
        {"login without devices needs no list", MessageId::Login, {0, 5031, 0, 3}, "", 0, 0, true},
        {"login with the whole list", MessageId::Login, {0, 5031, 0, 0}, list, 0, 0, true},
        {"login with half the list", MessageId::Login, {0, 5031, 0, 0}, list, 0, 16 + list.size() / 2, false},
        {"update answer whole", MessageId::Update, {0, 5111, 0, 1}, "<UpdateMessage/>", 0, 0, true},
        {"update answer half", MessageId::Update, {0, 5111, 0, 1}, "<UpdateMessage><Morrik>", 0, 0, false},
        {"other answer to the update needs no body", MessageId::Update, {0, 5121, 0, 1}, "", 0, 0, true},
        {"single state with its character", MessageId::DeviceStateQuery, {0, 5021, 0, 1}, "S**1", 0, 0, true},
        {"single state before its character", MessageId::DeviceStateQuery, {0, 5021, 0, 1}, "S**", 0, 0, false},
        {"list state with every entry", MessageId::DevicesStateQuery, {101, 5161, 2, 1}, "A**1,B**0", 2, 0, true},
        {"list state missing an entry", MessageId::DevicesStateQuery, {101, 5161, 2, 1}, "A**1,", 2, 0, false},
        {"list state counting more than asked", MessageId::DevicesStateQuery, {101, 5161, 90, 1}, "A**1,", 1, 0, true},
        {"list state with a wrong marker", MessageId::DevicesStateQuery, {5, 5161, 2, 1}, "", 2, 0, true},
    };
    for (const Case &c : cases) {
        const CloudAnswer answer = answerOf(c.header, c.body);
        const size_t size = c.cut ? c.cut : answer.size;
        // A cut answer still has its remaining bytes in the buffer, so the predicate must judge by
        // the size it is given.
        EXPECT_EQ(answerCompletion(c.request, c.asked)(answer.data(), size), c.complete) << c.name;
    }
    // The handshake answer has no header and is judged by its length of 28 bytes alone; the null
    // pointer shows that the data is not read.
    EXPECT_FALSE(handshakeComplete(nullptr, 27));
    EXPECT_TRUE(handshakeComplete(nullptr, 28));
}
