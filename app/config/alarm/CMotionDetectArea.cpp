/*
 * Keeps a grid of cells over a picture and edits it with the mouse. A press toggles one cell and
 * arms the others, each drag step hands the cell under the pointer to dragTo(), and painting draws
 * the picture first and drawCells() over it. Derived grids can replace dragTo() and drawCells()
 * and share the cells, the pressed cell and the hit tests.
 */
#include "CMotionDetectArea.h"

#include "CSkinManager.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CMotionDetectArea::CMotionDetectArea(QWidget *parent, int nWidth, int nHeight) : QWidget(parent)
{
    resize(nWidth, nHeight);
    m_hitRect = geometry();
    m_gridWidth = nWidth;
    m_gridHeight = nHeight;
    m_cellWidth = nWidth / m_cols;
    m_cellHeight = nHeight / m_rows;
}

void CMotionDetectArea::setPicture(const QString &path)
{
    m_picturePath = path;
    m_picture.load(path);
    update();
}

int CMotionDetectArea::setGridSize(short nRows, short nCols)
{
    // Refusing counts below 1 also keeps the divisions below from dividing by zero. The cell
    // values stay as they are, so a caller sets them after the size.
    if (nRows < 1 || nRows > Room || nCols < 1 || nCols > Room)
        return 0;
    m_rows = nRows;
    m_cols = nCols;
    m_gridHeight = height();
    m_gridWidth = width();
    m_cellHeight = m_gridHeight / m_rows;
    m_cellWidth = m_gridWidth / m_cols;
    return 1;
}

void CMotionDetectArea::setCellValue(int nRow, int nCol, int nValue)
{
    if (nRow >= 0 && nRow < Room && nCol >= 0 && nCol < Room)
        m_cells[nRow][nCol] = nValue;
}

int CMotionDetectArea::cellValue(int nRow, int nCol) const
{
    return nRow >= 0 && nRow < Room && nCol >= 0 && nCol < Room ? m_cells[nRow][nCol] : 0;
}

QRect CMotionDetectArea::cellRect(int i, int j) const
{
    // With 100 pixels over 16 columns each cell is 100 / 16 = 6 wide, and column 15 gets 100 - 15
    // * 6 = 10.
    const int w = j == m_cols - 1 ? m_gridWidth - j * m_cellWidth : m_cellWidth;
    const int h = i == m_rows - 1 ? m_gridHeight - i * m_cellHeight : m_cellHeight;
    return QRect(j * m_cellWidth, i * m_cellHeight, w, h);
}

// Both ends of a row count as inside and the search starts at the top, so with 10-pixel rows y =
// 10 gives row 0 and y = 11 row 1. Outside the grid the result is -1, to be tested before
// indexing.
int CMotionDetectArea::hitRow(int y) const
{
    const int step = m_hitRect.height() / m_rows;
    for (int i = 0; i < m_rows; ++i) {
        const int bottom = i == m_rows - 1 ? m_hitRect.height() : (i + 1) * step;
        if (y >= step * i && y <= bottom)
            return i;
    }
    return -1;
}

int CMotionDetectArea::hitCol(int x) const
{
    const int step = m_hitRect.width() / m_cols;
    for (int j = 0; j < m_cols; ++j) {
        const int right = j == m_cols - 1 ? m_hitRect.width() : (j + 1) * step;
        if (x >= step * j && x <= right)
            return j;
    }
    return -1;
}

void CMotionDetectArea::mousePressEvent(QMouseEvent *event)
{
    m_last = event->position().toPoint();
    m_pressedRow = hitRow(m_last.y());
    m_pressedCol = hitCol(m_last.x());
    const bool onCell = m_pressedRow >= 0 && m_pressedCol >= 0;
    if (onCell)
        m_cells[m_pressedRow][m_pressedCol] = m_cells[m_pressedRow][m_pressedCol] ? 0 : 1;
    for (auto &row : m_armed)
        std::fill(std::begin(row), std::end(row), 1);
    // The press has toggled its cell: the drag leaves it alone, so a press
    // toggles a cell once.
    if (onCell)
        m_armed[m_pressedRow][m_pressedCol] = 0;
}

void CMotionDetectArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // m_last moves only when this threshold is passed, so small moves add up: with cells 40 wide,
    // 40 pixels are ignored and the 41st counts.
    if (std::abs(pos.x() - m_last.x()) <= m_cellWidth && std::abs(pos.y() - m_last.y()) <= m_cellHeight) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_last = pos;
    const int row = hitRow(pos.y());
    const int col = hitCol(pos.x());
    if (row < 0 || col < 0 || m_pressedRow < 0 || m_pressedCol < 0)
        return;
    dragTo(row, col);
    repaint();
    QWidget::mouseMoveEvent(event);
}

void CMotionDetectArea::dragTo(int row, int col)
{
    // From (2, 3) to (4, 5) the rectangle holds nine cells and eight toggle, the pressed one being
    // disarmed. Moving back to (3, 4) changes nothing, as those cells stay disarmed until the next
    // press.
    for (int i = std::min(m_pressedRow, row); i <= std::max(m_pressedRow, row); ++i)
        for (int j = std::min(m_pressedCol, col); j <= std::max(m_pressedCol, col); ++j)
            if (m_armed[i][j]) {
                m_cells[i][j] = m_cells[i][j] ? 0 : 1;
                m_armed[i][j] = 0;
            }
}

void CMotionDetectArea::mouseReleaseEvent(QMouseEvent *event)
{
    // The press handler requests no repaint, so a click without a drag becomes visible here.
    repaint();
    QWidget::mouseReleaseEvent(event);
}

void CMotionDetectArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_picture.isNull())
        p.drawPixmap(QRect(0, 0, m_hitRect.width(), m_hitRect.height()), m_picture);
    drawCells(p);
}

void CMotionDetectArea::drawCells(QPainter &p)
{
    const QColor shade = CSkinManager::getColor(34);
    p.setPen(QPen(Qt::white, 3));
    for (int i = 0; i < m_rows; ++i) {
        for (int j = 0; j < m_cols; ++j) {
            const QRect cell = cellRect(i, j);
            if (m_cells[i][j]) {
                p.setBrush(Qt::NoBrush);
            } else {
                p.setBrush(shade);
            }
            p.drawRect(cell);
        }
    }
}
