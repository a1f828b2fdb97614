/*
 * Decodes an item view's drag data into role maps, dropping the row and column that precede each
 * map in the stream.
 */
#include "ItemModelDrag.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace ItemModelDrag {

QString mimeType()
{
    return QStringLiteral("application/x-qabstractitemmodeldatalist");
}

QList<QMap<int, QVariant>> items(const QMimeData *data)
{
    QList<QMap<int, QVariant>> out;
    if (!data || !data->hasFormat(mimeType()))
        return out;
    QByteArray bytes = data->data(mimeType());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    while (!stream.atEnd()) {
        int row = 0;
        int column = 0;
        QMap<int, QVariant> roles;
        stream >> row >> column >> roles;
        // A record cut short ends the loop and is not added; the records before it are kept.
        if (stream.status() != QDataStream::Ok)
            break;
        out.append(roles);
    }
    return out;
}

} // namespace ItemModelDrag
