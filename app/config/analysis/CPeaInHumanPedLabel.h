#pragma once

#include "CRegulationPaintMyLabel.h"

// The drawing of the humanoid rule editor, the twin of the perimeter drawing
// with the same units, handles, clamps and drags. It is handed the humanoid
// rule record from its rule enable on (record offset 20): the kind at 4, the
// 76-byte line rule at 8 (endpoints first, direction at 8 of it: 0 left, 1
// right, 2 both) and the 104-byte area rule at 84 (count, corners, direction
// at 36 of it: 0 right, 1 left, 2 both). A kind other than tripwire or area
// loads no shape. The tripwire's start is dotted green, its end red.
class CPeaInHumanPedLabel : public CRegulationPaintMyLabel
{
    Q_OBJECT
public:
    // Offsets inside the block handed to setPaintData.
    static constexpr size_t Kind = 4, HumanLine = 8, HumanArea = 84;
    static constexpr int HumanLineSize = 76, HumanAreaSize = 104;
    // Offsets inside the copies.
    static constexpr size_t LineDirection = 8, HumanAreaDirection = 36;

    explicit CPeaInHumanPedLabel(QWidget *parent = nullptr);

protected:
    int chooseMode(ConfigRecord &block) const override;
    Marks lineMarks() const override;
    Marks areaMarks() const override;
    bool lineGrabbable() const override { return true; }
    void paintOver(QPainter &painter) const override;
};
