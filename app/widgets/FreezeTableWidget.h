#pragma once

#include <QMetaObject>
#include <QTableView>
#include <QVector>

// A table whose first column stays in place while the others scroll sideways:
// a second view over the left edge shows the same model and selection with
// only column 0, and follows the table's row heights, column-0 width and
// vertical scrolling. GUI thread only.
class FreezeTableWidget : public QTableView
{
    Q_OBJECT
public:
    FreezeTableWidget(QWidget *parent, int = 0, bool = true);
    ~FreezeTableWidget() override;

    virtual void setTableModel(QAbstractItemModel *model, bool connectSignals);
    void layoutFrozenView();
    QTableView *frozenView() const { return m_frozen; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private slots:
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void updateSectionHeight(int logicalIndex, int oldSize, int newSize);
    void updateRowHeight(const QModelIndex &parent, int first, int last);

private:
    QTableView *m_frozen = nullptr;
    QVector<QMetaObject::Connection> m_links;
};
