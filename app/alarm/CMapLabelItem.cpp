/*
 * Draws one marker of an e-map and turns mouse input on it into signals. The label's text width
 * sets the bounds, the hit area and the place of the close button. In edit mode a drag moves the
 * marker, and the release writes the new position to its XML element. Two timers run the alarm: a
 * repeating one swaps the text colour, and a single-shot one ends the blinking some time after
 * stop().
 */
#include "CMapLabelItem.h"

#include "CEMapDocument.h"
#include "CGlobalLogic.h"
#include "CSkinManager.h"
#include "FixedText.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimerEvent>

#include <tinyxml2.h>

#include <cstring>

CMapLabelItem::CMapLabelItem(tinyxml2::XMLElement *element, bool editable, QGraphicsItem *parent)
    : QGraphicsWidget(parent), m_element(element), m_metrics(font()), m_editable(editable)
{
    setAcceptHoverEvents(true);
    setCacheMode(DeviceCoordinateCache);
    setFlag(ItemIgnoresTransformations);
    // Inside this constructor the virtual call runs this class's version, even for a subclass,
    // which has to set its own text afterwards.
    refreshText();
    m_stopTimer.setSingleShot(true);
    connect(&m_stopTimer, &QTimer::timeout, this, &CMapLabelItem::onTimeOut);
}

CMapLabelItem::~CMapLabelItem() = default;

void CMapLabelItem::removeElement()
{
    if (!m_element)
        return;
    // The document owns the element and DeleteChild() frees it, so the pointer is cleared below
    // and a second call does nothing.
    if (tinyxml2::XMLNode *parent = m_element->Parent())
        parent->DeleteChild(m_element);
    else
        m_element->GetDocument()->DeleteNode(m_element);
    m_element = nullptr;
}

void CMapLabelItem::refreshText()
{
    if (!m_element)
        return;
    const char *name = m_element->Name();
    if (std::strcmp(name, "AlarmDev") == 0) {
        m_camera = false;
    } else if (std::strcmp(name, "Camera") == 0) {
        m_camera = true;
        int device = 0;
        int channel = 0;
        const QString id = CEMapDocument::attribute(m_element, "id");
        // The id is device, underscore, channel counted from 0: "12_3" gives device 12, channel 3
        // and a label ending in 4. Without an underscore the whole id is the device and the
        // channel is 0.
        const int sep = id.indexOf('_');
        device = id.left(sep < 0 ? id.size() : sep).toInt();
        channel = sep < 0 ? 0 : id.mid(sep + 1).toInt();
        Halvo_DeviceInfo info{};
        const QString deviceName =
            CGlobalLogic::Instance()->getDeviceInfo(device, &info) > 0 ? FixedText::read(info.Name) : QString();
        m_text = QStringLiteral("%1:%2%3").arg(deviceName, tr("Channel")).arg(channel + 1);
    } else if (std::strcmp(name, "Device") == 0) {
        m_camera = true;
    }
    prepareGeometryChange();
    update();
}

QPoint CMapLabelItem::iconPos() const
{
    return QPoint(-8, -18);
}

QRect CMapLabelItem::textRect() const
{
    return QRect(12, -20, textWidth(), 21);
}

QRect CMapLabelItem::closeRect() const
{
    // Outside edit mode the rectangle is empty and contains no point, so a press can't count as a
    // close.
    return m_editable ? QRect(textWidth() + 10, -20, 16, 16) : QRect();
}

QRectF CMapLabelItem::boundingRect() const
{
    // With a text 80 wide the bounds run from -10 to 110, and the close button from 90 to 106,
    // where the painted box ends.
    return QRectF(-10, -21, textWidth() + 40, 26);
}

QPainterPath CMapLabelItem::shape() const
{
    QPainterPath path;
    path.addEllipse(boundingRect());
    return path;
}

void CMapLabelItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRectF box = boundingRect().adjusted(1, 1, -4, -4);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::black);
    // Dark enough under the text whatever the map shows there.
    painter->setOpacity(0.8);
    // The shift stays in force for the icon, text and close button, so the whole marker moves with
    // its box.
    if (option->state & QStyle::State_Sunken)
        painter->translate(2, 2);
    else if (option->state & QStyle::State_MouseOver)
        painter->translate(-2, -2);
    painter->drawRoundedRect(box, 3, 3, Qt::AbsoluteSize);
    painter->setOpacity(1);
    drawIcon(painter);
    painter->setPen(m_colour);
    painter->drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    if (m_editable && (option->state & QStyle::State_MouseOver))
        painter->drawPixmap(closeRect().topLeft(), QPixmap(CSkinManager::skinPath() + "/buttons/tab_close.png"));
}

void CMapLabelItem::drawIcon(QPainter *painter)
{
    painter->drawPixmap(iconPos(), QPixmap(m_camera ? QStringLiteral(":/images/map_camera.png")
                                                    : QStringLiteral(":/images/map_Alarm.png")));
}

void CMapLabelItem::start(int)
{
    // A new start inside the stop delay keeps the marker blinking.
    m_stopTimer.stop();
    // A timer that already runs is kept, so repeated alarms don't upset the blink rhythm.
    if (m_blinkTimer == 0)
        m_blinkTimer = startTimer(BlinkMs);
}

void CMapLabelItem::stop(int)
{
    // Blinking goes on for StopDelayMs more; another stop() in that time starts the delay afresh.
    m_stopTimer.start(StopDelayMs);
}

void CMapLabelItem::onTimeOut()
{
    m_stopTimer.stop();
    if (m_blinkTimer != 0) {
        killTimer(m_blinkTimer);
        m_blinkTimer = 0;
    }
    m_colour = Qt::white;
    update();
}

void CMapLabelItem::timerEvent(QTimerEvent *event)
{
    // Timers other than the blink timer belong to the base class.
    if (event->timerId() != m_blinkTimer || m_blinkTimer == 0) {
        QGraphicsWidget::timerEvent(event);
        return;
    }
    // Any colour but green turns green, so the first tick takes the white text to green and the
    // next to red.
    m_colour = m_colour == blinkGreen() ? blinkRed() : blinkGreen();
    update();
}

void CMapLabelItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    update();
    QGraphicsWidget::hoverLeaveEvent(event);
}

void CMapLabelItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepting the press makes the marker the mouse grabber, so the moves and the release come
    // here too.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        if (closeRect().contains(event->pos().toPoint())) {
            emit itemRmoved(m_id);
            return;
        }
        m_dragging = m_editable;
        // The drag is measured from the press in scene coordinates: a marker at (100, 50) goes to
        // (120, 45) when the mouse has moved by (20, -5).
        m_pressPos = pos();
        m_pressScenePos = event->scenePos();
        emit Clicked(m_id);
    } else if (event->button() == Qt::RightButton) {
        emit RClicked(m_id);
    }
}

void CMapLabelItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_editable && m_dragging)
        setPos(m_pressPos + event->scenePos() - m_pressScenePos);
}

void CMapLabelItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = false;
    if (m_editable) {
        if (event->button() == Qt::LeftButton) {
            // Runs at each left release in edit mode, even if the marker has not moved.
            CEMapDocument::setPos(m_element, pos().toPoint());
            emit itemMoved();
        }
    } else {
        emit itemMoveDeviceInfo(CEMapDocument::attribute(m_element, "id"), pos().toPoint());
    }
    update();
}

void CMapLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit DoubleClicked(m_id);
        emit emitMouseDoubleEvent(CEMapDocument::attribute(m_element, "id"), pos().toPoint());
    }
    update();
}
