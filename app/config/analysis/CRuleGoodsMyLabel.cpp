#include "CRuleGoodsMyLabel.h"

CRuleGoodsMyLabel::CRuleGoodsMyLabel(QWidget *parent) : CRegulationPaintMyLabel(parent)
{
    setMarksShown(false);
}

void CRuleGoodsMyLabel::setPaintData(const QString &path, const QRect &geometry, const char *region)
{
    if (!region) {
        CRegulationPaintMyLabel::setPaintData(path, geometry, nullptr);
        return;
    }
    // The first 68 bytes of a region are laid out as a perimeter area rule
    // (count at 32, corners at 36): the drawing takes them as its polygon.
    QByteArray block(268, '\0');
    block.replace(int(Area), AreaSize, QByteArray(region, AreaSize));
    CRegulationPaintMyLabel::setPaintData(path, geometry, block.data());
}

QByteArray CRuleGoodsMyLabel::polygonBlock()
{
    return areaRule().mid(int(PolygonOffset), PolygonSize);
}
