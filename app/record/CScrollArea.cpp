/*
 * Accepts drags that carry the recordChannel_id format and turns a drop into the signal
 * addDevicePlanByDrag.
 */
#include "CScrollArea.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

CScrollArea::CScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setAcceptDrops(true);
}

// "7_2" gives device 7, channel 2, and "7_-1" gives channel -1. Parts after the second are
// ignored. Both outputs are written only once both numbers are valid, so a failure leaves them
// unchanged.
bool CScrollArea::parse(const QByteArray &data, long &device, int &channel)
{
    const QList<QByteArray> parts = data.split('_');
    if (parts.size() < 2)
        return false;
    bool idOk = false;
    bool channelOk = false;
    const long id = parts.at(0).toLong(&idOk);
    const int ch = parts.at(1).toInt(&channelOk);
    if (!idOk || !channelOk)
        return false;
    device = id;
    channel = ch;
    return true;
}

void CScrollArea::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(QLatin1String(MimeFormat))) {
        // The drag is offered as a move, so that is the action accepted here; other formats go to
        // the base class.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    QScrollArea::dragEnterEvent(event);
}

void CScrollArea::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!mime) {
        event->ignore();
        return;
    }
    if (!mime->hasFormat(QLatin1String(MimeFormat)))
        return;
    long device = 0;
    int channel = 0;
    // Text that doesn't parse adds nothing, but the drop is still accepted below.
    if (parse(mime->data(QLatin1String(MimeFormat)), device, channel))
        emit addDevicePlanByDrag(device, channel);
    // The drag source must remove nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}
