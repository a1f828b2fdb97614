/*
 * Draws a tripwire or polygon rule over a picture and lets the mouse drag single corners or the
 * whole shape. setPaintData copies one rule out of the caller's block and turns its points into
 * pixels in m_vertices; dragging then works on those pixels, not on the copies. lineRule() and
 * areaRule() convert the pixels back to units and write them into the copies, so a drag reaches
 * the rule when the owner asks for it. m_mode tells which copy is live, and m_geometry gives the
 * scale in both directions.
 */
#include "CRegulationPaintMyLabel.h"

#include "ConfigRecord.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

namespace {

// Half the side of a corner's square grab zone, in pixels: a corner at (100, 50) is caught from
// (85, 35) to (115, 65).
constexpr double HandleHalf = 15;
constexpr int GrabDistance = 4;

// The record works on the buffer of bytes, so what is set through it lands there. data() detaches
// a shared QByteArray first, which keeps a copy returned earlier by lineRule() or areaRule()
// unchanged by later writes.
ConfigRecord view(QByteArray &bytes)
{
    return ConfigRecord(bytes.data(), size_t(bytes.size()));
}

// The perimeter block: the tripwire rule at 88 and the area rule at 16.
const CRegulationPaintMyLabel::Layout PerimeterLayout = {268,
                                                         CRegulationPaintMyLabel::Line,
                                                         CRegulationPaintMyLabel::LineSize,
                                                         CRegulationPaintMyLabel::LineStart,
                                                         CRegulationPaintMyLabel::LineEnd,
                                                         CRegulationPaintMyLabel::Area,
                                                         CRegulationPaintMyLabel::AreaSize,
                                                         CRegulationPaintMyLabel::AreaDirection,
                                                         CRegulationPaintMyLabel::AreaCount,
                                                         CRegulationPaintMyLabel::AreaCorners};

} // namespace

// The offsets leave no slack: the area copy runs from 16 to 84, where LineOn sits, the tripwire
// from 88 to the block's end at 268, and eight corners of 4 bytes from 36 fill the 68 bytes of the
// area copy.
CRegulationPaintMyLabel::CRegulationPaintMyLabel(QWidget *parent) : CRegulationPaintMyLabel(parent, PerimeterLayout) {}

CRegulationPaintMyLabel::CRegulationPaintMyLabel(QWidget *parent, const Layout &layout)
    : QLabel(parent), m_layout(layout), m_line(int(layout.lineSize), '\0'), m_area(int(layout.areaSize), '\0')
{
    setMouseTracking(true);
}

// constData() does not detach, so the buffer may be shared with copies handed out before; use this
// record for reading only.
ConfigRecord CRegulationPaintMyLabel::lineCopy() const
{
    return ConfigRecord(const_cast<char *>(m_line.constData()), size_t(m_line.size()));
}

ConfigRecord CRegulationPaintMyLabel::areaCopy() const
{
    return ConfigRecord(const_cast<char *>(m_area.constData()), size_t(m_area.size()));
}

// The tripwire wins when both switches are on, and the area is drawn when neither is. A negative
// direction becomes 0, which areaMarks() shows as both marks. The offsets are those of the
// perimeter block, not of m_layout, so they suit that layout alone.
int CRegulationPaintMyLabel::chooseMode(ConfigRecord &b) const
{
    if (b.int32(Area + AreaDirection) < 0)
        b.setInt32(Area + AreaDirection, 0);
    return b.int32(LineOn) != 0 ? LineMode : AreaMode;
}

CRegulationPaintMyLabel::Marks CRegulationPaintMyLabel::lineMarks() const
{
    return lineCopy().int32(LineDouble) == 1 ? Marks::Both : Marks::Forward;
}

CRegulationPaintMyLabel::Marks CRegulationPaintMyLabel::areaMarks() const
{
    switch (areaCopy().int32(AreaDirection)) {
    case 0:
        return Marks::Both;
    case 1:
        return Marks::Forward;
    case 2:
        return Marks::Backward;
    default:
        return Marks::None;
    }
}

// One zero among the eight words, at 12, 32 and so on up to 152 of the tripwire copy, is enough to
// free the line. This governs the body only; the two ends are caught by their handles without
// asking here.
bool CRegulationPaintMyLabel::lineGrabbable() const
{
    // A line the device fixed (every entry's first word set) stays put.
    const ConfigRecord l = lineCopy();
    for (int i = 0; i < 8; ++i)
        if (l.int32(LineEntries + LineEntrySize * size_t(i)) == 0)
            return true;
    return false;
}

