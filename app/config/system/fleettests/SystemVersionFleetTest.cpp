// The version page over the facade and the real library with simulated
// recorders: one added by address (the standard layout) and one added by
// UUID, whose QR code reads back as its UUID.
#include "../../../widgets/tests/QrCodeReader.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CSystemVersion.h"
#include "DefaultUser.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "FleetPage.h"
#include "HalvoClient.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shows two recorders one after the other in the same window and compares the version page with
// what the simulated fleet says about them. The first is added through the grid by address, the
// second directly through the client library by UUID, which must be logged in before the facade
// starts. The second one gets a different set of labels and a QR code, which is decoded again to
// check its content.
constexpr int Function = 34;

// Returns a copy of the device, or a default one when the address is unknown.
devsim::Device fleetDevice(const char *address)
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(address))
            return d;
    return {};
}

// A missing label yields a text of its own, so a failure tells it apart from a label that is
// empty.
QString labelText(QWidget *page, const char *name)
{
    const QLabel *l = page->findChild<QLabel *>(name);
    return l ? l->text() : QStringLiteral("<no label>");
}

} // namespace

TEST(SystemVersionFleet, ShowsTheDevicesVersionByAddressAndByUuid)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice("127.0.0.11", 34567, "Demo NVR", 10000));
    const devsim::Device nvr = fleetDevice("127.0.0.11");
    const devsim::Device dvr = fleetDevice("127.0.0.12");
    // Also catches an address missing from the fleet, before an empty UUID is used below.
    ASSERT_FALSE(dvr.uuid.isEmpty());
    Halvo_DeviceGroupInfo groups[8];
    // Goes in as the size of the array and is read afterwards as the number of groups; with none,
    // group 0 is used.
    int count = 8;
    ASSERT_GE(Halvo_Client_GetGroupList(groups, &count), 0);
    const int byUuid = Halvo_Client_AddDeviceByUUID(dvr.uuid.toLatin1().constData(), DefaultUser::kName, "", 0,
                                                    "DVR by UUID", count > 0 ? groups[0].ID : 0);
    ASSERT_GT(byUuid, 0);
    Halvo_Client_DeviceLoginOrLogout(byUuid, 1);
    // The login completes in the background, so the device is asked until it has a positive
    // handle. The structure is cleared on each try, so no earlier handle can count.
    ASSERT_TRUE(SimulatedGrid::waitFor(
        [&] {
            Halvo_DeviceInfo info{};
            return Halvo_Client_GetDeviceInfo(byUuid, &info) > 0 && info.LoginHandle > 0;
        },
        10000));
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(live->deviceId(), -1);
        CSystemVersion *page = fleetpage::reopen<CSystemVersion>(window, Function);
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_EQ(labelText(page, "label"), "Version");
        EXPECT_EQ(labelText(page, "labelVersionInfo"), nvr.firmware);
        EXPECT_EQ(labelText(page, "labelRecordChansInfo"), QString::number(nvr.channels()));
        EXPECT_EQ(labelText(page, "labelCloudID"), nvr.cloudSerial);
        EXPECT_EQ(labelText(page, "labelBuilTimeInfo"), "2023-05-17 14:32:08");
        EXPECT_EQ(labelText(page, "labelNatStatus"), "2:relay/Connected");

        // Selecting the other device in the same window must also switch the page's layout, which
        // the "Hardware Version" heading below shows.
        emit window.deviceTree()->channelClicked(byUuid, -1);
        page = fleetpage::reopen<CSystemVersion>(window, Function);
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_EQ(labelText(page, "label"), "Hardware Version");
        EXPECT_EQ(labelText(page, "labelUUID_2"), dvr.uuid);
        EXPECT_EQ(labelText(page, "labelTUTKVersion_2"), "V4.1.2.3");
        EXPECT_EQ(labelText(page, "labelModel_2"), QStringLiteral("HDVRB-%1").arg(dvr.channels()));
        const QImage qr = page->qrImage();
        ASSERT_FALSE(qr.isNull());
        // The image is doubled in size for the reader. The decoded bytes must equal the UUID
        // exactly.
        EXPECT_EQ(readQrCode(qr.scaled(qr.size() * 2)), dvr.uuid.toLatin1());
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
