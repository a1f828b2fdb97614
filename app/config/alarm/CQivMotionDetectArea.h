#pragma once

#include "CMotionDetectArea.h"

// The humanoid variant of the region grid: a drag selects exactly the
// rectangle from the pressed cell to the cell under the pointer, drawn as
// one red frame over the picture.
class CQivMotionDetectArea : public CMotionDetectArea
{
    Q_OBJECT
public:
    CQivMotionDetectArea(QWidget *parent, int nWidth, int nHeight) : CMotionDetectArea(parent, nWidth, nHeight) {}

    // The frame drawn last: origin at the first selected cell in row order,
    // as wide as the selected cells of its row and as high as those of its
    // column; empty without a selection.
    QRect selectionFrame() const;

protected:
    void drawCells(QPainter &p) override;
    void dragTo(int row, int col) override;
};
