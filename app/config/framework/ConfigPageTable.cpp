#include "ConfigPageTable.h"

#include "CDeviceConfigWidget.h"
#include "CResumeDefaultConfig.h"

QList<ConfigPageEntry> ConfigPageTable::entries()
{
    return {
        {{37}, [](CDeviceConfigWidget *w) -> QWidget * { return new CResumeDefaultConfig(w); }},
    };
}
