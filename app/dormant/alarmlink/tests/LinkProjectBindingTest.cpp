// The alarm-link project dialog's channel and view binding over the facade
// with a scripted library: captions of bound channels, unknown devices and
// views too large for the grid. The video numbers are never touched.
#include "CLinkProjectConfig.h"
#include "CVideoWnd.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Fixture whose two maps stand in for the library's devices and view projects. The handlers look
// an id up when they are called, so a test can add views after SetUp, and an unknown id returns 0
// with the output untouched.
class LinkProjectBindingTest : public facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        addDevice(7, "Gate", 0);
        addDevice(9, "Porch", HalvoDevice_IPC);
        script().handlers.GetDeviceInfo = [this](int id, Halvo_DeviceInfo *out) {
            auto it = devices.find(id);
            if (it == devices.end())
                return 0;
            *out = it->second;
            return 1;
        };
        script().handlers.GetViewProject = [this](int id, Halvo_ViewProjectInfo *out) {
            auto it = views.find(id);
            if (it == views.end())
                return 0;
            *out = it->second;
            return 1;
        };
        FancyMessageBox::showMessage(QString());
    }
    void addDevice(int id, const char *name, int type)
    {
        Halvo_DeviceInfo d{};
        d.ID = id;
        d.DeviceType = type;
        FixedText::write(d.Name, name);
        devices[id] = d;
    }
    std::map<int, Halvo_DeviceInfo> devices;
    std::map<int, Halvo_ViewProjectInfo> views;
};

// The cases share one dialog and run in order, so the active window moves from 0 to 1 to 2 and
// stays there for device 42. Captions count channels from 1, so channel 2 reads 3, while the IPC
// device shows no channel number.
TEST_F(LinkProjectBindingTest, AChannelShowsItsCaptionAndMovesOnAnUnknownDeviceChangesNothing)
{
    struct Case
    {
        long device;
        int channel;
        int stream;
        const char *caption; // null: not bound
    };
    const Case cases[] = {
        {7, 2, 0, "Gate - 3 - Main Stream"},
        {9, 0, 1, "Porch - Sub Stream"},
        {42, 0, 0, nullptr},
    };
    CLinkProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    for (const Case &c : cases) {
        const int active = dlg.grid()->GetActiveWndIndex();
        const QString before = dlg.windowText(active);
        dlg.onBindChannel(c.device, c.channel, c.stream, 0);
        if (c.caption) {
            EXPECT_EQ(dlg.windowText(active), c.caption);
            EXPECT_EQ(dlg.grid()->GetActiveWndIndex(), active + 1);
        } else {
            EXPECT_EQ(dlg.windowText(active), before);
            EXPECT_EQ(dlg.grid()->GetActiveWndIndex(), active);
        }
        EXPECT_TRUE(dlg.videoNumber(active).isEmpty());
    }
}

TEST_F(LinkProjectBindingTest, AViewFillsItsWindowsAndOneBeyondSixtyFourWindowsIsRefused)
{
    Halvo_ViewProjectInfo view{};
    view.WindowMode = 9;
    // The last three values are device, channel and stream: 7, 0, 0 becomes "Gate - 1 - Main
    // Stream". Windows 1 and 4 are filled and 0 is left empty, which shows that positions are
    // kept.
    view.Windows[1] = ProjectWindow{1, {}, 7, 0, 0};
    view.Windows[4] = ProjectWindow{1, {}, 9, 0, 1};
    views[1] = view;
    Halvo_ViewProjectInfo huge{};
    // One more than the limit of 64. The view also has a bound window, so the count is the only
    // reason to refuse it.
    huge.WindowMode = 65;
    huge.Windows[0] = ProjectWindow{1, {}, 7, 0, 0};
    views[2] = huge;

    CLinkProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    dlg.onBindView(1);
    EXPECT_EQ(dlg.grid()->GetShowWndNum(0), 9);
    // The grid now shows nine windows, but the project's own count keeps the four of a new
    // project. Binding a view changes the display and not that number.
    EXPECT_EQ(dlg.shownWindowCount(), 4) << "the count that is saved stays";
    EXPECT_EQ(dlg.windowText(0), "Unbinding Channel");
    EXPECT_EQ(dlg.windowText(1), "Gate - 1 - Main Stream");
    EXPECT_EQ(dlg.windowText(4), "Porch - Sub Stream");

    dlg.onBindView(2);
    EXPECT_EQ(FancyMessageBox::Instance()->text(), "Max Window Num is 64");
    EXPECT_EQ(dlg.windowText(1), "Gate - 1 - Main Stream") << "nothing changed";
    EXPECT_EQ(dlg.grid()->GetShowWndNum(0), 9);

    dlg.onBindView(3); // no such view
    EXPECT_EQ(dlg.windowText(4), "Porch - Sub Stream");
}

} // namespace
