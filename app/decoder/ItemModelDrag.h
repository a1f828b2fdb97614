#pragma once

#include <QList>
#include <QMap>
#include <QVariant>

class QMimeData;

// The rows that an item view drags: the item models' own drag data, a
// stream of row, column and role map per dragged item.
namespace ItemModelDrag {

QString mimeType();
// The role maps of the dragged items in drag order; empty for data of
// another type.
QList<QMap<int, QVariant>> items(const QMimeData *data);

} // namespace ItemModelDrag
