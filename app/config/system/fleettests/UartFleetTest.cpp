// The serial port page over the facade and the real library with a
// simulated recorder: the device's own functions, an edit saved, and the
// record read back.
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "FleetFacade.h"
#include "FleetPage.h"
#include "SimulatedGrid.h"
#include "cuartconfig.h"

#include <QComboBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Edits the serial port page, saves it and reads it again from the simulated recorder. The test
// keeps a copy of the raw configuration before the edits, waits until no write is outstanding, and
// reopens the page for a fresh read. It then compares both the widgets and the raw bytes, so an
// edit that spills into neighbouring fields is found even if the page looks right.
cuartconfig *reopen(CDeviceConfigWidget &window)
{
    return fleetpage::reopen<cuartconfig>(window, 21);
}

using fleetpage::button;

} // namespace

TEST(UartFleet, ReadsEditsSavesAndReadsBackTheDevicesSerialPort)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(live->deviceId(), -1);
        cuartconfig *page = reopen(window);
        ASSERT_TRUE(page && page->readSucceeded());
        auto *functions = page->findChild<QComboBox *>("comboBoxFunction");
        ASSERT_EQ(functions->count(), 4);
        EXPECT_EQ(functions->currentText(), "GPS");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxBaudRate")->currentText(), "9600");

        // Copied now, because the later read replaces what the page holds.
        const QByteArray before(page->configBuffer(), cuartconfig::Length);
        functions->setCurrentText("Transparent");
        page->findChild<QComboBox *>("comboBoxBaudRate")->setCurrentText("57600");
        page->findChild<QComboBox *>("comboBoxPartity")->setCurrentText("Mark");
        button(page, "Apply")->click();
        // Apply writes in the background; reopening earlier could read the old record.
        SimulatedGrid::waitFor([&] { return window.outstandingWrites() == 0; }, 8000);

        page = reopen(window);
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxFunction")->currentText(), "Transparent");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxBaudRate")->currentText(), "57600");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxPartity")->currentText(), "Mark");
        const QByteArray after(page->configBuffer(), cuartconfig::Length);
        // Only the function name, parity and baud rate changed on the device.
        for (int i = 0; i < cuartconfig::Length; ++i) {
            // Bytes 0 to 31 and 44 to 51 may change. Bytes 32 to 43, and those from 52 on, must
            // stay as they were.
            if (!(i < 32 || (i >= 44 && i < 52))) {
                ASSERT_EQ(before[i], after[i]) << "byte " << i;
            }
        }
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
