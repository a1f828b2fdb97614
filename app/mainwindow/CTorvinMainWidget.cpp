/*
 * Builds the main window and keeps three things in step for a function: its record in m_functions,
 * its tab and its page in the stack. Registration fills the records, but only home gets its tab
 * and page at once; onSelectedFuction supplies them for the others when they are first chosen.
 * m_stackMap leads from a stack index back to a function id, so that onWidgetRemoved can take away
 * the tab of a page that has left. Closing goes through queryClose, whose answer decides whether
 * the window stays and whether its state and a log entry are written.
 */
#include "CTorvinMainWidget.h"

#include "CAppVersionInfo.h"
#include "CBottomWidget.h"
#include "CFuncWidgetManager.h"
#include "CHomeWidget.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CPanelPainter.h"
#include "CSkinManager.h"
#include "CSqlLogManager.h"
#include "ClientServices.h"
#include "FancyMessageBox.h"
#include "IDeviceSelectable.h"
#include "OperationLogEntry.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QPainter>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr int PrimarySearchTimeoutMs = 4000;

// A function-local static is built on the first call, and the reference returned lets setLogSink
// replace it for all windows at once.
CTorvinMainWidget::LogSink &logSink()
{
    static CTorvinMainWidget::LogSink sink = [](const Halvo_LogInfo &entry) {
        CSqlLogManager::Instance()->addLog(entry);
    };
    return sink;
}

// One row of the function table. The title is only marked for translation here; registerFunctions
// translates it with tr when a window is built. The row with id 2 stands for the four functions 2
// to 5.
struct FunctionRow
{
    int id;
    const char *title;
    const char *icon;
    int panel; // -1: no home button
    const char *key;
};

