/*
 * Carries out the title bar's minimize, maximize and close actions on m_window, doing nothing to
 * the window when there is none. Maximizing is done by setting the geometry and not the window
 * state, so m_maximized and m_normalGeometry hold what is needed to go back.
 */
#include "CDialogTitle.h"

#include <QScreen>
#include <QToolButton>

CDialogTitle::CDialogTitle(QWidget *parent) : CTitleBar(parent)
{
    // Hidden without setting the flag, so the double click still maximizes.
    m_min->hide();
}

void CDialogTitle::initSkin(const QString &skinPath)
{
    // Kept because onMaxNormal builds its icon paths from it at each toggle.
    m_skinPath = skinPath;
    CTitleBar::initSkin(skinPath);
    setTitleAlignment(Qt::AlignCenter);
}

void CDialogTitle::onMinimal()
{
    if (m_window)
        m_window->showMinimized();
}

void CDialogTitle::onMaxNormal(bool)
{
    if (!m_window)
        return;
    if (m_maximized) {
        m_window->setGeometry(m_normalGeometry);
        m_max->setIcon(QIcon(m_skinPath + "/buttons/sys_max.png"));
        m_max->setToolTip(tr("Max"));
    } else {
        // Must be read before the window is enlarged, since the other branch restores exactly this
        // rectangle.
        m_normalGeometry = m_window->geometry();
        if (QScreen *screen = m_window->screen())
            m_window->setGeometry(screen->availableGeometry());
        m_max->setIcon(QIcon(m_skinPath + "/buttons/sys_normal.png"));
        m_max->setToolTip(tr("Normal"));
    }
    m_maximized = !m_maximized;
    m_max->setChecked(m_maximized);
}

void CDialogTitle::onClose()
{
    if (m_window)
        m_window->hide();
    emit closed();
}
