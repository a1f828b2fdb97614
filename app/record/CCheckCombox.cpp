/*
 * Keeps the tick state of a combo box inside each item's data string and mirrors it in the item's
 * icon. Clicks on the icon strip, in the closed box or in the open list, go through toggleItem,
 * which rewrites that one item. When the toggled item is the select-all entry, a signal carries
 * its new state to the slot that rewrites the others.
 */
#include "CCheckCombox.h"

#include "CSkinManager.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QMouseEvent>

namespace {

// The skin path is read at each call, so an item takes the skin in force when its state was last
// set.
QIcon stateIcon(bool checked)
{
    return QIcon((checked ? QStringLiteral("%1/icons/check.png") : QStringLiteral("%1/icons/uncheck.png"))
                     .arg(CSkinManager::skinPath()));
}

// Numbers 3 and 1 with a tick give "3:1:1"; the select-all entry without one gives "-100:-100:0".
QString packData(const QString &first, const QString &second, bool checked)
{
    return QStringLiteral("%1:%2:%3").arg(first, second, checked ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

CCheckCombox::CCheckCombox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &CCheckCombox::checkedStateChange, this, &CCheckCombox::onCheckedStateChange);
}

void CCheckCombox::addCheckItem(const QString &text, bool checked, int first, int second)
{
    addItem(stateIcon(checked), text, packData(QString::number(first), QString::number(second), checked));
}

// Rewrites icon and data together so the two can't disagree; the first two parts are carried over
// unchanged. It checks no range and emits nothing, which lets the select-all slot call it without
// starting another round.
void CCheckCombox::setState(int index, bool checked)
{
    const QStringList parts = itemData(index).toString().split(QLatin1Char(':'));
    setItemIcon(index, stateIcon(checked));
    setItemData(index, packData(parts.value(0), parts.value(1), checked));
}

// Emits no signal, so setting the select-all entry this way leaves the other items as they are.
void CCheckCombox::setItemChecked(int index, bool checked)
{
    if (index < 0 || index >= count())
        return;
    setState(index, checked);
}

bool CCheckCombox::isItemChecked(int index) const
{
    return itemData(index).toString().split(QLatin1Char(':')).value(2).toInt() != 0;
}

bool CCheckCombox::isSelectAll(int index) const
{
    const QStringList parts = itemData(index).toString().split(QLatin1Char(':'));
    return parts.value(0) == QLatin1String("-100") && parts.value(1) == QLatin1String("-100");
}

void CCheckCombox::toggleItem(int index)
{
    if (index < 0 || index >= count())
        return;
    const bool checked = !isItemChecked(index);
    setState(index, checked);
    // Emitted after the item itself is updated, because the slot skips select-all entries.
    if (isSelectAll(index))
        emit checkedStateChange(index, checked);
}

void CCheckCombox::onCheckedStateChange(int, bool bChecked)
{
    for (int i = 0; i < count(); ++i) {
        if (!isSelectAll(i))
            setState(i, bChecked);
    }
}

void CCheckCombox::mousePressEvent(QMouseEvent *event)
{
    // A press on the icon strip flips the current item and never reaches the base class, so the
    // list stays closed.
    if (event->position().x() <= iconSize().width()) {
        toggleItem(currentIndex());
        return;
    }
    QComboBox::mousePressEvent(event);
}

void CCheckCombox::hidePopup()
{
    // The cursor is measured against the box, not the list. Over the icon strip the item is
    // flipped and the base call left out, which keeps the list open for further ticks. With no
    // current item the row is -1, which toggleItem refuses.
    const int x = mapFromGlobal(QCursor::pos()).x();
    if (x >= 0 && x <= iconSize().width() && view()->isVisible()) {
        toggleItem(view()->currentIndex().row());
        return;
    }
    QComboBox::hidePopup();
}
