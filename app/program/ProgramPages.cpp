/*
 * Hands the page factory one maker for each function id and reaches the live-view pages that a
 * window already holds. Registration only stores closures; a page is built when the factory is
 * asked for it. Afterwards selectFunction opens a page through the window, and setPageWindowCount
 * and triggerTour look it up with livePage and give up when it is not there. A live page is
 * recognised by its first play window, so the page ids, the index given to the constructor and the
 * 64-window stride have to stay in step.
 */
#include "ProgramPages.h"

#include "CAlarmConfigWidget.h"
#include "CAlarmInfoWidget.h"
#include "CAlarmPreviewFrame.h"
#include "CBackupWidget.h"
#include "CBatchUpgradeWidget.h"
#include "CDecCofingPanel.h"
#include "CDesktopInfoTipWidget.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceManagerWidget.h"
#include "CEMapWidget.h"
#include "CFuncWidgetManager.h"
#include "CLogInfoWidget.h"
#include "CMyCloudWidget.h"
#include "CPlaybackWidget.h"
#include "CRealPlayWidget.h"
#include "CRecordSettings.h"
#include "CSelvaneWidget.h"
#include "CSystemConfigWidget.h"
#include "CTorvinMainWidget.h"
#include "CTourConfigWidget.h"
#include "CUserManageWidget.h"

#include <QStackedLayout>

namespace {

// Ids 2 to 5 must stay contiguous: the registration loop, the range check in livePage and the
// offset from FirstLivePage count on it.
constexpr int FirstLivePage = 2;
constexpr int LastLivePage = 5;
constexpr int PlaybackPage = 7;
constexpr int RecordSettingsPage = 8;
constexpr int RecordPlanPage = 48;
// The live pages take play windows 0 to 255 (4 * 64), so playback starts at the next number.
constexpr int FirstPlaybackWindow = 256;
constexpr int LogPage = 9;
constexpr int TourPage = 10;
constexpr int ClientSettingsPage = 11;
constexpr int DeviceConfigPage = 13;
constexpr int AlarmInfoPage = 12;
constexpr int AlarmConfigPage = 14;
constexpr int AlarmTipPage = 44;
constexpr int AlarmPreviewPage = 53;
constexpr int EMapPage = 49;
constexpr int UserPage = 15;
constexpr int BackupPage = 45;
constexpr int CloudPage = 16;
constexpr int DecoderPage = 46;
constexpr int BatchUpgradePage = 47;
// Must equal the distance between the first windows of neighbouring live pages; with another value
// livePage would miss pages or answer the wrong one.
constexpr int WindowsPerPage = 64;
// The tool-panel function that starts or stops a tour.
constexpr int TourFunction = 2;

} // namespace

// The makers pass a null parent because the window lays a page into its stack later. The loop
// captures id by value, so each closure keeps its own index, 0 to 3.
void registerProgramPages()
{
    // The four live-view pages share the 256 play windows, 64 each.
    for (int id = FirstLivePage; id <= LastLivePage; ++id)
        CFuncWidgetManager::registerPage(id, [id] { return new CRealPlayWidget(nullptr, id - FirstLivePage); });
    CFuncWidgetManager::registerPage(6, [] { return new CDeviceManagerWidget(nullptr); });
    CFuncWidgetManager::registerPage(PlaybackPage, [] { return new CPlaybackWidget(nullptr, FirstPlaybackWindow); });
    CFuncWidgetManager::registerPage(RecordSettingsPage, [] { return new CRecordSettings(nullptr); });
    CFuncWidgetManager::registerPage(RecordPlanPage, [] { return new CSelvaneWidget(nullptr); });
    CFuncWidgetManager::registerPage(LogPage, [] { return new CLogInfoWidget(nullptr); });
    CFuncWidgetManager::registerPage(DeviceConfigPage, [] { return new CDeviceConfigWidget(nullptr); });
    CFuncWidgetManager::registerPage(ClientSettingsPage, [] { return new CSystemConfigWidget(nullptr); });
    CFuncWidgetManager::registerPage(AlarmInfoPage, [] { return new CAlarmInfoWidget(nullptr); });
    CFuncWidgetManager::registerPage(AlarmConfigPage, [] { return new CAlarmConfigWidget(nullptr); });
    CFuncWidgetManager::registerPage(AlarmTipPage, [] { return new CDesktopInfoTipWidget(nullptr); });
    CFuncWidgetManager::registerPage(EMapPage, [] { return new CEMapWidget(nullptr); });
    CFuncWidgetManager::registerPage(AlarmPreviewPage, [] { return new CAlarmPreviewFrame(nullptr, 1); });
    CFuncWidgetManager::registerPage(UserPage, [] { return new CUserManageWidget(nullptr); });
    CFuncWidgetManager::registerPage(BackupPage, [] { return new CBackupWidget(nullptr); });
    CFuncWidgetManager::registerPage(TourPage, [] { return new CTourConfigWidget(nullptr); });
    CFuncWidgetManager::registerPage(DecoderPage, [] { return new CDecCofingPanel(nullptr); });
    CFuncWidgetManager::registerPage(BatchUpgradePage, [] { return new CBatchUpgradeWidget(nullptr); });
    // Made on request like every page; no main window offers the function.
    CFuncWidgetManager::registerPage(CloudPage, [] { return new CMyCloudWidget(nullptr); });
}

// Reports nothing back: when the window refuses the function, livePage still answers null for it
// afterwards.
void ProgramLivePages::selectFunction(int pageId)
{
    m_window.onSelectedFuction(pageId);
}

// Compares first play windows: id 4 looks for (4 - 2) * 64 = 128. Ids outside 2 to 5 answer null
// before the stack is searched.
CRealPlayWidget *ProgramLivePages::livePage(int pageId) const
{
    if (pageId < FirstLivePage || pageId > LastLivePage)
        return nullptr;
    // Only a page the window holds: one refused for want of the right was
    // never made, and asking the factory would make it.
    const QStackedLayout *stack = m_window.pageStack();
    for (int i = 0; i < stack->count(); ++i) {
        // Other kinds of page share the stack; the cast gives null for them and the search goes
        // on.
        auto *page = qobject_cast<CRealPlayWidget *>(stack->widget(i));
        if (page && page->firstWnd() == (pageId - FirstLivePage) * WindowsPerPage)
            return page;
    }
    return nullptr;
}

// False means that the page is not open in this window; the count is passed on as it is.
bool ProgramLivePages::setPageWindowCount(int pageId, int count)
{
    CRealPlayWidget *page = livePage(pageId);
    if (!page)
        return false;
    page->setWindowMode(count);
    return true;
}

// True says that an open page got the request, not that a tour is now running.
bool ProgramLivePages::triggerTour(int pageId)
{
    CRealPlayWidget *page = livePage(pageId);
    if (!page)
        return false;
    page->onTriggerFunction(TourFunction);
    return true;
}
