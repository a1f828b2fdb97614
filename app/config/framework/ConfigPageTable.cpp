#include "ConfigPageTable.h"

#include "CDeviceConfigWidget.h"

QList<ConfigPageEntry> ConfigPageTable::entries()
{
    return {};
}
