/*
 * Hands out the function pages by numeric id and keeps track of which live pages are in use.
 * Makers and the two optional callbacks sit in function-local statics, so they can be set before
 * the manager exists and survive UnInstance. getFuncWidget calls a maker and caches the page;
 * slots 0 to 3 of m_liveOpen stand for pages 2 to 5. Tray choices leave as signals for others to
 * act on. Page 44 has to be registered before the first Instance() call to get its menu entry,
 * because the constructor asks for it.
 */
#include "CFuncWidgetManager.h"

#include "CAppVersionInfo.h"
#include "CMainIni.h"
#include "CSkinManager.h"
#include "CTorvinMainWidget.h"
#include "ClientServices.h"
#include "FancyMessageBox.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMenu>

namespace {

CFuncWidgetManager *s_instance = nullptr;

// The table is built on the first call, so a maker registered during another source's static
// initialisation finds it ready.
QMap<int, CFuncWidgetManager::PageMaker> &makers()
{
    static QMap<int, CFuncWidgetManager::PageMaker> table;
    return table;
}

CFuncWidgetManager::SearchStarter &searchStarter()
{
    static CFuncWidgetManager::SearchStarter starter;
    return starter;
}

CFuncWidgetManager::CaptureDialog &captureDialog()
{
    static CFuncWidgetManager::CaptureDialog dialog;
    return dialog;
}

} // namespace

void CFuncWidgetManager::setCaptureDialog(CaptureDialog dialog)
{
    captureDialog() = std::move(dialog);
}

void CFuncWidgetManager::onPictureCaptured(long device, int channel, int third, const QString &path)
{
    // Without a dialog the result is -1, which takes the same path as a picture that failed to
    // load: message, then removal of the file.
    const int result = captureDialog() ? captureDialog()(device, channel, third, path) : -1;
    if (result < 0)
        FancyMessageBox::showMessage(tr("load picture failed"));
    if (result != 1 && !path.isEmpty())
        QFile::remove(path);
}

void CFuncWidgetManager::setSearchStarter(SearchStarter starter)
{
    searchStarter() = std::move(starter);
}

int CFuncWidgetManager::startSearchDevice(int timeoutMs, int ipv6)
{
    return searchStarter() ? searchStarter()(timeoutMs, ipv6) : 0;
}

CFuncWidgetManager *CFuncWidgetManager::Instance()
{
    if (!s_instance)
        s_instance = new CFuncWidgetManager();
    return s_instance;
}

// Clearing the pointer lets a later Instance() build a fresh manager, with an empty page cache but
// the same registered makers.
void CFuncWidgetManager::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void CFuncWidgetManager::registerPage(int id, PageMaker maker)
{
    makers()[id] = std::move(maker);
}

void CFuncWidgetManager::unregisterPage(int id)
{
    makers().remove(id);
}

bool CFuncWidgetManager::hasPage(int id)
{
    return makers().contains(id);
}

CFuncWidgetManager::CFuncWidgetManager() : QObject(nullptr)
{
    m_tray = new QSystemTrayIcon(this);
    m_tray->setIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/icons/torvin.png")));
    m_tray->setToolTip(CAppVersionInfo::Instance()->getVersionInfo().appName);
    m_menu = new QMenu();
    // The alarm tip is a page of its own; without it there is nothing to hide.
    if (CMainIni::getShowAlarmTips() && hasPage(44)) {
        m_hideAlarmTip = m_menu->addAction(tr("Hide alarm tip"));
        connect(m_hideAlarmTip, &QAction::triggered, this, &CFuncWidgetManager::setAlarmTipWidget);
    }
    QAction *quit = m_menu->addAction(tr("Quit"));
    connect(quit, &QAction::triggered, this, &CFuncWidgetManager::closeAllWidget);
    m_tray->setContextMenu(m_menu);
    m_tray->show();
    connect(m_tray, &QSystemTrayIcon::activated, this, &CFuncWidgetManager::activated);
}

CFuncWidgetManager::~CFuncWidgetManager()
{
    qDeleteAll(m_detached);
    m_detached.clear();
    // The pages are left alone: they may still sit in a window being torn down.
    // The tray menu is a widget with no parent, so nothing else frees it; the
    // icon goes first so it never shows a menu that is gone.
    delete m_tray;
    m_tray = nullptr;
    delete m_menu;
    m_menu = nullptr;
}

// The cache holds QPointers, so a page destroyed elsewhere reads as null here and is made again.
// Returns null when no maker is registered or the maker gives none.
QWidget *CFuncWidgetManager::getFuncWidget(int id)
{
    QWidget *page = m_pages.value(id).data();
    if (!page) {
        const auto maker = makers().value(id);
        if (!maker)
            return nullptr;
        page = maker();
        if (!page)
            return nullptr;
        m_pages.insert(id, page);
        // Page 44 brings page 12 into being along with it, hidden. The nested call has id 12, so
        // it goes no deeper.
        if (id == 44 && !m_pages.contains(12) && hasPage(12)) {
            if (QWidget *alarms = getFuncWidget(12))
                alarms->hide();
        }
    }
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Fetching a live page marks its slot as taken, whichever way it was opened: page 4 sets slot
    // 2.
    if (id >= 2 && id <= 5)
        m_liveOpen[id - 2] = true;
    return page;
}

int CFuncWidgetManager::requiredRight(int id)
{
    switch (id) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return 0;
    case 6:
        return 4;
    case 7:
        return 1;
    case 8:
        return 9;
    case 9:
        return 5;
    case 11:
        return 8;
    case 13:
        return 3;
    case 14:
        return 6;
    case 49:
        return 7;
    default:
        return -1;
    }
}

// A page without a required right is open to everybody; one with a right is refused when no
// getUserPower service is set.
bool CFuncWidgetManager::hasFuncPower(int id) const
{
    const int right = requiredRight(id);
    if (right < 0)
        return true;
    const auto &power = ClientServices::current().getUserPower;
    return power && power(right);
}

// Reserves the lowest free slot at once, so two calls in a row give different ones. The result is
// a slot from 0 to 3, not a page id; the caller adds 2. It is -1 when the four slots are taken or
// the type is not 1.
int CFuncWidgetManager::allocLivePage(int type)
{
    if (type != 1)
        return -1;
    for (int i = 0; i < 4; ++i) {
        if (!m_liveOpen[i]) {
            m_liveOpen[i] = true;
            return i;
        }
    }
    return -1;
}

void CFuncWidgetManager::releaseLivePage(int id)
{
    if (id >= 2 && id <= 5)
        m_liveOpen[id - 2] = false;
}

void CFuncWidgetManager::setLivePageOpen(int index, bool open)
{
    if (index >= 0 && index < 4)
        m_liveOpen[index] = open;
}

bool CFuncWidgetManager::isLivePageOpen(int index) const
{
    return index >= 0 && index < 4 && m_liveOpen[index];
}

// The manager's destructor deletes the windows still in this list, so a window added here must not
// be deleted elsewhere while it is listed.
bool CFuncWidgetManager::addDetachedWidget(CTorvinMainWidget *window)
{
    m_detached.append(window);
    return true;
}

bool CFuncWidgetManager::closeDetachedWidgets()
{
    for (CTorvinMainWidget *window : std::as_const(m_detached)) {
        if (window->windowKind() == 1)
            delete window;
    }
    m_detached.clear();
    return true;
}

void CFuncWidgetManager::onSetActionText(const QString &text)
{
    // The entry is missing when alarm tips were switched off or page 44 had no maker at
    // construction.
    if (m_hideAlarmTip)
        m_hideAlarmTip->setText(text);
}
