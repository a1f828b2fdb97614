/*
 * Builds the title bar's buttons and embedded tab bar, and carries out minimise, maximise and
 * close on the window in m_window. Clicks on the skin and maximise buttons are also wired to slots
 * of the hidden tab bar. Maximising is a toggle remembered in m_maximized. Closing first copies
 * the state of the live pages to CGlobalData, then releases pages, and closes the window last.
 */
#include "CNewTitle.h"

#include "CAboutDialog.h"
#include "CAppVersionInfo.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CMainIni.h"
#include "CMainTab.h"
#include "CMainTabBar.h"
#include "CRealPlayWidget.h"
#include "CSkinManager.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

CNewTitle::CNewTitle(QWidget *parent) : CTitleBar(parent)
{
    setAcceptDrops(true);
    m_group = new QButtonGroup(this);
    setStyleSheet(QStringLiteral("background-color: rgb(85, 255, 0);"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 5, 90, 0);
    m_layout->setSpacing(30);
    auto *spacer = new QFrame(this);
    spacer->setFixedSize(15, 20);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout->addWidget(spacer);
    m_layout->addStretch();

    const QString skin = CSkinManager::skinPath();
    m_skin = new QToolButton(this);
    m_skin->setFixedSize(20, 20);
    m_skin->setIcon(QIcon(skin + QStringLiteral("/buttons/skin.png")));
    m_skin->setIconSize(QSize(18, 18));
    m_skin->setObjectName(QStringLiteral("BtnSkin"));
    m_skin->setToolTip(tr("Change skin"));
    m_skin->setAutoRaise(true);
    m_layout->addWidget(m_skin);
    // The button is created even when themes are not offered and is merely hidden, so the connect
    // below has a valid sender.
    if (!CMainIni::getShowTheme())
        m_skin->hide();
    // Without a version file m_about stays null, so callers of aboutButton() have to check it.
    if (CAppVersionInfo::Instance()->hasVersionFile()) {
        m_about = new QToolButton(this);
        m_about->setObjectName(QStringLiteral("BtnAbout"));
        m_about->setText(tr("About"));
        m_layout->addWidget(m_about);
        connect(m_about, &QToolButton::clicked, this, &CNewTitle::onAbout);
    }

    m_tab = new CMainTab(sTabInfo(), this);
    // Has to exist before the connects at the end of the constructor, which use it as receiver.
    m_tabBar = new CMainTabBar(this);
    m_tabBar->hide();

    m_sysButtonSize = QSize(18, 18);
    // These buttons are not created here; the base class must have made them by this point.
    for (QToolButton *b : {m_min, m_max, m_close}) {
        b->setAutoRaise(true);
        b->setIconSize(QSize(18, 18));
    }
    initSkin(skin);
    setObjectName(QStringLiteral("MainTabBar"));

    connect(m_skin, &QToolButton::clicked, m_tabBar, &CMainTabBar::onSkin);
    connect(m_max, &QToolButton::clicked, m_tabBar, qOverload<bool>(&CMainTabBar::onMaxNormal));
}

void CNewTitle::onMinimal()
{
    if (m_window)
        m_window->showMinimized();
}

void CNewTitle::onMaxNormal(bool)
{
    if (!m_window)
        return;
    // The skin path is read at each toggle, so the new icon comes from the skin in use now.
    const QString skin = CSkinManager::skinPath();
    // The stored state decides, not the slot's argument, so each call switches to the other state.
    if (m_maximized) {
        m_window->showNormal();
        m_max->setIcon(QIcon(skin + QStringLiteral("/buttons/sys_max.png")));
    } else {
        m_window->showMaximized();
        // Limits the window to the primary screen's available area, which leaves out space
        // reserved for task bars or docks.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            m_window->setGeometry(screen->availableGeometry());
        m_max->setIcon(QIcon(skin + QStringLiteral("/buttons/sys_normal.png")));
    }
    m_maximized = !m_maximized;
    // Sets the button's check mark from the new state, whatever the click itself did to it.
    m_max->setChecked(m_maximized);
}

void CNewTitle::onClose()
{
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    CGlobalData *shared = CGlobalData::Instance();
    for (int i = 0; i < CGlobalData::LivePageCount; ++i) {
        const bool open = factory->isLivePageOpen(i);
        shared->setLivePageOpen(i, open);
        if (!open)
            continue;
        // Page index and widget id differ by an offset: index 2 is looked up as FirstLivePageId +
        // 2. If the widget is null or of another type the cast gives null, and the stored window
        // count is left as it was.
        if (auto *page = qobject_cast<CRealPlayWidget *>(factory->getFuncWidget(i + CGlobalData::FirstLivePageId)))
            shared->setLivePageWndCount(i, page->getWindowMode());
    }
    // Pages are released only after the loop above has read their open state and window mode. The
    // button ids serve as the ids of the pages.
    for (QAbstractButton *button : m_group->buttons())
        factory->releaseLivePage(m_group->id(button));
    // Without a window nothing is closed, though the page state has been stored and the pages
    // released by then.
    if (m_window) {
        m_window->close();
        close();
    }
}

void CNewTitle::onAbout()
{
    CAboutDialog dialog(nullptr);
    // Blocks until the dialog is closed, so the dialog can live on the stack.
    dialog.exec();
}

void CNewTitle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragStart = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

// A move starts no drag: no window would take what the title could carry,
// so the move only goes on to the widget's own handling.
void CNewTitle::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
}
