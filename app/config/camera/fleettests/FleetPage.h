#pragma once

// The pages of this family on the real library: back to the panel and into
// the page again (a new read of the device), and a page's buttons by text.
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"

#include <QToolButton>

#include <memory>

// One simulated device on the real library and the configuration window
// shown and bound to one of its channels; all taken down at the end.
struct FleetWindow
{
    std::unique_ptr<SimulatedGrid> live = std::make_unique<SimulatedGrid>();
    std::unique_ptr<CDeviceConfigWidget> window;
    bool started = false;

    bool start(const char *address, const char *name, int channel, QSize size = QSize(1200, 800))
    {
        if (!live->addDevice(address, 34567, name, 10000))
            return false;
        fleetfacade::start();
        started = true;
        window = std::make_unique<CDeviceConfigWidget>();
        window->resize(size);
        window->show();
        emit window->deviceTree()->channelClicked(live->deviceId(), channel);
        return true;
    }
    ~FleetWindow()
    {
        window.reset();
        if (started)
            fleetfacade::detach();
        live.reset();
        if (started)
            fleetfacade::stop();
    }
};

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
