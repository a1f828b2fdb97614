/*
 * Switches a handle between an open and a collapsed size. A mouse move opens it at once, while
 * leaving starts a fade whose end collapses it. Both ways meet in onAnimationFinished, which
 * restores full strength, takes the new size and places the bar at the anchor's right edge.
 */
#include "CFancyTabBar.h"

#include "CFadeOutAnimation.h"
#include "DormantWidgetResources.h"

#include <QEvent>
#include <QPainter>

CFancyTabBar::CFancyTabBar(QWidget *parent) : QFrame(parent)
{
    initDormantWidgetResources();
    m_animation = new CFadeOutAnimation(this);
    connect(m_animation, &QPropertyAnimation::finished, this, qOverload<>(&CFancyTabBar::onAnimationFinished));
    resize(sizeHint());
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

void CFancyTabBar::setAnchorWidget(QWidget *anchor)
{
    m_anchor = anchor;
    if (!anchor)
        return;
    if (!m_floating)
        setParent(anchor);
    else
        move(anchor->mapToGlobal(anchor->geometry().topRight()));
}

void CFancyTabBar::setCollapsed(bool collapse, bool animate)
{
    if (m_floating)
        collapse = false;
    if (m_animation->begin(collapse, animate))
        return;
    // Reached only when no fade was started; otherwise m_collapsed keeps its old value until the
    // fade ends.
    m_collapsed = collapse;
    onAnimationFinished(false);
}

void CFancyTabBar::onAnimationFinished(bool bAuto)
{
    // The finished signal carries no state, so it is read from the fader, where 0 means collapsed.
    // This has to come before the fader is set back to 1.
    if (bAuto)
        m_collapsed = m_fader == 0.0f;
    setFader(1.0f);
    resize(sizeHint());
    if (m_anchor) {
        // For an anchor of 800 x 600 and a collapsed bar of 12 x 200, x is 788 and y is 400,
        // halved to 200, which centres the bar vertically.
        const int x = qMax(0, m_anchor->width() - width());
        const int y = qMax(0, m_anchor->height() - height());
        move(m_anchor->mapToGlobal(QPoint(x, y / 2)));
    }
}

QSize CFancyTabBar::sizeHint() const
{
    return m_collapsed ? QSize(12, 200) : QSize(80, 200);
}

QSize CFancyTabBar::minimumSizeHint() const
{
    return sizeHint();
}

bool CFancyTabBar::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseMove:
        // Passing false for animate also stops a fade that is under way and restores the fader.
        setCollapsed(false, false);
        emit mouseEnter();
        return false;
    case QEvent::Leave:
        if (!m_floating)
            setCollapsed(true, true);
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

void CFancyTabBar::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setOpacity(m_fader);
    // The fader counts twice, in the opacity and in the alpha: at 0.5 an alpha of 40 is painted at
    // half opacity, as strong as 20.
    const int alpha = int(m_fader * 80);
    if (m_collapsed) {
        painter.fillRect(rect(), Qt::transparent);
        painter.drawImage(QPoint(1, int(height() / 2.0)), QImage(QStringLiteral(":/resources/images/arrow_left.png")));
    } else {
        painter.fillRect(rect(), QColor(100, 100, 100, alpha));
    }
}
