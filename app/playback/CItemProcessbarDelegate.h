#pragma once

#include <QStyledItemDelegate>

// Paints a progress bar behind a cell's text: the user role holds the
// progress in thousandths, -1000 a failure (a full red bar). GUI thread.
class CItemProcessbarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int Failed = -1000;

    explicit CItemProcessbarDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text drawn over the bar for a progress value.
    static QString label(const QString &text, int progress);
};
