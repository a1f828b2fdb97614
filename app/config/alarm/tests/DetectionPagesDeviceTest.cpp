// The detection and event pages on the real library and the simulated
// fleet's own devices: an edit made through the page's widgets reaches the
// device, and no other byte of the device's record changes. (The alarm input
// and output pages, which need alarm contacts the fleet's devices do not
// have, make the same check in the family's fleet tests.)
#include "CIntelligentAlarmConfig.h"
#include "CVideoDetectConfig.h"
#include "ConfigFleetHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace confharness;

namespace {

// The simulated DVR offers the video detection tabs, the NVR blur detection.
constexpr char Dvr[] = "127.0.0.12", Nvr[] = "127.0.0.11";

// The tab of a container that holds the page of the type, brought to the
// front (which asks its record).
template <class Container> std::function<CConfigPageBase *(QWidget *)> tabOf(int type)
{
    return [type](QWidget *opened) -> CConfigPageBase * {
        auto *c = qobject_cast<Container *>(opened);
        for (int i = 0; c && i < c->tabs()->count(); ++i) {
            auto *page = qobject_cast<CConfigPageBase *>(c->tabs()->widget(i));
            if (page && page->configType() == type) {
                c->tabs()->setCurrentIndex(i);
                return page;
            }
        }
        return nullptr;
    };
}

template <class T> T *child(CConfigPageBase *page, const char *name)
{
    return page->findChild<T *>(QLatin1String(name));
}

struct DeviceCase
{
    const char *name;
    FleetCase fleet;
};

DeviceCase make(const char *name, const char *address, int functionId, int type, int length,
                std::function<void(CConfigPageBase *)> edit, Fields edited)
{
    DeviceCase d{name, {}};
    d.fleet.address = address;
    d.fleet.functionId = functionId;
    d.fleet.type = type;
    d.fleet.length = length;
    d.fleet.edit = std::move(edit);
    d.fleet.editedFields = [edited](int) { return edited; };
    if (functionId == 23)
        d.fleet.findPage = tabOf<CVideoDetectConfig>(type);
    if (functionId == 29)
        d.fleet.findPage = tabOf<CIntelligentAlarmConfig>(type);
    return d;
}

void chooseItem(CConfigPageBase *page, const char *combo, int index)
{
    child<QComboBox>(page, combo)->setCurrentIndex(index);
}

void setText(CConfigPageBase *page, const char *edit, const char *text)
{
    child<QLineEdit>(page, edit)->setText(QLatin1String(text));
}

// Each page's linkage block also writes its PTZ linkage byte on every save.
std::vector<DeviceCase> cases()
{
    return {
        make("motion", Dvr, 23, 47, 88220, [](CConfigPageBase *p) { chooseItem(p, "comboBoxSensitivity", 5); },
             {{36, 4}, {168 + 2344, 1}}),
        make("camera masking", Dvr, 23, 48, 2584, [](CConfigPageBase *p) { chooseItem(p, "comboBoxSensitivity", 0); },
             {{24, 4}, {28 + 2344, 1}}),
        make("video loss", Dvr, 23, 49, 2580, [](CConfigPageBase *p) { setText(p, "lineEditRecordDelay", "45"); },
             {{24 + 128, 4}, {24 + 2344, 1}}),
        make("blur", Nvr, 29, 73, 2588, [](CConfigPageBase *p) { setText(p, "lineEditLevel", "6"); },
             {{24, 4}, {32 + 2344, 1}}),
        make("face motion", Dvr, 25, 344, 2596, [](CConfigPageBase *p) { chooseItem(p, "comboBoxBuzzer", 1); },
             {{2388, 1}, {2384, 1}}),
        make("exceptions", Dvr, 22, 46, 12848,
             [](CConfigPageBase *p) { child<QCheckBox>(p, "checkBoxBusser")->setChecked(true); }, {{2368, 1}}),
    };
}

class DetectionPagesDevice : public ConfigFleetHarness, public ::testing::WithParamInterface<int>
{
};

} // namespace

TEST_P(DetectionPagesDevice, TheEditReachesTheDeviceAndNothingElseChanges)
{
    const DeviceCase c = cases()[size_t(GetParam())];
    EXPECT_TRUE(checkEditReachesTheDevice(c.fleet));
}

INSTANTIATE_TEST_SUITE_P(EveryPage, DetectionPagesDevice, ::testing::Range(0, int(cases().size())),
                         [](const ::testing::TestParamInfo<int> &info) {
                             std::string name = cases()[size_t(info.param)].name;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });
