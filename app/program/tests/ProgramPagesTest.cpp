// The pages the program registers, opened through its main window.
#include "ProgramPages.h"
#include "CFuncWidgetManager.h"
#include "CMainTabBar.h"
#include "CRealPlayWidget.h"
#include "CTorvinMainWidget.h"
#include "ClientServices.h"
#include "LiveCalls.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The program's pages over a scripted client (rights as the test says) and
// a live view that calls no library.
class ProgramPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClientServices services;
        services.getUserPower = [this](int right) { return !refusedRights.contains(right); };
        services.getLoginedUser = [](Halvo_UserInfo *user) {
            std::memset(user, 0, sizeof *user);
            return true;
        };
        ClientServices::setCurrent(services);
        setLiveCalls(LiveCalls());
        registerProgramPages();
    }
    void TearDown() override
    {
        for (int id = 2; id <= 5; ++id)
            CFuncWidgetManager::unregisterPage(id);
        CFuncWidgetManager::UnInstance();
        for (const auto &page : made)
            delete page.data();
        resetLiveCalls();
        ClientServices::setCurrent(ClientServices());
    }
    QList<int> refusedRights;
    // The factory keeps its pages for the program's life; a test hands them
    // here so they go once the factory has.
    QList<QPointer<QWidget>> made;
};

} // namespace

TEST_F(ProgramPagesTest, LiveFunctionsOpenTheirOwnLivePage)
{
    struct Case
    {
        int id;
        int firstWnd;
    } cases[] = {{2, 0}, {3, 64}, {4, 128}, {5, 192}};
    CTorvinMainWidget window(nullptr, {}, 0);
    for (const Case &c : cases) {
        EXPECT_TRUE(CFuncWidgetManager::hasPage(c.id)) << c.id;
        window.onSelectedFuction(c.id);
        EXPECT_EQ(window.tabBar()->currentId(), c.id) << c.id;
        auto *page = qobject_cast<CRealPlayWidget *>(window.currentPage());
        ASSERT_NE(page, nullptr) << c.id;
        made.append(page);
        EXPECT_EQ(page->firstWnd(), c.firstWnd) << c.id;
        EXPECT_EQ(page->currentWnd(), c.firstWnd) << c.id;
        EXPECT_NE(page->parentWidget(), nullptr) << "laid into the window's stack, " << c.id;

        // Home and back: the same page, not a second one.
        window.onSelectedFuction(0);
        EXPECT_NE(window.currentPage(), page) << c.id;
        window.onSelectedFuction(c.id);
        EXPECT_EQ(window.currentPage(), page) << c.id;
        EXPECT_EQ(CFuncWidgetManager::Instance()->getFuncWidget(c.id), page) << c.id;
    }
}

TEST_F(ProgramPagesTest, LiveFunctionsNeedTheMonitorRight)
{
    refusedRights = {0};
    CTorvinMainWidget window(nullptr, {}, 0);
    QWidget *home = window.currentPage();
    for (int id = 2; id <= 5; ++id) {
        EXPECT_FALSE(CFuncWidgetManager::Instance()->hasFuncPower(id)) << id;
        window.onSelectedFuction(id);
        EXPECT_FALSE(window.tabBar()->hasTab(id)) << id;
        EXPECT_EQ(window.currentPage(), home) << id;
    }
    // Another right missing does not close the live view.
    refusedRights = {1};
    EXPECT_TRUE(CFuncWidgetManager::Instance()->hasFuncPower(2));
    window.onSelectedFuction(2);
    made.append(window.currentPage());
    EXPECT_NE(qobject_cast<CRealPlayWidget *>(window.currentPage()), nullptr);
}
