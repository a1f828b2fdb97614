/*
 * Checks how a channel's state is read from its block in a large binary record, and how a source
 * is bound into that block. The helpers fill a record with repeatable random bytes and place a
 * block's head and one source at fixed offsets. The first test reads the state back for
 * combinations of head and source; the second binds a source, compares the record byte by byte
 * with a copy from before, and reads the binding back as a state.
 */
#include "DigitChannelRecord.h"
#include "FixedText.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <random>

namespace {

using DigitChannelRecord::ChannelState;
constexpr size_t Block = DigitChannelRecord::kBlockSize;

// The fixed seed makes each call return the same bytes, so a record can be compared with a fresh
// one to show that nothing was written.
QByteArray randomRecord()
{
    QByteArray b(int(DigitChannelRecord::kSize), '\0');
    std::mt19937 random(63);
    for (char &c : b)
        c = char(random());
    return b;
}

// The number is stored by its bit pattern: 0xFFFFFFF0 goes in as -16 and keeps all 32 bits.
void setHead(QByteArray &r, int block, int enabled, int mode, uint32_t single)
{
    char *b = r.data() + size_t(block) * Block;
    RecordField::setUInt8(b, Block, 296, uint8_t(enabled));
    RecordField::setInt32(b, Block, 300, mode);
    RecordField::setInt32(b, Block, 308, int32_t(single));
}

// Source numbers start at 1 and sources lie 604 bytes apart after the 316-byte head, so source 2
// begins at 316 + 604 = 920 within its block. The number must name a source inside the block, or
// the write lands outside it.
void setSource(QByteArray &r, int block, int number, const char *address, int channel)
{
    const size_t at = size_t(block) * Block + 316 + size_t(number - 1) * 604;
    FixedText::write(r.data() + at + 129, 131, QByteArray(address));
    RecordField::setInt32(r.data(), size_t(r.size()), at + 268, channel);
}

} // namespace

TEST(DigitChannelRecord, ChannelStates)
{
    // A null address writes no source, which keeps numbers such as 32 from being written past the
    // block. Number 0 with an address still fills source 1, so NotConfigured has to come from the
    // number alone. Sources get channel 3, shown as 4.
    struct Case
    {
        const char *name;
        int enabled;
        int mode;
        uint32_t single;
        const char *address; // of the source the number names, when inside the block
        ChannelState::Kind kind;
        const char *shown;
    } cases[] = {
        {"source 2", 1, 0, 2, "10.0.0.5", ChannelState::Source, "10.0.0.5:4"},
        {"source 31, the last inside the block", 1, 0, 31, "10.0.0.6", ChannelState::Source, "10.0.0.6:4"},
        {"no source picked", 1, 0, 0, "10.0.0.5", ChannelState::NotConfigured, ""},
        {"source with an empty address", 1, 0, 1, "", ChannelState::NotConfigured, ""},
        {"source 32 begins past the block", 1, 0, 32, nullptr, ChannelState::NotConfigured, ""},
        {"number above 32", 1, 0, 33, nullptr, ChannelState::NotConfigured, ""},
        {"huge number", 1, 0, 0xFFFFFFF0u, nullptr, ChannelState::NotConfigured, ""},
        {"tour", 1, 2, 1, nullptr, ChannelState::Tour, ""},
        {"tour without a number", 1, 2, 0, nullptr, ChannelState::Disabled, ""},
        {"disabled", 0, 0, 1, "10.0.0.5", ChannelState::Disabled, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray r = randomRecord();
        setHead(r, 5, c.enabled, c.mode, c.single);
        if (c.address)
            setSource(r, 5, int(c.single ? c.single : 1), c.address, 3);
        const ChannelState s = DigitChannelRecord::state(r.constData(), size_t(r.size()), 5);
        EXPECT_EQ(s.kind, c.kind);
        if (s.kind == ChannelState::Source) {
            EXPECT_EQ(QStringLiteral("%1:%2").arg(s.address).arg(s.channel + 1), QString::fromUtf8(c.shown));
        }
    }
    // Blocks outside the record, or a record too short for the block.
    const QByteArray r = randomRecord();
    EXPECT_EQ(DigitChannelRecord::state(r.constData(), size_t(r.size()), 64).kind, ChannelState::Disabled);
    EXPECT_EQ(DigitChannelRecord::state(r.constData(), size_t(r.size()), -1).kind, ChannelState::Disabled);
    // Two blocks hold indexes 0 and 1, so block 2 would begin right at the end of the data.
    EXPECT_EQ(DigitChannelRecord::state(r.constData(), Block * 2, 2).kind, ChannelState::Disabled);
}

TEST(DigitChannelRecord, BindingWritesInsideItsBlockOnly)
{
    // The first block, one in the middle and the last one; 64 is refused below.
    for (int block : {0, 17, 63}) {
        SCOPED_TRACE(block);
        const QByteArray before = randomRecord();
        QByteArray r = before;
        DigitChannelRecord::Source s;
        s.user = "admin";
        s.password = QByteArray(80, 'p'); // longer than its field
        s.address = "127.0.0.12";
        s.port = 34567;
        s.channel = 2;
        ASSERT_TRUE(DigitChannelRecord::bind(r.data(), size_t(r.size()), block, s));
        const size_t base = size_t(block) * Block;
        for (size_t i = 0; i < size_t(r.size()); ++i) {
            // Wraps around for bytes before the block, which the i >= base test in the next line
            // rules out first.
            const size_t o = i - base;
            // Binding may change the enabled byte at 296, bytes 308 to 312 and everything from 316
            // on. The rest of the head, including the mode at 300, and the other blocks must keep
            // their bytes.
            const bool owned = i >= base && i < base + Block && (o == 296 || (o >= 308 && o < 313) || o >= 316);
            if (!owned && r[qsizetype(i)] != before[qsizetype(i)]) {
                ADD_FAILURE() << "byte " << i << " changed";
                break;
            }
        }
        const char *src = r.constData() + base + 316;
        // The 80 characters are cut to 63, leaving the last byte of the 64-byte field for the
        // terminator.
        EXPECT_EQ(FixedText::read(src + 65, 64), QString(63, QLatin1Char('p')));
        EXPECT_EQ(src[65 + 63], '\0');
        EXPECT_EQ(RecordField::getInt32(src, 604, 340), 1);
        const ChannelState st = DigitChannelRecord::state(r.constData(), size_t(r.size()), block);
        // The connection mode stays as it was.
        const int mode = RecordField::getInt32(r.constData() + base, Block, 300);
        EXPECT_EQ(mode, RecordField::getInt32(before.constData() + base, Block, 300));
        EXPECT_EQ(st.kind, mode == 0 ? ChannelState::Source : ChannelState::Tour);
        // The mode left by the random bytes may be a tour, so mode 0 and number 1 are set to read
        // the bound address and channel back through the state.
        setHead(r, block, 1, 0, 1);
        const ChannelState single = DigitChannelRecord::state(r.constData(), size_t(r.size()), block);
        EXPECT_EQ(single.kind, ChannelState::Source);
        EXPECT_EQ(single.address, QStringLiteral("127.0.0.12"));
        EXPECT_EQ(single.channel, 2);
    }
    QByteArray r = randomRecord();
    EXPECT_FALSE(DigitChannelRecord::bind(r.data(), size_t(r.size()), 64, {}));
    EXPECT_TRUE(r == randomRecord());
}
