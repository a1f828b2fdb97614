// The general system settings page over the facade and the real library
// with a simulated recorder: the device's own languages and clock, a save
// without edits that keeps the clock, and edits read back.
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CSystemConfig.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "FleetPage.h"
#include "SimulatedGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the general settings page against a recorder whose clock is far from the host's. The test
// goes through three reads of the page: one compares the shown values, one follows a save without
// edits, and one follows a save with edits. Clock checks allow a few seconds because time runs on
// meanwhile. The last step compares the raw configuration buffers from before and after the edits,
// to show that the page leaves foreign bytes alone.
constexpr char Address[] = "127.0.0.11"; // "Demo NVR"
constexpr int Function = 33;

int fleetId()
{
    return fleetpage::fleetId(Address);
}

// Seconds by which the device's clock differs from the host's, read from the simulated device
// itself and not from the page.
qint64 clockOffset()
{
    devsim::Device d;
    devsim::Fleet::instance().device(fleetId(), &d);
    return d.clockOffset;
}

// Callers must take the returned page and check it again, since a repeated visit may fail to read.
CSystemConfig *reopen(CDeviceConfigWidget &window)
{
    return fleetpage::reopen<CSystemConfig>(window, Function);
}

using fleetpage::button;

// Joins the two editors into one moment and labels it UTC, so that secsTo compares it with other
// UTC times without a shift from the host's time zone.
QDateTime shownClock(CSystemConfig *page)
{
    return QDateTime(page->findChild<QDateEdit *>("dateEditDate")->date(),
                     page->findChild<QTimeEdit *>("timeEditTime")->time(), QTimeZone::utc());
}

} // namespace

TEST(SystemFleet, ReadsTheDevicesSettingsKeepsItsClockAndReadsBackEdits)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo NVR", 10000));
    // The device's clock is 40 days and 17 seconds behind the host's.
    const qint64 offset = -40 * 86400 + 17;
    // Set before the window opens, so that the first read already meets the shifted clock.
    ASSERT_TRUE(devsim::Fleet::instance().update(fleetId(), [&](devsim::Device &d) { d.clockOffset = offset; }));
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(live->deviceId(), -1);
        CSystemConfig *page = reopen(window);
        ASSERT_TRUE(page && page->readSucceeded());
        auto *language = page->findChild<QComboBox *>("comboBoxLanguage");
        EXPECT_EQ(language->count(), 8);
        EXPECT_EQ(language->currentText(), "English");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxVideoStandard")->itemText(1), "NTSC");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxTimeZone")->currentText(), "[UTC+01:00]");
        // The device's time now is the host's UTC time plus the offset.
        const QDateTime deviceNow = QDateTime::currentDateTimeUtc().addSecs(offset);
        EXPECT_LE(qAbs(shownClock(page).secsTo(deviceNow)), 2) << "the page shows the device's clock";

        // Open for a while, saved without an edit: the clock runs on.
        QTest::qWait(2500);
        button(page, "Apply")->click();
        SimulatedGrid::waitFor([&] { return window.outstandingWrites() == 0; }, 8000);
        // The page was open for 2.5 s. Writing back the time shown at opening would move the
        // offset by about that much, beyond the 1 s allowed here.
        EXPECT_LE(qAbs(clockOffset() - offset), 1) << "the device's clock was set back or forth";

        page = reopen(window);
        ASSERT_TRUE(page && page->readSucceeded());
        // A copy of the buffer, taken after the unedited save and before the edits. It has to be a
        // copy because the page is read again later.
        const QByteArray before(page->configBuffer(), CSystemConfig::Length);
        page->findChild<QComboBox *>("comboBoxTimeZone")->setCurrentText("[UTC+05:45]");
        language->setCurrentText("German");
        page->findChild<QLineEdit *>("lineEditStandbyTime")->setText("45");
        page->findChild<QCheckBox *>("checkBoxDST")->setChecked(true);
        page->findChild<QComboBox *>("comboBoxDateFormat")->setCurrentText("DDMMYY");
        page->findChild<QDateEdit *>("dateEditDate")->setDate(QDate(2031, 1, 2));
        page->findChild<QTimeEdit *>("timeEditTime")->setTime(QTime(10, 0, 0));
        button(page, "OK")->click();
        SimulatedGrid::waitFor([&] { return window.outstandingWrites() == 0; }, 8000);

        page = reopen(window);
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxTimeZone")->currentText(), "[UTC+05:45]");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxLanguage")->currentText(), "German");
        EXPECT_EQ(page->findChild<QLineEdit *>("lineEditStandbyTime")->text(), "45");
        EXPECT_TRUE(page->findChild<QCheckBox *>("checkBoxDST")->isChecked());
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxDateFormat")->currentText(), "DDMMYY");
        const QDateTime set(QDate(2031, 1, 2), QTime(10, 0, 0), QTimeZone::utc());
        // The clock runs on from 10:00:00 after the write, hence up to 3 s of difference.
        EXPECT_LE(qAbs(set.secsTo(shownClock(page))), 3) << "the written time set the device's clock";

        // Only the edited fields and the running clock differ on the device.
        const QByteArray after(page->configBuffer(), CSystemConfig::Length);
        // Half-open ranges that may change: 220 to 223, 8620 to 8647 and 8732 to 8759, 60 bytes in
        // all. Byte 224, for example, must be equal again.
        const auto owned = [](int i) {
            return (i >= 220 && i < 224) || (i >= 8620 && i < 8648) || (i >= 8732 && i < 8760);
        };
        for (int i = 0; i < CSystemConfig::Length; ++i) {
            if (!owned(i)) {
                // ASSERT ends the test at the first foreign byte, so one shifted block does not
                // flood the output.
                ASSERT_EQ(before[i], after[i]) << "byte " << i;
            }
        }
    }
    // The window is already destroyed here; the facade lets go of the grid before the grid is
    // deleted.
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
