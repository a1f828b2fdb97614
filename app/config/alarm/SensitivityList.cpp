/*
 * Ties a combo box to a sensitivity field of a record. The list must be filled before a load,
 * because the stored level is checked against the number of items.
 */
#include "SensitivityList.h"

#include <QComboBox>
#include <QCoreApplication>

void SensitivityList::fill(QComboBox *list, const char *context)
{
    list->clear();
    for (const char *level :
         {QT_TRANSLATE_NOOP("CVDMotionDetect", "Lowest"), QT_TRANSLATE_NOOP("CVDMotionDetect", "Lower"),
          QT_TRANSLATE_NOOP("CVDMotionDetect", "Middle"), QT_TRANSLATE_NOOP("CVDMotionDetect", "Higher"),
          QT_TRANSLATE_NOOP("CVDMotionDetect", "Very High"), QT_TRANSLATE_NOOP("CVDMotionDetect", "Highest")})
        list->addItem(QCoreApplication::translate(context, level));
}

void SensitivityList::load(const ConfigRecord &record, size_t offset, QComboBox *list)
{
    const int v = record.int32(offset);
    // A stored 3 selects index 2, Middle; 0 or 7 selects -1, and store then leaves the field
    // untouched.
    list->setCurrentIndex(v >= 1 && v <= list->count() ? v - 1 : -1);
}

void SensitivityList::store(ConfigRecord &record, size_t offset, const QComboBox *list)
{
    if (list->currentIndex() >= 0)
        record.setInt32(offset, list->currentIndex() + 1);
}
