/*
 * Shows a camera snapshot with a detection area, a plate line and two plate-size boxes over it,
 * and lets the mouse move the area and the line. A record is loaded first; its units are turned
 * into label pixels for display and turned back when the caller fetches the result. Hovering picks
 * the part under the pointer, a left press starts dragging that part, and each further move goes
 * through one step function that accepts or refuses it whole. The plate boxes are never dragged
 * themselves: they follow the line, and the larger one limits how small the area may become.
 */
#include "CLabelPlateArea.h"

#include "RuleGeometry.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <cstring>

namespace {

// Compared with a squared distance, which spares the square root.
constexpr double NearSquared = 6.25; // 2.5 pixels

// An offset of (2, 1) gives 5 and counts as near; (2, 2) gives 8 and does not.
bool near(const QPointF &p, const QPointF &spot)
{
    const QPointF d = p - spot;
    return d.x() * d.x() + d.y() * d.y() <= NearSquared;
}

// All four borders belong to the band. A negative w or h matches no point.
bool inBand(const QPointF &p, double x, double y, double w, double h)
{
    return x <= p.x() && p.x() <= x + w && y <= p.y() && p.y() <= y + h;
}

} // namespace

CLabelPlateArea::CLabelPlateArea(QWidget *parent) : QLabel(parent)
{
    // Without tracking, moves arrive only while a button is held, and the part under the pointer
    // would not be known before the press that has to grab it.
    setMouseTracking(true);
}

// Both sides are cut to whole pixels, the height from the uncut width: a plate 160 wide on a label
// 640 wide gives 80 by 26.
QSize CLabelPlateArea::plateSize(int plateWidth, int labelWidth)
{
    const double w = double(labelWidth) * plateWidth / ReferenceWidth;
    return QSize(int(w), int(w / 3));
}

bool CLabelPlateArea::setPlateAreaConfig(const LprPlateAreaRecord *record, const QString &picturePath)
{
    if (!record)
        return false;
    m_record = *record;
    m_picturePath = picturePath;
    QPixmap picture(picturePath);
    // A picture without width or height gives no proportions to follow.
    if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        // The height follows from the kept width: a 1920 by 1080 picture on a label 640 wide gives
        // 360. The size has to be settled before the shapes are laid, as they are scaled to it.
        const int w = width();
        setFixedSize(w, int(double(w) * picture.height() / picture.width()));
        m_picture = picture;
    }
    m_maxPlate = plateSize(m_record.maxPlateWidth, width());
    m_minPlate = plateSize(m_record.minPlateWidth, width());
    layShapesFromRecord();
    placePlateBoxes();
    update();
    return true;
}

// The record holds the area as a corner and an extent, while the label keeps two corners, so the
// extent is converted by itself and added to the top left corner.
void CLabelPlateArea::layShapesFromRecord()
{
    const QSize s = size();
    m_areaTopLeft = RuleGeometry::toPixels(m_record.areaLeft, m_record.areaTop, s);
    m_areaBottomRight = m_areaTopLeft + RuleGeometry::toPixels(m_record.areaWidth, m_record.areaHeight, s);
    m_lineFirst = RuleGeometry::toPixels(m_record.lineX1, m_record.lineY1, s);
    m_lineSecond = RuleGeometry::toPixels(m_record.lineX2, m_record.lineY2, s);
}

void CLabelPlateArea::getPlateAreaConfig(LprPlateAreaRecord *record)
{
    if (!record)
        return;
    const QSize s = size();
    const QPoint topLeft = RuleGeometry::toUnits(m_areaTopLeft, s);
    const QPoint extent = RuleGeometry::toUnits(m_areaBottomRight - m_areaTopLeft, s);
    const QPoint first = RuleGeometry::toUnits(m_lineFirst, s);
    const QPoint second = RuleGeometry::toUnits(m_lineSecond, s);
    // The edited shapes also go into the label's own record, because a later resize lays them out
    // from there again.
    m_record.areaLeft = topLeft.x();
    m_record.areaTop = topLeft.y();
    m_record.areaWidth = extent.x();
    m_record.areaHeight = extent.y();
    m_record.lineX1 = first.x();
    m_record.lineY1 = first.y();
    m_record.lineX2 = second.x();
    m_record.lineY2 = second.y();
    // Copies the line and area fields as one block of 32 bytes starting at lineX1, so these fields
    // must stay adjacent in the record.
    std::memcpy(&record->lineX1, &m_record.lineX1, 32);
}

