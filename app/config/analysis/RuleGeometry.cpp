#include "RuleGeometry.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int PolygonRadius = 150;

} // namespace

RuleGeometry::Mark RuleGeometry::directionMark(const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length = std::hypot(dx, dy);
    Mark m;
    const QPointF c = (a + b) / 2;
    if (length == 0) {
        m.tail = m.tip = m.barbA = m.barbB = c;
        return m;
    }
    const QPointF n(-dy / length, dx / length);
    const QPointF u(dx / length, dy / length);
    m.tail = c - 15 * n;
    m.tip = c + 15 * n;
    m.barbA = c + 5 * n + 10 * u;
    m.barbB = c + 5 * n - 10 * u;
    return m;
}

int RuleGeometry::distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double ax = std::trunc(a.x()), ay = std::trunc(a.y());
    const double bx = std::trunc(b.x()), by = std::trunc(b.y());
    const double px = std::trunc(p.x()), py = std::trunc(p.y());
    const double ex = bx - ax, ey = by - ay;
    const double len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? ((px - ax) * ex + (py - ay) * ey) / len2 : 0;
    if (t <= 0)
        return int(std::hypot(px - ax, py - ay));
    if (t >= 1)
        return int(std::hypot(px - bx, py - by));
    // Across the segment: the parallelogram's height, exact for whole pixels.
    return int(std::abs(ex * (ay - py) - (ax - px) * ey) / std::sqrt(len2));
}

QPointF RuleGeometry::clampCursor(const QPointF &p, const QSize &size)
{
    QPointF c = p;
    if (c.x() < 0)
        c.setX(4);
    if (c.y() < 0)
        c.setY(4);
    if (c.x() > size.width())
        c.setX(size.width() - 4);
    if (c.y() > size.height())
        c.setY(size.height() - 4);
    return c;
}

bool RuleGeometry::insideDrawArea(const QPointF &q, const QSize &size)
{
    return q.x() >= 0 && q.y() >= 0 && q.x() <= size.width() && q.y() <= size.height();
}

QPointF RuleGeometry::toPixels(int x, int y, const QSize &size)
{
    return QPointF(double(x) * size.width() / Units, double(y) * size.height() / Units);
}

QPoint RuleGeometry::toUnits(const QPointF &p, const QSize &size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QPoint();
    return QPoint(int(std::lround(p.x() * Units / size.width())), int(std::lround(p.y() * Units / size.height())));
}

QList<QPoint> RuleGeometry::regularPolygon(int n, int base, const QSize &size)
{
    QList<QPoint> corners;
    if (n < 3)
        return corners;
    const int step = 360 / n;
    const int start = base - ((n - 2) * 180 / n) / 2;
    const QPointF centre(size.width() / 2, size.height() / 2);
    for (int i = 0; i < n; ++i) {
        const double a = (step * i + start) * Pi / 180;
        corners << toUnits(centre + PolygonRadius * QPointF(std::cos(a), std::sin(a)), size);
    }
    return corners;
}
