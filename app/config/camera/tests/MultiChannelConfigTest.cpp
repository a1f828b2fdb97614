// The Remote Preview dialog: what it offers within the capability record,
// the bit rate it derives, the Enable box, and the page's run of it.
#include "CMultiChannelConfig.h"
#include "EncodeMediaHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include <cstring>

namespace {

using res::bit;

// The defaults offer 720P and 1080P although D1 is stored, so a test can see the larger sizes
// being held back. A power of 0 means there is no pixel budget.
struct Preview
{
    int compression = 7, resolution = res::D1, quality = 4, fps = 25, interval = 2;
    bool enabled = true;
    uint32_t compressions = bit(7) | bit(8);
    int power = 0;
    uint32_t resolutions = bit(res::D1) | bit(res::CIF) | bit(res::P720) | bit(res::P1080);
};

// Copies the bytes instead of casting the pointer, because a char buffer need not be aligned for
// an int. setField() does the same in the other direction.
int32_t field(const char *p, size_t at)
{
    int32_t v = 0;
    std::memcpy(&v, p + at, 4);
    return v;
}

void setField(char *p, size_t at, int32_t v)
{
    std::memcpy(p + at, &v, 4);
}

class MultiChannelConfigTest : public EncodeMediaHarness
{
protected:
    // A dialog loaded with the preview setting, shown (which loads it).
    std::unique_ptr<CMultiChannelConfig> open(const Preview &p, int standard = 0, bool a = false, bool b = false)
    {
        auto d = std::make_unique<CMultiChannelConfig>();
        char *s = d->setting();
        setField(s, CMultiChannelConfig::Compression, p.compression);
        setField(s, CMultiChannelConfig::Resolution, p.resolution);
        setField(s, CMultiChannelConfig::Quality, p.quality);
        setField(s, CMultiChannelConfig::FramesPerSecond, p.fps);
        setField(s, CMultiChannelConfig::IFrameInterval, p.interval);
        s[CMultiChannelConfig::VideoEnabled] = p.enabled ? 1 : 0;
        setField(d->ability(), CMultiChannelConfig::CompressionMask, int32_t(p.compressions));
        setField(d->ability(), CMultiChannelConfig::EncodePower, p.power);
        setField(d->ability(), CMultiChannelConfig::ResolutionMask, int32_t(p.resolutions));
        d->setEncodeParam(standard, a, b, false);
        d->show();
        QCoreApplication::processEvents();
        return d;
    }
    static QComboBox *box(CMultiChannelConfig &d, const char *name) { return d.findChild<QComboBox *>(name); }
};

// Compares the lists the dialog builds with the capability, the standard and the stored setting.
// Without a budget the stored resolution is the upper bound and the rate list runs to 25 or 30.
TEST_F(MultiChannelConfigTest, OffersWhatTheCapabilityAllows)
{
    struct Case
    {
        const char *name;
        Preview p;
        int standard;
        QStringList resolutions;
        int fpsCount;
        QString fps;
    };
    Preview stored720;
    stored720.resolution = res::P720;
    Preview budget;
    // 1000000 / 405504 allows 2 frames a second of D1, so the list ends at 2 and the stored 25
    // shows as 2. As a single frame 720P with 921600 pixels still fits, while 1080P with 2073600
    // does not.
    budget.power = 1000000;
    Preview tooFast;
    tooFast.fps = 30;
    Preview tight;
    // D1 needs 405504 pixels for one frame, so neither list gets an entry.
    tight.power = 100000; // below D1: nothing fits
    const Case cases[] = {
        {"no budget: nothing above the stored resolution, PAL", Preview{}, 0, {"D1", "CIF"}, 25, "25"},
        {"no budget, NTSC", Preview{}, 1, {"D1", "CIF"}, 30, "25"},
        {"the stored 720P bounds the list", stored720, 0, {"D1", "CIF", "720P"}, 25, "25"},
        {"a budget of 1000000 for D1", budget, 0, {"D1", "CIF", "720P"}, 2, "2"},
        {"a stored rate above the list shows its last", tooFast, 0, {"D1", "CIF"}, 25, "25"},
        {"a budget below the resolution offers nothing", tight, 0, {}, 0, ""},
    };
    for (const Case &c : cases) {
        auto d = open(c.p, c.standard);
        EXPECT_EQ(items(box(*d, "comboBoxResolution")), c.resolutions) << c.name;
        EXPECT_EQ(box(*d, "comboBoxFrameRate")->count(), c.fpsCount) << c.name;
        EXPECT_EQ(box(*d, "comboBoxFrameRate")->currentText(), c.fps) << c.name;
        EXPECT_EQ(items(box(*d, "comboBoxCompression")), QStringList({"H.264", "H.265"})) << c.name;
        // Filling the lists writes nothing into the setting.
        EXPECT_EQ(field(d->settingData(), CMultiChannelConfig::FramesPerSecond), c.p.fps) << c.name;
        // A stored rate of 30 is shown as 25 but must stay 30 in the setting: values change there
        // when the user picks an entry, not when the dialog loads.
        EXPECT_EQ(field(d->settingData(), CMultiChannelConfig::Resolution), c.p.resolution) << c.name;
    }
}

// Changes one box after another and follows the derived rate. Each step builds on the one before,
// so the 12 fps chosen first is still behind the later results as the factor 33 / 59, from 12 x 2
// + 9 and 25 x 2 + 9.
TEST_F(MultiChannelConfigTest, BitRateFollowsTheTablesAndTheSetting)
{
    Preview p; // D1, Good, interval 2
    auto d = open(p);
    EXPECT_EQ(box(*d, "comboBoxBitRate")->currentText(), "1536");
    EXPECT_FALSE(box(*d, "comboBoxBitRate")->isEnabled());
    box(*d, "comboBoxFrameRate")->setCurrentIndex(11); // 12 fps
    EXPECT_EQ(field(d->settingData(), CMultiChannelConfig::FramesPerSecond), 12);
    EXPECT_EQ(box(*d, "comboBoxBitRate")->currentText(), "859");
    EXPECT_EQ(field(d->settingData(), CMultiChannelConfig::BitRate), 859);
    box(*d, "comboBoxCompression")->setCurrentIndex(1); // H.265: 65 percent
    EXPECT_EQ(field(d->settingData(), CMultiChannelConfig::Compression), 8);
    // 33 x 998 / 59 gives 558.
    EXPECT_EQ(box(*d, "comboBoxBitRate")->currentText(), QString::number(33 * 998 / 59));
    box(*d, "comboBoxResolution")->setCurrentIndex(1); // CIF
    EXPECT_EQ(field(d->settingData(), CMultiChannelConfig::Resolution), res::CIF);
    box(*d, "comboBoxQuality")->setCurrentIndex(0);
    // Quality index 0 is quality 1, whose CIF cell is 64. The 65 percent is cut to 41 before the
    // frame rate counts, so the result is 33 x 41 / 59 = 22.
    EXPECT_EQ(box(*d, "comboBoxBitRate")->currentText(), QString::number(33 * (64 * 65 / 100) / 59));

    // With table A the H.265 choice does not count; NTSC divides by 30.
    Preview ntsc;
    ntsc.resolution = res::CIF;
    ntsc.quality = 1;
    ntsc.fps = 1;
    ntsc.interval = 1;
    EXPECT_EQ(box(*open(ntsc, 1), "comboBoxBitRate")->currentText(), "16");
    ntsc.compression = 8;
    // Table A has 48 in this cell, which gives 10 x 48 / 39 = 12. The dialog is a temporary that
    // lasts to the end of the statement, so its text is read while it still exists.
    EXPECT_EQ(box(*open(ntsc, 1, true), "comboBoxBitRate")->currentText(), QString::number(10 * 48 / 39));
    // A compression the capability does not offer shows the first offered
    // and stays in the setting.
    Preview mjpg;
    // The default mask has bits 7 and 8, so 5 matches no entry. The box then has no current index,
    // and loading does not replace the stored value.
    mjpg.compression = 5;
    auto m = open(mjpg);
    EXPECT_EQ(box(*m, "comboBoxCompression")->currentIndex(), -1);
    EXPECT_EQ(field(m->settingData(), CMultiChannelConfig::Compression), 5);
}

// With the box unchecked OK is disabled, so the dialog can then be left through Cancel but not
// accepted. Checking it again brings OK back.
TEST_F(MultiChannelConfigTest, UncheckingEnableLeavesOnlyCancel)
{
    auto d = open(Preview{});
    auto *enable = d->findChild<QCheckBox *>("checkBoxEnable");
    QToolButton *ok = nullptr, *cancel = nullptr;
    // Sorts the tool buttons by text: the one reading OK goes to ok, another one to cancel. The
    // assertion below makes sure that both were found before they are used.
    for (QToolButton *b : d->findChildren<QToolButton *>())
        (b->text() == "OK" ? ok : cancel) = b;
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->objectName(), "CommonToolButton");
    enable->setChecked(false);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(box(*d, "comboBoxResolution")->isEnabled());
    enable->setChecked(true);
    EXPECT_TRUE(ok->isEnabled());
    enable->setChecked(false);
    // Cancel is pressed while the box is unchecked, which is the case where a change written too
    // early would show as a stored 0.
    cancel->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(d->settingData()[CMultiChannelConfig::VideoEnabled], 1) << "Cancel keeps the stored Enable";
}

