#pragma once

#include <QItemDelegate>

class QTreeView;

// Paints the top-level rows of a tree view as shaded section headers with a
// centred, elided title; child rows keep the default painting.
class SheetDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    SheetDelegate(QTreeView *view, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QTreeView *m_view;
};
