/*
 * Lets a cell choose its group from a combo box. Each opening reads the group list afresh, and
 * every entry carries its id as user data beside the shown text. The current entry is found by the
 * cell's text, while accepting writes both text and id.
 */
#include "CItemCBGroupDelegate.h"

#include "CModelManager.h"
#include "FixedText.h"
#include "GroupListReader.h"

#include <QComboBox>

QWidget *CItemCBGroupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QComboBox(parent);
    GroupListReader list;
    list.read();
    for (int i = 0; i < list.count; ++i) {
        const Halvo_DeviceGroupInfo &g = list.groups[size_t(i)];
        // Id 0 gets a translated label in place of its stored name.
        box->addItem(g.ID == 0 ? tr("Default Group") : FixedText::read(g.Name), g.ID);
    }
    return box;
}

void CItemCBGroupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // findText gives -1 when no entry matches exactly, and the box then shows no selection.
    if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setCurrentIndex(
            box->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CItemCBGroupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return;
    model->setData(index, box->currentText(), Qt::EditRole);
    // The id goes under its own role, so readers need not look it up again by name.
    model->setData(index, box->currentData(Qt::UserRole).toInt(), DeviceRole::Group);
}

void CItemCBGroupDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
