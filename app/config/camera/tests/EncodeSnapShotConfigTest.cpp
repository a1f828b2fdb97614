// The snapshot encode page, shown from the encode container where it has no
// tab: the sizes it offers, the intervals by device type, the entry it
// shows and saves, and the bytes it keeps.
#include "CEncodeSnapShotConfig.h"
#include "EncodeMediaHarness.h"

namespace {

using E = EncodeConfigInfo;
using res::bit;

class EncodeSnapShotConfigTest : public EncodeMediaHarness
{
protected:
    // Opens the container through show() with a blank encode record, since snapshotPage() is
    // reached through it. The snapshot record is stored under its own type beforehand, and hiding
    // and showing the page then gives it a fresh show event for that record.
    CEncodeSnapShotConfig *showSnapshot(const QByteArray &record, int ch = 1, long device = 1)
    {
        host().setRecord(int(device), ch, CEncodeSnapShotConfig::Type, record);
        show(EncodeTestRecord().r, ch, device);
        CEncodeSnapShotConfig *page = container()->snapshotPage();
        page->hide();
        page->show();
        settle();
        return page;
    }
    // The one record a save sends (empty, and a failure, when it sends
    // another number of them).
    QByteArray save(CEncodeSnapShotConfig *page)
    {
        // Forgets earlier writes so that the count covers this save alone. Writes of other types
        // are not counted, and the empty result on a wrong count lets callers stop before they
        // read offsets from it.
        host().forget();
        page->onSaveConfig();
        settle();
        int sent = 0;
        for (const auto &w : host().writes())
            sent += w.type == CEncodeSnapShotConfig::Type ? 1 : 0;
        EXPECT_EQ(sent, 1) << "saves sent";
        return sent == 1 ? lastWrite(CEncodeSnapShotConfig::Type) : QByteArray();
    }
    static QComboBox *box(CEncodeSnapShotConfig *page, const char *name) { return page->findChild<QComboBox *>(name); }
};

// Channel 1's main stream at mainResolution, its snapshot block of its own.
EncodeTestRecord snapshotRecord(int mainResolution, uint32_t mask, int standard = 0)
{
    // The record has four analog channels. The snapshot block asks for CIF, quality 5 and -3, one
    // picture every 3 seconds; the mask at +4 is the int for channel 1. The enabled byte at
    // digital(1, 1) is what lets the page show channel 1's own entry: the test that leaves it out
    // for channel 2 gets channel 0.
    EncodeTestRecord t;
    t.put(E::AnalogChannels, 4).put(E::VideoStandard, standard);
    t.put(EncodeTestRecord::own(1) + E::Main + E::Resolution, mainResolution);
    t.format(EncodeTestRecord::own(1) + E::Snapshot, {7, res::CIF, 0, 5, -3, 0, 1, true});
    t.put(E::SnapResolutionMask + 4, int32_t(mask));
    t.byte(EncodeTestRecord::digital(1, 1) + E::Snapshot + E::VideoEnabled, 1);
    return t;
}

// Each case loads channel 1 with a main stream size and a mask, compares the offered list, then
// saves and reads the resolution back. A size must be in the mask, must not exceed the main stream
// and must not exceed 1080P: with a 4M main stream, 2.5M and 5M_N are dropped although their bits
// are set.
TEST_F(EncodeSnapShotConfigTest, OffersSizesUpToTheMainStreamAnd1080P)
{
    const uint32_t all = 0xFFFFFFFFu;
    struct Case
    {
        const char *name;
        int main;
        uint32_t mask, defaultMask;
        int standard;
        QStringList items;
        QString current;
        int saved;
    };
    // The two 960H cases differ in the standard alone. 720N has the same pixel count under both,
    // while 960H shrinks to 445440 under NTSC, so 720N fits below it under PAL and not under NTSC.
    // With both masks 0 the list is empty and the save writes 0 over the stored CIF, which is 3.
    const Case cases[] = {
        {"nothing above CIF", res::CIF, all, 0, 0, {"CIF", "QCIF", "QVGA", "QQVGA", "ND1"}, "CIF", res::CIF},
        {"1080P but nothing larger",
         res::M4,
         bit(res::P1080) | bit(res::M25) | bit(res::M5N) | bit(res::CIF),
         0,
         0,
         {"CIF", "1080P"},
         "CIF",
         res::CIF},
        {"the channel's mask", res::P1080, bit(res::D1) | bit(res::P720), 0, 0, {"D1", "720P"}, "D1", res::D1},
        {"the default mask when the channel has none",
         res::P1080,
         0,
         bit(res::QCIF) | bit(res::CIF),
         0,
         {"CIF", "QCIF"},
         "CIF",
         res::CIF},
        {"no mask: nothing offered, index 0 saved", res::P1080, 0, 0, 0, {}, "", 0},
        {"PAL: 720N fits below 960H",
         res::H960,
         bit(res::D1) | bit(res::H960) | bit(25),
         0,
         0,
         {"D1", "960H", "720N"},
         "D1",
         res::D1},
        {"NTSC: 720N does not fit below 960H",
         res::H960,
         bit(res::D1) | bit(res::H960) | bit(25),
         0,
         1,
         {"D1", "960H"},
         "D1",
         res::D1},
    };
    for (const Case &c : cases) {
        EncodeTestRecord t = snapshotRecord(c.main, c.mask, c.standard);
        // This mask counts only when the channel's own mask is 0; the other cases leave it 0.
        t.put(E::SnapResolutionMaskDefault, int32_t(c.defaultMask));
        CEncodeSnapShotConfig *page = showSnapshot(t.r);
        ASSERT_TRUE(page->readSucceeded()) << c.name;
        EXPECT_EQ(items(box(page, "comboBoxResolution")), c.items) << c.name;
        EXPECT_EQ(box(page, "comboBoxResolution")->currentText(), c.current) << c.name;
        EXPECT_EQ(box(page, "comboBoxQuality")->currentText(), "Better") << c.name;
        const QByteArray saved = save(page);
        // Stops here when the save failed, since the next line reads at an offset inside the
        // record.
        ASSERT_FALSE(saved.isEmpty()) << c.name;
        EXPECT_EQ(get32(saved, EncodeTestRecord::own(1) + E::Snapshot + E::Resolution), c.saved) << c.name;
    }
}

// A positive stored value is pictures per second and a negative one is seconds per picture, so 2
// shows as 0.5 and -4 as 4. A value the list lacks falls back to an entry that the next save
// writes: a camera's 2 becomes 5 seconds, saved as -5, and a recorder's -9 becomes 0.5, saved as
// 2.
TEST_F(EncodeSnapShotConfigTest, IntervalsByDeviceType)
{
    struct Case
    {
        const char *name;
        bool camera;
        int stored;
        QString shown;
        int saved;
    };
    const Case cases[] = {
        {"camera: every 120 s", true, -120, "120", -120},
        {"camera: every hour", true, -3600, "3600", -3600},
        {"camera: 2 a second is not offered", true, 2, "5", -5},
        {"recorder: 2 a second", false, 2, "0.5", 2},
        {"recorder: 1 a second", false, 1, "1", 1},
        {"recorder: every 4 s", false, -4, "4", -4},
        {"recorder: every 9 s is not offered", false, -9, "0.5", 2},
    };
    // Device 2 serves as the camera and is used with channel 0 and one analog channel; device 1 is
    // the recorder, used with channel 1 of four.
    host().addDevice(2, 2, 1, 0);
    for (const Case &c : cases) {
        const long device = c.camera ? 2 : 1;
        const int ch = c.camera ? 0 : 1;
        EncodeTestRecord t;
        t.put(E::AnalogChannels, c.camera ? 1 : 4);
        t.put(EncodeTestRecord::own(ch) + E::Snapshot + E::FramesPerSecond, c.stored);
        t.byte(EncodeTestRecord::digital(ch, ch) + E::Snapshot + E::VideoEnabled, 1);
        CEncodeSnapShotConfig *page = showSnapshot(t.r, ch, device);
        QComboBox *interval = box(page, "comboBoxInterval");
        // The length of the list tells the two device types apart, 128 intervals against 6, even
        // where both show the same text.
        EXPECT_EQ(interval->count(), c.camera ? 128 : 6) << c.name;
        EXPECT_EQ(interval->currentText(), c.shown) << c.name;
        EXPECT_EQ(get32(save(page), EncodeTestRecord::own(ch) + E::Snapshot + E::FramesPerSecond), c.saved) << c.name;
    }
}

// Channel 2 has a snapshot block, but its enabled byte at digital(2, 2) stays 0, so the page falls
// back to entry 0. Both blocks hold different values, which shows whose are on screen: D1 and
// quality 2 belong to channel 0, CIF and quality 6 to channel 2.
TEST_F(EncodeSnapShotConfigTest, AChannelWithoutItsOwnBlockShowsAndSavesChannelZero)
{
    EncodeTestRecord t = snapshotRecord(res::P1080, bit(res::CIF) | bit(res::D1));
    t.put(E::SnapResolutionMask + 8, int32_t(bit(res::CIF) | bit(res::D1)));
    t.put(EncodeTestRecord::own(0) + E::Main + E::Resolution, res::P1080);
    t.format(EncodeTestRecord::own(0) + E::Snapshot, {7, res::D1, 0, 2, -4, 0, 1, true});
    t.format(EncodeTestRecord::own(2) + E::Snapshot, {7, res::CIF, 0, 6, 1, 0, 1, true});
    CEncodeSnapShotConfig *page = showSnapshot(t.r, 2);
    EXPECT_EQ(page->shownEntry(), 0);
    EXPECT_EQ(box(page, "comboBoxResolution")->currentText(), "D1");
    EXPECT_EQ(box(page, "comboBoxQuality")->currentText(), "Worse");
    // Index 2 is saved as 3, because stored qualities count from 1 while the box counts from 0.
    box(page, "comboBoxQuality")->setCurrentIndex(2);
    const QByteArray saved = save(page);
    EXPECT_EQ(get32(saved, EncodeTestRecord::own(0) + E::Snapshot + E::Quality), 3);
    EXPECT_EQ(saved.mid(int(EncodeTestRecord::own(2)), 396), t.r.mid(int(EncodeTestRecord::own(2)), 396))
        << "the channel's own entry is not overwritten with what channel 0 showed";
}

// Saves a record of random bytes unchanged and compares it byte by byte, which catches a save that
// rebuilds the record or clears fields it does not show. The channel count alone is fixed, at 4,
// so that channel 3 is within range.
TEST_F(EncodeSnapShotConfigTest, KeepsEveryByteButTheSnapshotFields)
{
    for (uint32_t seed : {8u, 99u}) {
        QByteArray r = randomRecord(E::Length, seed);
        put32(r, E::AnalogChannels, 4);
        CEncodeSnapShotConfig *page = showSnapshot(r, 3);
        ASSERT_TRUE(page->readSucceeded());
        const QByteArray saved = save(page);
        ASSERT_EQ(saved.size(), r.size());
        // The random bytes decide whether channel 3 has its own entry, so the entry is asked of
        // the page instead of assumed.
        const size_t entry = EncodeTestRecord::own(page->shownEntry()) + E::Snapshot;
        for (int i = 0; i < r.size(); ++i) {
            // The page may change the resolution int and the span from quality through frame rate.
            // The control int lies between the two and must stay as it was.
            const bool owned = (size_t(i) >= entry + E::Resolution && size_t(i) < entry + E::Resolution + 4) ||
                               (size_t(i) >= entry + E::Quality && size_t(i) < entry + E::FramesPerSecond + 4);
            if (!owned) {
                ASSERT_EQ(saved[i], r[i]) << "seed " << seed << " byte " << i;
            }
        }
    }
}

} // namespace
