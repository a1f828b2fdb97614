/*
 * Lays out a native video frame inside a surface and translates mouse input on that surface into
 * signals. Status, bar visibility, size and aspect ratio all lead to layoutFrame(), which sets the
 * frame's rectangle. Press, move and release share the pressed flag, the press point and the last
 * sent direction, and the active mouse mode decides which signals come out. Mouse positions arrive
 * in surface coordinates and are shifted by the frame's position before they leave as region or
 * fisheye coordinates. The fisheye button and tool exist only while a non-zero fisheye kind is
 * set, and they follow the frame's bottom-left corner.
 */
#include "QSubWidget.h"

#include "CSkinManager.h"
#include "CVRToolWidget.h"
#include "CVideoFrame.h"
#include "CVideoWidget.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {
// The sector limits of a drag: tan(22.5 degrees) and tan(67.5 degrees).
const double K1 = std::tan(3.1415926 / 8);
const double K2 = std::tan(3 * 3.1415926 / 8);
} // namespace

QSubWidget::QSubWidget(QWidget *parentWindow, int number) : QFrame(parentWindow), m_number(number)
{
    setObjectName(QStringLiteral("QSubWidget"));
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);

    m_frame = new CVideoFrame(this, 0);
    m_frame->setMouseTracking(true);
    m_frame->installEventFilter(this);
    m_frame->setSizePolicy(QSizePolicy::Expanding, m_frame->sizePolicy().verticalPolicy());

    m_imageFrame = new CVideoFrame(this, 1);
    m_imageFrame->setWindowOpacity(0.7);
    m_imageFrame->hide();

    m_bar = new QWidget(this, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_bar->setStyleSheet(QStringLiteral("QToolButton{background:transparent;}"));
    // The fixed height also sets maximumHeight(), which layoutFrame() reads as the space the bar
    // takes.
    m_bar->setFixedHeight(BarHeight);
    m_bar->setCursor(Qt::ArrowCursor);
    m_bar->hide();
    // The video frame lies below a shown bar, so it follows the bar's visibility.
    m_bar->installEventFilter(this);

    m_barTimer = new QTimer(this);
    connect(m_barTimer, &QTimer::timeout, this, &QSubWidget::onTimeOut);

    if (auto *window = qobject_cast<CVideoWidget *>(parentWindow))
        connect(this, &QSubWidget::DoubleClickVideoWidget, window, &CVideoWidget::slot_dbVideoWidget);
    connect(m_frame, &CVideoFrame::setWndStatus, this, &QSubWidget::SetWndStatus);
    connect(m_frame, &CVideoFrame::sig_setVRFishType, this, &QSubWidget::onSetVRFishType);
    connect(this, &QSubWidget::sig_vrMouseEventType, m_frame, &CVideoFrame::sig_vrMouseEventType);
}

// Sorts the offset by comparing |dy| with |dx| times the two tangents, so no angle is computed; y
// grows downwards. For dx = 100 the limits are about 41 and 241: dy = 30 gives Right, dy = 60
// gives RightDown and dy = 250 gives Down.
int QSubWidget::sectorDirection(int dx, int dy)
{
    if (dx == 0 || dy == 0) {
        if (dx == 0 && dy > 0)
            return Down;
        if (dx == 0 && dy < 0)
            return Up;
        if (dy == 0 && dx > 0)
            return Right;
        // An offset of (0, 0) also ends here, but the mouse handlers call this only outside the
        // dead zone, where at least one offset is non-zero.
        return Left;
    }
    const double a = std::abs(dx);
    const double b = std::abs(dy);
    const int band = b < a * K1 ? 0 : (b <= a * K2 ? 1 : 2); // horizontal, diagonal, vertical
    if (dx > 0 && dy > 0)
        return band == 0 ? Right : band == 1 ? RightDown : Down;
    if (dx < 0 && dy > 0)
        return band == 0 ? Left : band == 1 ? LeftDown : Down;
    if (dx < 0 && dy < 0)
        return band == 0 ? Left : band == 1 ? LeftUp : Up;
    return band == 0 ? Right : band == 1 ? RightUp : Up;
}

