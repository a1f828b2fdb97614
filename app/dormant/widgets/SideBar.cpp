/*
 * Turns pointer events over a column of checkable actions into expanding, collapsing and toggling.
 * event() calls setCollapsed(), which either leaves the change to the fade animation or applies it
 * at once; both ways end in onAnimationFinished(), which restores the fader, resizes the bar and
 * places it against its anchor. Toggling one of the constructor's two entries shows or hides a
 * shared panel, and eventFilter() unchecks the entry when its panel hides.
 */
#include "SideBar.h"

#include "CColorControlWidget.h"
#include "CFadeOutAnimation.h"
#include "CPtzCtrlPanel.h"
#include "DormantWidgetResources.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// One PTZ panel and one colour panel for the whole program, owned by the bar
// that made them: once that bar is gone the pointers turn null and the other
// bars leave the panels alone.
QPointer<QWidget> &ptzPanel()
{
    static QPointer<QWidget> panel;
    return panel;
}

QPointer<QWidget> &colorPanel()
{
    static QPointer<QWidget> panel;
    return panel;
}

QColor withAlpha(int r, int g, int b, int alpha)
{
    return QColor(r, g, b, alpha);
}

// Top of the first row: the rows are centred in a bar of the given height.
int firstRowTop(int barHeight, int rows)
{
    // Two rows in a bar 200 high start at 100 - 60 = 40; in a bar 100 high they start at -10, so
    // the column is cut equally at both ends.
    return barHeight / 2 - (rows * SideBar::RowHeight) / 2;
}

} // namespace

// The bars' arrow lives in this static library's resources (outside any
// namespace, as the resource initialiser must be).
void initDormantWidgetResources()
{
    Q_INIT_RESOURCE(dormant_widgets);
}

QWidget *SideBar::sharedPtzPanel()
{
    return ptzPanel();
}

QWidget *SideBar::sharedColorPanel()
{
    return colorPanel();
}

SideBar::SideBar(QWidget *parent) : QFrame(parent)
{
    // A linker may drop a static library's resources when nothing refers to them, and the arrow
    // image would then not load.
    initDormantWidgetResources();
    m_animation = new CFadeOutAnimation(this);
    // The overload without arguments passes true on, which marks the call as coming from the
    // animation.
    connect(m_animation, &QPropertyAnimation::finished, this, qOverload<>(&SideBar::onAnimationFinished));
    resize(sizeHint());
    // event() expands the bar on mouse moves, which must therefore arrive without a button held.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setWindowOpacity(0.9);
    // The bar that makes a panel is its parent and also filters its events, which is how it learns
    // that the panel was hidden.
    if (!colorPanel()) {
        auto *panel = new CColorControlWidget(this);
        panel->installEventFilter(this);
        panel->hide();
        colorPanel() = panel;
    }
    if (!ptzPanel()) {
        auto *panel = new CPtzCtrlPanel(this);
        panel->installEventFilter(this);
        panel->hide();
        ptzPanel() = panel;
    }
    // The order counts: eventFilter() takes the PTZ entry to be at index 0 and the colour entry at
    // index 1.
    connect(addAction(tr("PTZ"), QIcon()), &QAction::toggled, this, &SideBar::onPTZContral);
    connect(addAction(tr("VideoColor"), QIcon()), &QAction::toggled, this, &SideBar::onColorContral);
}

QAction *SideBar::addAction(const QString &text, const QIcon &icon)
{
    auto *action = new QAction(icon, text, this);
    action->setCheckable(true);
    m_actions.append(action);
    update();
    return action;
}

// Unlike the overload above, this one does not make the bar the action's parent. The list holds
// plain pointers, so the caller must keep the action alive while the bar uses it.
void SideBar::addAction(QAction *action)
{
    m_actions.append(action);
    action->setCheckable(true);
    update();
}

void SideBar::setAnchorWidget(QWidget *anchor)
{
    raise();
    m_anchor = anchor;
}