// Both boxes are centred on the line and stand on the height of its first point. With a line from
// x 100 to 300 at y 200, a plate of 80 by 26 covers x 160 to 240 and y 174 to 200. Call it after
// each change of the line or of a plate size.
void CLabelPlateArea::placePlateBoxes()
{
    const double cx = m_lineFirst.x() + (m_lineSecond.x() - m_lineFirst.x()) / 2;
    const double y = m_lineFirst.y();
    m_maxTopLeft = QPointF(cx - m_maxPlate.width() / 2, y - m_maxPlate.height());
    m_maxBottomRight = QPointF(m_maxTopLeft.x() + m_maxPlate.width(), y);
    m_minTopLeft = QPointF(cx - m_minPlate.width() / 2, y - m_minPlate.height());
    m_minBottomRight = QPointF(m_minTopLeft.x() + m_minPlate.width(), y);
}

void CLabelPlateArea::onSetMaxOrMinPlateSize(int maxWidth, int minWidth)
{
    m_maxPlate = plateSize(maxWidth, width());
    m_minPlate = plateSize(minWidth, width());
    placePlateBoxes();
    update();
}

// The order decides where parts overlap. The line goes first because a horizontal drag puts its
// ends on the area's side edges, and the corners go before the edges because each corner also lies
// in two edge bands. A band reaches from one pixel before its edge to two after it: a top edge at
// 100 answers from 99 to 102.
int CLabelPlateArea::hitTest(const QPointF &p) const
{
    const double left = m_areaTopLeft.x(), top = m_areaTopLeft.y();
    const double right = m_areaBottomRight.x(), bottom = m_areaBottomRight.y();
    if (near(p, m_lineFirst) || near(p, m_lineSecond) ||
        inBand(p, m_lineFirst.x(), m_lineFirst.y() - 1, m_lineSecond.x() - m_lineFirst.x(), 3))
        return PlateMoveDirection_InLine;
    if (near(p, m_areaTopLeft))
        return PlateMoveDirection_TopLeft;
    if (near(p, m_areaBottomRight))
        return PlateMoveDirection_BottomRight;
    if (near(p, QPointF(left, bottom)))
        return PlateMoveDirection_BottomLeft;
    if (near(p, QPointF(right, top)))
        return PlateMoveDirection_TopRight;
    if (inBand(p, left - 1, top, 3, bottom - top))
        return PlateMoveDirection_Left;
    if (inBand(p, right - 1, top, 3, bottom - top))
        return PlateMoveDirection_Right;
    if (inBand(p, left, top - 1, right - left, 3))
        return PlateMoveDirection_Top;
    if (inBand(p, left, bottom - 1, right - left, 3))
        return PlateMoveDirection_Bottom;
    return PlateMoveDirection_None;
}

