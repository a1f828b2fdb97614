// The pages the program registers, opened through its main window, and the
// start-up's reopening of live-view pages, over the real facade and a
// scripted library.
#include "ProgramPages.h"
#include "CFuncWidgetManager.h"
#include "CMainTabBar.h"
#include "CModelManager.h"
#include "CRealPlayWidget.h"
#include "CRecordSettings.h"
#include "CSelvaneWidget.h"
#include "CTorvinMainWidget.h"
#include "CTourConfigWidget.h"
#include "ClientServices.h"
#include "FacadeTestSupport.h"
#include "LiveCalls.h"
#include "ProgramServices.h"

#include <QPointer>
#include <QStackedLayout>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Adds to the scripted library of FacadeFixture a client table, the program's page registrations
// and a list of the pages to free after each test.
class ProgramPagesTest : public facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        ClientServices services;
        // Reads the list at each question, so a test can grant or refuse a right while its window
        // exists.
        services.getUserPower = [this](int right) { return !refusedRights.contains(right); };
        // A zeroed record with a true answer is a logged-in user without a name.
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
        // Covers the ids that the tests here open. The registrations are not tied to a window or
        // to the factory's instance, so they have to be taken back one by one.
        for (int id : {2, 3, 4, 5, 6, 8, 10, 16, 48})
            CFuncWidgetManager::unregisterPage(id);
        CFuncWidgetManager::UnInstance();
        // A page may be listed several times, or may have died already. The QPointers turn null
        // with the first delete, and deleting null does nothing.
        for (const auto &page : made)
            delete page.data();
        CModelManager::UnInstance();
        resetLiveCalls();
        ClientServices::setCurrent(ClientServices());
        FacadeFixture::TearDown();
    }
    // The pages a window holds, kept for deletion once the window is gone:
    // the factory keeps its pages for the program's life.
    void keepPages(const CTorvinMainWidget &window)
    {
        // Collects only the page kinds that these tests open and leaves other widgets in the stack
        // alone. Repeated calls may list a page again, which TearDown copes with.
        for (int i = 0; i < window.pageStack()->count(); ++i)
            if (qobject_cast<CRealPlayWidget *>(window.pageStack()->widget(i)) ||
                qobject_cast<CTourConfigWidget *>(window.pageStack()->widget(i)) ||
                qobject_cast<CSelvaneWidget *>(window.pageStack()->widget(i)) ||
                qobject_cast<CRecordSettings *>(window.pageStack()->widget(i)))
                made.append(window.pageStack()->widget(i));
    }
    // Numbers of the rights that the client table denies; an empty list grants every right.
    QList<int> refusedRights;
    QList<QPointer<QWidget>> made;
};

} // namespace

// Each id must lead to the page with its own block of 64 play windows, for example 5 to (5 - 2) *
// 64 = 192, and a return from home must find the same object again.
TEST_F(ProgramPagesTest, LiveFunctionsOpenTheirOwnLivePage)
{
    struct Case
    {
        int id;
        int firstWnd;
    } cases[] = {{2, 0}, {3, 64}, {4, 128}, {5, 192}};
    // The window dies at the end of the test body, before TearDown deletes the collected pages.
    CTorvinMainWidget window(nullptr, {}, 0);
    for (const Case &c : cases) {
        EXPECT_TRUE(window.hasFunction(c.id)) << c.id;
        window.onSelectedFuction(c.id);
        // Done before the assertions, so the page is freed even when an ASSERT leaves the test
        // early.
        keepPages(window);
        EXPECT_EQ(window.tabBar()->currentId(), c.id) << c.id;
        auto *page = qobject_cast<CRealPlayWidget *>(window.currentPage());
        ASSERT_NE(page, nullptr) << c.id;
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

// Right 0 gates ids 2 to 5: while it is refused there is no tab and the home page stays. The same
// window opens page 2 once the right is granted, so the answer is not fixed when the window is
// made.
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
    keepPages(window);
    EXPECT_NE(qobject_cast<CRealPlayWidget *>(window.currentPage()), nullptr);
}

TEST_F(ProgramPagesTest, TheTourFunctionOpensTheTourPageWithoutARight)
{
    // Refuses rights 0 to 15, so page 10 cannot be leaning on one of them.
    refusedRights = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The negative answer ends the listing of stored tours at the first question, which is why
    // exactly one call is expected below.
    script().setResult("GetFirstTourProject", -2);
    CTorvinMainWidget window(nullptr, {}, 0);
    window.onSelectedFuction(10);
    keepPages(window);
    auto *page = qobject_cast<CTourConfigWidget *>(window.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName().toStdString(), "MainWidget_CTourConfigWidget");
    EXPECT_EQ(window.tabBar()->currentId(), 10);
    // The stored tours were asked for once, when the page was made.
    EXPECT_EQ(script().callsTo("GetFirstTourProject").size(), 1);
}

// Refusing right 9 closes id 8 but not id 48. Clearing the list then opens id 8 in the same
// window, which ties the earlier refusal to that right.
TEST_F(ProgramPagesTest, TheRecordingPlanNeedsNoRightAndTheRecordSettingsTheRecordRight)
{
    refusedRights = {9};
    CTorvinMainWidget window(nullptr, {}, 0);
    QWidget *home = window.currentPage();
    window.onSelectedFuction(8);
    EXPECT_EQ(window.currentPage(), home) << "the Record right is refused";
    window.onSelectedFuction(48);
    keepPages(window);
    auto *plan = qobject_cast<CSelvaneWidget *>(window.currentPage());
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->objectName().toStdString(), "MainWidget_CSelvaneWidget");

    refusedRights.clear();
    window.onSelectedFuction(8);
    keepPages(window);
    auto *settings = qobject_cast<CRecordSettings *>(window.currentPage());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->objectName().toStdString(), "MainWidget_CRecordSettingsWidget");
}