QString QSubWidget::cursorImage(int direction)
{
    // The order must match the Direction values, as the direction is the index: 5 (LeftUp) picks
    // "ptzleftup".
    static const char *const names[] = {"ptzcenter", "ptzup",       "ptzdown",    "ptzleft",     "ptzright",
                                        "ptzleftup", "ptzleftdown", "ptzrightup", "ptzrightdown"};
    if (direction < 0 || direction > 8)
        return QString();
    return QStringLiteral(":/resources/images/%1.png").arg(QLatin1String(names[direction]));
}

void *QSubWidget::handle() const
{
    // Asking for winId() makes the frame a native window if it is not one yet.
    return reinterpret_cast<void *>(m_frame->winId());
}

void QSubWidget::setBackground(const QImage *picture)
{
    // Only the pointer is kept, so the picture must outlive its use here or be replaced by another
    // pointer or null first.
    m_background = picture;
    update();
}

void QSubWidget::setMessageText(const QString &text)
{
    m_message = text;
    update();
}

void QSubWidget::setMouseMode(int mode)
{
    // Mode 0 turns both flags off, 1 means PTZ and every other value means region selection, so
    // the two flags are never on together.
    m_ptzMode = mode == 1;
    m_regionMode = mode != 0 && mode != 1;
}

void QSubWidget::reset()
{
    m_ptzMode = false;
    m_regionMode = false;
    update();
}

void QSubWidget::setProportionEnabled(bool on)
{
    if (on == m_proportionEnabled)
        return;
    m_proportionEnabled = on;
    layoutFrame();
}

void QSubWidget::setAspectRatio(double ratio)
{
    m_aspectRatio = ratio;
    layoutFrame();
}

void QSubWidget::setSourceRatio(double ratio)
{
    if (m_followSource) {
        m_aspectRatio = ratio;
        m_sourceRatio = ratio;
        layoutFrame();
        return;
    }
    // While the source is not followed, the ratio is only remembered, so that
    // setSourceProportion(true) can apply it later.
    m_sourceRatio = ratio;
}

void QSubWidget::setSourceProportion(bool on)
{
    // Switching off leaves the current aspect ratio in force until setAspectRatio() changes it.
    m_followSource = on;
    if (on) {
        m_aspectRatio = m_sourceRatio;
        layoutFrame();
    }
}

QRect QSubWidget::videoRect(int *globalPos) const
{
    if (globalPos) {
        const QPoint g = m_frame->mapToGlobal(QPoint(0, 0));
        globalPos[0] = g.x();
        globalPos[1] = g.y();
    }
    return m_frame->geometry();
}

int QSubWidget::heightForWidth(int width) const
{
    return width * 3 / 4;
}

void QSubWidget::SetWndStatus(int status)
{
    m_status = status;
    // Status 2 keeps the surface busy but without its bar; the flag also stops setActive() and
    // moveEvent() from showing the bar again.
    m_barHidden = status == 2;
    m_bar->setVisible(status != 0 && !m_barHidden);
    // This has to follow the visibility change, because the layout depends on whether the bar is
    // hidden.
    layoutFrame();
    if (status == 0)
        m_frame->update();
}

// The second argument has no effect. An active surface also raises its bar above its sibling
// widgets.
void QSubWidget::setActive(bool active, bool)
{
    m_active = active;
    if (m_barHidden)
        return;
    m_bar->setVisible(isBusy());
    if (active)
        m_bar->raise();
}

