#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

// The motion region over a snapshot: a grid of cells (up to 36 x 36 held, the
// region dialogs use at most 32 x 32); a press toggles the cell under it and
// a drag toggles, once each, the cells of the rectangle from the pressed
// cell to the cell under the pointer. Unselected cells are shaded, selected
// ones show the picture through a white frame. GUI thread only.
class CMotionDetectArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Room = 36;

    CMotionDetectArea(QWidget *parent, int nWidth, int nHeight);

    void setPicture(const QString &path);
    // 1 after taking the size (both 1 to 36), 0 changing nothing otherwise.
    int setGridSize(short nRows, short nCols);
    void setCellValue(int nRow, int nCol, int nValue);
    int cellValue(int nRow, int nCol) const;
    int rows() const { return m_rows; }
    int columns() const { return m_cols; }
    // The cell rectangle of row i, column j (the last row and column take
    // the remainders).
    QRect cellRect(int row, int col) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    virtual void drawCells(QPainter &p);
    // The drag reached the cell (row, col) from the pressed cell.
    virtual void dragTo(int row, int col);
    int hitRow(int y) const;
    int hitCol(int x) const;

    QString m_picturePath;
    int m_cols = 16;
    int m_rows = 12;
    int m_cells[Room][Room] = {};
    unsigned char m_armed[Room][Room] = {};
    int m_cellHeight = 0;
    int m_cellWidth = 0;
    int m_gridHeight = 0;
    int m_gridWidth = 0;
    int m_pressedRow = -1;
    int m_pressedCol = -1;
    QRect m_hitRect;
    QPixmap m_picture;
    QPoint m_last;
};
