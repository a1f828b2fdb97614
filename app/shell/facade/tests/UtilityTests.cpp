/*
 * Checks three static text helpers of CGlobalLogic through tables of inputs and results, without
 * starting a facade: IPv6 text to hex digits, the common prefix of two hex strings, and the test
 * for password characters. The cases are independent of each other.
 */
#include "CGlobalLogic.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

// Groups are padded to four digits, letters become lower case and one double colon fills the
// missing groups with zeros. Rejected text, which includes a bare double colon, returns 0 and
// leaves the output as it was.
TEST(Ipv6Text, ParsesTheFormsTheNetworkPagesEnter)
{
    const struct
    {
        const char *text;
        const char *hex; // null: rejected
    } cases[] = {
        {"fe80::1", "fe800000000000000000000000000001"},
        {"::1", "00000000000000000000000000000001"},
        {"fe80::", "fe800000000000000000000000000000"},
        {"2001:db8::1", "20010db8000000000000000000000001"},
        {"1:2:3:4:5:6:7:8", "00010002000300040005000600070008"},
        {"FE80::A:b", "fe8000000000000000000000000a000b"},
        {"1::2::3", nullptr},
        {"12345::1", nullptr},
        {":1::", nullptr},
        {"1::2:", nullptr},
        {"1:2:3:4:5:6:7", nullptr},
        {"fe80::g", nullptr},
        {"::", nullptr},
        {"1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17", nullptr},
    };
    for (const auto &c : cases) {
        // Room for 32 hex digits and the terminator.
        char out[33] = "untouched";
        const int ok = CGlobalLogic::ipv6ToHex(out, c.text);
        EXPECT_EQ(ok, c.hex ? 1 : 0) << c.text;
        if (c.hex)
            EXPECT_STREQ(out, c.hex) << c.text;
        else
            EXPECT_STREQ(out, "untouched") << c.text;
    }
}

// Each hex digit counts as four bits. In the first case 31 equal digits give 124, and 1 (0001)
// against 2 (0010) share two more, giving 126. Comparison ends with the shorter string, so ab
// against abcd gives 8.
TEST(Ipv6Text, PrefixLengthCountsTheLeadingEqualBits)
{
    const QByteArray a(32, '0');
    QByteArray b = a;
    b[31] = '2';
    QByteArray a1 = a;
    a1[31] = '1';
    const struct
    {
        QByteArray x, y;
        int bits;
    } cases[] = {
        {a1, b, 126}, {"3", "2", 3}, {"8", "0", 0}, {"ab", "ac", 5}, {"abc", "abc", 12}, {"ab", "abcd", 8},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CGlobalLogic::getPrefixLength(c.x.constData(), c.y.constData()), c.bits)
            << c.x.data() << " " << c.y.data();
}

// Class 0 gives 1 only if each character is allowed, so empty text passes and a space fails. In
// classes 1 to 3 one added character turns 0 into 1: a letter among digits, a symbol among
// letters, a digit among letters. Other classes give 0.
TEST(PasswordChars, ClassesOfCharacters)
{
    const struct
    {
        const char *text;
        int charClass, result;
    } cases[] = {
        {"abc 1", 0, 0}, {"abc1!@#", 0, 1}, {"a\xc3\xa9", 0, 0}, {"", 0, 1},   {"123", 1, 0},
        {"12a", 1, 1},   {"ABC", 2, 0},     {"A=B", 2, 1},       {"A`", 2, 1}, {"abc1", 3, 1},
        {"abc", 3, 0},   {"abc1", 4, 0},    {"abc1", -1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CGlobalLogic::checkPasswordChars(QString::fromUtf8(c.text), c.charClass), c.result)
            << c.text << " class " << c.charClass;
}

} // namespace
