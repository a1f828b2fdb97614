/*
 * Edits a name in a line edit, copying the cell's edit text in and the typed text back on commit.
 */
#include "CItemDeviceNameDelegate.h"

#include <QLineEdit>

QWidget *CItemDeviceNameDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    // Row 3 gives the placeholder "3"; it is fixed when the editor opens and does not follow the
    // row if the table changes.
    editor->setPlaceholderText(QString::number(index.row()));
    return editor;
}

void CItemDeviceNameDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // An editor of another type is left untouched.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void CItemDeviceNameDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void CItemDeviceNameDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
