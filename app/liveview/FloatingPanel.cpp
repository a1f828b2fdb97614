/*
 * Computes a centred position from the available area's size, clamps it to that area's left and
 * top edges, and moves nothing without a primary screen.
 */
#include "FloatingPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centreOnPrimaryScreen(QWidget *panel)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int x = qMax(area.left(), (area.width() - panel->width()) / 2);
    const int y = qMax(area.top(), (area.height() - panel->height()) / 2);
    panel->move(x, y);
}
