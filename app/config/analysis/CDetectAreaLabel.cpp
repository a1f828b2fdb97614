/*
 * Shows a snapshot stretched to the label and lets the user drag one rectangle over it. Press,
 * move and release track the drag in label pixels in m_start and m_end; only the release turns
 * them into units, replaces m_area and emits areaDrawn(). Painting takes the drag's corners while
 * one runs and the stored area otherwise, so the stored area follows a resize of the label.
 */
#include "CDetectAreaLabel.h"

#include "RuleGeometry.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CDetectAreaLabel::CDetectAreaLabel(QWidget *parent) : QLabel(parent) {}

bool CDetectAreaLabel::setPicture(const QString &path)
{
    QPixmap picture;
    if (path.isEmpty() || !picture.load(path) || picture.width() <= 0 || picture.height() <= 0) {
        m_picture = QPixmap();
        m_scaled = QPixmap();
        update();
        return false;
    }
    m_picture = picture;
    // paintEvent() rebuilds the scaled copy only when its size differs, so without this a new
    // picture at the same label size would still show the old one.
    m_scaled = QPixmap();
    update();
    return true;
}

void CDetectAreaLabel::fitPictureToWidth(int width)
{
    if (m_picture.isNull() || width <= 0)
        return;
    // A picture of 1920 x 1080 at width 640 gets the height 360; fractions are cut off.
    setFixedSize(width, int(double(m_picture.height()) / m_picture.width() * width));
}

// Ends a running drag without areaDrawn(); the release that follows then leaves the new area
// alone.
void CDetectAreaLabel::setArea(const Area &area)
{
    m_area = area;
    m_dragging = false;
    update();
}

CDetectAreaLabel::Area CDetectAreaLabel::toArea(const QPointF &c1, const QPointF &c2, const QSize &size)
{
    const QPoint origin = RuleGeometry::toUnits(c1, size);
    // A drag from (300, 200) to (100, 50) on a label of 400 x 400 has the origin (6144, 4096) and
    // the extent (-4096, -3072).
    const QPoint extent = RuleGeometry::toUnits(c2 - c1, size);
    return Area{origin.x(), origin.y(), extent.x(), extent.y()};
}

void CDetectAreaLabel::toCorners(const Area &a, const QSize &size, QPointF *c1, QPointF *c2)
{
    *c1 = RuleGeometry::toPixels(a.x, a.y, size);
    *c2 = *c1 + RuleGeometry::toPixels(a.width, a.height, size);
}

QPointF CDetectAreaLabel::corner1() const
{
    QPointF a, b;
    toCorners(m_area, size(), &a, &b);
    return a;
}

QPointF CDetectAreaLabel::corner2() const
{
    QPointF a, b;
    toCorners(m_area, size(), &a, &b);
    return b;
}

QPointF CDetectAreaLabel::clampToWindow(const QPointF &p) const
{
    // The end of a drag stays inside the dialog, not inside the picture: an
    // area may reach past the picture's edges.
    const QRect w = window()->rect();
    // The bounds are in label coordinates: a label at (20, 45) in the window gets the lower bound
    // (-20, -45).
    const QPointF topLeft = mapFrom(window(), w.topLeft());
    const QPointF bottomRight = mapFrom(window(), w.bottomRight());
    return QPointF(qBound(topLeft.x(), p.x(), bottomRight.x()), qBound(topLeft.y(), p.y(), bottomRight.y()));
}

void CDetectAreaLabel::mousePressEvent(QMouseEvent *event)
{
    // The label is the picture: any press on it starts a drag.
    if (event->button() == Qt::LeftButton && !m_dragging) {
        m_dragging = true;
        m_moved = false;
        m_start = m_end = event->position();
        update();
    }
    event->accept();
}

void CDetectAreaLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QLabel::mouseMoveEvent(event);
    m_end = clampToWindow(event->position());
    m_moved = true;
    update();
}

void CDetectAreaLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return QLabel::mouseReleaseEvent(event);
    m_dragging = false;
    if (m_moved)
        m_end = clampToWindow(event->position());
    // Both directions must be short: 4 x 4 pixels is a click and keeps the old area, 3 x 40 is a
    // drag.
    const bool isClick = !m_moved || (std::abs(m_end.x() - m_start.x()) < MinimumDrag &&
                                      std::abs(m_end.y() - m_start.y()) < MinimumDrag);
    if (!isClick) {
        m_area = toArea(m_start, m_end, size());
        emit areaDrawn();
    }
    update();
}

void CDetectAreaLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    if (!m_picture.isNull()) {
        if (m_scaled.size() != size())
            m_scaled = m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        painter.drawPixmap(0, 0, m_scaled);
    }
    QPointF a, b;
    if (m_dragging) {
        if (!m_moved)
            return;
        a = m_start;
        b = m_end;
    } else {
        toCorners(m_area, size(), &a, &b);
    }
    if (a == b)
        return; // an empty area shows nothing
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    painter.setBrush(Qt::NoBrush);
    // normalized() is needed because the second corner may lie left of or above the first.
    painter.drawRect(QRectF(a, b).normalized());
}
