/*
 * Opens the address editor over a cell, fills it from the row's data roles and passes its ipSaved
 * signal on as the delegate's own.
 */
#include "CItemModifyIPDelegate.h"

#include "CModelManager.h"
#include "CModifyIPWidget.h"

QWidget *CItemModifyIPDelegate::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new CModifyIPWidget(qobject_cast<QWidget *>(parent()));
    connect(editor, &CModifyIPWidget::ipSaved, this, &CItemModifyIPDelegate::ipSaved);
    return editor;
}

void CItemModifyIPDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *widget = qobject_cast<CModifyIPWidget *>(editor);
    if (!widget)
        return;
    widget->setRow(index.row());
    // Joins two of the row's values, so "a" and "b" give "a_b"; the two-argument arg() fills both
    // in one pass, so a percent sign in the first is not expanded again.
    widget->setDeviceKey(QStringLiteral("%1_%2").arg(index.data(DeviceRole::role(12)).toString(),
                                                     index.data(DeviceRole::role(13)).toString()));
    widget->setIP(index.data(DeviceRole::role(10)).toString());
    widget->setPort(index.data(DeviceRole::role(11)).toInt());
    widget->setSubMask(index.data(DeviceRole::role(34)).toString());
    widget->setGateway(index.data(DeviceRole::role(35)).toString());
}

// Left empty on purpose: the base version would write the editor's user property into the cell.
void CItemModifyIPDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

void CItemModifyIPDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                 const QModelIndex &) const
{
    const QRect cell = option.rect;
    // Centres the editor on the cell: left 200 and width 100 give 200 - 70 / 2 = 165, so 165 to
    // 335 around the middle, 250.
    editor->setGeometry(cell.left() - (EditorWidth - cell.width()) / 2, cell.top(), EditorWidth, EditorHeight);
}

// The view listens to closeEditor and then takes the editor down.
void CItemModifyIPDelegate::onCloseEditor(QWidget *editor)
{
    emit closeEditor(editor);
}
