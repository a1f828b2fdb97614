// The digital channel page on the real library and the simulated NVR: an
// edit reaches the NVR and nothing else of its record changes.
#include "CDigitalChannelConfig.h"
#include "ConfigFleetHarness.h"
#include "DigitalChannelRecord.h"

#include <QCheckBox>

using namespace digitalrecord;

namespace {

class DigitalChannelOnFleetTest : public confharness::ConfigFleetHarness
{
};

} // namespace

TEST_F(DigitalChannelOnFleetTest, AnEditReachesTheNvrAndNothingElseChanges)
{
    confharness::FleetCase c;
    c.address = "127.0.0.11";
    c.functionId = 40;
    c.type = CDigitalChannelConfig::Type;
    c.length = CDigitalChannelConfig::Length;
    c.channel = 2;
    c.edit = [](CConfigPageBase *p) { p->findChild<QCheckBox *>("checkBoxEnable")->setChecked(false); };
    c.editedFields = [](int) { return confharness::Fields{{item(2), 1}}; };
    EXPECT_TRUE(checkEditReachesTheDevice(c));
}
