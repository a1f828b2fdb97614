#pragma once

#include <QSortFilterProxyModel>

// Rows that match the filter on the display text; a parent row is shown only
// when it matches itself.
class CMyFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit CMyFilterProxyModel(QObject *parent = nullptr) : QSortFilterProxyModel(parent)
    {
        setRecursiveFilteringEnabled(false);
    }
};
