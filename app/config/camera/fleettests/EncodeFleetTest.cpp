// The encode pages over the facade and the real library with simulated
// devices: what each device offers, bit-rate lists from the library's
// proposals, a resolution change narrowed to the device's budget, an edit
// saved and read back, and the snapshot page by device type.
#include "CEncodeConfig.h"
#include "CEncodeMediaConfig.h"
#include "CEncodeSnapShotConfig.h"
#include "FleetPage.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

CEncodeMediaConfig *openMedia(CDeviceConfigWidget &window)
{
    auto *container = qobject_cast<CEncodeConfig *>(window.page(18));
    if (container && container->isVisible())
        emit container->returnToMainPanel();
    window.onFunctionSelected(18);
    container = qobject_cast<CEncodeConfig *>(window.page(18));
    if (!container)
        return nullptr;
    CEncodeMediaConfig *page = container->mediaPage();
    // The library's proposals for both streams follow the read.
    SimulatedGrid::waitFor(
        [&] {
            return page->readSucceeded() && page->findChild<QComboBox *>("comboBoxBitRateMain")->count() > 0 &&
                   page->findChild<QComboBox *>("comboBoxBitRateExtra")->count() > 0;
        },
        8000);
    return page;
}

bool rising(const QComboBox *c)
{
    for (int i = 1; i < c->count(); ++i)
        if (c->itemText(i).toInt() <= c->itemText(i - 1).toInt())
            return false;
    return c->count() > 0;
}

TEST(EncodeFleet, RecorderOffersItsCapabilitiesAndAResolutionChangeSettlesAndSaves)
{
    FleetWindow fleet;
    ASSERT_TRUE(fleet.start("127.0.0.12", "Demo DVR", 2));
    CDeviceConfigWidget &window = *fleet.window;
    CEncodeMediaConfig *page = openMedia(window);
    ASSERT_TRUE(page && page->readSucceeded());
    const auto combo = [&](const char *name) { return page->findChild<QComboBox *>(name); };
    EXPECT_EQ(items(combo("comboBoxCompressionMain")), QStringList({"H.264"}));
    EXPECT_EQ(items(combo("comboBoxResolutionMain")), QStringList({"D1", "CIF", "960H", "720P", "1080N"}));
    EXPECT_EQ(combo("comboBoxResolutionMain")->currentText(), "720P");
    EXPECT_EQ(items(combo("comboBoxResolutionExtra")), QStringList({"D1", "CIF", "QCIF"}));
    EXPECT_TRUE(rising(combo("comboBoxBitRateMain")));
    EXPECT_TRUE(rising(combo("comboBoxBitRateExtra")));
    // 720P proposals are higher than CIF's.
    EXPECT_GT(combo("comboBoxBitRateMain")->itemText(0).toInt(), combo("comboBoxBitRateExtra")->itemText(0).toInt());
    EXPECT_TRUE(combo("comboBoxSmartH264V2Main")->isVisibleTo(page));
    EXPECT_FALSE(combo("comboBoxSmartH264V2Extra")->isVisibleTo(page));
    EXPECT_EQ(items(combo("comboBoxStaticEncodeMain")), QStringList({"baseline", "main profile", "high profile"}));
    EXPECT_FALSE(page->findChild<QWidget *>("btnSet")->isVisibleTo(page));

    // 1080N: the other three cameras (720P at 25 fps and CIF at 15 each)
    // leave this one 18478080 pixels a second of the device's four 720P
    // streams, so the main stream gets 18 frames a second and the extra
    // stream no more than its CIF; the proposals follow the new frame rate
    // and the page settles.
    combo("comboBoxResolutionMain")->setCurrentIndex(4);
    SimulatedGrid::waitFor([&] { return combo("comboBoxFPSMain")->count() == 18; }, 8000);
    EXPECT_EQ(combo("comboBoxFPSMain")->count(), 18);
    EXPECT_EQ(combo("comboBoxFPSMain")->currentText(), "18");
    EXPECT_EQ(items(combo("comboBoxResolutionExtra")), QStringList({"CIF", "QCIF"}));
    EXPECT_EQ(combo("comboBoxResolutionExtra")->currentText(), "CIF");
    EXPECT_EQ(combo("comboBoxFPSExtra")->count(), 15);
    // 1080N at 18 frames a second: 1019520 x 18 x 10 / 100000 suits 1835
    // kb/s; the library offers a quarter of it first.
    SimulatedGrid::waitFor([&] { return combo("comboBoxBitRateMain")->itemText(0) == "448"; }, 8000);
    EXPECT_EQ(combo("comboBoxBitRateMain")->itemText(0), "448");
    EXPECT_TRUE(rising(combo("comboBoxBitRateMain")));

    combo("comboBoxQualityExtra")->setCurrentIndex(5);
    page->findChild<QCheckBox *>("checkBoxAudioMain")->setChecked(true);
    clickAndSettle(window, window.page(18), "Apply");

    page = openMedia(window);
    ASSERT_TRUE(page && page->readSucceeded());
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxResolutionMain")->currentText(), "1080N");
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxQualityExtra")->currentText(), "Best");
    EXPECT_TRUE(page->findChild<QCheckBox *>("checkBoxAudioMain")->isChecked());
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxFPSMain")->currentText(), "18");
}

