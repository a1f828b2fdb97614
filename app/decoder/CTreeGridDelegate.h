#pragma once

#include <QStyledItemDelegate>

// Cells of the source list drawn with grey grid lines on their right and
// bottom edges, and a little more room than the style gives.
class CTreeGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
