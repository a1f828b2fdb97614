#include "ConfigListMapping.h"

#include "ConfigRecord.h"

#include <QComboBox>

void ConfigListMapping::load(const ConfigRecord &record, size_t offset, Width width, QComboBox *list)
{
    if (!list)
        return;
    const int value = width == Byte ? int(record.uint8(offset)) : int(record.int32(offset));
    list->setCurrentIndex(value >= 0 && value < list->count() && record.fits(offset, size_t(width)) ? value : -1);
}

void ConfigListMapping::store(ConfigRecord &record, size_t offset, Width width, const QComboBox *list)
{
    if (!list || list->currentIndex() < 0)
        return;
    if (width == Byte)
        record.setUInt8(offset, uint8_t(list->currentIndex()));
    else
        record.setInt32(offset, list->currentIndex());
}