bool CRegulationPaintMyLabel::secondMark() const
{
    if (m_mode == LineMode)
        return lineMarks() == Marks::Both;
    return m_mode == AreaMode && areaMarks() == Marks::Both;
}

QRectF CRegulationPaintMyLabel::handle(int i) const
{
    return QRectF(m_vertices[i].x() - HandleHalf, m_vertices[i].y() - HandleHalf, 2 * HandleHalf, 2 * HandleHalf);
}

void CRegulationPaintMyLabel::setPaintData(const QString &path, const QRect &geometry, char *block)
{
    for (QPointF &v : m_vertices)
        v = QPointF();
    m_marks[0] = m_marks[1] = RuleGeometry::Mark();
    m_path = path;
    // Without a picture nothing is drawn, but the rule is still loaded: the
    // editor takes it back on OK whether a snapshot arrived or not.
    QPixmap picture;
    if (!path.isEmpty() && picture.load(path) && !picture.isNull()) {
        m_background = picture;
        m_scaled = QPixmap();
    }
    // Must be set before any point is converted, since drawSize() reads it.
    m_geometry = geometry;
    if (!block)
        return;
    ConfigRecord b(block, m_layout.blockSize);
    const Layout &k = m_layout;
    // Coordinates are signed 16-bit values, x first and y two bytes later; stored 0xFFFF reads as
    // -1, not 65535.
    auto point = [](const ConfigRecord &r, size_t at) {
        return QPoint(int16_t(r.uint16(at)), int16_t(r.uint16(at + 2)));
    };
    // May write a clamp into the caller's block, so it runs before the rule is copied out.
    m_mode = chooseMode(b);
    if (m_mode == LineMode) {
        m_line = b.bytes(k.line, k.lineSize);
        m_count = 2;
        const ConfigRecord l = view(m_line);
        const QPoint s = point(l, k.lineStart), e = point(l, k.lineEnd);
        setVertex(RuleGeometry::toPixels(s.x(), s.y(), drawSize()), 0);
        setVertex(RuleGeometry::toPixels(e.x(), e.y(), drawSize()), 1);
    } else if (m_mode == AreaMode) {
        m_area = b.bytes(k.area, k.areaSize);
        // A count past the room of the corner table draws the table.
        m_count = view(m_area).count(k.areaCount, MaxVertices);
        const ConfigRecord a = view(m_area);
        for (int i = 0; i < m_count; ++i) {
            const QPoint c = point(a, k.areaCorners + 4 * size_t(i));
            setVertex(RuleGeometry::toPixels(c.x(), c.y(), drawSize()), i);
        }
    } else {
        m_count = 0;
    }
    update();
}

// Refreshes the marks but does not repaint; callers run update() themselves. During a load the
// marks settle once vertices 0 and 1 are both in.
void CRegulationPaintMyLabel::setVertex(const QPointF &p, int i)
{
    if (i < 0 || i >= MaxVertices)
        return;
    m_vertices[i] = p;
    updateMarks();
}

// Backward puts the reversed mark into slot 0, so a rule with a single direction uses that slot
// whichever way it points. Slot 1 is filled for Both alone, the case secondMark() reports.
void CRegulationPaintMyLabel::updateMarks()
{
    m_marks[0] = m_marks[1] = RuleGeometry::Mark();
    // The marks sit on the line or on the polygon's first edge.
    const Marks marks = m_mode == LineMode ? lineMarks() : m_mode == AreaMode ? areaMarks() : Marks::None;
    if (marks == Marks::Forward || marks == Marks::Both)
        m_marks[0] = RuleGeometry::directionMark(m_vertices[0], m_vertices[1]);
    if (marks == Marks::Backward)
        m_marks[0] = RuleGeometry::directionMark(m_vertices[1], m_vertices[0]);
    if (marks == Marks::Both)
        m_marks[1] = RuleGeometry::directionMark(m_vertices[1], m_vertices[0]);
}

QByteArray CRegulationPaintMyLabel::lineRule()
{
    if (m_mode == LineMode) {
        ConfigRecord l = view(m_line);
        const QPoint s = RuleGeometry::toUnits(m_vertices[0], drawSize());
        const QPoint e = RuleGeometry::toUnits(m_vertices[1], drawSize());
        l.setUInt16(m_layout.lineStart, uint16_t(s.x()));
        l.setUInt16(m_layout.lineStart + 2, uint16_t(s.y()));
        l.setUInt16(m_layout.lineEnd, uint16_t(e.x()));
        l.setUInt16(m_layout.lineEnd + 2, uint16_t(e.y()));
    }
    return m_line;
}