TEST(EncodeFleet, FrameRateChangeKeepsTheBitRateTheDeviceReported)
{
    FleetWindow fleet;
    ASSERT_TRUE(fleet.start("127.0.0.12", "Demo DVR", 0));
    CDeviceConfigWidget &window = *fleet.window;
    CEncodeMediaConfig *page = openMedia(window);
    ASSERT_TRUE(page && page->readSucceeded());
    QComboBox *fps = page->findChild<QComboBox *>("comboBoxFPSMain");
    QComboBox *bitRate = page->findChild<QComboBox *>("comboBoxBitRateMain");
    ASSERT_EQ(fps->currentText(), "25");
    const QString reported = bitRate->currentText();
    const QString lowest = bitRate->itemText(0);
    ASSERT_NE(reported, lowest) << "the fleet must report a rate above the lowest offered";

    // 20 fps: the device offers a lower list; the rate is the first one not
    // below the reported rate, not the lowest.
    const QString before = bitRate->itemText(0);
    fps->setCurrentIndex(19);
    SimulatedGrid::waitFor([&] { return bitRate->itemText(0) != before; }, 8000);
    ASSERT_NE(bitRate->itemText(0), before);
    EXPECT_GE(bitRate->currentText().toInt(), reported.toInt());
    EXPECT_NE(bitRate->currentIndex(), 0);

    // Back to 25 fps: the reported rate again, and it is what Apply stores.
    const QString at20 = bitRate->itemText(0);
    fps->setCurrentIndex(24);
    SimulatedGrid::waitFor([&] { return bitRate->itemText(0) != at20; }, 8000);
    EXPECT_EQ(bitRate->currentText(), reported);
    clickAndSettle(window, window.page(18), "Apply");
    page = openMedia(window);
    ASSERT_TRUE(page && page->readSucceeded());
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxBitRateMain")->currentText(), reported);
}

TEST(EncodeFleet, CameraOffersH265SmartModesPerStreamAndProfiles)
{
    FleetWindow fleet;
    ASSERT_TRUE(fleet.start("127.0.0.13", "Demo IPC H.265", 0));
    CDeviceConfigWidget &window = *fleet.window;
    CEncodeMediaConfig *page = openMedia(window);
    ASSERT_TRUE(page && page->readSucceeded());
    const auto combo = [&](const char *name) { return page->findChild<QComboBox *>(name); };
    EXPECT_EQ(items(combo("comboBoxCompressionMain")), QStringList({"H.264", "H.265"}));
    EXPECT_EQ(combo("comboBoxCompressionMain")->currentText(), "H.265");
    EXPECT_EQ(items(combo("comboBoxResolutionMain")), QStringList({"720P", "960P", "1080P", "5M"}));
    EXPECT_EQ(items(combo("comboBoxSmartH264V2Main")), QStringList({"Close", "H265+", "H265++"}));
    EXPECT_TRUE(combo("comboBoxSmartH264V2Extra")->isVisibleTo(page));
    EXPECT_EQ(combo("comboBoxStaticEncodeMain")->currentText(), "high profile");

    // The snapshot page of a camera: its interval choices, sizes no larger
    // than 1080P nor its main stream.
    auto *snapshot = qobject_cast<CEncodeConfig *>(window.page(18))->snapshotPage();
    snapshot->show();
    SimulatedGrid::waitFor([&] { return snapshot->readSucceeded(); }, 8000);
    ASSERT_TRUE(snapshot->readSucceeded());
    EXPECT_EQ(snapshot->findChild<QComboBox *>("comboBoxInterval")->count(), 128);
    EXPECT_EQ(snapshot->findChild<QComboBox *>("comboBoxInterval")->currentText(), "5");
    EXPECT_EQ(items(snapshot->findChild<QComboBox *>("comboBoxResolution")),
              QStringList({"D1", "CIF", "QCIF", "720P", "1080P"}));
    snapshot->findChild<QComboBox *>("comboBoxInterval")->setCurrentText("600");
    snapshot->onSaveConfig();
    SimulatedGrid::waitFor([&] { return window.outstandingWrites() == 0; }, 8000);
    snapshot->hide();
    snapshot->show();
    SimulatedGrid::waitFor([&] { return snapshot->readSucceeded(); }, 8000);
    EXPECT_EQ(snapshot->findChild<QComboBox *>("comboBoxInterval")->currentText(), "600");
}

TEST(EncodeFleet, RecorderSnapshotsAndNvrRemotePreview)
{
    {
        FleetWindow fleet;
        ASSERT_TRUE(fleet.start("127.0.0.12", "Demo DVR", 3));
        CDeviceConfigWidget &window = *fleet.window;
        ASSERT_TRUE(openMedia(window));
        auto *snapshot = qobject_cast<CEncodeConfig *>(window.page(18))->snapshotPage();
        snapshot->show();
        SimulatedGrid::waitFor([&] { return snapshot->readSucceeded(); }, 8000);
        ASSERT_TRUE(snapshot->readSucceeded());
        EXPECT_EQ(items(snapshot->findChild<QComboBox *>("comboBoxInterval")),
                  QStringList({"0.5", "1", "2", "3", "4", "5"}));
        EXPECT_EQ(snapshot->findChild<QComboBox *>("comboBoxInterval")->currentText(), "2");
        // The last camera of the recorder takes no snapshot larger than CIF.
        EXPECT_EQ(items(snapshot->findChild<QComboBox *>("comboBoxResolution")), QStringList({"CIF", "QCIF"}));
    }
    {
        FleetWindow fleet;
        ASSERT_TRUE(fleet.start("127.0.0.11", "Demo NVR", 1));
        CEncodeMediaConfig *page = openMedia(*fleet.window);
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_TRUE(page->findChild<QWidget *>("btnSet")->isVisibleTo(page));
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxResolutionMain")->currentText(), "1080N");
    }
}

} // namespace
