#pragma once

// What the screenshot tools share: a mouse drag as a user makes it, and the
// whole screen saved once the window has settled.
#include "DevSimFleet.h"
#include "Pardix.h"
#include "SimulatedGrid.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <initializer_list>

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

// Makes the simulated device at address offer the ability bytes given (the
// device and its first channel); false when no device has the address.
inline bool offerAbilities(const char *address, std::initializer_list<int> bytes)
{
    int id = 0;
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(address))
            id = d.id;
    return id && devsim::Fleet::instance().update(id, [&bytes](devsim::Device &d) {
        QByteArray ability(204, '\0');
        for (int b : bytes)
            ability[b] = 1;
        for (int channel : {-1, 0})
            d.configs.insert({PARDIX_CMD_SYSTEM_FUNCTION, channel}, ability);
    });
}

} // namespace shotinput
