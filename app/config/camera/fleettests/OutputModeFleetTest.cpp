// The OSD and privacy mask page over the facade and the real library with
// the simulated recorder: the channel's snapshot, title and time, an edit of
// the name, the time display and a mask saved and read back.
#include "CDeviceConfigWidget.h"
#include "COutputModeConfig.h"
#include "COverplayOSDWidget.h"
#include "CRegionalCoverageWidget.h"
#include "FixedText.h"
#include "FleetPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

// Runs the overlay page end to end: FleetWindow adds the device and binds the window to channel 1,
// and reopenPage opens function 43 and waits for its read. After the checks of what is shown, the
// widgets are changed and clickAndSettle waits until no write is outstanding. Opening the page a
// second time makes a new read, so the last checks see what the device kept. They end in the raw
// record, where the mask's edges are parts of 8192.
TEST(OutputModeFleet, ShowsTheSnapshotAndSavesNameTimeAndMaskBackToTheDevice)
{
    FleetWindow fleet;
    ASSERT_TRUE(fleet.start("127.0.0.12", "Demo DVR", 1, QSize(1300, 760)));
    CDeviceConfigWidget &window = *fleet.window;
    {
        COutputModeConfig *page = reopenPage<COutputModeConfig>(window, 43);
        ASSERT_TRUE(page && page->readSucceeded());
        auto *video = page->findChild<QLabel *>("Video");
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !video->pixmap().isNull(); }, 8000))
            << "the channel's snapshot";
        auto *name = page->findChild<QLineEdit *>("lineEditChannelName");
        EXPECT_EQ(name->text(), "CAM 2");
        ASSERT_TRUE(page->label(0) && page->label(1));
        EXPECT_EQ(page->label(0)->text(), "CAM 2");
        EXPECT_TRUE(page->label(1)->text().contains(QLatin1Char(':'))) << "the device's clock";
        EXPECT_FALSE(page->label(0)->isHidden());
        // This area is the origin for the label positions and for the mask rectangle, before the
        // save and again after the second read.
        const QRect a = page->pictureArea();
        EXPECT_EQ(page->label(1)->pos(),
                  a.topLeft() + QPoint(COutputModeConfig::toPixels(650, 200), COutputModeConfig::toPixels(500, 200)));

        page->findChild<QCheckBox *>("checkBoxReginMaskOverLay")->setChecked(true);
        for (QToolButton *b : page->findChildren<QToolButton *>())
            if (b->text() == "+")
                b->click();
        ASSERT_FALSE(page->mask(0)->isHidden());
        // The expected record values follow from this rectangle on a 650 by 500 picture: left
        // 325/650 of 8192 is 4096, top 125/500 is 2048, right 650/650 is 8192 and bottom 375/500
        // is 6144.
        page->mask(0)->setCoverageRect(QRect(a.x() + 325, a.y() + 125, 325, 250));
        if (const QByteArray shot = qgetenv("TORVIN_CONFIG_SHOT"); !shot.isEmpty())
            window.grab().save(QString::fromLocal8Bit(shot));
        name->setText("Garage");
        page->findChild<QCheckBox *>("checkBoxEnableTime")->setChecked(false);
        clickAndSettle(window, page, "Apply");

        page = reopenPage<COutputModeConfig>(window, 43);
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_EQ(page->findChild<QLineEdit *>("lineEditChannelName")->text(), "Garage");
        EXPECT_FALSE(page->findChild<QCheckBox *>("checkBoxEnableTime")->isChecked());
        EXPECT_TRUE(page->findChild<QCheckBox *>("checkBoxReginMaskOverLay")->isChecked());
        EXPECT_EQ(page->mask(0)->geometry(), QRect(a.x() + 325, a.y() + 125, 325, 250));
        EXPECT_TRUE(page->mask(1)->isHidden());
        const char *buffer = page->configBuffer();
        // Channels take 360 bytes each after the first 16, so channel 1 starts at 376; the first
        // mask's four edges are at 8, 12, 16 and 20 from there.
        const size_t mask = 16 + 360;
        const auto int32 = [&](size_t at) {
            return RecordField::getInt32(reinterpret_cast<const uint8_t *>(buffer), COutputModeConfig::Length, at);
        };
        EXPECT_EQ(int32(mask + 8), 4096);
        EXPECT_EQ(int32(mask + 12), 2048);
        EXPECT_EQ(int32(mask + 16), 8192);
        EXPECT_EQ(int32(mask + 20), 6144);
        EXPECT_GT(int32(78472), 0) << "the title's dot matrix went with the save";
    }
}