void SideBar::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    show();
}

void SideBar::setCollapsed(bool collapse, bool animate)
{
    if (m_pinned)
        collapse = false;
    // Only a repeated collapse stops here. m_collapsed is still false while the bar fades out, so
    // a request to expand must go on to reach the running animation.
    if (collapse == m_collapsed && collapse)
        return;
    // When begin() returns true, m_collapsed keeps its value until the finished signal arrives.
    if (m_animation->begin(collapse, animate))
        return;
    m_collapsed = collapse;
    onAnimationFinished(false);
}

void SideBar::onAnimationFinished(bool bAuto)
{
    // After a fade, a fader of exactly 0 means collapse and anything else means expand, so it must
    // be read before the reset to 1 below. The nested call passes false for animate, and its own
    // call back here passes false for bAuto, which skips this branch.
    if (bAuto)
        setCollapsed(m_fader == 0.0f, false);
    setFader(1.0f);
    resize(sizeHint());
    place();
    update();
}

void SideBar::place()
{
    if (!m_anchor)
        return;
    // Right-aligned and centred in height: a 40 by 120 bar on an 800 by 600 anchor gets x 760 and
    // y 480 / 2 = 240. A bar larger than the anchor starts at the anchor's top left corner.
    const int x = qMax(0, m_anchor->width() - width());
    const int y = qMax(0, m_anchor->height() - height());
    const QPoint target = m_anchor->mapToGlobal(QPoint(x, y / 2));
    if (target != pos())
        move(target);
}

void SideBar::setContentVisible(bool visible)
{
    if (visible == m_contentVisible)
        return;
    m_contentVisible = visible;
    update();
}

QAction *SideBar::actionAt(const QPoint &pos) const
{
    // Uses the same row arithmetic as the painting; the two must change together, or clicks would
    // hit the wrong entry.
    const int y0 = firstRowTop(height(), int(m_actions.size()));
    for (int i = 0; i < m_actions.size(); ++i)
        if (QRect(0, y0 + RowHeight * i, width(), RowHeight).contains(pos))
            return m_actions.at(i);
    return nullptr;
}

QSize SideBar::sizeHint() const
{
    const int rows = int(m_actions.size()) * RowHeight;
    // Only the collapsed strip is limited to the anchor's height: two rows on an anchor 90 high
    // give 12 by 90 collapsed, but 40 by 120 expanded.
    if (m_collapsed) {
        int h = rows;
        if (m_anchor && m_anchor->height() < h)
            h = m_anchor->height();
        return QSize(12, h);
    }
    return QSize(40, rows);
}

QSize SideBar::minimumSizeHint() const
{
    return sizeHint();
}

void SideBar::mousePressEvent(QMouseEvent *event)
{
    m_pressed = actionAt(event->position().toPoint());
    if (m_pressed) {
        // Toggled before the signal, so receivers of itemPressed see the new state.
        m_pressed->setChecked(!m_pressed->isChecked());
        emit itemPressed(m_pressed);
    }
    update();
}

void SideBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Reports the action under the release point, whichever one was pressed.
    if (QAction *action = actionAt(event->position().toPoint()))
        emit itemClicked(action);
    update();
    m_pressed = nullptr;
}

bool SideBar::event(QEvent *e)
{
    // Moves, enters and leaves return without reaching QFrame::event(), so overrides of
    // mouseMoveEvent(), enterEvent() or leaveEvent() would not be called.
    switch (e->type()) {
    case QEvent::MouseMove:
        setCollapsed(false, false);
        return false;
    case QEvent::Enter:
        setContentVisible(true);
        return false;
    case QEvent::Leave:
        if (!m_pinned)
            setCollapsed(true, true);
        // Leaving over the right edge hides the bar's painting until the
        // pointer comes back.
        if (QCursor::pos().x() >= mapToGlobal(rect().topRight()).x())
            setContentVisible(false);
        return false;
    case QEvent::Hide:
        // Nothing fades unseen: a hidden bar ends its fade at once.
        m_animation->finishNow();
        break;
    default:
        break;
    }
    return QFrame::event(e);
}

