/*
 * Lets the user resize a widget by dragging its border. While no drag runs, each mouse move
 * hit-tests the pointer and keeps the result in m_region together with the matching cursor. A left
 * press on a region stores the starting rectangle, and later moves go through resizeStep, which
 * adds the distance from the previous point to it. The release clears the drag state and tests the
 * region again. The press does no hit test of its own, so it relies on an earlier move.
 */
#include "CTorvinMainBackWidget.h"

#include "CMainIni.h"

#include <QMouseEvent>
#include <QTimerEvent>

namespace {
constexpr int Border = 3;

Qt::CursorShape cursorOf(int region)
{
    switch (region) {
    case 1:
        return Qt::SizeAllCursor;
    case 2:
    case 3:
        return Qt::SizeHorCursor;
    case 4:
    case 5:
        return Qt::SizeVerCursor;
    case 6:
    case 9:
        return Qt::SizeFDiagCursor;
    case 7:
    case 8:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Both ends included: each strip reaches one pixel further in.
bool inside(const QRect &r, const QPoint &p)
{
    // With x 0 and width 3 this accepts 0 to 3, four pixels, so neighbouring regions overlap.
    return r.x() <= p.x() && p.x() <= r.x() + r.width() && r.y() <= p.y() && p.y() <= r.y() + r.height();
}
} // namespace

CTorvinMainBackWidget::CTorvinMainBackWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_minimumSize(CMainIni::getMinimizeSize())
{
    setMouseTracking(true);
}

CTorvinMainBackWidget::~CTorvinMainBackWidget()
{
    // Runs after the derived destructor, but the QWidget part is still alive, so the size can
    // still be read.
    CMainIni::setWindowSize(rect().size());
}

int CTorvinMainBackWidget::hitTest(const QPoint &p) const
{
    const int x = 0, y = 0, w = width(), h = height();
    const QRect regions[] = {
        {x + w - Border, y + h - Border, Border, Border}, // 9
        {x + w - Border, y, Border, Border},              // 8
        {x, y + h - Border, Border, Border},              // 7
        {x, y, Border, Border},                           // 6
        {x + Border, y + h - Border, w - 6, Border},      // 5
        {x + Border, y, w - 6, Border},                   // 4
        {x + w - Border, y + Border, Border, h - 6},      // 3
        {x, y + Border, Border, h - 6},                   // 2
    };
    // The corners stand first in the table and the first hit wins: the point (3, 3) also lies in
    // strips 2 and 4, yet gives 9 - 3 = 6.
    for (int i = 0; i < 8; ++i) {
        if (inside(regions[i], p))
            return 9 - i;
    }
    return 0;
}

void CTorvinMainBackWidget::updateRegion(const QPoint &point)
{
    m_region = hitTest(point);
    setCursor(cursorOf(m_region));
}

void CTorvinMainBackWidget::resizeStep(const QPoint &p)
{
    const int dx = p.x() - m_last.x();
    const int dy = p.y() - m_last.y();
    QRect r = m_resizeRect;
    bool changed = true;
    switch (m_region) {
    case 2:
        // Returns without updating m_last, so the next dx still counts from the last accepted
        // point. With a minimum of 800 and a width of 810, dx 9 is taken and dx 10 is refused.
        if (m_minimumSize.width() >= r.width() - dx)
            return;
        r.setLeft(r.left() + dx);
        break;
    case 3:
        r.setWidth(r.width() + dx);
        break;
    case 5:
        r.setHeight(r.height() + dy);
        break;
    case 7:
        if (m_minimumSize.width() < r.width() - dx)
            r.setLeft(r.left() + dx);
        r.setHeight(r.height() + dy);
        break;
    case 9:
        r.setWidth(r.width() + dx);
        r.setHeight(r.height() + dy);
        break;
    default:
        changed = false;
        break;
    }
    if (changed) {
        m_resizeRect = r;
        setGeometry(r);
    }
    m_last = p;
}

void CTorvinMainBackWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Global coordinates, because widget coordinates would shift under the pointer as the left
        // edge moves.
        m_last = event->globalPosition().toPoint();
        if (m_region > 0) {
            m_pressed = true;
            m_current = QPoint(0, 0);
            m_resizeRect = geometry();
        }
    }
    event->accept();
}

void CTorvinMainBackWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The region stays fixed during a drag, even when a quick move takes the pointer off the
    // strip.
    if (m_pressed && m_region > 0) {
        m_current = event->globalPosition().toPoint();
        resizeStep(m_current);
    } else {
        updateRegion(event->position().toPoint());
    }
    QWidget::mouseMoveEvent(event);
}

void CTorvinMainBackWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed && m_region > 0) {
        m_last = m_current = QPoint(0, 0);
        m_resizeRect = QRect();
        m_pressed = false;
        updateRegion(event->position().toPoint());
    }
    QWidget::mouseReleaseEvent(event);
}

void CTorvinMainBackWidget::startGeometryTimer()
{
    if (m_timerId == 0)
        m_timerId = startTimer(1000);
}

void CTorvinMainBackWidget::stopGeometryTimer()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void CTorvinMainBackWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId) {
        setGeometry(m_resizeRect);
        update();
    }
}
