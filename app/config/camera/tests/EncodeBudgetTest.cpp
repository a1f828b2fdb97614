// The encoding budget of a channel: what the other own channels leave, the
// channel's cap, the even share of the extra streams, both video standards
// and the extra resolutions the device and the main resolution allow.
#include "EncodeBudget.h"
#include "EncodeTestRecord.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using E = EncodeConfigInfo;
constexpr int64_t OneChannel = 921600 * 25 + 101376 * 25; // 720P and CIF at 25 fps

// Channel 1 of four own channels: main 720P at 20 fps, extra CIF at 10 fps,
// every other channel's video off, a PAL device without capacity.
EncodeTestRecord base()
{
    // A plain record without a capacity, so a case that needs a limit puts EncodePower itself.
    EncodeTestRecord t;
    t.put(E::AnalogChannels, 4);
    // Eight channels are filled although the device reports four, so the cases that raise
    // AnalogChannels to 8 find entries with video off there and nothing more to deduct.
    for (int ch = 0; ch < 8; ++ch)
        t.channel(ch, {7, res::P720, 1, 4, 20, 2048, 2, false}, {7, res::CIF, 1, 3, 10, 256, 2, false});
    // Replaces what the loop wrote. Only this channel's streams are on: the main one costs 921600
    // * 20 = 18432000 pixels a second, the extra one 101376 * 10 = 1013760.
    t.channel(1, {7, res::P720, 1, 4, 20, 2048, 2, true}, {7, res::CIF, 1, 3, 10, 256, 2, true});
    return t;
}

// The same channel kept in the digital table of a recorder without own
// channels (the first position of its row).
EncodeTestRecord digitalOnly()
{
    EncodeTestRecord t;
    // The number of own channels is not put, which makes channel 1 a digital one, looked up in row
    // 1.
    t.put(E::DigitalChannels, 1);
    t.format(EncodeTestRecord::digital(1, 0) + E::Main, {7, res::P720, 1, 4, 20, 2048, 2, true});
    t.format(EncodeTestRecord::digital(1, 0) + E::Extra, {7, res::CIF, 1, 3, 10, 256, 2, true});
    return t;
}

// Runs the budget for the entry that E::edited picks for ch, so own and digital records go through
// the same call and a case need not say which table its channel lives in.
EncodeBudget::Result check(const EncodeTestRecord &t, int ch = 1)
{
    const ConfigRecord r(const_cast<char *>(t.r.constData()), size_t(t.r.size()));
    return EncodeBudget::check(r, E::edited(r, ch).entry, ch);
}

