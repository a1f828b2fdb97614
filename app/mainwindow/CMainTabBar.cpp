/*
 * Shows the open functions as a row of tabs and hides those that do not fit. m_tabs holds them by
 * id, m_visible and m_hidden divide the same tabs between them, and m_usedWidth follows the
 * visible ones, so code that shows, hides or removes a tab has to keep these in step. Clicks, the
 * hidden-tab menu and removals lead to selectedFunction, on which others change the page;
 * setCurrentIndex alone marks a tab without that signal. Tabs dragged out or in are passed on
 * through dropWidget. The remaining slots deal with the skin, the window's size and closing.
 */
#include "CMainTabBar.h"

#include "CAboutDialog.h"
#include "CAppVersionInfo.h"
#include "CFuncWidgetManager.h"
#include "CMainIni.h"
#include "CMainTab.h"
#include "CMessageBox.h"
#include "CSkinManager.h"
#include "ClientServices.h"

#include "AppPaths.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

namespace {
QToolButton *barButton(QWidget *parent, const char *name, QSize size, const QString &icon, QSize iconSize)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    button->setIcon(QIcon(icon));
    button->setIconSize(iconSize);
    return button;
}
} // namespace

CMainTabBar::CMainTabBar(QWidget *parent) : CTitleBar(parent)
{
    setAcceptDrops(true);
    const QString skin = CSkinManager::skinPath();
    m_tabWidth = CMainIni::getMainTabBarFunctionButtonSize();
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 5, 90, 0);
    m_layout->setSpacing(0);
    auto *container = new QWidget(this);
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *logo = new QFrame(this);
    const QPixmap logoPicture(skin + QStringLiteral("/logos/logo_top_main.png"));
    logo->setFixedSize(logoPicture.size());
    QPalette palette = logo->palette();
    // The logo is painted as the frame's background brush, which shows because of
    // setAutoFillBackground below; the mask cuts away the picture's transparent parts.
    palette.setBrush(QPalette::Window, QBrush(logoPicture));
    logo->setPalette(palette);
    if (!logoPicture.isNull())
        logo->setMask(logoPicture.mask());
    logo->setAutoFillBackground(true);
    m_layout->addWidget(logo);
    m_layout->addWidget(container);

    m_hiddenButton =
        barButton(this, "BtnHidenTabs", QSize(20, 40), skin + QStringLiteral("/buttons/arrowdown.png"), QSize(20, 20));
    m_hiddenButton->hide();
    m_layout->addWidget(m_hiddenButton);
    m_updateButton =
        barButton(this, "BtnUpdate", QSize(22, 22), skin + QStringLiteral("/buttons/update.png"), QSize(20, 20));
    m_updateButton->setToolTip(tr("Application of a new version is released, click to download"));
    m_updateButton->hide();
    m_layout->addWidget(m_updateButton);
    auto *spacer = new QFrame(this);
    spacer->setFixedSize(15, 20);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout->addWidget(spacer);
    m_skinButton = barButton(this, "BtnSkin", QSize(20, 20), skin + QStringLiteral("/buttons/skin.png"), QSize(18, 18));
    m_skinButton->setToolTip(tr("Change skin"));
    m_skinButton->setAutoRaise(false);
    m_skinButton->setVisible(CMainIni::getShowTheme());
    m_layout->addWidget(m_skinButton);
    // The about button only where a version file names the program.
    if (CAppVersionInfo::Instance()->hasVersionFile()) {
        m_aboutButton = new QToolButton(this);
        m_aboutButton->setObjectName(QStringLiteral("BtnAbout"));
        m_aboutButton->setText(tr("About"));
        m_layout->addWidget(m_aboutButton);
        connect(m_aboutButton, &QToolButton::clicked, this, &CMainTabBar::onAbout);
    }
    if (CMainIni::value(SettingsKeys::ShowTorvinHelp) && CMainIni::getLanguage() == QLatin1String("SimpChinese")) {
        auto *help =
            barButton(this, "BtnSkin", QSize(20, 20), skin + QStringLiteral("/buttons/sys_help.png"), QSize(18, 18));
        help->setToolTip(tr("Help"));
        m_layout->addWidget(help);
        connect(help, &QToolButton::clicked, this, &CMainTabBar::onHelp);
    }
    for (QToolButton *button : {m_min, m_max, m_close}) {
        button->setIconSize(QSize(18, 18));
        button->setAutoRaise(false);
    }
    m_sysButtonSize = QSize(18, 18);
    initSkin(skin);
    setObjectName(QStringLiteral("MainTabBar"));

    // idClicked comes from a user's click and not from setChecked, so marking a tab in code does
    // not switch the page.
    connect(m_group, &QButtonGroup::idClicked, this, &CMainTabBar::selectedFunction);
    connect(m_hiddenButton, &QToolButton::clicked, this, &CMainTabBar::onShowHidenTab);
    connect(m_updateButton, &QToolButton::clicked, this, &CMainTabBar::onUpdate);
    connect(m_skinButton, &QToolButton::clicked, this, &CMainTabBar::onSkin);
    connect(CAppVersionInfo::Instance(), &CAppVersionInfo::appUpdated, m_updateButton, &QToolButton::setVisible);

    // The hidden-tabs and update buttons count even while they are not shown, so their appearance
    // later needs no new sum. One spare tab width is included; addTab and resizeEvent let
    // m_usedWidth pass limit() by up to one tab while the bar is shown.
    m_reservedWidth = logo->width() + m_hiddenButton->width() + m_updateButton->width() + spacer->width() +
                      m_skinButton->width() + (m_aboutButton ? m_aboutButton->width() : 0) +
                      3 * m_sysButtonSize.width() + m_tabWidth;
}

// An id of -1 asks for a generated one, which is returned. An id that already has a tab gets no
// second one: the tab is just made current, and its title and icon stay as they were. The caller
// has to switch the page itself, since selectedFunction is not emitted here.
int CMainTabBar::addTab(const QString &tabName, const QIcon &icon, bool bClose, QWidget *grabWidget, int id)
{
    if (id == -1)
        id = m_nextId++;
    bool broken = false;
    const QString title = breakLongTitle(tabName, &broken);
    if (!m_tabs.contains(id)) {
        sTabInfo info{id, title, icon, bClose, grabWidget};
        auto *tab = new CMainTab(info, this);
        tab->setFixedWidth(m_tabWidth);
        connect(tab, &CMainTab::dropWidget, this, &CMainTabBar::dropWidget);
        if (bClose)
            tab->setToolTip(tr("Drag Out of the window"));
        tab->mainButton()->setText(title);
        tab->mainButton()->setIcon(icon);
        // A title broken into two lines needs more height under the icon, so the icon shrinks to
        // 35 pixels.
        const int iconSize = broken ? 35 : CMainIni::getMainTabBarFunctionButtonIconSize();
        tab->mainButton()->setIconSize(QSize(iconSize, iconSize));
        tab->show();
        m_group->addButton(tab->mainButton(), id);
        m_tabs.insert(id, tab);
        // The logo is item 0, so a fixed tab goes in at 1, and a closable one at 2, right after a
        // fixed tab. The newest closable tab therefore stands before the older ones.
        m_layout->insertWidget(bClose ? 2 : 1, tab);
        // Before the bar is shown its width says nothing about the room, so tabs are simply added
        // and the next resizeEvent sorts them out. In a full bar the last visible tab gives way,
        // and m_usedWidth stays the same as one goes and one comes. It is taken out before the new
        // tab goes in, so the new tab cannot be the one hidden.
        if (m_usedWidth < limit() || !isVisible()) {
            m_usedWidth += m_tabWidth;
        } else if (!m_visible.isEmpty()) {
            CMainTab *last = m_visible.takeLast();
            last->hide();
            m_hidden.append(last);
        }
        // Keeps m_visible in the order of the layout, as the code that hides tabs takes them from
        // its end.
        m_visible.insert(bClose ? std::min<qsizetype>(1, m_visible.size()) : 0, tab);
        connect(tab, &CMainTab::closed, this, &CMainTabBar::onClosed);
    }
    setCurrentIndex(id);
    refreshHiddenButton();
    return id;
}