// Only page 3 is opened, and setPageWindowCount and livePage must agree on every case: id 4 lies
// in the live range but is not in the stack, while 6 and 1 lie outside 2 to 5.
TEST_F(ProgramPagesTest, ReopenedLivePagesTakeTheirWindowCount)
{
    CTorvinMainWidget window(nullptr, {}, 0);
    ProgramLivePages pages(window);
    pages.selectFunction(3);
    keepPages(window);
    struct Case
    {
        const char *name;
        int id;
        bool applies;
    } cases[] = {
        {"the opened page", 3, true},
        {"a live page not opened", 4, false},
        {"not a live page", 6, false},
        {"below the live pages", 1, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pages.setPageWindowCount(c.id, 9), c.applies) << c.name;
        EXPECT_EQ(pages.livePage(c.id) != nullptr, c.applies) << c.name;
    }
    ASSERT_NE(pages.livePage(3), nullptr);
    // The new count changes the window mode only; the page's block still starts at window 64.
    EXPECT_EQ(pages.livePage(3)->getWindowMode(), 9);
    EXPECT_EQ(pages.livePage(3)->firstWnd(), 64);
    // Live pages are counted from 0 here, so index 2 is page id 4.
    EXPECT_EQ(CFuncWidgetManager::Instance()->isLivePageOpen(2), false) << "page 4 was not made on the way";

    // With right 0 refused, selecting page 2 leaves nothing in the stack. Both calls must then
    // answer false without creating the page, and no tour may reach the library.
    refusedRights = {0};
    ProgramLivePages refused(window);
    refused.selectFunction(2);
    EXPECT_FALSE(refused.setPageWindowCount(2, 16)) << "the refused page is not made";
    EXPECT_FALSE(refused.triggerTour(2));
    EXPECT_TRUE(script().callsTo("StartTour").isEmpty());
}

TEST_F(ProgramPagesTest, TourStartsOnTheFirstLivePage)
{
    script().setResult("GetTourProjectsCount", 1);
    script().setResult("StartTour", 1);
    CTorvinMainWidget window(nullptr, {}, 0);
    ProgramLivePages pages(window);
    // The stack has no page 2 yet, so this request is turned down; the one StartTour counted below
    // must come from the second request.
    EXPECT_FALSE(pages.triggerTour(2)) << "not opened yet";
    pages.selectFunction(2);
    keepPages(window);
    EXPECT_TRUE(pages.triggerTour(2));
    const auto starts = script().callsTo("StartTour");
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.first().args.value(0).toInt(), 0) << "the page's first window";
}

// Upgrade results name the device by the address the library keeps for it.
TEST_F(ProgramPagesTest, UpgradeResultsNameTheDeviceByItsAddress)
{
    // Knows device 7 only. For another id the negative result makes programDeviceAddress answer an
    // empty string, since it takes anything up to 0 as a failure.
    script().handlers.GetDeviceInfo = [](int id, Halvo_DeviceInfo *out) {
        if (id != 7)
            return -2;
        // Clears the whole record first, so the fields not set here do not hold leftovers from the
        // caller's buffer.
        std::memset(out, 0, sizeof *out);
        out->ID = id;
        std::strcpy(out->Address, "127.0.0.12");
        return 1;
    };
    EXPECT_EQ(programDeviceAddress(7), QStringLiteral("127.0.0.12"));
    EXPECT_EQ(programDeviceAddress(8), QString());
}
