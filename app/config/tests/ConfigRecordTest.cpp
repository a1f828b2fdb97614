// The record helper and the list-to-field mapping.
#include "ConfigRecord.h"
#include "ConfigListMapping.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks that reads and writes through a ConfigRecord stay inside the buffer it looks at, and that
// list boxes keep values they cannot show. A record is a view on memory owned by the caller, and
// entry() narrows it to one row of a table given as base, stride and room. A row must lie within
// both the room and the record: {10, 8, 20} with 11 ends at 10 + 88 + 8 = 106, past the 100 bytes.
// The later tests build on these views for numbers, texts, counts and ConfigListMapping.
TEST(ConfigRecordTest, EntriesOutsideTheirTableAreRefused)
{
    std::vector<char> buffer(100, 0);
    const ConfigRecord record(buffer.data(), buffer.size());
    struct Case
    {
        const char *name;
        ConfigTable table;
        int k;
        bool valid;
    };
    const Case cases[] = {
        {"first entry", {10, 8, 4}, 0, true},
        {"last entry of the room", {10, 8, 4}, 3, true},
        {"channel -1", {10, 8, 4}, -1, false},
        {"one past the room", {10, 8, 4}, 4, false},
        {"room larger than the record", {10, 8, 20}, 11, false},
        {"entry ending exactly at the end", {4, 16, 6}, 5, true},
        {"entry crossing the end", {5, 16, 6}, 5, false},
    };
    for (const Case &c : cases) {
        const ConfigRecord e = record.entry(c.table, c.k);
        EXPECT_EQ(e.isValid(), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(e.data(), buffer.data() + c.table.base + size_t(c.k) * c.table.stride) << c.name;
            EXPECT_EQ(e.size(), c.table.stride) << c.name;
        }
    }
}

TEST(ConfigRecordTest, WritesNeverLeaveTheView)
{
    std::vector<char> buffer(32, 0x11);
    ConfigRecord record(buffer.data(), buffer.size());
    // Row 1 covers bytes 16 to 23 of the buffer, so offset 4 is byte 20 and an integer there just
    // fits.
    ConfigRecord e = record.entry({8, 8, 2}, 1);
    ASSERT_TRUE(e.isValid());
    EXPECT_TRUE(e.setInt32(4, -2));
    EXPECT_FALSE(e.setInt32(5, 7));     // would cross into byte 24
    EXPECT_FALSE(e.setBytes(6, "abc")); // likewise
    // The width decides, not the text: a field of 8 bytes at offset 4 would end at 12 in a row of
    // 8, although "x" alone would fit.
    EXPECT_FALSE(e.setText(4, 8, QStringLiteral("x")));
    ConfigRecord refused = record.entry({8, 8, 2}, 2);
    EXPECT_FALSE(refused.setUInt8(0, 1));
    EXPECT_EQ(refused.int32(0), 0);
    std::vector<char> expected(32, 0x11);
    // -2 is stored with its low byte first, as FE FF FF FF; every other byte must still be 0x11.
    expected[20] = char(0xFE);
    expected[21] = expected[22] = expected[23] = char(0xFF);
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(record.int32(20), -2);
}

TEST(ConfigRecordTest, CountsAreClampedToTheirListsRoom)
{
    std::vector<char> buffer(8, 0);
    ConfigRecord record(buffer.data(), buffer.size());
    const int cases[][3] = {{5, 16, 5}, {16, 16, 16}, {17, 16, 16}, {-3, 16, 0}, {0x7FFFFFFF, 32, 32}, {4, 0, 0}};
    for (const auto &c : cases) {
        record.setInt32(0, c[0]);
        EXPECT_EQ(record.count(0, c[1]), c[2]) << c[0] << " of room " << c[1];
    }
    EXPECT_EQ(record.count(6, 10), 0) << "a count field outside the record reads as 0";
}

TEST(ConfigRecordTest, TextFieldsAreCutAndTerminatedInsideTheirWidth)
{
    std::vector<char> buffer(16, 'z');
    ConfigRecord record(buffer.data(), buffer.size());
    // The field has room for 5 bytes and the terminator. The second "é" would need bytes 5 and 6,
    // so it is dropped whole instead of being split.
    ASSERT_TRUE(record.setText(2, 6, QString::fromUtf8("ab\xC3\xA9\xC3\xA9"))); // "abéé" is 6 bytes
    EXPECT_EQ(record.text(2, 6), QString::fromUtf8("ab\xC3\xA9"));
    EXPECT_EQ(buffer[7], '\0');
    EXPECT_EQ(buffer[8], 'z');
    EXPECT_EQ(buffer[1], 'z');
}

TEST(ConfigRecordTest, AListWithoutCurrentItemWritesBackTheReadValue)
{
    std::vector<char> buffer(8, 0);
    ConfigRecord record(buffer.data(), buffer.size());
    QComboBox list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    struct Case
    {
        int stored;
        int shown;
        int userChoice; // -1: none
        int written;
    };
    // The same list serves every case, so load() must replace both the position and the remembered
    // value. A stored 7 has no entry and shows none; it goes back as 7 unless the user picks one,
    // and picking the first writes 0.
    const Case cases[] = {{1, 1, -1, 1}, {1, 1, 2, 2}, {7, -1, -1, 7}, {-5, -1, -1, -5}, {7, -1, 0, 0}};
    for (const Case &c : cases) {
        record.setInt32(4, c.stored);
        ConfigListMapping::load(record, 4, ConfigListMapping::Int32, &list);
        EXPECT_EQ(list.currentIndex(), c.shown) << "stored " << c.stored;
        if (c.userChoice >= 0)
            list.setCurrentIndex(c.userChoice);
        ConfigListMapping::store(record, 4, ConfigListMapping::Int32, &list);
        EXPECT_EQ(record.int32(4), c.written) << "stored " << c.stored;
    }
    record.setUInt8(0, 200);
    ConfigListMapping::load(record, 0, ConfigListMapping::Byte, &list);
    ConfigListMapping::store(record, 0, ConfigListMapping::Byte, &list);
    EXPECT_EQ(record.uint8(0), 200);
}

} // namespace