// Brings a hidden tab to the front of the row and hides the last visible one in exchange: with a
// fixed tab A, visible A B C and hidden D become visible A D B and hidden C. One in and one out
// leaves m_usedWidth as it was.
void CMainTabBar::showTabRow(CMainTab *tab)
{
    const bool closable = tab->info().bClose;
    m_layout->insertWidget(closable ? 2 : 1, tab);
    tab->show();
    m_hidden.removeAll(tab);
    m_visible.insert(closable ? std::min<qsizetype>(1, m_visible.size()) : 0, tab);
    if (m_visible.size() > 1) {
        CMainTab *last = m_visible.takeLast();
        last->hide();
        m_hidden.append(last);
    }
}

// Marks the tab and, if it was hidden, brings it into the row first. An unknown id is ignored.
// Callers that also want the page changed emit selectedFunction themselves.
void CMainTabBar::setCurrentIndex(int id)
{
    CMainTab *tab = m_tabs.value(id);
    if (!tab)
        return;
    if (m_hidden.contains(tab))
        showTabRow(tab);
    tab->mainButton()->setChecked(true);
    refreshHiddenButton();
}

bool CMainTabBar::selectTab(int id)
{
    setCurrentIndex(id);
    emit selectedFunction(id);
    return true;
}

// With release the live page's slot becomes free for allocLivePage, even if the id has no tab
// here. For a tab that exists, its video or playback is stopped before the tab is taken out of the
// group, the map, the lists and the layout.
void CMainTabBar::removeTab(int id, bool release)
{
    if (release && CFuncWidgetManager::Instance())
        CFuncWidgetManager::Instance()->releaseLivePage(id);
    CMainTab *tab = m_tabs.value(id);
    if (tab) {
        const auto &services = ClientServices::current();
        // Each live page has its own range of 64: page 2 passes 0, page 4 passes 128. The services
        // are optional and are skipped when not set.
        if (id >= 2 && id <= 5 && services.closeAllVideo)
            services.closeAllVideo((id - 2) * 64);
        else if (id == 7 && services.stopAllPlayback)
            services.stopAllPlayback();
        tab->hide();
        m_group->removeButton(tab->mainButton());
        m_tabs.remove(id);
        m_visible.removeAll(tab);
        m_hidden.removeAll(tab);
        m_layout->removeWidget(tab);
        // The tab may be the sender of the signal that got here.
        tab->deleteLater();
        // The most recently hidden tab takes the free place, so the width in use does not change;
        // it shrinks only when nothing is waiting.
        if (!m_hidden.isEmpty()) {
            CMainTab *back = m_hidden.takeLast();
            back->show();
            m_visible.append(back);
        } else {
            m_usedWidth -= m_tabWidth;
        }
        // The first visible tab becomes current even if the removed one was in the background.
        // This has to come after the lists are updated, or the removed tab itself could be picked.
        if (m_tabs.isEmpty()) {
            emit tabIsEmpty();
        } else if (!m_visible.isEmpty()) {
            const int first = m_visible.first()->info().id;
            setCurrentIndex(first);
            emit selectedFunction(first);
        }
        --m_nextId;
    }
    refreshHiddenButton();
}

void CMainTabBar::refreshHiddenButton()
{
    m_hiddenButton->setVisible(!m_hidden.isEmpty());
}

QList<int> CMainTabBar::visibleTabIds() const
{
    QList<int> ids;
    for (CMainTab *tab : m_visible)
        ids.append(tab->info().id);
    return ids;
}

QList<int> CMainTabBar::hiddenTabIds() const
{
    QList<int> ids;
    for (CMainTab *tab : m_hidden)
        ids.append(tab->info().id);
    return ids;
}

// Gives -1 when no tab is checked, as in an empty bar.
int CMainTabBar::currentId() const
{
    return m_group->checkedId();
}

