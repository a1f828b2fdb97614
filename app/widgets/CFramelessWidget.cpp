#include "CFramelessWidget.h"

#include "CSkinManager.h"

#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

namespace {

enum Direction
{
    Inside = 0,
    Left = 1,
    Right = 2,
    Top = 3,
    Bottom = 4,
    BottomLeft = 6,
    BottomRight = 7,
    TopRight = 8
};
constexpr int kMinSide = 25;

} // namespace

CFramelessWidget::CFramelessWidget(const QRect &bounds, QWidget *parent, bool withCloseButton)
    : QWidget(parent), m_bounds(bounds)
{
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

void CFramelessWidget::hover(const QPoint &pos)
{
    const int x = pos.x(), y = pos.y(), w = width(), h = height();
    int shape;
    if ((x <= 3 || x >= w - 3) && y >= 3 && y <= h - 3) {
        shape = Qt::SizeHorCursor;
        m_direction = x <= 3 ? Left : Right;
    } else if ((y <= 3 || y >= h - 3) && x >= 3 && x <= w - 3) {
        shape = Qt::SizeVerCursor;
        m_direction = y <= 3 ? Top : Bottom;
    } else if (x >= w - 3 && y >= h - 3) {
        shape = Qt::SizeFDiagCursor;
        m_direction = BottomRight;
    } else if ((x <= 3 && y >= h - 3) || (x >= w - 3 && y <= 3)) {
        shape = Qt::SizeBDiagCursor;
        m_direction = x <= 3 ? BottomLeft : TopRight;
    } else {
        shape = Qt::SizeAllCursor;
        m_direction = Inside;
    }
    setCursor(Qt::CursorShape(shape));
    m_cursorShape = shape;
}

void CFramelessWidget::drag(const QPoint &globalPos)
{
    const QPoint d = globalPos - m_pressGlobal;
    const QRect g = m_startGeometry;
    const QRect &b = m_bounds;
    if (m_cursorShape == Qt::SizeAllCursor) {
        int x = std::max(m_pressPos.x() + d.x(), b.x());
        int y = std::max(m_pressPos.y() + d.y(), b.y());
        if (x + width() > b.right())
            x = b.right() - width();
        if (y + height() > b.bottom())
            y = b.bottom() - height();
        move(x, y);
        return;
    }
    int x = g.x(), y = g.y(), w = g.width(), h = g.height();
    const bool left = m_direction == Left || m_direction == BottomLeft;
    const bool right = m_direction == Right || m_direction == BottomRight || m_direction == TopRight;
    const bool top = m_direction == Top || m_direction == TopRight;
    const bool bottom = m_direction == Bottom || m_direction == BottomLeft || m_direction == BottomRight;
    if (left) {
        x = g.x() + d.x();
        w = g.width() - d.x();
        if (x < b.x()) {
            x = b.x();
            w = g.right() - b.x();
        }
        w = std::max(w, kMinSide);
        x = std::min(x, g.right() - kMinSide);
    }
    if (right) {
        w = g.width() + d.x();
        if (g.x() + w > b.right())
            w = b.right() - g.x();
        w = std::max(w, kMinSide);
    }
    if (top) {
        y = g.y() + d.y();
        h = g.height() - d.y();
        if (y < b.y()) {
            y = b.y();
            h = g.bottom() - b.y();
        }
        h = std::max(h, kMinSide);
        y = std::min(y, g.bottom() - kMinSide);
    }
    if (bottom) {
        h = g.height() + d.y();
        if (g.y() + h > b.bottom())
            h = b.bottom() - g.y();
        h = std::max(h, kMinSide);
    }
    setGeometry(x, y, w, h);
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
