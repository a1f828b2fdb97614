// The facade's calls of the decoder page on a scripted library.
#include "FacadeTestSupport.h"
#include "FixedText.h"

#include <gtest/gtest.h>

namespace {

class DecoderFacade : public facadetest::FacadeFixture
{
};

TEST_F(DecoderFacade, SplitRecordFollowsTheWindowCountOrTheWindow)
{
    QByteArray sent;
    // Copies the bytes while the call is running, so the checks after it read exactly what reached
    // the library.
    script().handlers.SetDeviceConfigByFunction = [&](int device, int channel, int function, const void *record,
                                                      int length, int extra, const char *name) {
        EXPECT_EQ(device, 15);
        EXPECT_EQ(channel, 0);
        EXPECT_EQ(function, 13);
        EXPECT_EQ(extra, 0);
        EXPECT_STREQ(name, "");
        sent = QByteArray(static_cast<const char *>(record), length);
        return 1;
    };
    // With window -1 the record carries window 0 and the count rounded up to the next of 1, 4, 8,
    // 9, 16, 25, 36 and 64: 10 windows go out as 16, and 0 as 1. A window of 0 or more overrides
    // the count, so count 16 with window 5 sends window 5 and count 1.
    struct Case
    {
        int count;
        int window;
        int sentWindow;
        int sentCount;
    } cases[] = {{1, -1, 0, 1},   {2, -1, 0, 4},   {4, -1, 0, 4},   {5, -1, 0, 8},   {6, -1, 0, 8},   {8, -1, 0, 8},
                 {9, -1, 0, 9},   {10, -1, 0, 16}, {16, -1, 0, 16}, {17, -1, 0, 25}, {25, -1, 0, 25}, {26, -1, 0, 36},
                 {36, -1, 0, 36}, {37, -1, 0, 64}, {64, -1, 0, 64}, {0, -1, 0, 1},   {16, 5, 5, 1},   {64, 0, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " windows, window " << c.window);
        unsigned char record[16];
        // A non-zero fill, so the zeros expected in bytes 8 to 15 have to come from the facade
        // clearing them.
        std::memset(record, 0xAB, sizeof record);
        // Otherwise a call that never reached the handler would be checked against the previous
        // case's bytes.
        sent.clear();
        EXPECT_EQ(facade()->setDecoderSplit(15, c.count, record, c.window), 1);
        ASSERT_EQ(sent.size(), 16);
        EXPECT_EQ(RecordField::getInt32(sent.constData(), 16, 0), c.sentWindow);
        EXPECT_EQ(RecordField::getInt32(sent.constData(), 16, 4), c.sentCount);
        EXPECT_EQ(sent.mid(8), QByteArray(8, '\0'));
        // The caller's buffer is filled in place with the same 16 bytes.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(record), 16), sent);
    }
    EXPECT_EQ(facade()->setDecoderSplit(15, 4, nullptr, -1), -1);
}

TEST_F(DecoderFacade, DigitalChannelRecordOnlyOfItsType)
{
    std::vector<char> record(1239336);
    // Both calls are scripted to succeed, so a -1 below comes from the facade itself.
    script().setResult("GetDeviceConfig_V2", 1);
    script().setResult("SetDeviceConfig_V2", 1);
    EXPECT_EQ(facade()->getDeviceConfigV2(15, -1, 62, record.data(), int(record.size()), -1), -1);
    EXPECT_EQ(facade()->getDeviceConfigV2(15, -1, 63, nullptr, int(record.size()), -1), -1);
    EXPECT_EQ(facade()->setDeviceConfigV2(15, 3, 64, record.data(), int(record.size())), -1);
    // Checked before the accepted calls below, which are recorded under the same names.
    EXPECT_TRUE(script().callsTo("GetDeviceConfig_V2").isEmpty());
    EXPECT_TRUE(script().callsTo("SetDeviceConfig_V2").isEmpty());
    EXPECT_EQ(facade()->getDeviceConfigV2(15, -1, 63, record.data(), int(record.size()), -1), 1);
    EXPECT_EQ(facade()->setDeviceConfigV2(15, 3, 63, record.data(), int(record.size())), 1);
    ASSERT_EQ(script().callsTo("SetDeviceConfig_V2").size(), 1);
    const QVariantList args = script().callsTo("SetDeviceConfig_V2").first().args;
    EXPECT_EQ(args.value(2).toInt(), 63);
    EXPECT_EQ(args.value(4).toInt(), 1239336);
}

} // namespace
