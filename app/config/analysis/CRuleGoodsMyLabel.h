#pragma once

#include "CRegulationPaintMyLabel.h"

// The drawing of the object rule editor: one polygon of up to 8 corners over
// the snapshot, without direction marks, exchanged as the 40-byte polygon
// block of an object region (bytes 28 to 67: a word carried unchanged, the
// corner count, the corners). Units, handles, clamps and drags are those of
// the perimeter drawing.
class CRuleGoodsMyLabel : public CRegulationPaintMyLabel
{
public:
    static constexpr int RegionSize = 740;
    static constexpr size_t PolygonOffset = 28;
    static constexpr int PolygonSize = 40;

    explicit CRuleGoodsMyLabel(QWidget *parent = nullptr);

    // Starts the drawing afresh from an object region (nothing for null).
    void setPaintData(const QString &path, const QRect &geometry, const char *region);
    // The polygon block, refreshed from the drawing.
    QByteArray polygonBlock();
};
