/*
 * Keeps the width of the base size hint but forces a fixed row height; the constructor changes the
 * view's own font, skipping a null view.
 */
#include "CDeviceTreeDelegate.h"

CDeviceTreeDelegate::CDeviceTreeDelegate(QWidget *view, QObject *parent) : QStyledItemDelegate(parent), m_view(view)
{
    if (m_view) {
        QFont f = m_view->font();
        f.setPointSize(10);
        m_view->setFont(f);
    }
}

QSize CDeviceTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(RowHeight);
    return size;
}
