// The function panel with the real library and the simulated fleet: which
// functions each kind of device and channel offers after binding and after
// its ability answer.
#include "CButtonPanel.h"
#include "CConfigTarget.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "ConfigFleetHarness.h"
#include "DefaultUser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

// A page for every function, so the panel's rules alone decide.
QList<ConfigPageEntry> everyFunction()
{
    QList<ConfigPageEntry> table;
    for (const CDeviceConfigPanel::Function &f : CDeviceConfigPanel::functions())
        table.append({{f.id}, [](CDeviceConfigWidget *w) -> QWidget * { return new QWidget(w); }});
    return table;
}

std::set<int> shown(const CDeviceConfigPanel &panel)
{
    std::set<int> out;
    for (const CDeviceConfigPanel::Function &f : CDeviceConfigPanel::functions())
        if (panel.isFunctionShown(f.id))
            out.insert(f.id);
    return out;
}

bool groupsEnabled(const CDeviceConfigPanel &panel)
{
    for (int g = 3; g <= 6; ++g)
        if (!panel.group(g)->isEnabled())
            return false;
    return true;
}

class ConfigPanelFleet : public confharness::ConfigFleetHarness
{
protected:
    QList<ConfigPageEntry> pages() const override { return everyFunction(); }
    int add(const char *address, int port, int vendor, bool logIn) { return addDevice(address, port, vendor, logIn); }
    // Binds as a click on the tree's row; the functions right after binding
    // and once the ability answer came.
    std::pair<std::set<int>, std::set<int>> bindAndAnswer(int device, int channel)
    {
        emit window().deviceTree()->channelClicked(device, channel);
        const std::set<int> atBinding = shown(*window().panel());
        waitFor([this] { return window().outstandingReads() == 0 && window().panel()->isEnabled(); }, 10000);
        return {atBinding, shown(*window().panel())};
    }
};

TEST_F(ConfigPanelFleet, EachKindOfDeviceOffersTheFunctionsOfTheRules)
{
    struct Case
    {
        const char *name;
        const char *address;
        int channel;
        std::set<int> atBinding;
        std::set<int> onAnswer;
    };
    const Case cases[] = {
        {"NVR device row",
         "127.0.0.11",
         -1,
         {17, 20, 22, 28, 30, 52, 33, 34, 43, 40, 41, 42, 36, 37, 38},
         {17, 22, 30, 33, 34, 43, 40, 41, 42, 36, 37, 38}},
        {"NVR online digital channel",
         "127.0.0.11",
         2,
         {18, 20, 23, 24, 27, 29, 31, 32, 52, 43, 40, 41, 42},
         {23, 24, 27, 29, 43, 18, 52, 20, 31, 40, 42}},
        {"NVR offline digital channel",
         "127.0.0.11",
         7,
         {18, 20, 23, 24, 27, 29, 31, 32, 52, 43, 40, 41, 42},
         {24, 29, 31, 40, 42}},
        {"DVR device row",
         "127.0.0.12",
         -1,
         {17, 21, 22, 28, 30, 32, 33, 34, 43, 40, 41, 42, 36, 37, 38},
         {17, 21, 22, 30, 33, 34, 43, 41, 36, 37, 38}},
        {"DVR channel",
         "127.0.0.12",
         1,
         {18, 19, 23, 26, 27, 31, 32, 52, 43, 40, 41, 42},
         {18, 19, 23, 26, 27, 43, 32, 31}},
        {"IPC",
         "127.0.0.13",
         0,
         {17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32, 52, 33, 34, 43, 36, 37, 38},
         {17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32, 33, 34, 43, 36, 37, 38}},
        {"decoder device row",
         "127.0.0.15",
         -1,
         {17, 22, 28, 30, 32, 33, 34, 43, 40, 41, 42, 36, 37, 38},
         {17, 22, 30, 33, 34, 43, 40, 41, 42, 36, 37, 38}},
    };
    QMap<QString, int> added;
    for (const Case &c : cases) {
        if (!added.contains(c.address))
            added[c.address] = add(c.address, 34567, HalvoVendor_Korvel, true);
        const int id = added[c.address];
        ASSERT_GT(id, 0) << c.name;
        if (c.channel == 7) {
            // What the device models' status round asks for a recorder
            // with digital channels.
            CModelManager::Instance()->requestDecoderStatus(id);
            ASSERT_TRUE(waitFor([id] { return CModelManager::Instance()->isChannelOnline(id, 7) == 0; }, 10000))
                << "the NVR's channel states never came";
            EXPECT_EQ(CModelManager::Instance()->isChannelOnline(id, 2), 1);
        }
        // The binding rules see the ability record the last answer left:
        // a first binding and answer bring this device's.
        bindAndAnswer(id, c.channel);
        const auto [atBinding, onAnswer] = bindAndAnswer(id, c.channel);
        EXPECT_EQ(atBinding, c.atBinding) << c.name << " at binding";
        EXPECT_EQ(onAnswer, c.onAnswer) << c.name << " on the ability answer";
        EXPECT_TRUE(groupsEnabled(*window().panel())) << c.name;
    }

    // Progress of another device's upgrade changes nothing; of the bound one
    // it locks the groups until the next binding.
    const int dvr = added["127.0.0.12"];
    bindAndAnswer(dvr, 1);
    const std::set<int> before = shown(*window().panel());
    emit facade->updateDeviceUpgradeProgress(added["127.0.0.11"], 5, 0, 40, 4, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(groupsEnabled(*window().panel()));
    EXPECT_EQ(shown(*window().panel()), before);
    emit facade->updateDeviceUpgradeProgress(dvr, 5, 0, 40, 4, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(groupsEnabled(*window().panel()));
}

TEST_F(ConfigPanelFleet, AnotherVendorsDeviceLeavesTheGroupsDisabled)
{
    const int hik = add("127.0.0.22", 8000, HalvoVendor_Hikvision, false);
    ASSERT_GT(hik, 0);
    emit window().deviceTree()->channelClicked(hik, -1);
    EXPECT_FALSE(groupsEnabled(*window().panel()));
    EXPECT_EQ(CConfigTarget::current().lDeviceID, hik);
}

} // namespace