TEST(EncodeBudget, BudgetsCapsAndStandards)
{
    struct Case
    {
        const char *name;
        // A function rather than a record, so each case builds its own from a fresh base() and no
        // put carries over to the next case.
        std::function<EncodeTestRecord()> make;
        // The extra budget is what remains after the main stream at its present rate: 25574400 -
        // 18432000 = 7142400. It goes negative when the main stream alone costs more than remains.
        int64_t remaining, extraBudget;
        // The main limit is the remaining budget divided by the main picture, cut to the
        // standard's rate: 25574400 / 921600 gives 27, so 25 under PAL and 27 under NTSC. A
        // negative extra budget leaves the extra rate as it is and fits CIF.
        int mainMaxFps, extraMaxFps, fitResolution;
    };
    // ChannelPower holds four bytes a channel, so + 4 is the cap of channel 1. With a cap of
    // 9216000 the main limit is 9216000 / 921600 = 10, below the 20 fps in use.
    const Case cases[] = {
        {"no capacity changes nothing", [] { return base(); }, 0, -18432000, 20, 10, res::CIF},
        {"the whole capacity for one channel", [] { return base().put(E::EncodePower, int32_t(OneChannel)); },
         OneChannel, 7142400, 25, 25, res::M6},
        {"another channel's main stream is deducted",
         [] {
             // Channel 0 costs 921600 * 5, exactly what the capacity is raised by, so channel 1 is
             // left with OneChannel again.
             return base()
                 .put(E::EncodePower, int32_t(OneChannel + 921600 * 5))
                 .format(EncodeTestRecord::own(0) + E::Main, {7, res::P720, 1, 4, 5, 2048, 2, true});
         },
         OneChannel, 7142400, 25, 25, res::M6},
        {"a channel cap below the total",
         [] { return base().put(E::EncodePower, int32_t(OneChannel)).put(E::ChannelPower + 4, 9216000); }, 9216000,
         9216000 - 18432000, 10, 10, res::CIF},
        {"a channel cap above the total",
         [] { return base().put(E::EncodePower, int32_t(OneChannel)).put(E::ChannelPower + 4, 99999999); }, OneChannel,
         7142400, 25, 25, res::M6},
        {"the even share of eight channels",
         [] { return base().put(E::AnalogChannels, 8).put(E::EncodePower, int32_t(OneChannel)).put(E::EvenShare, 1); },
         OneChannel, OneChannel / 8, 25, 25, 17},
        {"the even share after every extra stream",
         [] {
             // Channel 1 has the only extra stream that is on, so 1013760 comes off before the
             // division: 24560640 / 8 = 3070080 instead of 3196800.
             return base()
                 .put(E::AnalogChannels, 8)
                 .put(E::EncodePower, int32_t(OneChannel))
                 .put(E::EvenShare, 1)
                 .byte(E::ShareCountsExtra, 1);
         },
         OneChannel, (OneChannel - 101376 * 10) / 8, 25, 25, res::M25},
        {"no own channels: the even share sets no cap",
         [] { return digitalOnly().put(E::EncodePower, int32_t(OneChannel)).put(E::EvenShare, 1); }, OneChannel,
         7142400, 25, 25, res::M6},
        {"NTSC: its pixels and 30 fps",
         [] { return base().put(E::EncodePower, int32_t(OneChannel)).put(E::VideoStandard, 1); }, OneChannel, 7142400,
         27, 30, res::M6},
        {"a channel's NTSC pixels under the device's PAL frame-rate cap",
         [] {
             // An NTSC D1 picture has 337920 pixels, and 7142400 / 337920 gives 21; PAL's 405504
             // would give 17. The main limit stays 25 because the device itself is still PAL.
             return digitalOnly()
                 .put(E::EncodePower, int32_t(OneChannel))
                 .put(E::ChannelVideoStandard + E::ChannelVideoStandardStride, 1)
                 .put(EncodeTestRecord::digital(1, 0) + E::Extra + E::Resolution, res::D1);
         },
         OneChannel, 7142400, 25, 21, res::M6},
    };
    for (const Case &c : cases) {
        const EncodeBudget::Result b = check(c.make());
        EXPECT_EQ(b.remaining, c.remaining) << c.name;
        EXPECT_EQ(b.extraBudget, c.extraBudget) << c.name;
        EXPECT_EQ(b.mainMaxFps, c.mainMaxFps) << c.name;
        EXPECT_EQ(b.extraMaxFps, c.extraMaxFps) << c.name;
        EXPECT_EQ(b.fitResolution, c.fitResolution) << c.name;
    }
}

TEST(EncodeBudget, ExtraResolutionsTheDeviceAndTheMainResolutionAllow)
{
    using res::bit;
    struct Case
    {
        const char *name;
        int mainResolution, extraResolution;
        uint32_t deviceMask, listMask;
        int extraAfter;
    };
    // An extra stream larger than all the device offers is lowered, as D1 to CIF in the second
    // case. In the 5M case CIF is not in the mask and is kept all the same, being smaller than
    // what is offered.
    const Case cases[] = {
        {"the row's mask narrows the device's", res::P720, res::CIF,
         bit(res::D1) | bit(res::CIF) | bit(res::QCIF) | bit(res::P720), bit(res::D1) | bit(res::CIF) | bit(res::QCIF),
         res::CIF},
        {"the device's largest lowers the extra stream", res::P720, res::D1, bit(res::CIF) | bit(res::QCIF),
         bit(res::CIF) | bit(res::QCIF), res::CIF},
        {"5M follows the device alone", res::M5, res::CIF, bit(res::D1) | bit(res::VGA) | bit(res::P720),
         bit(res::D1) | bit(res::VGA) | bit(res::P720), res::CIF},
        {"a row without a mask follows the device alone", res::M6, res::CIF, bit(res::VGA) | bit(res::CIF),
         bit(res::VGA) | bit(res::CIF), res::CIF},
        {"no device mask offers nothing", res::P720, res::CIF, 0, 0, res::CIF},
    };
    for (const Case &c : cases) {
        // No capacity is set here, so differences between the cases come from the masks and
        // resolutions alone.
        EncodeTestRecord t = base();
        t.put(EncodeTestRecord::own(1) + E::Main + E::Resolution, c.mainResolution);
        t.put(EncodeTestRecord::own(1) + E::Extra + E::Resolution, c.extraResolution);
        // The row is chosen by the main resolution, so it must be the one put into the entry
        // above.
        t.extraMask(1, c.mainResolution, c.deviceMask);
        const EncodeBudget::Result b = check(t);
        EXPECT_EQ(b.listMask, c.listMask) << c.name;
        EXPECT_EQ(b.extraResolution, c.extraAfter) << c.name;
    }
}

} // namespace
