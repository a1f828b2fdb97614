/*
 * Converts between a stored number and a combo box index by subtracting first on load and adding
 * it on store.
 */
#include "ConfigListMapping.h"

#include "ConfigRecord.h"

#include <QComboBox>

void ConfigListMapping::load(const ConfigRecord &record, size_t offset, Width width, QComboBox *list, int first)
{
    if (!list)
        return;
    // With first 1, a stored 3 selects index 2 and a stored 0 gives -1, no item; 64 bits keep the
    // subtraction from overflowing.
    const int64_t value = (width == Byte ? int64_t(record.uint8(offset)) : int64_t(record.int32(offset))) - first;
    list->setCurrentIndex(value >= 0 && value < list->count() && record.fits(offset, size_t(width)) ? int(value) : -1);
}

void ConfigListMapping::store(ConfigRecord &record, size_t offset, Width width, const QComboBox *list, int first)
{
    if (!list || list->currentIndex() < 0)
        return;
    if (width == Byte)
        record.setUInt8(offset, uint8_t(list->currentIndex() + first));
    else
        record.setInt32(offset, list->currentIndex() + first);
}
