#pragma once

// The pages of this family on the real library: back to the panel and into
// the page again (a new read of the device), and a page's buttons by text.
#include "CDeviceConfigWidget.h"
#include "SimulatedGrid.h"

#include <QToolButton>

template <class Page> Page *reopenPage(CDeviceConfigWidget &window, int functionId)
{
    if (QWidget *shown = window.page(functionId); shown && shown->isVisible())
        emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
    window.onFunctionSelected(functionId);
    auto *page = qobject_cast<Page *>(window.page(functionId));
    if (page)
        SimulatedGrid::waitFor([&] { return page->readSucceeded(); }, 8000);
    return page;
}

inline void clickAndSettle(CDeviceConfigWidget &window, QWidget *page, const char *text)
{
    for (QToolButton *b : page->findChildren<QToolButton *>())
        if (b->text() == QLatin1String(text))
            b->click();
    SimulatedGrid::waitFor([&] { return window.outstandingWrites() == 0; }, 8000);
}