Qt::CursorShape CLabelPlateArea::cursorFor(int part)
{
    switch (part) {
    case PlateMoveDirection_Left:
    case PlateMoveDirection_Right:
        return Qt::SizeHorCursor;
    case PlateMoveDirection_Top:
    case PlateMoveDirection_Bottom:
        return Qt::SizeVerCursor;
    case PlateMoveDirection_TopLeft:
    case PlateMoveDirection_BottomRight:
        return Qt::SizeFDiagCursor;
    case PlateMoveDirection_BottomLeft:
    case PlateMoveDirection_TopRight:
        return Qt::SizeBDiagCursor;
    case PlateMoveDirection_InLine:
        return Qt::OpenHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Moves the active part by delta, or returns false with nothing moved. The limits are tested on
// the position the move would lead to, and a corner needs both of its directions allowed. With the
// sides at 100 and 200 and a largest plate 80 wide, moving the left side by 15 leaves 85 and
// passes; moving it by 20 leaves 80 and is refused.
bool CLabelPlateArea::dragStep(const QPointF &delta)
{
    const double dx = delta.x(), dy = delta.y();
    const double w = m_maxPlate.width(), h = m_maxPlate.height();
    // References into the two corner points, so assigning to them below moves the area itself.
    double &left = m_areaTopLeft.rx(), &top = m_areaTopLeft.ry();
    double &right = m_areaBottomRight.rx(), &bottom = m_areaBottomRight.ry();
    // The top edge stays above the largest plate standing on the line.
    const bool leftTooNarrow = right - (left + dx) <= w;
    const bool rightTooNarrow = (right + dx) - left <= w;
    const bool topTooLow = bottom - (top + dy) <= h || top + dy >= m_maxTopLeft.y();
    const bool bottomTooHigh = (bottom + dy) - top <= h;
    bool horizontal = false;
    switch (m_active) {
    case PlateMoveDirection_Left:
        if (leftTooNarrow)
            return false;
        left += dx;
        horizontal = true;
        break;
    case PlateMoveDirection_Right:
        if (rightTooNarrow)
            return false;
        right += dx;
        horizontal = true;
        break;
    case PlateMoveDirection_Top:
        if (topTooLow)
            return false;
        top += dy;
        return true;
    case PlateMoveDirection_Bottom:
        if (bottomTooHigh)
            return false;
        bottom += dy;
        return true;
    case PlateMoveDirection_TopLeft:
        if (leftTooNarrow || topTooLow)
            return false;
        left += dx;
        top += dy;
        horizontal = true;
        break;
    case PlateMoveDirection_BottomLeft:
        if (leftTooNarrow || bottomTooHigh)
            return false;
        left += dx;
        bottom += dy;
        horizontal = true;
        break;
    case PlateMoveDirection_TopRight:
        if (rightTooNarrow || topTooLow)
            return false;
        right += dx;
        top += dy;
        horizontal = true;
        break;
    case PlateMoveDirection_BottomRight:
        if (rightTooNarrow || bottomTooHigh)
            return false;
        right += dx;
        bottom += dy;
        horizontal = true;
        break;
    case PlateMoveDirection_InLine: {
        // The line moves only up and down. With top 50, bottom 200 and a plate 26 high, its new
        // height must lie above 76 and below 200.
        const double y = m_lineFirst.y() + dy;
        if (top >= y - h || bottom <= y)
            return false;
        m_lineFirst.setY(y);
        m_lineSecond.setY(y);
        placePlateBoxes();
        return true;
    }
    default:
        return false;
    }
    // A moved side takes the line's end with it, so the line spans the full width again and the
    // boxes return to its middle.
    if (horizontal) {
        m_lineFirst.setX(left);
        m_lineSecond.setX(right);
        placePlateBoxes();
    }
    return true;
}

void CLabelPlateArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_last = event->position();
        // The part was chosen by the last move without a drag; zero means that nothing was under
        // the pointer.
        if (m_active > 0) {
            m_dragging = true;
            m_current = QPointF();
        }
    }
    QLabel::mousePressEvent(event);
}

void CLabelPlateArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    if (m_dragging && m_active > 0) {
        // Positions outside a two-pixel margin are ignored. The last accepted position stays, so
        // the next move inside it covers the whole distance at once.
        if (!inBand(p, 2, 2, width() - 4, height() - 4))
            return;
        m_current = p;
        // A refused step keeps the old starting point, so the edge does not drift away from the
        // pointer while it is held at a limit.
        if (dragStep(m_current - m_last))
            m_last = m_current;
        update();
    } else {
        // Runs only outside a drag, so a grabbed part stays active even when the pointer leaves
        // it.
        m_active = hitTest(p);
        const Qt::CursorShape shape = cursorFor(m_active);
        if (cursor().shape() != shape)
            setCursor(shape);
    }
    QLabel::mouseMoveEvent(event);
}

void CLabelPlateArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging && m_active > 0) {
        // The active part is kept, so a second press without a move in between grabs the same part
        // again.
        m_current = m_last = QPointF();
        m_dragging = false;
    }
    QLabel::mouseReleaseEvent(event);
}

void CLabelPlateArea::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // The shapes are in pixels of the old size and have to be worked out again from the record's
    // units.
    layShapesFromRecord();
    update();
}

void CLabelPlateArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawPixmap(0, 0, m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(area());
    painter.setPen(QPen(QColor(255, 240, 0), 1, Qt::DashLine));
    painter.drawLine(m_lineFirst, m_lineSecond);
    painter.setPen(QPen(QColor(0, 0, 255), 1, Qt::SolidLine));
    painter.drawRect(QRectF(m_maxTopLeft, m_maxBottomRight));
    painter.drawRect(QRectF(m_minTopLeft, m_minBottomRight));
    // The brush set here stays on the painter, so the handles come after the rectangles, which
    // would otherwise be filled.
    const auto handle = [&](const QPointF &spot, const QColor &colour) {
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(spot - QPointF(2, 2), QSizeF(5, 5)));
    };
    for (const QPointF &corner : {m_areaTopLeft, QPointF(m_areaTopLeft.x(), m_areaBottomRight.y()),
                                  QPointF(m_areaBottomRight.x(), m_areaTopLeft.y()), m_areaBottomRight})
        handle(corner, QColor(255, 0, 0));
    handle(m_lineFirst, QColor(255, 240, 0));
    handle(m_lineSecond, QColor(255, 240, 0));
}
