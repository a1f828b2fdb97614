#include "ConfigPageTable.h"

#include "CDeviceConfigWidget.h"
#include "CDigitalChannelStatusConfig.h"
#include "CResumeDefaultConfig.h"
#include "cuartconfig.h"

QList<ConfigPageEntry> ConfigPageTable::entries()
{
    return {
        {{21}, [](CDeviceConfigWidget *w) -> QWidget * { return new cuartconfig(w); }},
        {{37}, [](CDeviceConfigWidget *w) -> QWidget * { return new CResumeDefaultConfig(w); }},
        {{42}, [](CDeviceConfigWidget *w) -> QWidget * { return new CDigitalChannelStatusConfig(w); }},
    };
}
