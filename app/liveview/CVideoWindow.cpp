/*
 * Places an ordered list of windows in a grid and switches between that grid and one enlarged
 * window. SetShowWndNum has to come before updateLayout: it caps the count to the windows added,
 * which lets layoutWindows index the list without a check. The mode is 0 for the grid, 2 for one
 * enlarged window and 1 for a grid of one, where a double click changes nothing.
 */
#include "CVideoWindow.h"

#include "CVideoWidget.h"

#include <QGridLayout>

#include <cmath>

namespace {
using Cell = CVideoWindow::Cell;

Cell special5(int i)
{
    return i == 0 ? Cell{1, 0, 1, 4} : Cell{0, i - 1, 1, 1};
}

Cell special6(int i)
{
    if (i == 0)
        return {0, 0, 2, 2};
    if (i <= 2)
        return {i - 1, 2, 1, 1};
    return {2, i - 3, 1, 1};
}

Cell special8(int i)
{
    if (i == 0)
        return {0, 0, 3, 3};
    if (i <= 3)
        return {i - 1, 3, 1, 1};
    return {3, i - 4, 1, 1};
}

// Window 0 fills the middle, 1 to 4 run along the top, 5 to 8 sit in pairs left and right of it,
// and 9 to 12 run along the bottom.
Cell special13(int i)
{
    if (i == 0)
        return {1, 1, 2, 2};
    if (i <= 4)
        return {0, i - 1, 1, 1};
    if (i <= 6)
        return {1, i == 5 ? 0 : 3, 1, 1};
    if (i <= 8)
        return {2, i == 7 ? 0 : 3, 1, 1};
    return {3, i - 9, 1, 1};
}

Cell special20(int i)
{
    if (i <= 1)
        return {0, i * 3, 3, 3};
    return {3 + (i - 2) / 6, (i - 2) % 6, 1, 1};
}
} // namespace

CVideoWindow::Cell CVideoWindow::cellOf(int n, int i)
{
    switch (n) {
    case 5:
        return special5(i);
    case 6:
        return special6(i);
    case 8:
        return special8(i);
    case 13:
        return special13(i);
    case 20:
        return special20(i);
    default:
        break;
    }
    // For 16 windows side is 4, so window 6 lands in row 1, column 2. With n at 0 side is 1, which
    // keeps the division valid.
    const int side = qMax(1, int(std::sqrt(double(n))));
    return {i / side, i % side, 1, 1};
}

CVideoWindow::CVideoWindow(QWidget *parent) : QFrame(parent)
{
    hide();
}

void CVideoWindow::addWindow(CVideoWidget *window)
{
    if (window && !m_windows.contains(window))
        m_windows.append(window);
}

void CVideoWindow::SetShowWndNum(int nNum)
{
    nNum = qMin(nNum, windowCount());
    if (nNum == m_shown)
        return;
    m_shown = nNum;
    m_mode = nNum == 1 ? 1 : 0;
}

void CVideoWindow::updateLayout()
{
    layoutWindows(true);
}

void CVideoWindow::layoutWindows(bool attach)
{
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    // A widget takes only one layout, so the old grid goes before the new one attaches; deleting
    // it leaves the windows alive.
    delete m_grid;
    m_grid = attach ? new QGridLayout(this) : new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    const int n = m_shown;
    for (int i = 0; i < n; ++i) {
        const Cell c = cellOf(n, i);
        m_grid->addWidget(m_windows[i], c.row, c.column, c.rowSpan, c.columnSpan);
    }
    for (int i = 0; i < windowCount(); ++i)
        m_windows[i]->setVisible(i < n);
    if (wasVisible)
        show();
}

void CVideoWindow::changeShowMode(void *hWnd)
{
    if (m_mode == 1)
        return;
    hide();
    if (m_mode == 0) {
        for (CVideoWidget *w : m_windows)
            w->setVisible(w->handle() == hWnd);
        m_mode = 2;
    } else {
        const int wanted = qMax(1, m_shown);
        for (int i = 0; i < windowCount(); ++i)
            m_windows[i]->setVisible(i < wanted);
        m_mode = 0;
    }
    show();
}
