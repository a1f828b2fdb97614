// The peer-to-peer UID page over the facade and the real library with a
// simulated recorder: the device's UID shown read-only, and a save that
// reaches the device byte for byte.
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CNetTutkConfig.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"
#include "ui_CNetTutkConfig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr char Address[] = "127.0.0.12"; // "Demo DVR"
constexpr int TutkFunction = 9001;       // no panel function opens the page in the program
// Works out to 6035; the 35 is the page's ConfigType.
constexpr int P2PCommand = 6000 + 35;    // network service 35

// Returns a copy, so a caller sees the device as it was at that moment and must call again to see
// a change. An unknown address gives a default-constructed device.
devsim::Device fleetDevice()
{
    devsim::Device out;
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address))
            out = d;
    return out;
}

// Leaves the page first if it is visible, so that selecting it counts as a new opening and its
// record is read again. The wait's result is dropped; callers must check both the pointer and
// readSucceeded().
CNetTutkConfig *reopen(CDeviceConfigWidget &window)
{
    if (QWidget *shown = window.page(TutkFunction); shown && shown->isVisible())
        emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
    window.onFunctionSelected(TutkFunction);
    auto *page = qobject_cast<CNetTutkConfig *>(window.page(TutkFunction));
    if (page)
        SimulatedGrid::waitFor([&] { return page->readSucceeded(); }, 8000);
    return page;
}

} // namespace

TEST(TutkFleet, ShowsTheDevicesUidAndWritesTheRecordBack)
{
    // Held by pointer so that it can be destroyed at a chosen point of the shutdown below.
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    fleetfacade::start();
    {
        // The inner scope destroys the window while the facade and the simulated grid are still
        // running.
        const QList<ConfigPageEntry> pages = {
            {{TutkFunction}, [](CDeviceConfigWidget *w) -> QWidget * { return new CNetTutkConfig(w); }}};
        CDeviceConfigWidget window(nullptr, pages);
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(live->deviceId(), -1);
        CNetTutkConfig *page = reopen(window);
        ASSERT_TRUE(page && page->readSucceeded());
        const devsim::Device d = fleetDevice();
        // The expected UID is the cloud serial, or the plain serial when the device has no cloud
        // one.
        const QString uid = d.cloudSerial.isEmpty() ? d.serial : d.cloudSerial;
        ASSERT_FALSE(uid.isEmpty());
        EXPECT_EQ(page->form()->lineEditTUTKUUID->text(), uid);
        EXPECT_FALSE(page->form()->lineEditTUTKUUID->isEnabled());
        // A deep copy, since reopening the page reads into its buffer again.
        const QByteArray before(page->configBuffer(), CNetTutkConfig::RecordSize);

        // The switch is the page's only edit (its box is hidden in the form).
        page->form()->checkBoxEnable->setChecked(false);
        page->onSaveConfig();
        // An answered write is not enough: the second wait looks into the simulator itself until a
        // record is stored under the command.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return window.outstandingWrites() == 0; }, 8000));
        ASSERT_TRUE(SimulatedGrid::waitFor(
            [] {
                const devsim::Device now = fleetDevice();
                for (auto it = now.configs.cbegin(); it != now.configs.cend(); ++it)
                    if (it.key().first == P2PCommand)
                        return true;
                return false;
            },
            8000));

        // The new read brings back what the device stored, not what the page still held.
        page = reopen(window);
        ASSERT_TRUE(page && page->readSucceeded());
        const QByteArray after(page->configBuffer(), CNetTutkConfig::RecordSize);
        EXPECT_FALSE(page->form()->checkBoxEnable->isChecked());
        EXPECT_EQ(page->form()->lineEditTUTKUUID->text(), uid);
        QByteArray expected = before;
        // The switch is a little-endian integer at offset 0, so a 1 is stored as 01 00 00 00 and
        // clearing the first byte makes it 0.
        expected[0] = 0;
        EXPECT_EQ(after, expected) << "only the switch changed on the device";
    }
    // The facade lets go of the grid before the grid is destroyed, and stops last.
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
