/*
 * Shades each top-level row from the palette's button colour and puts the title on it, while
 * deeper rows go straight to QItemDelegate. paint() draws the background and edge lines first and
 * the text last, and asks the view whether the row above is expanded.
 */
#include "SheetDelegate.h"

#include <QPainter>
#include <QTreeView>

SheetDelegate::SheetDelegate(QTreeView *view, QObject *parent) : QItemDelegate(parent), m_view(view) {}

void SheetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QAbstractItemModel *model = index.model();
    if (!model || index.parent().isValid()) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect r = option.rect;
    painter->save();
    QColor button(230, 230, 230);
    const QBrush buttonBrush = option.palette.button();
    // A gradient or textured brush has no single colour to shade from, so the light grey stays.
    if (!buttonBrush.gradient() && buttonBrush.texture().isNull())
        button = buttonBrush.color();
    const QColor outline = button.darker(150);
    const QColor highlight = button.lighter(130);

    // Children of an expanded row come between the two sections, so this one draws its own top
    // outline and moves the highlight down a pixel to keep both visible.
    const bool topLine =
        index.row() > 0 && m_view && m_view->isExpanded(model->index(index.row() - 1, index.column(), QModelIndex()));
    const int highlightOffset = topLine ? 1 : 0;

    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, button.lighter(102));
    gradient.setColorAt(1, button.darker(106));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRect(r);
    painter->setPen(highlight);
    painter->drawLine(r.topLeft() + QPoint(0, highlightOffset), r.topRight() + QPoint(0, highlightOffset));
    painter->setPen(outline);
    if (topLine)
        painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();

    // Leaves 18 pixels on the left and 4 on the right: a 120-pixel row gives the title 98.
    const QRect textRect(r.left() + 18, r.top(), r.width() - 22, r.height());
    const QString text = option.fontMetrics.elidedText(model->data(index, Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                                       textRect.width());
    if (m_view)
        m_view->style()->drawItemText(painter, textRect, Qt::AlignCenter, option.palette, m_view->isEnabled(), text);
}

QSize SheetDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QItemDelegate::sizeHint(option, index) + QSize(2, 4);
}
