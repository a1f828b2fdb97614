// Each page of this family against a simulated device through the real
// library: an edit made through the page's widgets reaches the device, and
// no byte outside the page's fields changes.
#include "CCameraParamConfig.h"
#include "CChannelModeConfig.h"
#include "CEncodeConfig.h"
#include "CEncodeMediaConfig.h"
#include "CEncodeSnapShotConfig.h"
#include "COutputModeConfig.h"
#include "CPTZConfig.h"
#include "CameraPageFields.h"
#include "ConfigFleetHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>

namespace {

// Checks one edit per page in a table of cases, each handed to checkEditReachesTheDevice of the
// fleet harness. A case joins the device and channel, the record's type and length, the edit, and
// the byte ranges from camerafields that the edit may touch. Pages that sit inside another page
// also bring a function that finds them from the opened one.
class CameraPagesDeviceTest : public confharness::ConfigFleetHarness
{
};

TEST_F(CameraPagesDeviceTest, EditsReachTheSimulatedDevicesAndNothingElseChanges)
{
    struct Case
    {
        const char *name;
        confharness::FleetCase c;
    };
    // The edits in the table hold this lambda by reference, so it must be declared before the
    // table and live as long as it does.
    const auto combo = [](CConfigPageBase *p, const char *name, int index) {
        p->findChild<QComboBox *>(name)->setCurrentIndex(index);
    };
    // Channel -1 marks the record that belongs to the whole device. Only the overlay row has a
    // last entry, for the clock bytes that move between two reads without an edit.
    const Case cases[] = {
        {"camera image",
         {"127.0.0.13",
          20,
          CCameraParamConfig::Type,
          CCameraParamConfig::Length,
          0,
          [&](CConfigPageBase *p) { combo(p, "comboBoxSceneMode", 2); },
          camerafields::camera,
          {}}},
        {"PTZ lines",
         {"127.0.0.12",
          19,
          CPTZConfig::Type,
          CPTZConfig::Length,
          1,
          [&](CConfigPageBase *p) { combo(p, "comboBoxProtocol485", 3); },
          camerafields::ptz,
          {}}},
        {"overlay",
         {"127.0.0.11",
          43,
          COutputModeConfig::Type,
          COutputModeConfig::Length,
          2,
          [](CConfigPageBase *p) { p->findChild<QCheckBox *>("checkBoxEnableTime")->setChecked(false); },
          camerafields::overlay,
          {},
          camerafields::overlayClock}},
        {"channel mode",
         {"127.0.0.12",
          41,
          CChannelModeConfig::Type,
          CChannelModeConfig::Length,
          -1,
          [](CConfigPageBase *p) {
              // The cast is unchecked and relies on function 41 opening this page type. Row 2 is
              // the third mode of the table.
              auto *page = static_cast<CChannelModeConfig *>(p);
              page->onClickedDevicesTable(page->model()->index(2, 1));
          },
          camerafields::channelMode,
          {}}},
        {"encode media",
         {"127.0.0.12", 18, CEncodeMediaConfig::Type, 3917152, 1,
          [&](CConfigPageBase *p) { combo(p, "comboBoxQualityMain", 5); }, camerafields::encodeMedia,
          [](QWidget *opened) -> CConfigPageBase * { return qobject_cast<CEncodeConfig *>(opened)->mediaPage(); }}},
        {"snapshot encode",
         {"127.0.0.13", 18, CEncodeSnapShotConfig::Type, 3917152, 0,
          [&](CConfigPageBase *p) { combo(p, "comboBoxQuality", 1); }, camerafields::snapshot,
          [](QWidget *opened) -> CConfigPageBase * {
              // The page has no tab: it loads when it is shown.
              CEncodeSnapShotConfig *page = qobject_cast<CEncodeConfig *>(opened)->snapshotPage();
              page->show();
              return page;
          }}},
    };
    // EXPECT lets the remaining pages run when one fails, and the name tells which row it was.
    for (const Case &k : cases)
        EXPECT_TRUE(checkEditReachesTheDevice(k.c)) << k.name;
}

} // namespace
