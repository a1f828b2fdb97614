#include "CMyListView.h"

#include <QMouseEvent>
#include <QScrollBar>

CMyListView::CMyListView(QWidget *parent) : QListView(parent)
{
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
}

void CMyListView::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    if (event->buttons() == Qt::RightButton && currentIndex().isValid())
        emit rightClicked(currentIndex());
}
