/*
 * Checks the two exports that put a header in front of a media frame, one writing to memory and
 * one to a FILE. Both take the same frame description, kind and length and return 1 on success.
 * Their output is compared byte for byte with one expected result, and bad arguments must give the
 * matching negative code.
 */
#include "HalvoClient.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdio>
#include <vector>

namespace {

// The struct keeps only the pointer, so the frame bytes must outlive it.
PrivateFrameInfo keyInfo(const uint8_t *data)
{
    PrivateFrameInfo f{};
    f.Data = data;
    f.Year = 2016;
    f.Month = 5;
    f.Day = 17;
    f.Hour = 10;
    f.Minute = 20;
    f.Second = 30;
    f.FrameRate = 25;
    f.Width = 1920;
    f.Height = 1080;
    return f;
}

} // namespace

// Both exports write the same bytes: header (worked out by hand), then frame.
TEST(PrivateHead, StreamAndBufferFormsWriteHeaderThenFrame)
{
    std::vector<uint8_t> frame(1000);
    // The pattern repeats only after 256 bytes, so a copy that starts at the wrong byte would
    // show.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i * 7);
    const PrivateFrameInfo info = keyInfo(frame.data());
    struct Case
    {
        const char *name;
        int kind;
        int length;
        QByteArray header;
    } cases[] = {
        {"key frame", 0, 1000, QByteArray::fromHex("000001FC0219F0871EA56241E8030000")},
        {"P frame", 1, 300, QByteArray::fromHex("000001FD2C010000")},
        {"audio", 2, 320, QByteArray::fromHex("000001FA0E024001")},
        {"no header for kind 3", 3, 10, QByteArray()},
    };
    for (const auto &c : cases) {
        const QByteArray expected = c.header + QByteArray(reinterpret_cast<const char *>(frame.data()), c.length);
        // Four spare bytes of 0xEE act as a guard: the first one behind the expected output must
        // be unchanged after the call.
        std::vector<uint8_t> buf(size_t(expected.size()) + 4, 0xEE);
        ASSERT_EQ(AddPrivateHead1(&info, buf.data(), c.kind, c.length), 1) << c.name;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(buf.data()), expected.size()), expected) << c.name;
        EXPECT_EQ(buf[size_t(expected.size())], 0xEE) << c.name << ": wrote past header and frame";

        FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(AddPrivateHead(&info, c.kind, c.length, f), 1) << c.name;
        // Going back to the start is needed before reading, also because C asks for a
        // repositioning between writing and reading on one stream.
        std::rewind(f);
        // Room for four more bytes than expected lets n reveal surplus output, which would make
        // the comparison fail.
        std::vector<char> back(size_t(expected.size()) + 4);
        const size_t n = std::fread(back.data(), 1, back.size(), f);
        std::fclose(f);
        EXPECT_EQ(QByteArray(back.data(), int(n)), expected) << c.name;
    }
}

TEST(PrivateHead, RefusesMissingTargetsAndFrames)
{
    uint8_t frame[4] = {};
    const PrivateFrameInfo info = keyInfo(frame);
    uint8_t buf[32];
    // A missing target gives -2; missing frame info, a negative length or missing data for a
    // non-empty frame gives -1.
    EXPECT_EQ(AddPrivateHead(&info, 0, 4, nullptr), -2);
    EXPECT_EQ(AddPrivateHead1(&info, nullptr, 0, 4), -2);
    EXPECT_EQ(AddPrivateHead1(nullptr, buf, 0, 4), -1);
    EXPECT_EQ(AddPrivateHead1(&info, buf, 1, -1), -1);
    PrivateFrameInfo noData = info;
    noData.Data = nullptr;
    EXPECT_EQ(AddPrivateHead1(&noData, buf, 1, 4), -1);
    EXPECT_EQ(AddPrivateHead1(&noData, buf, 1, 0), 1) << "an empty frame needs no data";
}
