#pragma once

// What the family's tests on the real library share: a page's button by its
// text and a fresh read of a page by going back to the panel and in again.
#include "CConfigPageBase.h"
#include "CDeviceConfigWidget.h"
#include "DevSimFleet.h"
#include "SimulatedGrid.h"

#include <QToolButton>

namespace fleetpage {

// The simulated device's id in the fleet (0 when none has the address).
inline int fleetId(const char *address)
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(address))
            return d.id;
    return 0;
}

inline QToolButton *button(QWidget *page, const char *text)
{
    for (QToolButton *b : page->findChildren<QToolButton *>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

// Back to the panel and into the function again: a new read of the device.
// The page once its read succeeded, or null after 8 s.
template <class Page> Page *reopen(CDeviceConfigWidget &window, int function)
{
    if (QWidget *shown = window.page(function); shown && shown->isVisible())
        emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
    window.onFunctionSelected(function);
    auto *page = qobject_cast<Page *>(window.page(function));
    if (page)
        SimulatedGrid::waitFor([&] { return page->readSucceeded(); }, 8000);
    return page;
}

} // namespace fleetpage
