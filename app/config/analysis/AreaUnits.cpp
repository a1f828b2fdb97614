/*
 * Scales corner and size separately through RuleGeometry and shifts only the corner by the
 * picture's origin.
 */
#include "AreaUnits.h"

#include "RuleGeometry.h"

QRect AreaUnits::toPixels(const QRect &units, const QRect &picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return QRect();
    // For a picture of 800 x 600 at (10, 40), units (2048, 4096, 4096, 2048) give the corner (200,
    // 300) and the size 400 x 150, so the result starts at (210, 340).
    const QPointF corner = RuleGeometry::toPixels(units.x(), units.y(), picture.size());
    const QPointF size = RuleGeometry::toPixels(units.width(), units.height(), picture.size());
    return QRect(picture.topLeft() + corner.toPoint(), QSize(qRound(size.x()), qRound(size.y())));
}

QRect AreaUnits::toUnits(const QRect &pixels, const QRect &picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return QRect();
    const QPoint corner = RuleGeometry::toUnits(pixels.topLeft() - picture.topLeft(), picture.size());
    const QPoint size = RuleGeometry::toUnits(QPointF(pixels.width(), pixels.height()), picture.size());
    return QRect(corner, QSize(size.x(), size.y()));
}

QRect AreaUnits::kept(const QRect &stored, const QRect &placed, const QRect &pixels, const QRect &picture)
{
    const QRect drawn = toUnits(pixels, picture);
    // Corner and size are judged apart, so a plain move still keeps the stored width and height.
    const QPoint corner = pixels.topLeft() == placed.topLeft() ? stored.topLeft() : drawn.topLeft();
    const QSize size = pixels.size() == placed.size() ? stored.size() : drawn.size();
    return QRect(corner, size);
}
