// The device-text codec: bounded reads, writes cut at a character boundary of
// the code page, and a second code page checked against iconv.
#include "DeviceText.h"
#include "ConfigRecord.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The bytes iconv makes of text (UTF-8 in) for the code page.
QByteArray iconvEncode(const QString &text, const char *codePage)
{
    // The text goes in as UTF-8 on stdin and the encoded bytes come back on stdout, so nothing
    // here depends on DeviceText and the result is an independent yardstick.
    QProcess p;
    p.start(QStringLiteral("iconv"),
            {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QString::fromLatin1(codePage)});
    p.write(text.toUtf8());
    // iconv reads until end of input, so without closing the channel it would keep waiting and the
    // wait below would run into its 10 seconds.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    // This check does not stop the helper: whatever was read is still returned, so a caller that
    // needs output asserts it is not empty.
    EXPECT_EQ(p.exitCode(), 0) << codePage << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

class DeviceTextTest : public ::testing::Test
{
protected:
    // The code page is set without an object and outlives a test, so each test hands back UTF-8.
    // The fill test below sets none itself and relies on this.
    void TearDown() override { DeviceText::setCodePage("UTF-8"); }
};

TEST_F(DeviceTextTest, SecondCodePagesRoundTripAsIconvEncodes)
{
    struct Case
    {
        const char *codePage;
        QString text;
    };
    const Case cases[] = {
        {"GBK", QStringLiteral("前门摄像机 通道1")},
        {"Shift_JIS", QStringLiteral("玄関カメラ１")},
        {"windows-1251", QStringLiteral("Камера у входа")},
        {"ISO-8859-1", QStringLiteral("Caméra façade")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(DeviceText::setCodePage(c.codePage)) << c.codePage;
        const QByteArray expected = iconvEncode(c.text, c.codePage);
        ASSERT_FALSE(expected.isEmpty()) << c.codePage;
        // The field takes bytes 8 to 47 of 64. The 0x7F filling makes bytes 7 and 48, its direct
        // neighbours, show a write that strays by one.
        std::vector<char> field(64, char(0x7F));
        ConfigRecord record(field.data(), field.size());
        ASSERT_TRUE(DeviceText::write(record, 8, 40, c.text));
        // Compares the raw bytes before the decoded text: a codec wrong in the same way in both
        // directions would still round-trip, but would not match iconv.
        EXPECT_EQ(DeviceText::bytes(record, 8, 40), expected) << c.codePage;
        EXPECT_EQ(DeviceText::read(record, 8, 40), c.text) << c.codePage;
        // What the device sends in its code page reads as the same text.
        std::vector<char> fromDevice(40, 0);
        std::copy(expected.begin(), expected.end(), fromDevice.begin());
        EXPECT_EQ(DeviceText::read(ConfigRecord(fromDevice.data(), fromDevice.size()), 0, 40), c.text) << c.codePage;
        EXPECT_EQ(field[7], char(0x7F)) << c.codePage;
        EXPECT_EQ(field[48], char(0x7F)) << c.codePage;
    }
}

TEST_F(DeviceTextTest, WritesCutAtACharacterBoundaryWithinTheirWidth)
{
    struct Case
    {
        const char *name;
        const char *codePage;
        QString text;
        size_t width;
        DeviceText::Fill fill;
        QString kept; // what reads back
        // Whether a NUL stands anywhere in the field after the write. It can be true for FullWidth
        // too, when the next character did not fit and left a byte over.
        bool terminated;
    };
    // The width counts bytes, and NulPadded gives one of them to the NUL. "日本語" takes 9 bytes in
    // UTF-8; width 8 leaves room for 7, so two characters (6 bytes) stay and two zeros follow. In
    // the Shift_JIS case three one-byte characters and one two-byte character make 5 of 6 bytes;
    // the next needs two, so the last byte is zero even with FullWidth.
    const Case cases[] = {
        {"UTF-8 three-byte characters, terminated", "UTF-8", QStringLiteral("日本語"), 8, DeviceText::NulPadded,
         QStringLiteral("日本"), true},
        {"UTF-8 fills the field whole", "UTF-8", QStringLiteral("abcdefgh"), 8, DeviceText::FullWidth,
         QStringLiteral("abcdefgh"), false},
        {"UTF-8 full width still cuts between characters", "UTF-8", QStringLiteral("ab日本語"), 8,
         DeviceText::FullWidth, QStringLiteral("ab日本"), false},
        {"GBK two-byte characters at an odd room", "GBK", QStringLiteral("a前门摄"), 6, DeviceText::NulPadded,
         QStringLiteral("a前门"), true},
        {"Shift_JIS mixed widths", "Shift_JIS", QStringLiteral("ｶﾒﾗ玄関"), 6, DeviceText::FullWidth,
         QStringLiteral("ｶﾒﾗ玄"), true},
        {"a character outside the Basic Plane stays whole", "UTF-8", QStringLiteral("a\U0001F600b"), 4,
         DeviceText::NulPadded, QStringLiteral("a"), true},
        {"63 bytes and the NUL", "UTF-8", QString(70, QLatin1Char('x')), 64, DeviceText::NulPadded,
         QString(63, QLatin1Char('x')), true},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(DeviceText::setCodePage(c.codePage)) << c.name;
        // One guard byte on each side: the field starts at offset 1 and the 0x55 bytes at the
        // front and back must survive the write.
        std::vector<char> buffer(c.width + 2, char(0x55));
        ConfigRecord record(buffer.data(), buffer.size());
        ASSERT_TRUE(DeviceText::write(record, 1, c.width, c.text, c.fill)) << c.name;
        EXPECT_EQ(DeviceText::read(record, 1, c.width), c.kept) << c.name;
        EXPECT_EQ(buffer.front(), char(0x55)) << c.name;
        EXPECT_EQ(buffer.back(), char(0x55)) << c.name << ": the write left its field";
        const QByteArray field(buffer.data() + 1, qsizetype(c.width));
        EXPECT_EQ(field.contains('\0'), c.terminated) << c.name;
        if (c.terminated) {
            // Compares from the first NUL to the end of the field. With "日本" in 8 bytes the NUL is
            // at index 6, so two zeros are expected; a leftover 0x55 would fail.
            EXPECT_EQ(field.mid(field.indexOf('\0')), QByteArray(c.width - size_t(field.indexOf('\0')), '\0'))
                << c.name << ": the rest of the field is zeroed";
        }
    }
}

TEST_F(DeviceTextTest, NulOnlyKeepsTheRestAndReadsStayInTheirField)
{
    std::vector<char> buffer(20, 'Z');
    ConfigRecord record(buffer.data(), buffer.size());
    // The field is bytes 2 to 11. The five characters and their NUL take bytes 2 to 7, and bytes 8
    // to 11 keep their Z although they belong to the field.
    ASSERT_TRUE(DeviceText::write(record, 2, 10, QStringLiteral("1.2.3"), DeviceText::NulOnly));
    // The length is given explicitly because the expected bytes contain a NUL, where a plain C
    // string would end.
    EXPECT_EQ(QByteArray(buffer.data(), 20), QByteArray("ZZ1.2.3\0ZZZZZZZZZZZZ", 20));
    // An unterminated field reads only its own width.
    EXPECT_EQ(DeviceText::read(record, 8, 4), QStringLiteral("ZZZZ"));
    // A field outside the record reads empty and is not written.
    EXPECT_TRUE(DeviceText::read(record, 18, 4).isEmpty());
    // Bytes 18 to 21 would be needed and the record ends at 19. The write is refused as a whole,
    // even though "x" and its NUL would fit into the two bytes left.
    EXPECT_FALSE(DeviceText::write(record, 18, 4, QStringLiteral("x")));
    EXPECT_EQ(buffer[18], 'Z');
}

TEST_F(DeviceTextTest, AnUnknownCodePageKeepsTheOneInUse)
{
    ASSERT_TRUE(DeviceText::setCodePage("GBK"));
    EXPECT_FALSE(DeviceText::setCodePage("no-such-code-page"));
    EXPECT_EQ(DeviceText::codePage(), QByteArray("GBK"));
    // The name alone could stay while the converter behind it was lost, so encoding a character
    // proves that GBK is still what does the work.
    EXPECT_EQ(DeviceText::encode(QStringLiteral("前")), iconvEncode(QStringLiteral("前"), "GBK"));
}

} // namespace