// Writes just the first m_count corners, the y of corner 3 for example at 36 + 12 + 2 = 50.
// Direction and count come back as the copy holds them, so an owner changing these must do it
// after taking the copy.
QByteArray CRegulationPaintMyLabel::areaRule()
{
    if (m_mode == AreaMode) {
        ConfigRecord a = view(m_area);
        for (int i = 0; i < m_count; ++i) {
            const QPoint u = RuleGeometry::toUnits(m_vertices[i], drawSize());
            a.setUInt16(m_layout.areaCorners + 4 * size_t(i), uint16_t(u.x()));
            a.setUInt16(m_layout.areaCorners + 4 * size_t(i) + 2, uint16_t(u.y()));
        }
    }
    return m_area;
}

// The odd-even rule leaves out regions that a self-crossing polygon covers twice. With fewer than
// 3 corners there is no inside to grab.
bool CRegulationPaintMyLabel::hitTestShape(const QPointF &p) const
{
    if (m_mode == LineMode) {
        return RuleGeometry::distanceToSegment(p, m_vertices[0], m_vertices[1]) <= GrabDistance && lineGrabbable();
    }
    if (m_mode == AreaMode && m_count >= 3) {
        QPolygonF polygon;
        for (int i = 0; i < m_count; ++i)
            polygon << m_vertices[i];
        return polygon.containsPoint(p, Qt::OddEvenFill);
    }
    return false;
}

// The loop runs on after a hit, so of overlapping handles the highest index wins. A press on a
// corner can also hit the shape and set both flags; mouseMoveEvent tests the corner first, so the
// corner moves.
void CRegulationPaintMyLabel::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    for (int i = 0; i < m_count; ++i)
        if (handle(i).contains(p)) {
            m_movingVertex = true;
            m_selected = i;
        }
    if (hitTestShape(p)) {
        m_movingShape = true;
        m_anchor = p;
    }
    QLabel::mousePressEvent(event);
}

void CRegulationPaintMyLabel::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF cursor = RuleGeometry::clampCursor(event->position(), drawSize());
    if (m_selected >= 0 && m_movingVertex) {
        if (!RuleGeometry::insideDrawArea(cursor, drawSize())) {
            m_movingShape = false;
            return;
        }
        setVertex(cursor, m_selected);
        update();
    } else if (m_movingShape) {
        // Either the whole shape moves or none of it: a corner that would
        // leave the drawing stops the move where it is.
        const QPointF delta = cursor - m_anchor;
        for (int i = 0; i < m_count; ++i)
            if (!RuleGeometry::insideDrawArea(m_vertices[i] + delta, drawSize())) {
                m_movingShape = false;
                return;
            }
        for (int i = 0; i < m_count; ++i)
            m_vertices[i] += delta;
        updateMarks();
        // The next delta counts from here. With the anchor at x 10, a move to 13 shifts by 3 and
        // one to 15 by 2 more; an unmoved anchor would add 5.
        m_anchor = cursor;
        update();
    }
    QLabel::mouseMoveEvent(event);
}

void CRegulationPaintMyLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_movingVertex = false;
        m_movingShape = false;
    }
    m_selected = -1;
    QLabel::mouseReleaseEvent(event);
}

void CRegulationPaintMyLabel::paintEvent(QPaintEvent *event)
{
    if (m_path.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!m_background.isNull()) {
        if (m_scaled.size() != size())
            m_scaled = m_background.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        painter.drawPixmap(0, 0, m_scaled);
    }
    QPen pen(Qt::blue, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    auto drawMark = [&](const RuleGeometry::Mark &m) {
        painter.drawLine(m.tail, m.tip);
        painter.drawLine(m.tip, m.barbA);
        painter.drawLine(m.tip, m.barbB);
    };
    if (m_mode == LineMode) {
        painter.drawLine(m_vertices[0], m_vertices[1]);
    } else if (m_mode == AreaMode && m_count >= 2) {
        QPolygonF polygon;
        for (int i = 0; i < m_count; ++i)
            polygon << m_vertices[i];
        // Closes the shape from the last corner to the first. The painter has no brush set, so the
        // picture stays visible inside.
        painter.drawPolygon(polygon);
    }
    if (m_marksShown && m_mode != NoMode && m_count >= 2) {
        pen.setColor(Qt::yellow);
        painter.setPen(pen);
        drawMark(m_marks[0]);
        if (secondMark())
            drawMark(m_marks[1]);
    }
    paintOver(painter);
    // Only one painter may be active on a widget, so this one ends before QLabel starts its own.
    painter.end();
    QLabel::paintEvent(event);
}
