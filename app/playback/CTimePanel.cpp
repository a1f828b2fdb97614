/*
 * Stacks the time scale over a two-column tree whose second column holds one timeline widget per
 * row, and turns mouse input on both into pan, zoom, hover and click. The mouse goes to these
 * children and not to the panel, so the panel watches them through eventFilter and asks the axle
 * for the time at a pixel. A row number indexes m_items, m_titles and the tree's top-level items
 * alike, which is why addRow extends the three together.
 */
#include "CTimePanel.h"

#include "CSkinManager.h"
#include "CTimeAxle.h"
#include "CTimePanelItem.h"

#include <QEnterEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {
constexpr int DefaultRows = 4;
} // namespace

CTimePanel::CTimePanel(QObject *) : QFrame(nullptr)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_axle = new CTimeAxle(this);
    m_axle->installEventFilter(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName("TimeLinePanel");
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIndentation(0);
    m_list->setHeaderHidden(true);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnCount(2);
    m_list->setColumnWidth(0, TitleWidth);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->horizontalScrollBar()->setObjectName("HorizontalScrollBar");
    m_list->verticalScrollBar()->setObjectName("VerticalScrollBar");
    for (int i = 0; i < DefaultRows; ++i)
        addRow();
    // Done before the connect below, so onCurrentChuanged does not run for it.
    setCurrentRow(0);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CTimePanel::onCurrentChuanged);
}

void CTimePanel::addRow(const QString &title)
{
    // A null title asks for a numbered one, such as (1) for the first row; a title that is empty
    // but not null stays empty.
    const QString text = title.isNull() ? tr("(%1)").arg(rowCount() + 1) : title;
    auto *treeItem = new QTreeWidgetItem;
    treeItem->setText(0, text);
    treeItem->setTextAlignment(0, Qt::AlignCenter);
    auto *item = new CTimePanelItem;
    item->setObjectName(text);
    item->setAxle(m_axle);
    // rowCount() counts m_items, which gets the new item only further down, so here it is still
    // the index of the new row.
    item->setRow(rowCount());
    // Without tracking, moves arrive only while a button is down, and the hover line and time
    // would stand still.
    item->setMouseTracking(true);
    item->installEventFilter(this);
    m_list->addTopLevelItem(treeItem);
    // The tree must already hold treeItem at this point. It takes ownership of the widget; m_items
    // only refers to it.
    m_list->setItemWidget(treeItem, 1, item);
    m_items.append(item);
    m_titles.append(text);
}

void CTimePanel::addRows(const QStringList &titles)
{
    for (const QString &t : titles)
        addRow(t);
}

int CTimePanel::currentRow() const
{
    QTreeWidgetItem *current = m_list->currentItem();
    return current ? m_list->indexOfTopLevelItem(current) : -1;
}

CTimePanelItem *CTimePanel::item(int row) const
{
    return validRow(row) ? m_items[row] : nullptr;
}

void CTimePanel::setRowTitle(int row, const QString &text)
{
    if (!validRow(row))
        return;
    // Built from the stored title and not from the shown text, so repeated calls replace the
    // addition: (1) with Demo DVR-3 gives (1) Demo DVR-3, and an empty text brings back (1).
    m_list->topLevelItem(row)->setText(0, text.isEmpty() ? m_titles[row] : tr("%1 %2").arg(m_titles[row], text));
}

QString CTimePanel::rowTitle(int row) const
{
    return validRow(row) ? m_list->topLevelItem(row)->text(0) : QString();
}

void CTimePanel::setDate(int julianDay)
{
    m_axle->setDate(QDate::fromJulianDay(julianDay));
    // The rows take their positions from the axle while painting, so a changed date shows in them
    // only after a repaint.
    repaintRows();
}

// A row out of range, such as the -1 passed by clear(), stands for the whole panel. That also
// resets the titles, while clearing a single row leaves its title alone.
void CTimePanel::clear(int row)
{
    if (validRow(row)) {
        m_items[row]->clear();
        return;
    }
    for (int i = 0; i < rowCount(); ++i) {
        m_list->topLevelItem(i)->setText(0, m_titles[i]);
        m_items[i]->clear();
    }
}

void CTimePanel::clear()
{
    clear(-1);
}

void CTimePanel::addTime(int row, QDateTime start, QDateTime end, QColor colour)
{
    if (!validRow(row))
        return;
    m_items[row]->addTime(start, end, colour);
    // The item's addTime only stores the segment, unlike its clear and setCurrentTime, which
    // request the repaint themselves.
    m_items[row]->update();
}