// Fits the frame into the area below the bar, or into the whole surface when the bar is hidden.
// With a 400x320 surface, a 20-pixel bar and ratio 1.0, the area is 400x300 and the frame becomes
// 300x300 at (50, 20). With ratio 2.0 the full height would need 600 pixels of width, so the width
// limits it: 400x200 at (0, 70).
void QSubWidget::layoutFrame()
{
    const int W = width();
    const int H = height();
    // isHidden() reports the bar's own state, so the layout is right even while the parent window
    // is not on screen yet.
    const bool barShown = !m_bar->isHidden();
    const int B = m_bar->maximumHeight(); // fixed; a file-play window collapses it to 0
    const QRect area = barShown ? QRect(0, B, W, qMax(0, H - B)) : QRect(0, 0, W, H);
    if (!m_proportionEnabled) {
        m_frame->setGeometry(area);
        m_videoOrigin = area.topLeft();
        return;
    }
    QRect target = area;
    // A ratio of 0 means none is set: the frame fills the area, and the division below is never
    // reached with 0.
    if (m_aspectRatio != 0.0) {
        const int A = area.height();
        const int w = int(A * m_aspectRatio);
        if (w <= W) {
            target = QRect((W - w) / 2, area.top(), w, A);
        } else {
            const int h = int(W / m_aspectRatio);
            const int y = barShown ? B + (A - h) / 2 : (H - h) / 2;
            target = QRect(0, y, W, h);
        }
    }
    m_frame->setGeometry(target);
    m_videoOrigin = target.topLeft();
    placeFisheyeTool();
}

void QSubWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_halfWidth = width() / 2;
    m_halfHeight = height() / 2;
    // The dead zone around the centre reaches a fifth of each half: a surface 400 wide has a half
    // of 200 and ignores offsets up to 40.
    m_deadX = m_halfWidth / 5;
    m_deadY = m_halfHeight / 5;
    layoutFrame();
    m_imageFrame->move(0, BarHeight);
    m_imageFrame->setFixedSize(width() / 3, height() / 3);
    if (m_fishKind > 0)
        sizeFisheyeTool();
}

void QSubWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    // The picture is stretched to the whole surface, whatever its own proportions are.
    if (!isBusy() && m_kind != 3 && m_kind != 6 && m_background && !m_background->isNull())
        p.drawImage(rect(), *m_background);
    if (!m_message.isEmpty()) {
        QFont f = p.font();
        // The text grows with the surface, 500 pixels giving 20 points; the lower bound keeps the
        // size valid on surfaces narrower than 25 pixels.
        f.setPointSize(qMax(1, width() / 25));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, m_message);
    }
}

void QSubWidget::setDirectionCursor(int direction)
{
    const QString image = cursorImage(direction);
    if (image.isEmpty())
        setCursor(Qt::ArrowCursor);
    else
        setCursor(QCursor(QPixmap(image)));
}

bool QSubWidget::insideFrame(const QPoint &p) const
{
    // Strict on all sides, so a point on the frame's first row or column counts as outside.
    return p.x() > 0 && p.y() > 0 && p.x() < m_frame->width() && p.y() < m_frame->height();
}

void QSubWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit sig_rightBtnClick();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    // Announced before any mode handling, so receivers connected directly learn which surface was
    // pressed before its PTZ or fisheye signals arrive.
    emit action(this);
    const QPoint pos = event->position().toPoint();
    if (m_ptzMode) {
        // Under the cursor now, the same as the last tracked move gave.
        const int dx = pos.x() - m_halfWidth;
        const int dy = pos.y() - m_halfHeight;
        // On a 400x300 surface the dead zone is 40 by 30. A press at (230, 170) is offset by (30,
        // 20) and gives 0, while (300, 160) is offset by (100, 10) and gives Right.
        m_curDirection = (std::abs(dx) > m_deadX || std::abs(dy) > m_deadY) ? sectorDirection(dx, dy) : 0;
        m_sentDirection = m_curDirection;
        emit sig_sendPtzCommand(m_sentDirection, 0);
    } else if (m_regionMode) {
        m_pressPoint = pos;
        // The point (0, 0) marks a press without a move yet; the timer and the release both test
        // for it.
        m_curPoint = QPoint(0, 0);
        if (m_regionTimer)
            killTimer(m_regionTimer);
        // Every 10 ms the timer reports the current rectangle, so the moves themselves only have
        // to store the point.
        m_regionTimer = startTimer(10);
    }
    if (m_fishKind > 0) {
        const QPoint f = pos - m_frame->pos();
        if (insideFrame(f)) {
            m_pressPoint = f;
            m_pressTime.start();
            emit sig_vrMouseEventType(0, f.x(), f.y(), 0);
        }
    }
}

void QSubWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // PTZ mode also handles moves without a button, since mouse tracking is on: the cursor shows
    // the direction, but start commands need a press.
    if (m_ptzMode) {
        if (pos.x() < 0 || pos.y() < 0 || pos.x() > 2 * m_halfWidth || pos.y() > 2 * m_halfHeight) {
            setCursor(Qt::ArrowCursor);
            // Leaving the surface stops the movement under the direction it was started with;
            // clearing both directions lets a drag that comes back start afresh.
            emit sig_sendPtzCommand(m_sentDirection, 1);
            m_sentDirection = 0;
            m_curDirection = 0;
            return;
        }
        const int dx = pos.x() - m_halfWidth;
        const int dy = pos.y() - m_halfHeight;
        const int direction = (std::abs(dx) > m_deadX || std::abs(dy) > m_deadY) ? sectorDirection(dx, dy) : 0;
        setDirectionCursor(direction);
        m_curDirection = direction;
        if (m_curDirection == m_sentDirection && m_curDirection != 0)
            return;
        // A change of sector stops the old direction before starting the new one. Going from Right
        // to RightDown sends (4, 1) and then (8, 0); going on into the dead zone sends (8, 1)
        // alone and leaves 0 as the sent direction.
        if (m_pressed) {
            if (m_sentDirection > 0) {
                emit sig_sendPtzCommand(m_sentDirection, 1);
                m_sentDirection = m_curDirection;
            }
            if (m_curDirection > 0) {
                emit sig_sendPtzCommand(m_curDirection, 0);
                m_sentDirection = m_curDirection;
            }
        }
        return;
    }
    if (!m_pressed)
        return;
    if (m_regionMode) {
        // A drag past the edge is held at the edge instead of being dropped.
        m_curPoint = QPoint(qBound(0, pos.x(), 2 * m_halfWidth), qBound(0, pos.y(), 2 * m_halfHeight));
    } else if (m_fishKind > 0) {
        // Inside the frame a drag reports its position as type 2. Outside it reports type 3 with
        // the distance from the press point and the elapsed milliseconds negated, which sets it
        // apart from the type 3 of a release, where the time is not negative.
        const QPoint f = pos - m_frame->pos();
        if (insideFrame(f))
            emit sig_vrMouseEventType(2, f.x(), f.y(), 0);
        else
            emit sig_vrMouseEventType(3, f.x() - m_pressPoint.x(), f.y() - m_pressPoint.y(),
                                      int(-m_pressTime.elapsed()));
    }
}

void QSubWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // The timer must end with the press in every mode, or it would go on firing after the drag.
    if (m_regionTimer) {
        killTimer(m_regionTimer);
        m_regionTimer = 0;
    }
    const QPoint pos = event->position().toPoint();
    if (m_ptzMode) {
        emit sig_sendPtzCommand(m_sentDirection, 1);
        m_sentDirection = 0;
    } else if (m_regionMode) {
        const QPoint origin = m_frame->pos();
        const QPoint start = m_pressPoint - origin;
        const QPoint end = m_curPoint - origin;
        auto outside = [this](const QPoint &p) {
            return p.x() < 0 || p.y() < 0 || p.x() > m_frame->width() || p.y() > m_frame->height();
        };
        const bool noMove = m_curPoint == QPoint(0, 0);
        // Both sides must be under 5 pixels for a drag to be dropped as a click: from (100, 100)
        // to (103, 140) still counts, because its height is 40.
        const bool tiny = std::abs(end.x() - start.x()) < 5 && std::abs(end.y() - start.y()) < 5;
        if (!noMove && !tiny && !outside(start) && !outside(end)) {
            emit sig_selectRegion(handle(), start, end, m_frame->width(), m_frame->height());
            m_pressPoint = QPoint(0, 0);
            m_curPoint = QPoint(0, 0);
            // Equal start and end points describe an empty rectangle, reported once the selection
            // has been handed over.
            const QPoint cleared = QPoint(0, 0) - origin;
            emit sig_RectanglePoint(handle(), cleared, cleared);
        }
        return;
    }
    if (m_fishKind > 0) {
        const QPoint f = pos - m_frame->pos();
        if (insideFrame(f)) {
            // The whole displacement and its duration go out first, then the release itself as
            // type 1; a release outside the frame sends neither.
            emit sig_vrMouseEventType(3, f.x() - m_pressPoint.x(), f.y() - m_pressPoint.y(),
                                      int(m_pressTime.elapsed()));
            emit sig_vrMouseEventType(1, f.x(), f.y(), 0);
        }
    }
}

void QSubWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit DoubleClickVideoWidget(m_number);
}

void QSubWidget::wheelEvent(QWheelEvent *event)
{
    if (m_fishKind <= 0)
        return;
    const QPoint f = event->position().toPoint() - m_frame->pos();
    if (insideFrame(f))
        emit sig_vrMouseEventType(4, f.x(), f.y(), event->angleDelta().y());
}

void QSubWidget::timerEvent(QTimerEvent *event)
{
    // Other timers belong to the base class. With no selection running the stored id is 0, which
    // no live timer has.
    if (event->timerId() != m_regionTimer)
        return QFrame::timerEvent(event);
    if (m_pressed && m_curPoint.x() > 0 && m_curPoint.y() > 0) {
        const QPoint origin = m_frame->pos();
        emit sig_RectanglePoint(handle(), m_pressPoint - origin, m_curPoint - origin);
    }
}

void QSubWidget::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    if (m_active && isBusy() && !m_barHidden)
        m_bar->show();
}

bool QSubWidget::event(QEvent *event)
{
    // A floating surface docks when the system asks it to close.
    if (event->type() == QEvent::Close && m_floating) {
        // Ignoring the event and returning true keeps QWidget from closing the surface, which goes
        // back into its parent instead.
        event->ignore();
        setFloating(false);
        return true;
    }
    return QFrame::event(event);
}

