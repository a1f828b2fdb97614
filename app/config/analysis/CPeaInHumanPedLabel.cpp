/*
 * Fits the shared line and area drawing to the humanoid rule: it gives the base class the offsets
 * of both shapes, picks the shape from the stored kind, and turns stored directions into marks.
 */
#include "CPeaInHumanPedLabel.h"

#include <QPainter>

namespace {

// The test for 2 comes first and holds for line and area alike; a value that is neither 2, forward
// nor backward gives no marks, so an unknown direction is not shown as a real one.
CRegulationPaintMyLabel::Marks marksOf(int direction, int forward, int backward)
{
    using Marks = CRegulationPaintMyLabel::Marks;
    if (direction == 2)
        return Marks::Both;
    return direction == forward ? Marks::Forward : direction == backward ? Marks::Backward : Marks::None;
}

} // namespace

CPeaInHumanPedLabel::CPeaInHumanPedLabel(QWidget *parent)
    : CRegulationPaintMyLabel(parent, Layout{HumanArea + HumanAreaSize, HumanLine, HumanLineSize, 0, 4, HumanArea,
                                             HumanAreaSize, HumanAreaDirection, 0, 4})
{
}

int CPeaInHumanPedLabel::chooseMode(ConfigRecord &block) const
{
    // A negative direction is rewritten in the block as 2, which marksOf() turns into Both. This
    // happens before the kind is looked at, so also for an area.
    if (block.int32(HumanLine + LineDirection) < 0)
        block.setInt32(HumanLine + LineDirection, 2);
    switch (block.int32(Kind)) {
    case 0:
        return LineMode;
    case 1:
        return AreaMode;
    default:
        return NoMode;
    }
}

CRegulationPaintMyLabel::Marks CPeaInHumanPedLabel::lineMarks() const
{
    // 0 "L" marks start to end, 1 "R" end to start.
    return marksOf(lineCopy().int32(LineDirection), 0, 1);
}

CRegulationPaintMyLabel::Marks CPeaInHumanPedLabel::areaMarks() const
{
    // 0 "R" marks the first edge along, 1 "L" against it.
    return marksOf(areaCopy().int32(HumanAreaDirection), 0, 1);
}

void CPeaInHumanPedLabel::paintOver(QPainter &painter) const
{
    if (mode() != LineMode)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::green, 2));
    painter.drawEllipse(vertex(0), 2, 2);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawEllipse(vertex(1), 2, 2);
}
