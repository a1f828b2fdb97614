/*
 * Reports both custom formats as present even before data is set.
 */
#include "MyMimeData.h"

bool MyMimeData::hasFormat(const QString &format) const
{
    if (format == QLatin1String("mydata") || format == QLatin1String("id"))
        return true;
    return QMimeData::hasFormat(format);
}
