#pragma once

// What the screenshot tools share: a mouse drag as a user makes it, and the
// whole screen saved once the window has settled.
#include "SimulatedGrid.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace shotinput {

// A left press at from, a move half way and one to to, and the release.
inline void drag(QWidget *w, QPoint from, QPoint to)
{
    auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The screen after 800 ms of the event loop; false when it cannot be written.
inline bool saveScreen(const QString &path)
{
    SimulatedGrid::waitFor([] { return false; }, 800);
    return QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

} // namespace shotinput
