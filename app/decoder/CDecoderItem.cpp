/*
 * Draws a decoder as a named rectangle on a graphics scene and lets the user move or resize it
 * while it is editable. A press creates a dotted rubber band, each move changes only that band,
 * and the release turns the band into the item's new size and position and copies them to the
 * attached window. The band covers the inner rectangle, which is the item less a margin on each
 * side, so the code adds or takes off that margin whenever it goes from one to the other.
 */
#include "CDecoderItem.h"

#include "DecoderPreProgramWnd.h"
#include "EResizeFocus.h"
#include "ItemModelDrag.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

#include <cmath>

CDecoderItem::CDecoderItem(QGraphicsItem *parent) : CDecoderItem(QString(), parent) {}

// The eight handles are children of the item, so they go with it. Their kinds 0 to 7 are the cases
// of the switch in mouseMoveEvent. They must exist before setSize, which places them.
CDecoderItem::CDecoderItem(const QString &name, QGraphicsItem *parent) : QGraphicsWidget(parent), m_name(name)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptDrops(true);
    setAcceptHoverEvents(true);
    for (int kind = 0; kind < 8; ++kind)
        m_handles.append(new EResizeFocus(kind, m_margin, this));
    setSize(m_width, m_height);
}

QStringList CDecoderItem::mimeTypes() const
{
    return {ItemModelDrag::mimeType()};
}

// Keeps the pointer without taking ownership: the window has to outlive its use here, since a
// release writes to its rect and the click signals read its devID. A null window leaves the item
// as it was.
void CDecoderItem::setWndInfo(DecoderPreProgramWnd *window)
{
    if (!window)
        return;
    m_window = window;
    m_name = window->name;
    m_fill = OnlineColour;
    setSize(window->rect.width(), window->rect.height());
    setPos(window->rect.left(), window->rect.top());
}

void CDecoderItem::setSize(double width, double height)
{
    // Has to come before the members change, because boundingRect is computed from them and the
    // scene must still see the old area.
    prepareGeometryChange();
    m_width = width;
    m_height = height;
    resize(width, height);
    placeHandles();
}

QRectF CDecoderItem::boundingRect() const
{
    return QRectF(0, 0, m_width, m_height);
}

QPainterPath CDecoderItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

QRectF CDecoderItem::innerRect() const
{
    return QRectF(m_margin, m_margin, m_width - 2 * m_margin, m_height - 2 * m_margin);
}

void CDecoderItem::placeHandles()
{
    for (EResizeFocus *h : m_handles)
        h->place(m_width, m_height);
}

void CDecoderItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRect frame{int(m_margin), int(m_margin), int(m_width - 2 * m_margin), int(m_height - 2 * m_margin)};
    painter->fillRect(frame, QColor::fromRgb(m_fill));
    painter->setPen(QPen(Qt::white));
    painter->drawRect(frame);
    painter->drawText(option->rect, Qt::AlignCenter, m_name);
    placeHandles();
    // Selection and editability are both read here, so the handles follow them at the next
    // repaint.
    const bool show = isSelected() && m_editable;
    for (EResizeFocus *h : m_handles)
        h->setVisible(show);
}

bool CDecoderItem::outsideWall(const QRectF &band) const
{
    // Grows the band back to the full item before testing. An item of 100 by 80 has a band of 88
    // by 68 at (6, 6); with the item at x 1900 its right edge is 2000, which still counts as on
    // the wall.
    const QRectF item = mapRectToScene(band.adjusted(-m_margin, -m_margin, m_margin, m_margin));
    const QPoint corners[4] = {item.topLeft().toPoint(), item.topRight().toPoint(), item.bottomLeft().toPoint(),
                               item.bottomRight().toPoint()};
    for (const QPoint &c : corners)
        if (c.x() < 0 || c.y() < 0 || c.x() > WallWidth || c.y() > WallHeight)
            return true;
    return false;
}

void CDecoderItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Returning without the base call leaves the event accepted, so the item still gets the
    // release of a right click, where rightClicked is emitted.
    if (!m_editable || event->button() != Qt::LeftButton)
        return;
    QGraphicsItem *top = scene() ? scene()->itemAt(event->scenePos(), QTransform()) : nullptr;
    m_pressedHandle = top && top->type() == EResizeFocus::Type ? static_cast<EResizeFocus *>(top) : nullptr;
    m_dragMode = m_pressedHandle ? Resize : Move;
    m_pressPoint = event->scenePos();
    delete m_rubberBand;
    m_rubberBand = new QGraphicsRectItem(innerRect(), this);
    m_rubberBand->setPen(QPen(Qt::white, 1, Qt::DotLine));
    // The base class handles selection on a press. A press on a handle skips it and leaves the
    // selection alone.
    if (m_dragMode == Move)
        QGraphicsWidget::mousePressEvent(event);
}

void CDecoderItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The item stays where it is until the release; only the band follows.
    if (!m_editable || !m_rubberBand || !(event->buttons() & Qt::LeftButton))
        return;
    const QRectF previous = m_rubberBand->rect();
    if (m_dragMode == Resize && m_pressedHandle) {
        const QPointF d = event->scenePos() - m_pressPoint;
        // A resize starts again from the item's unchanged size at every event, with the whole
        // distance since the press, so a refused step leaves no error behind.
        double x = m_margin, y = m_margin, w = m_width - 2 * m_margin, h = m_height - 2 * m_margin;
        switch (m_pressedHandle->kind()) {
        case 0:
            // The opposite edge stays put: dragging down by 10 turns y 6 and height 68 into 16 and
            // 58, and the bottom remains at 74.
            y += d.y(), h -= d.y();
            break;
        case 1:
            y += d.y(), w += d.x(), h -= d.y();
            break;
        case 2:
            w += d.x();
            break;
        case 3:
            w += d.x(), h += d.y();
            break;
        case 4:
            h += d.y();
            break;
        case 5:
            x += d.x(), w -= d.x(), h += d.y();
            break;
        case 6:
            x += d.x(), w -= d.x();
            break;
        default:
            x += d.x(), y += d.y(), w -= d.x(), h -= d.y();
            break;
        }
        if (w < MinInner || h < MinInner)
            return;
        const QRectF next(x, y, w, h);
        m_rubberBand->setRect(outsideWall(next) ? previous : next);
        return;
    }
    // A move adds up steps instead, so the reference point advances with each event.
    const QRectF next = previous.translated(event->scenePos() - m_pressPoint);
    m_pressPoint = event->scenePos();
    m_rubberBand->setRect(outsideWall(next) ? previous : next);
}

void CDecoderItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_editable && event->button() == Qt::LeftButton && m_rubberBand) {
        const QRectF band = m_rubberBand->rect();
        const QRectF before = sceneBoundingRect();
        const double width = band.width() + 2 * m_margin;
        const double height = band.height() + 2 * m_margin;
        // The band is in item coordinates, so it is mapped before setSize and setPos change the
        // item. With no move, 88 + 12 gives back the width of 100 and the position is the same.
        const QPointF at = mapToScene(QPointF(band.left() - m_margin, band.top() - m_margin));
        delete m_rubberBand;
        m_rubberBand = nullptr;
        const bool resized = m_dragMode == Resize;
        setSize(width, height);
        setPos(at);
        if (resized && scene())
            scene()->update(before);
        if (m_window)
            m_window->rect = QRect(int(at.x()), int(at.y()), int(width), int(height));
        m_pressedHandle = nullptr;
        return;
    }
    if (event->button() == Qt::RightButton && m_window)
        emit rightClicked(m_window->devID);
}

void CDecoderItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The base implementation calls mousePressEvent, so an editable item also gets a rubber band
    // here, which the release removes.
    QGraphicsWidget::mouseDoubleClickEvent(event);
    if (m_window)
        emit doubleClicked(m_window->devID);
}

void CDecoderItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(m_editable ? Qt::SizeAllCursor : Qt::ArrowCursor);
    QGraphicsWidget::hoverEnterEvent(event);
}

void CDecoderItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    QGraphicsWidget::hoverLeaveEvent(event);
}

void CDecoderItem::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    event->setAccepted(m_editable);
}

void CDecoderItem::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    // The scene has placed the decoder already.
    event->accept();
}