// Registration order, which is also the order of the home buttons.
constexpr FunctionRow Functions[] = {
    {0, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Home"), "/buttons/Home.png", -1, nullptr},
    {2, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Monitor"), "/buttons/Monitor.png", 0, "Monitor"},
    {6, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Device Manager"), "/buttons/DeviceManager.png", 0, "DeviceManager"},
    {7, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Playback"), "/buttons/PlayBack.png", 0, "PlayBack"},
    {8, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Record Settings"), "/buttons/RecordSettings.png", 0, "RecordSettings"},
    {9, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Log"), "/buttons/Log.png", 0, "Log"},
    {12, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Alarm Info"), "/buttons/AlarmInfo.png", 0, "AlarmInfo"},
    {13, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Device Config"), "/buttons/DeviceConfig.png", 1, "DeviceConfig"},
    {14, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Alarm Config"), "/buttons/AlarmConfig.png", 1, "AlarmConfig"},
    {10, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Tour Config"), "/buttons/TourConfig.png", 1, "TourConfig"},
    {15, QT_TRANSLATE_NOOP("CTorvinMainWidget", "User Manager"), "/buttons/UserManager.png", 1, "UserManager"},
    {11, QT_TRANSLATE_NOOP("CTorvinMainWidget", "System Config"), "/buttons/SystemConfig.png", 1, "SystemConfig"},
    {49, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Map"), "/buttons/Map.png", 2, "Map"},
    {46, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Decoder"), "/buttons/decoder.png", 2, "Decoder"},
    {45, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Backup"), "/buttons/Backup.png", 2, "Backup"},
    {47, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Batch Upgrade"), "/buttons/BatchUpgrade.png", 2, "BatchUpgrade"},
    {48, QT_TRANSLATE_NOOP("CTorvinMainWidget", "Record Plan"), "/buttons/Selvane.png", 2, "Selvane"},
};

Qt::WindowFlags detachedFlags()
{
    return CMainIni::getHasFrame() ? Qt::WindowFlags() : Qt::WindowFlags(Qt::FramelessWindowHint);
}

} // namespace

// The sink must be callable, since closeEvent invokes it without testing it first.
void CTorvinMainWidget::setLogSink(LogSink sink)
{
    logSink() = std::move(sink);
}

CTorvinMainWidget::CTorvinMainWidget(QWidget *parent, Qt::WindowFlags flags, int kind)
    : CTorvinMainBackWidget(parent, flags), m_kind(kind)
{
    setObjectName(QStringLiteral("MainWindow"));
    setMouseTracking(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("MainTop"));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_tabBar = new CMainTabBar(this);
    m_tabBar->setTitle(QString());
    m_tabBar->setFixedHeight(80);
    topLayout->addWidget(m_tabBar);
    layout->addWidget(top);
    connect(m_tabBar, &CMainTabBar::dropWidget, this, &CTorvinMainWidget::onDropWidget);

    auto *content = new QVBoxLayout();
    content->setContentsMargins(3, 0, 3, 10);
    m_stack = new QStackedLayout();
    m_stack->setContentsMargins(0, 0, 0, 0);
    content->addLayout(m_stack);
    layout->addLayout(content);
    m_bottom = new CBottomWidget(this);
    content->addWidget(m_bottom);
    m_bottom->hide();
    m_home = new CHomeWidget(this);
    m_home->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Needs the tab bar, the stack and the home page, so it comes after all three are made.
    registerFunctions();

    // Connected after registration, so nothing the tab bar or the stack emits while being filled
    // reaches these slots.
    connect(m_tabBar, &CMainTabBar::selectedFunction, this, &CTorvinMainWidget::onSelectedFuction);
    connect(m_tabBar, &CMainTabBar::tabIsEmpty, this, &QWidget::close);
    connect(m_stack, &QStackedLayout::widgetRemoved, this, &CTorvinMainWidget::onWidgetRemoved);
    connect(m_home, &CHomeWidget::selectedFuction, this, &CTorvinMainWidget::onSelectedFuction);
    // Home is the one page that registration puts into the stack, so it has index 0.
    m_stack->setCurrentIndex(0);
    // The primary window looks for devices on the local network once; a
    // window made from a dragged-out tab does not.
    if (m_kind == 0)
        CFuncWidgetManager::startSearchDevice(PrimarySearchTimeoutMs, 0);
}

CTorvinMainWidget::~CTorvinMainWidget()
{
    // The pages belong to the page factory for the whole run: a window that
    // goes (a detached one at the confirmed close) must not take them along.
    disconnect(m_stack, nullptr, this, nullptr);
    for (const sTabInfo &info : std::as_const(m_functions)) {
        QWidget *page = info.grabWidget;
        // A record can still point to a page that has since moved to another window; the stack
        // test leaves such a page alone. Home is a child of this window and goes with it.
        if (page && page != m_home && stackIndexOf(page) >= 0) {
            m_stack->removeWidget(page);
            page->hide();
            // QWidget deletes its remaining children on destruction, so the page must have no
            // parent by then.
            page->setParent(nullptr);
        }
    }
}

void CTorvinMainWidget::registerFunctions()
{
    Halvo_UserInfo user;
    // Without a getLoginedUser service the record stays zero, and both user checks below let their
    // rows through.
    std::memset(&user, 0, sizeof user);
    const auto &services = ClientServices::current();
    if (services.getLoginedUser)
        services.getLoginedUser(&user);
    const QString skin = CSkinManager::skinPath();
    for (const FunctionRow &row : Functions) {
        // Only functions whose page this program can make are offered.
        if (row.id != 0 && !CFuncWidgetManager::hasPage(row.id))
            continue;
        if (row.id == 15 && user.Type != 0)
            continue;
        if (row.id == 45 && user.AccountType != 0)
            continue;
        const QString title = tr(row.title);
        const QIcon icon(skin + QLatin1String(row.icon));
        if (row.id == 2) {
            // One home button stands for four functions: ids 2 to 5 get the titles "Monitor(1)" to
            // "Monitor(4)", as the number shown is the id less one.
            m_home->addButton(row.panel, title, title, icon, 1, QLatin1String(row.key));
            for (int live = 2; live <= 5; ++live)
                addFunction(live, title + QStringLiteral("(%1)").arg(live - 1), icon, false, true);
            continue;
        }
        if (row.panel >= 0)
            m_home->addButton(row.panel, title, title, icon, row.id, QLatin1String(row.key));
        // For id 0 this means a tab now that cannot be closed; for other ids it means a record
        // only, with a closable tab to come.
        addFunction(row.id, title, icon, row.id == 0, row.id != 0);
    }
}

// Records a function and, when asked, opens its tab. Only home has a page at this point; for other
// ids the null page tells onSelectedFuction to fetch one from the factory. The record is stored
// under the number addTab returns, so that tab and record share a key, and an existing record with
// that key is replaced.
int CTorvinMainWidget::addFunction(int id, const QString &tabName, const QIcon &icon, bool addTabNow, bool bClose)
{
    QWidget *page = id == 0 ? m_home : nullptr;
    int key = id;
    if (addTabNow) {
        key = m_tabBar->addTab(tabName, icon, bClose, page, id);
        if (page)
            m_stack->addWidget(page);
    }
    m_functions.insert(key, sTabInfo{id, tabName, icon, bClose, page});
    // The index exists only once the page is in the stack, so this follows addWidget.
    if (addTabNow && page)
        m_stackMap.insert(stackIndexOf(page), key);
    return key;
}

// Takes over a page that already exists, as when a tab is dragged between windows. It makes no
// m_stackMap entry; onSelectedFuction does that when the page is chosen.
int CTorvinMainWidget::addFunctionPage(QWidget *page, const QString &tabName, const QIcon &icon, bool addTabNow,
                                       bool bClose, int id)
{
    int key = id;
    if (addTabNow) {
        key = m_tabBar->addTab(tabName, icon, bClose, page, id);
        // Adding a page that sits in another window's stack reparents it. That stack then emits
        // widgetRemoved, and the other window drops its tab in onWidgetRemoved.
        if (page && stackIndexOf(page) < 0)
            m_stack->addWidget(page);
        // Live pages count from 0 in the factory: ids 2 to 5 become 0 to 3.
        if (id >= 2 && id <= 5)
            CFuncWidgetManager::Instance()->setLivePageOpen(id - 2, true);
    }
    m_functions.insert(key, sTabInfo{id, tabName, icon, bClose, page});
    return key;
}

int CTorvinMainWidget::stackIndexOf(QWidget *page) const
{
    return page ? m_stack->indexOf(page) : -1;
}

QWidget *CTorvinMainWidget::currentPage() const
{
    return m_stack->currentWidget();
}

// Brings a function to the front, making whatever it still lacks: the page, the tab, the place in
// the stack. An unknown id does nothing beyond restoring a minimised window.
void CTorvinMainWidget::onSelectedFuction(int id)
{
    if (isMinimized())
        showNormal();
    if (!m_functions.contains(id))
        return;
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    // Checked before a page or tab is made, so a refused function leaves the stack as it was.
    if (!factory->hasFuncPower(id)) {
        FancyMessageBox::showMessage(tr("No Power!"));
        return;
    }
    m_tabBar->setCurrentIndex(id);
    // A reference into the map, so the page fetched below is kept and used again at the next
    // selection.
    sTabInfo &info = m_functions[id];
    if (!info.grabWidget)
        info.grabWidget = factory->getFuncWidget(id);
    // True for closable suits every function that gets here without a tab, since home received its
    // own at registration.
    if (!m_tabBar->hasTab(id))
        m_tabBar->addTab(info.tabName, info.icon, true, info.grabWidget, id);
    if (info.grabWidget) {
        if (stackIndexOf(info.grabWidget) < 0)
            m_stack->addWidget(info.grabWidget);
        m_stack->setCurrentWidget(info.grabWidget);
        // Written at each selection, because a page that was removed and added again may have a
        // new index.
        m_stackMap.insert(stackIndexOf(info.grabWidget), id);
        if (id >= 2 && id <= 5) {
            QWidget *page = info.grabWidget;
            // The page is known here only as a QWidget, so the signal is looked up by name and
            // connected by string.
            if (page->metaObject()->indexOfSignal("emitGotoFunctionWidget(int)") >= 0) {
                // Disconnecting first keeps a single connection; otherwise every selection would
                // add one and the slot would run several times for one signal.
                disconnect(page, SIGNAL(emitGotoFunctionWidget(int)), this, SLOT(onSelectedFuction(int)));
                connect(page, SIGNAL(emitGotoFunctionWidget(int)), this, SLOT(onSelectedFuction(int)));
            }
        }
    }
}

// Takes away the tab of a page that left the stack and closes the gap in m_stackMap. With entries
// 0:0, 1:6 and 2:7, removing index 1 drops tab 6 and leaves 0:0 and 1:7.
void CTorvinMainWidget::onWidgetRemoved(int index)
{
    const int id = m_stackMap.value(index, -1);
    if (id >= 0) {
        m_tabBar->removeTab(id, false);
        m_stackMap[index] = -1;
    }
    // The stack renumbers the pages behind the removed one.
    QMap<int, int> renumbered;
    for (auto it = m_stackMap.cbegin(); it != m_stackMap.cend(); ++it) {
        if (it.key() < index)
            renumbered.insert(it.key(), it.value());
        else if (it.key() > index)
            renumbered.insert(it.key() - 1, it.value());
    }
    m_stackMap = renumbered;
}

void CTorvinMainWidget::onCommand(int command)
{
    // Each window gets its own close event, and a refusal in the primary window's prompt stops the
    // rest from being closed.
    if (command == 0)
        QApplication::closeAllWindows();
}

// Type 0 moves a function of this window into a new one at the cursor; type 1 takes the dropped
// page into this window.
void CTorvinMainWidget::onDropWidget(sTabInfo info, int type)
{
    if (type == 0) {
        if (!m_functions.contains(info.id))
            return;
        const sTabInfo record = m_functions.value(info.id);
        // Kind 1 starts no device search, asks nothing on closing and writes no logout entry.
        auto *window = new CTorvinMainWidget(nullptr, detachedFlags(), 1);
        CFuncWidgetManager::Instance()->addDetachedWidget(window);
        window->setWindowTitle(QCoreApplication::applicationName());
        window->setMinimumSize(CMainIni::getMinimizeSize());
        window->setGeometry(QRect(QCursor::pos(), CMainIni::getWindowSize()));
        window->showNormal();
        window->addFunctionPage(record.grabWidget, record.tabName, record.icon, true, true, record.id);
        // Completes the move: it makes the page current, enters it in m_stackMap and connects a
        // live page to the new window.
        window->onSelectedFuction(record.id);
    } else if (type == 1) {
        addFunctionPage(info.grabWidget, info.tabName, info.icon, true, true, info.id);
        m_tabBar->selectTab(info.id);
    }
}

void CTorvinMainWidget::OnSystemTrayClicked(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        activateWindow();
        showNormal();
    }
}

void CTorvinMainWidget::onConfig(long device)
{
    // Several windows can hold function 13, so only the active one answers.
    if (QApplication::activeWindow() != this || !m_functions.contains(13))
        return;
    onSelectedFuction(13);
    // The page may be made by the call above, so it is read afterwards. If it is still null, or
    // not an IDeviceSelectable, the cast gives null and no device is selected.
    if (auto *page = dynamic_cast<IDeviceSelectable *>(m_functions[13].grabWidget))
        page->selectDevice(device);
}

// Takes the value closeEvent stored, which is 2 for maximised and 0 for normal.
void CTorvinMainWidget::showByWindowState(int state)
{
    if (!m_tabBar)
        return;
    if (state == 1 || state == 2 || state == 4) {
        m_tabBar->setMaximized(true);
        show();
    } else {
        showNormal();
    }
}

int CTorvinMainWidget::queryClose()
{
    if (m_kind != 0)
        return 0;
    const QString text =
        QStringLiteral("%1 %2?").arg(tr("Do you want to close"), CAppVersionInfo::Instance()->getVersionInfo().appName);
    const int answer = CMessageBox::question(this, tr("Prompt"), text, tr("Yes"), tr("No"), QString(), 0, -1);
    // Only answer 0, the first button, agrees to close; any other result keeps the window open.
    return answer == 0 ? 2 : 1;
}

void CTorvinMainWidget::closeEvent(QCloseEvent *event)
{
    const int answer = queryClose();
    if (answer == 1) {
        event->ignore();
        return;
    }
    if (answer == 2 && m_kind == 0) {
        // The next start opens the window as it is left (1, 2 or 4 open it
        // maximised, anything else at its normal size).
        const bool maximized = m_tabBar->isMaximized() || isMaximized() || isFullScreen();
        CMainIni::setWindowStatus(maximized ? int(Qt::WindowMaximized) : 0);
        const Halvo_LogInfo entry =
            OperationLogEntry::base(QDateTime::currentDateTime(), OperationLogEntry::Logout, -1, -1, -1);
        logSink()(entry);
    }
    // Receives 0 from a detached window and 2 from a confirmed primary one; answer 1 has already
    // returned.
    m_tabBar->closeFunctions(answer);
    event->accept();
}

void CTorvinMainWidget::resizeEvent(QResizeEvent *event)
{
    // The mask is cut for one size, so each resize makes it anew. A window with a system frame
    // keeps the frame's own shape.
    if (!CMainIni::getHasFrame())
        setMask(CPanelPainter::roundedMask(size(), CMainIni::getTorvinMainWidgetArcR()));
    CTorvinMainBackWidget::resizeEvent(event);
}

void CTorvinMainWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setBrush(Qt::transparent);
    painter.setPen(CSkinManager::getColor(3));
    // The rectangle is one pixel larger on each side, so its straight edges fall outside the
    // widget and only the corner arcs can show.
    painter.drawRoundedRect(rect().adjusted(-1, -1, 1, 1), 5, 5, Qt::AbsoluteSize);
    // Ended before the base handler runs, because a widget can have only one active painter.
    painter.end();
    CTorvinMainBackWidget::paintEvent(event);
}
