// The camera image page over the facade and the real library with a
// simulated camera: the camera's own shutter times and flags, an edit saved,
// and the record read back.
#include "CCameraParamConfig.h"
#include "CDeviceConfigWidget.h"
#include "FleetPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(CameraParamFleet, ReadsEditsSavesAndReadsBackTheCamerasImageParameters)
{
    FleetWindow fleet;
    ASSERT_TRUE(fleet.start("127.0.0.14", "Demo Fisheye", 0));
    CDeviceConfigWidget &window = *fleet.window;
    {
        CCameraParamConfig *page = reopenPage<CCameraParamConfig>(window, 20);
        ASSERT_TRUE(page && page->readSucceeded());
        auto *exposure = page->findChild<QComboBox *>("comboBoxExposureMode");
        const QString h = QStringLiteral("HandOper");
        EXPECT_EQ(exposure->count(), 8);
        EXPECT_EQ(exposure->itemText(1), h + "1/25");
        EXPECT_EQ(exposure->itemText(7), h + "1/10000");
        EXPECT_EQ(exposure->currentText(), "Auto");
        EXPECT_EQ(page->findChild<QLineEdit *>("lineEditExposureModeTimeUpper")->text(), "40.000");
        // A fisheye camera of its own: clear fog, smart alert and the
        // adjustable day/night modes, the ceiling mount's views.
        EXPECT_TRUE(page->findChild<QComboBox *>("comboBoxClearFog")->isVisibleTo(page));
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxFisheyeSecene")->count(), 4);
        EXPECT_GE(page->findChild<QComboBox *>("comboBoxDayNightMode")->findData(5), 0);

        const QByteArray before(page->configBuffer(), CCameraParamConfig::Length);
        exposure->setCurrentIndex(2);
        page->findChild<QComboBox *>("comboBoxSceneMode")->setCurrentIndex(2);
        page->findChild<QComboBox *>("comboBoxAGC")->setCurrentIndex(0);
        page->findChild<QComboBox *>("comboBoxFisheyeSecene")->setCurrentIndex(3);
        clickAndSettle(window, page, "Apply");

        page = reopenPage<CCameraParamConfig>(window, 20);
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxExposureMode")->currentText(), h + "1/50");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxSceneMode")->currentText(), "Outdoor");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxAGC")->currentText(), "OFF");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxFisheyeSecene")->currentText(), "RRRR_R");
        const QByteArray after(page->configBuffer(), CCameraParamConfig::Length);
        // The shutter times went back longest first; besides them only the
        // scene, exposure mode, AGC and fisheye view changed.
        const auto changed = [](int i) {
            const int e = 16904;
            return (i >= 22284 && i < 22284 + 7 * 4) || (i >= e && i < e + 4) || (i >= e + 20 && i < e + 24) ||
                   (i >= e + 36 && i < e + 40) || (i >= 23228 && i < 23232);
        };
        int differences = 0;
        for (int i = 0; i < CCameraParamConfig::Length; ++i) {
            if (!changed(i)) {
                ASSERT_EQ(before[i], after[i]) << "byte " << i;
            } else {
                differences += before[i] != after[i];
            }
        }
        EXPECT_GT(differences, 0);
    }
}
