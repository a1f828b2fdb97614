// The family's pages on the real library and the simulated fleet: an edit
// made through a page's widgets reaches the device, and no other byte of
// its record changes (but the device's running clock).
#include "COtherToolFunctionConfig.h"
#include "CSystemConfig.h"
#include "ConfigFleetHarness.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

class SystemPagesOnFleetTest : public confharness::ConfigFleetHarness
{
};

TEST_F(SystemPagesOnFleetTest, EditsReachTheDeviceAndNothingElseChanges)
{
    confharness::FleetCase system;
    system.address = "127.0.0.11";
    system.functionId = 33;
    system.type = CSystemConfig::Type;
    system.length = CSystemConfig::Length;
    system.channel = -1;
    system.edit = [](CConfigPageBase *page) {
        page->findChild<QLineEdit *>("lineEditStandbyTime")->setText("42");
        page->findChild<QComboBox *>("comboBoxTimeFormat")->setCurrentIndex(1);
    };
    system.editedFields = [](int) { return confharness::Fields{{8620, 28}, {8732, 4}, {8752, 4}}; };
    EXPECT_TRUE(checkEditReachesTheDevice(system));

    confharness::FleetCase maintenance = system;
    maintenance.address = "127.0.0.12";
    maintenance.functionId = 38;
    maintenance.type = COtherToolFunctionConfig::Type;
    maintenance.length = COtherToolFunctionConfig::Length;
    maintenance.edit = [](CConfigPageBase *page) {
        page->findChild<QComboBox *>("comboBoxAutoReboot")->setCurrentIndex(8);
    };
    maintenance.editedFields = [](int) { return confharness::Fields{{4, 4}}; };
    EXPECT_TRUE(checkEditReachesTheDevice(maintenance));
}

} // namespace
