/*
 * Builds and drives a two-column table in which column 0 holds the running number and the tick,
 * and column 1 the display text. The methods keep no state of their own: the item model that setUp
 * hands out carries it all, so setUp comes first and its model goes to the other calls. Rows
 * follow the list given to fill, so a row number from tickedRows is also an index into that list.
 */
#include "UserRightsTable.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

QStandardItemModel *UserRightsTable::setUp(QTableView *view, const char *context)
{
    // The view is the model's parent and deletes it, so callers must not.
    auto *model = new QStandardItemModel(0, 2, view);
    model->setHorizontalHeaderLabels(
        {QCoreApplication::translate(context, "No."), QCoreApplication::translate(context, "Authority")});
    // The model goes in before the widths are set, since a header without columns ignores them.
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->setColumnWidth(0, 70);
    view->setColumnWidth(1, 300);
    view->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    view->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    return model;
}

void UserRightsTable::fill(QStandardItemModel *model, const QStringList &display, bool ticked)
{
    // Removing the rows keeps the header labels, which clear() would drop.
    model->removeRows(0, model->rowCount());
    for (int k = 0; k < display.size(); ++k) {
        auto *number = new QStandardItem(QString::number(k + 1));
        number->setTextAlignment(Qt::AlignCenter);
        number->setCheckable(true);
        number->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        auto *text = new QStandardItem(display[k]);
        text->setTextAlignment(Qt::AlignCenter);
        model->appendRow({number, text});
    }
}

void UserRightsTable::setAllTicked(QStandardItemModel *model, bool ticked)
{
    for (int row = 0; row < model->rowCount(); ++row)
        setTicked(model, row, ticked);
}

void UserRightsTable::setTicked(QStandardItemModel *model, int row, bool ticked)
{
    // A row outside the model gives no item and is passed over; isTicked reports such a row as not
    // ticked.
    if (QStandardItem *item = model->item(row, 0))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool UserRightsTable::isTicked(const QStandardItemModel *model, int row)
{
    const QStandardItem *item = model->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

QList<int> UserRightsTable::tickedRows(const QStandardItemModel *model)
{
    QList<int> rows;
    for (int row = 0; row < model->rowCount(); ++row)
        if (isTicked(model, row))
            rows.append(row);
    return rows;
}