bool SideBar::eventFilter(QObject *watched, QEvent *event)
{
    // Unchecking emits toggled, which comes back through showPanel() with show false. The size
    // checks cover a list that has no such entry yet.
    if (event->type() == QEvent::Hide) {
        if (watched == ptzPanel() && !m_actions.isEmpty())
            m_actions.at(0)->setChecked(false);
        else if (watched == colorPanel() && m_actions.size() > 1)
            m_actions.at(1)->setChecked(false);
    }
    return QFrame::eventFilter(watched, event);
}

void SideBar::showPanel(QWidget *panel, bool show, int dy)
{
    if (!panel)
        return;
    panel->setVisible(show);
    // Placed once shown: the panels centre themselves on the screen when
    // they first take their size, which would undo a placement made before.
    if (show)
        panel->move(geometry().x() - panel->width(), geometry().y() + dy);
}

void SideBar::onPTZContral(bool bShow)
{
    showPanel(ptzPanel(), bShow, 0);
}

void SideBar::onColorContral(bool bShow)
{
    showPanel(colorPanel(), bShow, RowHeight);
}

void SideBar::paintEvent(QPaintEvent *event)
{
    if (!m_contentVisible)
        return;
    QPainter painter(this);
    // The fader scales every colour of the expanded bar: 1 gives alpha 200, 0.5 gives 100.
    const int alpha = int(m_fader * 200);
    const QRect r = event->rect();
    if (m_collapsed) {
        painter.drawImage(QPoint(1, int(height() / 2.0)), QImage(QStringLiteral(":/resources/images/arrow_left.png")));
        return;
    }
    QFont font = painter.font();
    font.setFamily(QStringLiteral("Helvetica Neue"));
    painter.setFont(font);
    const QColor back = withAlpha(125, 125, 125, alpha);
    painter.fillRect(r, back);
    painter.setPen(back);
    painter.drawLine(r.topRight(), r.bottomRight());
    int y = r.height() / 2 - (int(m_actions.size()) * RowHeight) / 2;
    for (int i = 0; i < m_actions.size(); ++i) {
        QAction *action = m_actions.at(i);
        const QRect row(0, y, r.width(), RowHeight);
        if (action->isChecked()) {
            painter.fillRect(row, withAlpha(19, 19, 19, alpha));
            painter.setPen(withAlpha(9, 9, 9, alpha));
            painter.drawLine(row.topLeft(), row.topRight());
        }
        // The last row has no neighbour below to draw the dividing lines, so it closes the column
        // itself.
        if (i == m_actions.size() - 1) {
            painter.setPen(withAlpha(15, 15, 15, alpha));
            painter.drawLine(row.bottomLeft() - QPoint(0, 1), row.bottomRight() - QPoint(0, 1));
            painter.setPen(withAlpha(55, 55, 55, alpha));
            painter.drawLine(row.bottomLeft(), row.bottomRight());
        }
        if (!action->isChecked()) {
            painter.setPen(withAlpha(15, 15, 15, alpha));
            painter.drawLine(row.topLeft(), row.topRight());
            painter.setPen(withAlpha(55, 55, 55, alpha));
            painter.drawLine(row.topLeft() + QPoint(0, 1), row.topRight() + QPoint(0, 1));
        }
        // The icon takes the upper 40 pixels and the text the next 15, which leaves 5 of the 60
        // free.
        action->icon().paint(&painter, QRect(0, y, r.width(), 40), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        painter.setPen(action->isChecked() ? withAlpha(255, 255, 255, alpha) : withAlpha(217, 217, 217, alpha));
        painter.drawText(QRect(0, y + 40, r.width(), 15), Qt::AlignCenter, action->text());
        y += RowHeight;
    }
}
