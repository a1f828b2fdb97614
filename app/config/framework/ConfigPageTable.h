#pragma once

#include <QList>

#include <functional>

class CDeviceConfigWidget;
class QWidget;

// One page or tab container of the configuration window: the function ids
// of the panel that open it, and how it is made (with the window as parent;
// the maker also connects the page's own requests to the window's relays).
struct ConfigPageEntry
{
    QList<int> functionIds;
    std::function<QWidget *(CDeviceConfigWidget *window)> make;
};

// The program's pages of the configuration window, in the order the window
// creates them and stacks them after the function panel. A function whose
// page is not listed stays hidden on the panel. A page is added with one
// entry here.
class ConfigPageTable
{
public:
    static QList<ConfigPageEntry> entries();
};