void CMainTabBar::onClosed(QToolButton *button)
{
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
        if (it.value()->mainButton() == button) {
            // Return at once: removeTab takes the entry out of m_tabs, after which the iterator
            // must not be advanced.
            removeTab(it.key(), true);
            return;
        }
    }
}

void CMainTabBar::onShowHidenTab()
{
    QMenu menu;
    for (CMainTab *tab : std::as_const(m_hidden)) {
        const int id = tab->info().id;
        // The id is captured by value, because choosing an entry changes m_hidden while the menu
        // is still running.
        menu.addAction(tab->info().icon, tab->info().tabName, this, [this, id] {
            setCurrentIndex(id);
            emit selectedFunction(id);
        });
    }
    menu.exec(m_hiddenButton->mapToGlobal(m_hiddenButton->rect().bottomLeft() - QPoint(40, 0)));
}

void CMainTabBar::onSkin()
{
    QMenu menu;
    const QStringList skins =
        QDir(AppPaths::inAppDir(QStringLiteral("skin"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : skins) {
        // The folder name is looked up as a translation key for display, while the untranslated
        // name is captured and stored as the theme.
        QAction *action = menu.addAction(tr(name.toUtf8().constData()));
        action->setCheckable(true);
        action->setChecked(name == CMainIni::getTheme());
        connect(action, &QAction::triggered, this, [this, name] { onSelectSkin(name); });
    }
    menu.exec(QCursor::pos());
}

void CMainTabBar::onSelectSkin(const QString &name)
{
    if (name == CMainIni::getTheme())
        return;
    // The theme is stored before the question, so it is kept whatever the answer. An answer of 0
    // notes the open live pages and then leaves the event loop with exit code 799.
    CMainIni::setTheme(name);
    const int answer =
        CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                              tr("Do you want to restart this application immediately?"), tr("Yes"), tr("No"));
    if (answer == 0) {
        noteOpenLivePages();
        QCoreApplication::exit(799);
    }
}

void CMainTabBar::onUpdate()
{
    CAppVersionInfo::Instance()->startUpdate();
}

// Gives a fixed-size place in the bar for a widget of somebody else. It is created on the first
// call; later calls resize and return the same one, which the bar owns.
QWidget *CMainTabBar::reserveRoom(QSize size)
{
    if (!m_room) {
        m_room = new QWidget(this);
        m_room->setObjectName(QStringLiteral("AlarmTipRoom"));
        // Right after the tabs' container: left of every button of the bar.
        m_layout->insertWidget(m_layout->indexOf(m_hiddenButton), m_room, 0, Qt::AlignVCenter);
    }
    m_room->setFixedSize(size);
    return m_room;
}

void CMainTabBar::onAbout()
{
    CAboutDialog dialog(nullptr);
    dialog.exec();
}

void CMainTabBar::onHelp()
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(AppPaths::inAppDir(tr("Torvin help document") + QStringLiteral(".pdf"))));
}

void CMainTabBar::onMinimal()
{
    if (m_window)
        m_window->showMinimized();
}

// Switches between the two states by m_maximized and ignores its argument; setMaximized is the way
// to ask for a given state. The window is resized to the screen's available area instead of being
// put into Qt's maximized state, so isMaximized() on it does not tell the state.
void CMainTabBar::onMaxNormal(bool)
{
    if (!m_window)
        return;
    const QString skin = CSkinManager::skinPath();
    if (m_maximized) {
        m_window->setGeometry(m_normalGeometry);
        m_max->setIcon(QIcon(skin + QStringLiteral("/buttons/sys_max.png")));
        m_max->setToolTip(tr("Max"));
    } else {
        // Has to be read before the window is enlarged, since it is what the next switch restores.
        m_normalGeometry = m_window->geometry();
        QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (screen)
            m_window->setGeometry(screen->availableGeometry());
        m_max->setIcon(QIcon(skin + QStringLiteral("/buttons/sys_normal.png")));
        m_max->setToolTip(tr("Normal"));
    }
    m_maximized = !m_maximized;
    // A click may have flipped the button's check mark already, so it is set from the real state.
    m_max->setChecked(m_maximized);
}

