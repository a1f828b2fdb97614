// The maintenance and channel tab containers inside the real configuration
// window over the fake library: the tabs a device gets, and what Apply, OK
// and Cancel save.
#include "CChannelManagerConfig.h"
#include "CChannelModeConfig.h"
#include "CDigitalChannelConfig.h"
#include "CDigitalChannelStatusConfig.h"
#include "CMessageBox.h"
#include "COtherToolFunctionConfig.h"
#include "CResumeDefaultConfig.h"
#include "CToolManagerConfig.h"
#include "CUserManagerConfig.h"
#include "ConfigPageHarness.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// No panel function opens the containers in the program.
constexpr int ToolFunction = 9101;
constexpr int ChannelFunction = 9102;

// Fixture whose two page entries let open() build a container under its function number, inside
// the configuration window that the entry is handed.
class TabContainersTest : public confharness::ConfigPageHarness
{
protected:
    void setUpDevices() override
    {
        host().addDevice(1, 3, 4, 4);  // an NVR with digital channels
        host().addDevice(2, 1, 8, 8);  // a DVR with digital channels
        host().addDevice(3, 3, 16, 0); // without any
    }
    QList<ConfigPageEntry> pages() const override
    {
        return {{{ToolFunction},
                 [](CDeviceConfigWidget *w) -> QWidget * {
                     auto *c = new CToolManagerConfig(w);
                     // Ties the container's return signal to the window, so a test that emits it
                     // by hand takes the same way back to the panel as a click on OK or Cancel.
                     QObject::connect(c, &CToolManagerConfig::returnToMainPanel, w,
                                      &CDeviceConfigWidget::onReturnMainPanel);
                     return c;
                 }},
                {{ChannelFunction}, [](CDeviceConfigWidget *w) -> QWidget * {
                     auto *c = new CChannelManagerConfig(w);
                     QObject::connect(c, &CChannelManagerConfig::returnToMainPanel, w,
                                      &CDeviceConfigWidget::onReturnMainPanel);
                     return c;
                 }}};
    }
    static QStringList titles(const QTabWidget *tabs)
    {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->tabText(i);
        return out;
    }
    static QToolButton *containerButton(QWidget *container, const char *text)
    {
        // The container's own row, not a page's buttons of the same text.
        for (QToolButton *b : container->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
            if (b->text() == QLatin1String(text))
                return b;
        return nullptr;
    }
    void TearDown() override
    {
        // The hook is set on the class, not on one box, so it would outlive the test that
        // installed it. Clearing it here also covers a test that an ASSERT leaves early.
        CMessageBox::setExecHook(nullptr);
        ConfigPageHarness::TearDown();
    }
};

// The Digital Channel tab needs both an NVR and digital channels: device 2 has 8 such channels but
// is a DVR, device 3 has none, and neither gets the tab.
TEST_F(TabContainersTest, ChannelContainerOffersTheTabsOfTheDeviceShown)
{
    // Device 1 comes twice, first and last, so the tabs dropped for devices 2 and 3 must come
    // back, and in their former order.
    const struct
    {
        long device;
        QStringList tabs;
    } cases[] = {
        {1, {"Digital Channel", "Channel Status", "Channel Mode"}},
        {2, {"Channel Status", "Channel Mode"}},
        {3, {"Channel Mode"}},
        {1, {"Digital Channel", "Channel Status", "Channel Mode"}},
    };
    for (const auto &c : cases) {
        bind(c.device, -1);
        auto *container = qobject_cast<CChannelManagerConfig *>(open(ChannelFunction));
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(titles(container->tabs()), c.tabs) << "device " << c.device;
        EXPECT_EQ(container->tabs()->currentIndex(), 0);
        // The mode page is the last tab in each list, so it is in front at index 0 only when it is
        // alone: list sizes 3, 2, 1, 3 give false, false, true, false.
        EXPECT_EQ(container->channelModePage()->isVisible(), c.tabs.size() == 1) << "device " << c.device;
        // Back to the panel, so the next device shows the container anew.
        emit container->returnToMainPanel();
        settleAnswers();
    }
}

TEST_F(TabContainersTest, CancelSavesNothingOkSavesTheFrontPageOnly)
{
    bind(1, -1);
    auto *container = qobject_cast<CChannelManagerConfig *>(open(ChannelFunction));
    ASSERT_NE(container, nullptr);
    // The spy stays on this container through the reopening below. The count of 1 after OK
    // therefore also relies on open() handing back the same object.
    QSignalSpy back(container, &CChannelManagerConfig::returnToMainPanel);
    container->tabs()->setCurrentWidget(container->channelModePage());
    settleAnswers();
    ASSERT_TRUE(container->channelModePage()->readSucceeded());
    // Only writes caused by the click may count, so the record is emptied after the page has
    // loaded and right before the button is pressed.
    host().forget();
    containerButton(container, "Cancel")->click();
    settleAnswers();
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(host().writes().isEmpty());
    // This page was not in front when Cancel was clicked, so the clearing has to reach the pages
    // behind the front one too.
    EXPECT_FALSE(container->digitalChannelPage()->isConfigLoaded()) << "cleared on Cancel";

    container = qobject_cast<CChannelManagerConfig *>(open(ChannelFunction));
    container->tabs()->setCurrentWidget(container->channelModePage());
    settleAnswers();
    host().forget();
    back.clear();
    containerButton(container, "OK")->click();
    settleAnswers();
    // Asserted rather than expected, since at(0) on an empty list would be out of range.
    ASSERT_EQ(host().writes().size(), 1);
    EXPECT_EQ(host().writes().at(0).type, 71) << "the channel mode record, nothing else";
    EXPECT_EQ(back.count(), 1);
}

TEST_F(TabContainersTest, ToolContainerSavesTheFrontPageButNeverTheUsersPage)
{
    CMessageBox::setExecHook([](CMessageBox &) { return 0; }); // Yes to the restore question
    bind(1, -1);
    auto *container = qobject_cast<CToolManagerConfig *>(open(ToolFunction));
    ASSERT_NE(container, nullptr);
    // The parentheses keep the preprocessor from taking the commas inside the braces as further
    // macro arguments.
    EXPECT_EQ(titles(container->tabs()), (QStringList{"Resume Default", "User Manager", "Other Function"}));

    container->tabs()->setCurrentWidget(container->userManagerPage());
    settleAnswers();
    host().forget();
    containerButton(container, "Apply")->click();
    settleAnswers();
    EXPECT_TRUE(host().writes().isEmpty()) << "users and groups change through the page's own buttons";

    container->tabs()->setCurrentWidget(container->otherFunctionPage());
    settleAnswers();
    ASSERT_TRUE(container->otherFunctionPage()->readSucceeded());
    host().forget();
    containerButton(container, "Apply")->click();
    settleAnswers();
    ASSERT_EQ(host().writes().size(), 1);
    EXPECT_EQ(host().writes().at(0).type, 68);

    // Shown again, it starts on its first tab.
    emit container->returnToMainPanel();
    settleAnswers();
    container = qobject_cast<CToolManagerConfig *>(open(ToolFunction));
    // The Other Function page was in front when the container was left, so finding the first page
    // here proves a reset rather than an unchanged tab.
    EXPECT_EQ(container->tabs()->currentWidget(), container->resumeDefaultPage());
}

TEST_F(TabContainersTest, ToolContainerPassesOnWhatTheMaintenancePageSends)
{
    bind(1, -1);
    auto *container = qobject_cast<CToolManagerConfig *>(open(ToolFunction));
    ASSERT_NE(container, nullptr);
    QSignalSpy upgrade(container, &CToolManagerConfig::startUpgrade);
    QSignalSpy back(container, &CToolManagerConfig::returnToMainPanel);
    char data[4] = {1, 2, 3, 4};
    emit container->otherFunctionPage()->startUpgrade(data, 4, 1);
    ASSERT_EQ(upgrade.count(), 1);
    // Index 2 is the signal's third argument, the 1 emitted above after the data and its length 4.
    EXPECT_EQ(upgrade.at(0).at(2).toInt(), 1);
    emit container->otherFunctionPage()->returnToMainPanel();
    EXPECT_EQ(back.count(), 1);
}

} // namespace
