/*
 * Draws a table cell as centred text over a bar whose length follows a progress value. The value
 * comes from the user role and the text from the edit role, and label() adds the percentage. The
 * text is painted twice with separate clip regions, so it stays readable on and beside the bar.
 */
#include "CItemProcessbarDelegate.h"

#include <QPainter>

CItemProcessbarDelegate::CItemProcessbarDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QString CItemProcessbarDelegate::label(const QString &text, int progress)
{
    const double f = progress / 1000.0;
    // The percentage appears from 11 thousandths on: 10 gives the bare text, 11 adds "(1%)", 455
    // adds "(45%)", and values above 1000 stay at "(100%)".
    if (f > 0.01 && progress != Failed)
        return text + QString("(%1%)").arg(qMin(progress, 1000) / 10);
    return text;
}

void CItemProcessbarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QRect r = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, option.palette.highlight());
    const int v = index.data(Qt::UserRole).toInt();
    double f = v / 1000.0;
    // The view uses the same painter for other cells, so pen, brush, font and clip are put back at
    // the end.
    painter->save();
    QBrush brush(Qt::green);
    if (v == Failed) {
        f = 1;
        brush = QBrush(Qt::red);
    }
    painter->setBrush(brush);
    painter->setPen(Qt::transparent);
    // A cell 105 wide at 500 thousandths gets a bar of (105 - 5) * 0.5 = 50 pixels.
    const QRect bar(r.x() + 2, r.y() + 2, int((r.width() - 5) * f), r.height() - 5);
    painter->drawRect(bar);
    painter->setFont(option.font);
    const QString text = label(index.data(Qt::EditRole).toString(), v);
    // The row's own text colour like the other columns; black where the bright bar lies behind it.
    const QPalette::ColorRole role = option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    // Cuts the bar out of the cell, so the two passes never colour the same pixel.
    painter->setClipRegion(QRegion(r).subtracted(bar));
    painter->setPen(option.palette.color(role));
    painter->drawText(r, Qt::AlignCenter, text);
    if (!bar.isEmpty()) {
        painter->setClipRect(bar);
        painter->setPen(Qt::black);
        painter->drawText(r, Qt::AlignCenter, text);
    }
    painter->restore();
}

QSize CItemProcessbarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return option.rect.size();
}
