#include "ConfigPageTable.h"

#include "CDeviceConfigWidget.h"
#include "CDigitalChannelStatusConfig.h"
#include "CResumeDefaultConfig.h"

QList<ConfigPageEntry> ConfigPageTable::entries()
{
    return {
        {{37}, [](CDeviceConfigWidget *w) -> QWidget * { return new CResumeDefaultConfig(w); }},
        {{42}, [](CDeviceConfigWidget *w) -> QWidget * { return new CDigitalChannelStatusConfig(w); }},
    };
}
