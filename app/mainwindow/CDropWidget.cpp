/*
 * Decides which drags a widget takes. Enter, move and drop all ask acceptsDrag, so the answer
 * follows one rule throughout. An accepted drop is only marked as a move; nothing is transferred
 * here.
 */
#include "CDropWidget.h"

#include <QDragEnterEvent>
#include <QMimeData>

CDropWidget::CDropWidget(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setAcceptDrops(true);
}

// Refuses a drag started by this very widget, one carrying a non-empty "id" and one of item view
// rows. A source of another type, or none, casts to null and so passes the first test.
bool CDropWidget::acceptsDrag(QObject *source, const QMimeData *data) const
{
    const auto *page = qobject_cast<CDropWidget *>(source);
    const QString id = data ? QString::fromUtf8(data->data(QStringLiteral("id"))) : QString();
    const bool model = data && data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"));
    return page != this && id.isEmpty() && !model;
}

void CDropWidget::enterEvent(QEnterEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}

void CDropWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrag(event->source(), event->mimeData()))
        event->accept();
}

void CDropWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrag(event->source(), event->mimeData()))
        event->accept();
}

void CDropWidget::dropEvent(QDropEvent *event)
{
    if (acceptsDrag(event->source(), event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}
