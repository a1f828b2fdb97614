/*
 * Replaces the base grid's toggling drag with a rectangle that follows the pointer, and its
 * shading with one frame worked out from the selected cells at each paint.
 */
#include "CQivMotionDetectArea.h"

#include <QPainter>

#include <algorithm>

QRect CQivMotionDetectArea::selectionFrame() const
{
    for (int i = 0; i < m_rows; ++i) {
        for (int j = 0; j < m_cols; ++j) {
            if (!m_cells[i][j])
                continue;
            // For rows 2 to 4 and columns 3 to 5 of 10-pixel cells the first cell is (2, 3), so
            // the frame starts at x 30, y 20 and is 30 by 30.
            int width = 0, height = 0;
            for (int c = 0; c < m_cols; ++c)
                if (m_cells[i][c])
                    width += cellRect(i, c).width();
            for (int r = 0; r < m_rows; ++r)
                if (m_cells[r][j])
                    height += cellRect(r, j).height();
            const QRect first = cellRect(i, j);
            return QRect(first.x(), first.y(), width, height);
        }
    }
    return QRect(0, 0, 0, 0);
}

void CQivMotionDetectArea::drawCells(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, 2));
    p.drawRect(selectionFrame());
}

void CQivMotionDetectArea::dragTo(int row, int col)
{
    // Clearing first lets the rectangle shrink as well as grow during a drag.
    for (auto &r : m_cells)
        std::fill(std::begin(r), std::end(r), 0);
    for (int i = std::min(m_pressedRow, row); i <= std::max(m_pressedRow, row); ++i)
        for (int j = std::min(m_pressedCol, col); j <= std::max(m_pressedCol, col); ++j)
            m_cells[i][j] = 1;
}
