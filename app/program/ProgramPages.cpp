#include "ProgramPages.h"

#include "CDeviceManagerWidget.h"
#include "CFuncWidgetManager.h"
#include "CMyCloudWidget.h"
#include "CRealPlayWidget.h"

namespace {

constexpr int FirstLivePage = 2;
constexpr int LastLivePage = 5;
constexpr int CloudPage = 16;

} // namespace

void registerProgramPages()
{
    // The four live-view pages share the 256 play windows, 64 each.
    for (int id = FirstLivePage; id <= LastLivePage; ++id)
        CFuncWidgetManager::registerPage(id, [id] { return new CRealPlayWidget(nullptr, id - FirstLivePage); });
    CFuncWidgetManager::registerPage(6, [] { return new CDeviceManagerWidget(nullptr); });
    // Made on request like every page; no main window offers the function.
    CFuncWidgetManager::registerPage(CloudPage, [] { return new CMyCloudWidget(nullptr); });
}
