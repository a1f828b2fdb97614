/*
 * Lets the user move and resize a child widget with the mouse inside a bounding rectangle. With no
 * button held, hover records the grabbed edge and cursor; a press stores the starting position and
 * geometry, and drag then applies the mouse's travel through moved or resized. Those two and
 * hitTest are static and depend on their arguments alone.
 */
#include "CFramelessWidget.h"

#include "CSkinManager.h"

#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

CFramelessWidget::CFramelessWidget(const QRect &bounds, QWidget *parent, bool withCloseButton)
    : QWidget(parent), m_bounds(bounds)
{
    // Without tracking, moves arrive only while a button is held, and hover would never pick an
    // edge before the press.
    setMouseTracking(true);
    setGeometry(bounds.x(), bounds.y(), 100, 100);
    if (withCloseButton) {
        m_closeButton = new QToolButton(this);
        m_closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_closeButton->setFixedSize(20, 20);
        m_closeButton->setStyleSheet(QStringLiteral("QToolButton{border:0px;border-image:url(%1/buttons/sys_cls.png)}")
                                         .arg(CSkinManager::skinPath()));
        connect(m_closeButton, &QToolButton::clicked, this, &CFramelessWidget::onClose);
    }
}

void CFramelessWidget::onClose()
{
    close();
}

CFramelessWidget::Edge CFramelessWidget::hitTest(int x, int y, int w, int h, Qt::CursorShape *shape)
{
    Edge edge = Move;
    Qt::CursorShape cursor = Qt::SizeAllCursor;
    // The sides are tested before the corners, so the order decides shared points: in a 100 x 100
    // widget (97, 97) is Right and (98, 98) is BottomRight. A point such as (1, 1) matches no
    // branch and stays Move.
    if ((x <= 3 || x >= w - 3) && y >= 3 && y <= h - 3) {
        edge = x <= 3 ? Left : Right;
        cursor = Qt::SizeHorCursor;
    } else if ((y <= 3 || y >= h - 3) && x >= 3 && x <= w - 3) {
        edge = y <= 3 ? Top : Bottom;
        cursor = Qt::SizeVerCursor;
    } else if (x >= w - 3 && y >= h - 3) {
        edge = BottomRight;
        cursor = Qt::SizeFDiagCursor;
    } else if (x <= 3 && y >= h - 3) {
        edge = BottomLeft;
        cursor = Qt::SizeBDiagCursor;
    } else if (x >= w - 3 && y <= 3) {
        edge = TopRight;
        cursor = Qt::SizeBDiagCursor;
    }
    if (shape)
        *shape = cursor;
    return edge;
}

QPoint CFramelessWidget::moved(QPoint p, QSize size, const QRect &b)
{
    p.setX(std::max(p.x(), b.x()));
    p.setY(std::max(p.y(), b.y()));
    // The right and bottom limits come last and win when the widget is larger than the bounds. For
    // bounds starting at 0 and 200 wide, right() is 199, so a 50 wide widget dragged to x 180 ends
    // at 149.
    if (p.x() + size.width() > b.right())
        p.setX(b.right() - size.width());
    if (p.y() + size.height() > b.bottom())
        p.setY(b.bottom() - size.height());
    return p;
}

QRect CFramelessWidget::resized(const QRect &g, Edge edge, QPoint d, const QRect &b)
{
    int x = g.x(), y = g.y(), width = g.width(), height = g.height();
    // A corner sets two of these flags, so both of its sides are worked out below, independently
    // of each other.
    const bool left = edge == Left || edge == BottomLeft;
    const bool right = edge == Right || edge == BottomRight || edge == TopRight;
    const bool top = edge == Top || edge == TopRight;
    const bool bottom = edge == Bottom || edge == BottomLeft || edge == BottomRight;
    if (left) {
        x = g.x() + d.x();
        width = g.width() - d.x();
        if (x < b.x()) {
            x = b.x();
            width = g.right() - b.x();
        }
    }
    if (right) {
        width = g.width() + d.x();
        if (g.x() + width > b.right())
            width = b.right() - g.x();
    }
    if (top) {
        y = g.y() + d.y();
        height = g.height() - d.y();
        if (y < b.y()) {
            y = b.y();
            height = g.bottom() - b.y();
        }
    }
    if (bottom) {
        height = g.height() + d.y();
        if (g.y() + height > b.bottom())
            height = b.bottom() - g.y();
    }
    // The minimum is applied after the bounds and so overrides them.
    width = std::max(width, MinimumSide);
    height = std::max(height, MinimumSide);
    // Stops the left edge once the width is at its minimum, or the widget would slide along with
    // the mouse. From x 10 and width 100, a travel of 90 gives x 100 and width 10, corrected to x
    // 84 and width 25.
    if (left)
        x = std::min(x, g.right() - MinimumSide);
    if (top)
        y = std::min(y, g.bottom() - MinimumSide);
    return QRect(x, y, width, height);
}

void CFramelessWidget::hover(const QPoint &pos)
{
    Qt::CursorShape shape;
    m_direction = hitTest(pos.x(), pos.y(), width(), height(), &shape);
    setCursor(shape);
    m_cursorShape = shape;
}

void CFramelessWidget::drag(const QPoint &globalPos)
{
    // Travel is the total since the press, in global coordinates because local ones shift as the
    // widget moves. Applying it to the stored start keeps clamped steps from adding up when the
    // mouse leaves the bounds and returns.
    const QPoint d = globalPos - m_pressGlobal;
    if (m_cursorShape == Qt::SizeAllCursor)
        move(moved(m_pressPos + d, size(), m_bounds));
    else if (m_direction != Move)
        setGeometry(resized(m_startGeometry, Edge(m_direction), d, m_bounds));
}

void CFramelessWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = pos();
        m_pressGlobal = event->globalPosition().toPoint();
        m_startGeometry = geometry();
    }
    QWidget::mousePressEvent(event);
}

void CFramelessWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed)
        drag(event->globalPosition().toPoint());
    else
        hover(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CFramelessWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
    m_cursorShape = Qt::ArrowCursor;
    m_startGeometry = geometry();
    QWidget::mouseReleaseEvent(event);
}

void CFramelessWidget::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void CFramelessWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_closeButton)
        m_closeButton->move(0, 0);
}