// Runs the dialog twice from the page's button, changing the quality both times. Cancel comes
// first, so the page's bytes can still be compared with the state before either run.
TEST_F(MultiChannelConfigTest, ThePageCopiesTheSettingBackOnlyOnOK)
{
    EncodeTestRecord t;
    t.put(EncodeConfigInfo::AnalogChannels, 4).byte(EncodeConfigInfo::RemotePreviewSupported, 1);
    t.format(EncodeConfigInfo::RemotePreview, {7, res::CIF, 1, 3, 10, 256, 2, false});
    t.byte(EncodeConfigInfo::RemotePreview + 28, 1);
    t.put(EncodeConfigInfo::RemotePreviewAbility, int32_t(bit(7)));
    t.put(EncodeConfigInfo::RemotePreviewAbility + 16, int32_t(bit(res::CIF) | bit(res::QCIF)));
    show(t.r);
    auto *set = media()->findChild<QToolButton *>("btnSet");
    ASSERT_TRUE(set->isVisibleTo(media()));
    // The 64 bytes cover the setting in the first 32 and the capability record behind it, so one
    // copy serves both checks.
    const QByteArray before = held().mid(int(EncodeConfigInfo::RemotePreview), 64);
    for (bool accept : {false, true}) {
        // The click further down does not return until the dialog closes, so the work inside the
        // dialog is queued beforehand and runs in the dialog's event loop. The references it
        // captures are still valid then, because the click ends within the same pass of the loop.
        QTimer::singleShot(0, [&] {
            CMultiChannelConfig *d = media()->remotePreviewDialog();
            ASSERT_TRUE(d && d->isVisible());
            box(*d, "comboBoxQuality")->setCurrentIndex(5);
            for (QToolButton *b : d->findChildren<QToolButton *>())
                if (b->text() == (accept ? "OK" : "Cancel"))
                    b->click();
        });
        set->click();
        const QByteArray after = held().mid(int(EncodeConfigInfo::RemotePreview), 64);
        if (!accept) {
            EXPECT_EQ(after, before);
        } else {
            // Byte 12 is the quality, and index 5 of the box is stored as 6.
            EXPECT_EQ(get32(after, 12), 6);
            EXPECT_EQ(after.mid(32), before.mid(32)) << "the capability record is never written";
        }
    }
    // A device without Remote Preview hides the row.
    t.byte(EncodeConfigInfo::RemotePreviewSupported, 0);
    // The same page is loaded again with the support byte cleared, so the row has to be hidden
    // again after it was visible.
    show(t.r);
    EXPECT_FALSE(media()->findChild<QToolButton *>("btnSet")->isVisibleTo(media()));
}

} // namespace
