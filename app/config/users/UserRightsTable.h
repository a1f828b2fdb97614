#pragma once

#include <QStringList>

class QStandardItemModel;
class QTableView;

// The rights table of the user and group dialogs: a number column whose
// cells carry the tick, and the right's display text, one row per right.
class UserRightsTable
{
public:
    // The model ("No.", "Authority", translated in context) shown in view:
    // read only, whole-row single selection, columns 70 and 300 wide, the
    // last stretching, no vertical header.
    static QStandardItemModel *setUp(QTableView *view, const char *context);
    // Replaces the rows by one per display text, each with tick.
    static void fill(QStandardItemModel *model, const QStringList &display, bool ticked);
    static void setAllTicked(QStandardItemModel *model, bool ticked);
    static void setTicked(QStandardItemModel *model, int row, bool ticked);
    static bool isTicked(const QStandardItemModel *model, int row);
    // The ticked rows, top to bottom.
    static QList<int> tickedRows(const QStandardItemModel *model);
};
