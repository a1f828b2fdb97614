// The channel status page over the facade and the real library with the
// simulated recorder's digital channels.
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CDigitalChannelStatusConfig.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

// Runs the status page end to end. The simulated recorder is added before the facade starts, a
// click on its device row (channel -1) and function 42 open the page, and the test waits up to 8
// seconds for the read. The window lives in an inner block so that it is destroyed before the
// facade is detached, the recorder reset and the facade stopped, in that order.
TEST(DigitalChannelStatusFleet, ListsTheSimulatedRecordersDigitalChannels)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice("127.0.0.11", 34567, "Demo NVR", 10000)); // 8 digital channels
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(live->deviceId(), -1);
        window.onFunctionSelected(42);
        auto *page = qobject_cast<CDigitalChannelStatusConfig *>(window.page(42));
        ASSERT_TRUE(page);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return page->readSucceeded(); }, 8000));
        QStandardItemModel *m = page->model();
        ASSERT_EQ(m->rowCount(), 8);
        // Names count from one with two digits, so row 0 is D01.
        for (int r = 0; r < 7; ++r) {
            EXPECT_EQ(m->item(r, 0)->text(), QStringLiteral("D%1").arg(r + 1, 2, 10, QLatin1Char('0')));
            EXPECT_EQ(m->item(r, 1)->text(), "1920x1080");
            EXPECT_EQ(m->item(r, 3)->text(), "Connected");
        }
        EXPECT_EQ(m->item(7, 1)->text(), "UnKnown");
        EXPECT_EQ(m->item(7, 2)->text(), "UnKnown");
        EXPECT_EQ(m->item(7, 3)->text(), "NoConfig");
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