bool QSubWidget::eventFilter(QObject *watched, QEvent *event)
{
    // These two events tell of the bar's own showing and hiding relative to its parent, so the
    // frame is laid out again whoever changes the bar, including the timer slot.
    if (watched == m_bar && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        layoutFrame();
    return QFrame::eventFilter(watched, event);
}

void QSubWidget::setFloating(bool floating)
{
    if (floating) {
        // The screen position is taken first, because changing the window flags turns the
        // surface's coordinates from parent-relative into screen ones.
        const QPoint g = mapToGlobal(QPoint(0, 0));
        setWindowFlags(windowFlags() | Qt::Window);
        move(g);
        showNormal();
    } else {
        setWindowFlags(windowFlags() & ~Qt::Window);
        // setWindowFlags() hides the widget, so it has to be shown again in both directions.
        show();
    }
    m_floating = floating;
    emit floatingChanged(floating);
}

void QSubWidget::onTimeOut()
{
    // The bar stays while a button is held, so the frame does not change its size in the middle of
    // a drag.
    if (m_active && !m_pressed)
        m_bar->hide();
}

void QSubWidget::onSetVRFishType(int kind, int mount, int shape)
{
    // Kind 0 removes both widgets and clears their pointers, which sizeFisheyeTool(),
    // placeFisheyeTool() and onBtnVRTool() test before use.
    if (kind == 0) {
        delete m_vrButton;
        m_vrButton = nullptr;
        delete m_vrTool;
        m_vrTool = nullptr;
        m_fishKind = 0;
        return;
    }
    if (!m_vrButton && kind != m_fishKind) {
        m_vrButton = new QToolButton(this);
        m_vrButton->setObjectName(QStringLiteral("VRTool"));
        m_vrButton->setFixedSize(20, 20);
        m_vrButton->setFocusPolicy(Qt::TabFocus);
        m_vrButton->setToolTip(tr("VR Tools"));
        m_vrButton->setAutoFillBackground(true);
        m_vrButton->setCheckable(true);
        m_vrButton->setChecked(false);
        const QString sheet = QStringLiteral(
            "QToolButton#VRTool{border:0px;background: transparent;background-color:rgb(0,0,0,200);"
            "border-image:url(%1/Fennic/VR_Tool_Normal.png)}"
            "QToolButton#VRTool:hover{border:0px;background: transparent;background-color:rgb(0,0,0,200);"
            "border-image:url(%1/Fennic/VR_Tool_Select.png)}"
            "QToolButton#VRTool:press{border:0px;background: transparent;background-color:rgb(0,0,0,200);"
            "border-image:url(%1/Fennic/VR_Tool_Select.png)}"
            "QToolButton#VRTool:checked{border:0px;background: transparent;background-color:rgb(0,0,0,200);"
            "border-image:url(%1/Fennic/VR_Tool_Select.png);}");
        // arg() replaces every %1 in the sheet, so one call fills in all four picture paths.
        setStyleSheet(sheet.arg(CSkinManager::skinPath() + QStringLiteral("/icons")));
        connect(m_vrButton, &QToolButton::clicked, this, &QSubWidget::onBtnVRTool);
        // The video frame is a native window: the button and the tool are
        // native windows of their own, raised above it, or the frame would
        // hide them. Only they are: a native window between the frame and
        // the top level keeps the frame's pictures off the screen once the
        // grid has moved to full screen and back.
        m_vrButton->setAttribute(Qt::WA_DontCreateNativeAncestors);
        m_vrButton->setAttribute(Qt::WA_NativeWindow);
        m_vrButton->show();
        m_vrButton->raise();
    }
    if (!m_vrTool && kind != m_fishKind) {
        m_vrTool = new CVRToolWidget(kind, mount, shape, this);
        m_vrTool->setAttribute(Qt::WA_DontCreateNativeAncestors);
        m_vrTool->setAttribute(Qt::WA_NativeWindow);
        connect(m_vrTool, &CVRToolWidget::sig_setVRMountAndShapeType, m_frame,
                &CVideoFrame::sig_setVRMountAndShapeType);
        m_vrTool->hide();
    } else if (m_vrTool) {
        m_vrTool->setState(mount, shape);
    }
    // Stored only now, because the checks above compare the new kind with the previous one.
    m_fishKind = kind;
    sizeFisheyeTool();
}

void QSubWidget::onBtnVRTool(bool checked)
{
    if (!m_vrTool)
        return;
    if (checked) {
        placeFisheyeTool();
        m_vrTool->show();
        m_vrTool->raise();
    } else {
        m_vrTool->hide();
    }
}

// Halves the controls on a frame narrower than 240 pixels: at 239 the button is 10 pixels, at 240
// it is 20. Row layout 1 gets two button heights and layout 2 gets one.
void QSubWidget::sizeFisheyeTool()
{
    if (!m_vrButton || !m_vrTool)
        return;
    const bool small = m_frame->width() < 240;
    const int button = small ? 10 : 20;
    m_vrButton->setFixedSize(button, button);
    m_vrTool->setSmallButtons(small ? 1 : 0);
    if (m_vrTool->rowLayout() == 1)
        m_vrTool->setFixedHeight(small ? 20 : 40);
    else if (m_vrTool->rowLayout() == 2)
        m_vrTool->setFixedHeight(button);
    m_vrTool->adjustSize();
    if (m_vrTool->isVisible()) {
        m_vrTool->hide();
        m_vrTool->show();
    }
    // Placement comes last because it aligns the bottom edges using the new heights.
    placeFisheyeTool();
}

void QSubWidget::placeFisheyeTool()
{
    if (!m_vrButton)
        return;
    const QRect f = m_frame->geometry();
    // QRect::bottom() is the last row inside, hence the + 1. A frame at y = 20 with height 300 has
    // its bottom at 319, so a 20-pixel button goes to y = 300 and ends on row 319.
    m_vrButton->move(f.left(), f.bottom() + 1 - m_vrButton->height());
    m_vrButton->show();
    if (m_vrTool)
        m_vrTool->move(m_vrButton->geometry().right() + 1, f.bottom() + 1 - m_vrTool->height());
}
