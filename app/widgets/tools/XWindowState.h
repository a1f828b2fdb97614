#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// What the window manager of the current X display says about the program's
// windows, read with xprop: the stacking order of its clients, the active
// window and a window's WM_TRANSIENT_FOR. For tests and screenshot tools
// that judge stacking as the user sees it.
class XWindowState
{
public:
    XWindowState() = delete;

    static bool windowManagerRunning();
    // Managed client windows, bottom to top.
    static QList<WId> stacking();
    static WId activeWindow();
    static bool isActive(WId window) { return window != 0 && activeWindow() == window; }
    // The window a window is transient for; 0 when it has none.
    static WId transientFor(WId window);
    // Where the window's top-left corner is on the screen as the X server
    // has it (Qt may not learn where a window manager placed a frameless
    // window); null when unknown.
    static QPoint origin(WId window);
    // "0x… (title) 0x… (title)": the stacking with the windows' names.
    static QString describeStacking();
};
