/*
 * Stacks title items and their pages in one vertical layout and switches which page is visible. A
 * press on an item arrives through its pressed signal at setCurrentItem, which closes the old
 * page, opens the new one and emits signals before and after the change.
 */
#include "CDrawerBox.h"

#include "CDrawerBoxItem.h"

#include <QVBoxLayout>

CDrawerBox::CDrawerBox(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CDrawerBox"));
    m_layout = new QVBoxLayout(this);
    m_layout->setAlignment(Qt::AlignTop);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

CDrawerBoxItem *CDrawerBox::addItem(const QString &text, QWidget *page)
{
    auto *item = new CDrawerBoxItem(text, page);
    item->setTextAlignment(m_alignment);
    m_layout->addWidget(item);
    m_items.append(item);
    if (page) {
        // The key is the item's index plus one, as the item is already appended: the second item
        // has index 1 and key 2. Items without a page get no entry.
        m_pages.insert(int(m_items.size()), page);
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_layout->addWidget(page);
        page->hide();
    }
    connect(item, &CDrawerBoxItem::pressed, this, qOverload<CDrawerBoxItem *>(&CDrawerBox::setCurrentItem));
    return item;
}

QSize CDrawerBox::sizeHint() const
{
    return QSize(200, 200);
}

void CDrawerBox::setCurrentItem(int index)
{
    if (index < 0) {
        if (m_currentItem)
            m_currentItem->setChecked(false);
        return;
    }
    if (index < m_items.size())
        setCurrentItem(m_items.at(index));
}

void CDrawerBox::setCurrentItem(CDrawerBoxItem *item)
{
    // An item that is not in this box, null included, is ignored.
    const int i = int(m_items.indexOf(item));
    if (i < 0)
        return;
    emit currentItemChanging(m_currentItem);
    emit currentItemChanging(i);
    if (m_currentItem)
        m_currentItem->setChecked(false);
    if (m_currentPage)
        m_currentPage->hide();
    m_currentItem = item;
    // Yields null for an item without a page, so selecting it just closes the open one.
    m_currentPage = m_pages.value(i + 1);
    item->setChecked(true);
    if (m_currentPage)
        m_currentPage->show();
    emit currentItemChanged(item);
    emit currentItemChanged(i);
}