void CMainTabBar::setMaximized(bool maximized)
{
    // The button toggles: asked for the state the window is in already, it
    // would turn it into the other one.
    if (maximized != m_maximized)
        onMaxNormal(maximized);
    m_max->setChecked(m_maximized);
}

void CMainTabBar::onClose()
{
    if (m_window)
        m_window->close();
}

// Accepts choice 0 or 2 and ignores others. Both note and release the live pages; 2 also stops all
// recording and closes the detached windows.
void CMainTabBar::closeFunctions(int choice)
{
    if (!m_window || (choice != 0 && choice != 2))
        return;
    const auto &services = ClientServices::current();
    if (choice == 2 && services.stopAllRecord)
        services.stopAllRecord();
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    // Must come before the loop below: releasing a page clears the very flag that is noted here.
    noteOpenLivePages();
    for (int id : m_tabs.keys())
        factory->releaseLivePage(id);
    if (choice == 2)
        factory->closeDetachedWidgets();
}

// Reports all four pages, closed ones as false, so that a page noted as open earlier does not stay
// so.
void CMainTabBar::noteOpenLivePages()
{
    const auto &note = ClientServices::current().noteLivePageOpen;
    if (!note)
        return;
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    for (int page = 0; page < 4; ++page)
        note(page, factory->isLivePageOpen(page));
}

// A drag from a tab passes, since its source is the tab and not the bar, and its data has none of
// the refused formats.
bool CMainTabBar::takesDrop(QObject *source, const QMimeData *data) const
{
    if (source == this || !data)
        return false;
    return data->data(QStringLiteral("id")).isEmpty() &&
           !data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")) &&
           !data->hasFormat(QStringLiteral("recordChannel_id"));
}

// Entering and moving are accepted from any source but the bar itself; the data is examined only
// at the drop.
void CMainTabBar::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() != this)
        event->accept();
}

void CMainTabBar::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this)
        event->accept();
}

void CMainTabBar::dropEvent(QDropEvent *event)
{
    if (!takesDrop(event->source(), event->mimeData()))
        return;
    auto *tab = qobject_cast<CMainTab *>(event->source());
    if (tab && tab->parent() == this) {
        // One of the bar's own tabs was let go over the bar: LinkAction tells CMainTab::startDrag
        // to leave it in place.
        event->setDropAction(Qt::LinkAction);
    } else {
        event->setDropAction(Qt::TargetMoveAction);
        // Type 1 marks a tab taken in from elsewhere; a tab that is dragged out sends type 0 from
        // startDrag.
        if (tab)
            emit dropWidget(tab->info(), 1);
    }
    event->accept();
}

void CMainTabBar::enterEvent(QEnterEvent *event)
{
    setCursor(Qt::ArrowCursor);
    CTitleBar::enterEvent(event);
}

void CMainTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, CSkinManager::getColor(11));
    gradient.setColorAt(1, CSkinManager::getColor(12));
    painter.fillRect(rect(), gradient);
}

void CMainTabBar::resizeEvent(QResizeEvent *event)
{
    // Both loops use the same threshold, so the last tab hidden here comes back in the second
    // loop, and the row ends with the tab that reaches the limit. With tabs of 100, 500 in use and
    // a limit of 250, the width falls to 200 and then rises to 300.
    while (m_usedWidth >= limit() && !m_visible.isEmpty()) {
        CMainTab *last = m_visible.takeLast();
        last->hide();
        m_usedWidth -= m_tabWidth;
        m_hidden.append(last);
    }
    while (m_usedWidth < limit() && !m_hidden.isEmpty()) {
        // Taking from the end undoes the hiding in reverse, so tabs return in their old order.
        CMainTab *back = m_hidden.takeLast();
        back->show();
        m_visible.append(back);
        m_usedWidth += m_tabWidth;
    }
    refreshHiddenButton();
    CTitleBar::resizeEvent(event);
}
