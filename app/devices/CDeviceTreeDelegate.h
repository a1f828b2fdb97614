#pragma once

#include <QStyledItemDelegate>

// Row height and font of the device tree; painting is the styled delegate's.
class CDeviceTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 20;

    CDeviceTreeDelegate(QWidget *view, QObject *parent);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QWidget *m_view = nullptr;
};
