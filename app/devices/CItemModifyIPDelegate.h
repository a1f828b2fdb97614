#pragma once

#include <QStyledItemDelegate>

// The address editor of the search list: opens the address change of a found
// device over its address cell; the editor reports a saved change through
// ipSaved, never through the model.
class CItemModifyIPDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int EditorWidth = 170;
    static constexpr int EditorHeight = 154;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The editor's parent is the delegate's own parent (the page), so it may
    // reach past the table's cell.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    void ipSaved(int row, QString address, int port, QString mask, QString gateway);

public slots:
    void onCloseEditor(QWidget *editor);
};
