#pragma once

#include <QListWidgetItem>

// The item type of the drag list's right-click signal. It adds nothing to
// QListWidgetItem; the type only tells the list's own items from others.
class CMyListWidgetItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
};
