// The cloud page as the program registers it: the page factory makes one,
// without a parent, and hands out the same one; no main window opens it.
#include "CFuncWidgetManager.h"
#include "CMainTabBar.h"
#include "CMyCloudWidget.h"
#include "CTorvinMainWidget.h"
#include "ClientServices.h"
#include "ProgramPages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(CloudPageRegistration, FactoryMakesOnePageThatNoWindowOpens)
{
    ClientServices services;
    services.getUserPower = [](int) { return true; };
    services.getLoginedUser = [](Halvo_UserInfo *user) {
        std::memset(user, 0, sizeof *user);
        return true;
    };
    ClientServices::setCurrent(services);
    registerProgramPages();
    ASSERT_TRUE(CFuncWidgetManager::hasPage(16));

    std::unique_ptr<QWidget> page(CFuncWidgetManager::Instance()->getFuncWidget(16));
    ASSERT_NE(qobject_cast<CMyCloudWidget *>(page.get()), nullptr);
    EXPECT_EQ(page->parent(), nullptr);
    EXPECT_EQ(CFuncWidgetManager::Instance()->getFuncWidget(16), page.get());

    {
        CTorvinMainWidget window(nullptr, {}, 0);
        QWidget *home = window.currentPage();
        window.onSelectedFuction(16);
        EXPECT_FALSE(window.tabBar()->hasTab(16));
        EXPECT_EQ(window.currentPage(), home);
    }
    for (int id : {2, 3, 4, 5, 6, 10, 16})
        CFuncWidgetManager::unregisterPage(id);
    CFuncWidgetManager::UnInstance();
    page.reset(); // the factory keeps its pages for the program's life
    ClientServices::setCurrent(ClientServices());
}