void CTimePanel::clearHighlight(int row)
{
    if (validRow(row))
        m_items[row]->clearHighlight();
}

void CTimePanel::clearHighlight()
{
    clearHighlight(-1);
}

void CTimePanel::addHighlight(int row, QDateTime start, QDateTime end)
{
    if (validRow(row))
        m_items[row]->addHighlight(start, end);
}

void CTimePanel::setCurrentTime(int row, QDateTime time)
{
    if (validRow(row))
        m_items[row]->setCurrentTime(time);
}

void CTimePanel::setCurrentRow(int row)
{
    // topLevelItem gives null for a row out of range, which leaves the selection as it is.
    if (QTreeWidgetItem *treeItem = m_list->topLevelItem(row))
        m_list->setCurrentItem(treeItem);
}

void CTimePanel::onCurrentChuanged(QTreeWidgetItem *item)
{
    if (item)
        emit currentRowChanged(m_list->indexOfTopLevelItem(item));
}

void CTimePanel::repaintRows()
{
    for (CTimePanelItem *i : m_items)
        i->update();
    update();
}

// Sees the events of the axle and the rows before they do. The wheel is consumed here, as it could
// also scroll the list; the other events go on to the child.
bool CTimePanel::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        m_hover = e->position().toPoint();
        const int dx = m_hover.x() - m_last.x();
        // A signed sum since the press: moves of +3 and -2 make 1, which is still a click.
        m_drag += dx;
        // Moved along with each event, so that pan gets just the step since the previous one.
        m_last = m_hover;
        if (e->buttons() == Qt::LeftButton)
            m_axle->pan(dx);
        m_hoverText = m_axle->timeAtX(m_hover.x()).toString("hh:mm:ss");
        repaintRows();
        break;
    }
    case QEvent::MouseButtonDblClick:
        // The second click of a double-click lands where the first one
        // already started the playbacks: starting them again would open
        // every window twice.
        m_secondClick = true;
        // The second press must also restart the drag measurement.
        [[fallthrough]];
    case QEvent::MouseButtonPress:
        m_last = static_cast<QMouseEvent *>(event)->position().toPoint();
        m_drag = 0;
        break;
    // A release over the axle emits nothing, since the axle is not a CTimePanelItem.
    case QEvent::MouseButtonRelease:
        // Reading the flag also resets it, so just the release that ends the double-click is
        // dropped and the next click counts again.
        if (std::exchange(m_secondClick, false))
            break;
        // The time under the release itself: a click need not move first.
        if (std::fabs(m_drag) < ClickDistance)
            if (auto *row = qobject_cast<CTimePanelItem *>(watched))
                emit currentTimeChanged(row->row(),
                                        m_axle->timeAtX(static_cast<QMouseEvent *>(event)->position().toPoint().x()));
        break;
    case QEvent::Wheel: {
        auto *e = static_cast<QWheelEvent *>(event);
        // The delta comes in eighths of a degree: a usual notch of 120 gives 15 and zooms out, one
        // of -120 gives -15 and zooms in.
        if (e->angleDelta().y() / 8 < 1)
            m_axle->zoomIn();
        else
            m_axle->zoomOut();
        // Zooming changes the time under a resting mouse, so the text is renewed without a move.
        m_hoverText = m_axle->timeAtX(m_hover.x()).toString("hh:mm:ss");
        repaintRows();
        return true;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void CTimePanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int titles = m_list->columnWidth(0);
    // The axle begins where the title column ends, so that its pixels line up with the timelines
    // below.
    m_axle->setGeometry(titles, 0, width() - titles, AxleHeight);
    m_list->setGeometry(0, AxleHeight, width(), height() - AxleHeight);
}

void CTimePanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(1, 1, width(), 16), CSkinManager::getColor(13));
    painter.setPen(CSkinManager::getColor(5));
    painter.drawLine(0, AxleHeight, width(), AxleHeight);
    if (!m_hovering)
        return;
    QPen pen(Qt::white);
    pen.setStyle(Qt::DashDotLine);
    painter.setPen(pen);
    // m_hover is in the coordinates of a child; the title column's width turns it into the
    // panel's.
    const int x = m_hover.x() + m_list->columnWidth(0);
    // With a title column of 190 pixels the text starts 63 pixels left of the line.
    painter.drawText(m_hover.x() + 127, AxleHeight, m_hoverText);
    painter.drawLine(x, AxleHeight, x, height());
}

void CTimePanel::enterEvent(QEnterEvent *event)
{
    QFrame::enterEvent(event);
    // No update is needed here: the first move repaints through eventFilter.
    m_hovering = true;
}

void CTimePanel::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    m_hovering = false;
    update();
}
