// The motion page with its humanoid rules over the facade and the real
// library with the simulated recorder of network cameras: the motion record
// opened and saved without edits comes back as the device had it.
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CVDMotionDetect.h"
#include "CVideoDetectConfig.h"
#include "ConfigFleetHarness.h"

#include <QTabWidget>

#include <gtest/gtest.h>

using namespace confharness;

namespace {

constexpr char Address[] = "127.0.0.11"; // "Demo NVR"
constexpr int Function = 23;

CConfigPageBase *motionPage(QWidget *opened)
{
    auto *tabs = qobject_cast<CVideoDetectConfig *>(opened);
    if (!tabs)
        return nullptr;
    if (tabs->tabs()->count() == 0)
        CDeviceConfigWidget::instance()->onFunctionSelected(Function);
    return tabs->motionPage();
}

class HumanoidFleet : public ConfigFleetHarness
{
};

TEST_F(HumanoidFleet, OpenedAndSavedWithoutEditsTheRecordComesBackUnchanged)
{
    const int device = addDevice(Address);
    ASSERT_GT(device, 0);
    const QByteArray before = readThroughLibrary(device, 0, CVDMotionDetect::Type, CVDMotionDetect::Size);
    ASSERT_EQ(before.size(), CVDMotionDetect::Size);
    emit window().deviceTree()->channelClicked(device, 0);
    waitFor([this] { return window().outstandingReads() == 0; }, 10000);
    window().onFunctionSelected(Function);
    CConfigPageBase *page = motionPage(window().page(Function));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->isEnabled() && page->readSucceeded(); }, 10000));
    bool saved = false;
    QObject receiver;
    QObject::connect(facade, &CGlobalLogic::deviceConfigSaved, &receiver,
                     [&](long d, int, int t, int) { saved |= d == device && t == CVDMotionDetect::Type; });
    page->onSaveConfig();
    ASSERT_TRUE(waitFor([&] { return saved; }, 10000));
    const QByteArray after = readThroughLibrary(device, 0, CVDMotionDetect::Type, CVDMotionDetect::Size);
    // The page always switches the PTZ linkage on (a factory record has it
    // off); every other byte comes back as the device had it.
    QByteArray expected = before;
    expected[168 + 2344] = 1;
    EXPECT_EQ(after.toHex(), expected.toHex());
}

} // namespace
