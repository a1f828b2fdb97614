/*
 * Overlays a child QTableView on the left edge of the table and keeps the two in step.
 * setTableModel() creates the overlay once, shares model and selection with it, and links headers
 * and scroll bars. layoutFrozenView() then copies row heights and geometry, and runs again on
 * show, resize, row insertion and a width change of column 0. Until setTableModel() has run there
 * is no overlay, so the other methods check m_frozen.
 */
#include "FreezeTableWidget.h"

#include <QHeaderView>
#include <QScrollBar>

FreezeTableWidget::FreezeTableWidget(QWidget *parent, int, bool) : QTableView(parent) {}

FreezeTableWidget::~FreezeTableWidget()
{
    delete m_frozen;
}

void FreezeTableWidget::setTableModel(QAbstractItemModel *model, bool connectSignals)
{
    setModel(model);
    if (!m_frozen)
        m_frozen = new QTableView(this);
    m_frozen->setModel(model);
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_frozen->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keeps the overlay above the table's viewport, which would otherwise paint over it.
    viewport()->stackUnder(m_frozen);
    m_frozen->setObjectName(QStringLiteral("TableFrozen"));
    // setModel() gives the overlay a selection model of its own. It is replaced by the table's, so
    // that a row selected in one view is selected in both, and then deleted, as the view does not
    // do that itself. The comparison spares the shared one when the same model is set again.
    QItemSelectionModel *own = m_frozen->selectionModel();
    m_frozen->setSelectionModel(selectionModel());
    if (own && own != selectionModel())
        own->deleteLater();
    const int columns = model ? model->columnCount() : 0;
    for (int c = 1; c < columns; ++c)
        m_frozen->setColumnHidden(c, true);
    m_frozen->setColumnWidth(0, columnWidth(0));
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->show();

    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    layoutFrozenView();
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);

    if (!connectSignals)
        return;
    // A second call replaces the links of the first instead of doubling them.
    for (const QMetaObject::Connection &c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_links << connect(horizontalHeader(), &QHeaderView::sectionResized, this, &FreezeTableWidget::updateSectionWidth);
    m_links << connect(verticalHeader(), &QHeaderView::sectionResized, this, &FreezeTableWidget::updateSectionHeight);
    // The two scroll bars drive each other; this ends by itself because setValue() emits nothing
    // when the value is unchanged.
    m_links << connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
                       &QScrollBar::setValue);
    m_links << connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
                       &QScrollBar::setValue);
    m_links << connect(horizontalHeader(), &QHeaderView::sectionClicked, m_frozen, [this](int column) {
        m_frozen->sortByColumn(column, m_frozen->horizontalHeader()->sortIndicatorOrder());
    });
    if (model)
        m_links << connect(model, &QAbstractItemModel::rowsInserted, this, &FreezeTableWidget::updateRowHeight);
}

void FreezeTableWidget::layoutFrozenView()
{
    if (!m_frozen)
        return;
    m_frozen->move(0, 0);
    if (QAbstractItemModel *m = model()) {
        const int rows = m->rowCount();
        // Copies the height of every row, so the cost of each call grows with the row count.
        for (int i = 0; i < rows; ++i)
            m_frozen->setRowHeight(i, rowHeight(i));
    }
    // Starts right of the row header and inside the frame, and includes the column header's height
    // so that both headers line up. A row header 30 wide and a frame of 1 put it at x = 31, y = 1.
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                          viewport()->height() + horizontalHeader()->height());
}

void FreezeTableWidget::updateSectionWidth(int logicalIndex, int, int newSize)
{
    if (!m_frozen || logicalIndex != 0)
        return;
    m_frozen->setColumnWidth(0, newSize);
    layoutFrozenView();
}

void FreezeTableWidget::updateSectionHeight(int logicalIndex, int, int newSize)
{
    if (m_frozen)
        m_frozen->setRowHeight(logicalIndex, newSize);
}

void FreezeTableWidget::updateRowHeight(const QModelIndex &, int, int)
{
    layoutFrozenView();
}

QModelIndex FreezeTableWidget::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // The base class may leave the new cell partly beneath the overlay. With a frozen width of
    // 100, a cell at x = 60 and the scroll bar at 200, the bar goes to 160 and the cell lands at
    // 100, just clear of it.
    if (m_frozen && cursorAction == MoveLeft && current.column() > 0) {
        const int left = visualRect(current).topLeft().x();
        const int frozenWidth = m_frozen->columnWidth(0);
        if (left < frozenWidth)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth);
    }
    return current;
}

void FreezeTableWidget::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Column 0 needs no sideways scrolling, as the overlay keeps it in view; an invalid index has
    // column -1 and stops here too.
    if (index.column() > 0)
        QTableView::scrollTo(index, hint);
}

void FreezeTableWidget::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    layoutFrozenView();
}

void FreezeTableWidget::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so that the overlay is sized from the updated viewport.
    QTableView::resizeEvent(event);
    layoutFrozenView();
}
