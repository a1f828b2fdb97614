/*
 * Paints a tool button by hand: first a hover glow or a pressed shade, then the shadowed icon,
 * then two lines of text for actions marked as titled. Enter and leave events animate the fader
 * that sets the strength of the glow. The titles come from dynamic properties of the default
 * action, which sizeHint and paintEvent both read, so a change to their names or spacing concerns
 * both. Visibility follows the action until setForcedVisible is called.
 */
#include "FancyToolButton.h"

#include "CPanelPainter.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

constexpr int IconSquare = 62;

QPen edgePen(const QLinearGradient &gradient)
{
    return QPen(QBrush(gradient), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

FancyToolButton::FancyToolButton(QWidget *parent) : QToolButton(parent)
{
    setAttribute(Qt::WA_Hover, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void FancyToolButton::setForcedVisible(bool visible)
{
    // Set for either value: a button that was forced to hide stays hidden when its action changes
    // later.
    m_forcedVisible = true;
    setVisible(visible);
}

void FancyToolButton::actionChanged()
{
    if (m_forcedVisible)
        return;
    if (QAction *action = defaultAction())
        setVisible(action->isVisible());
}

void FancyToolButton::fadeTo(float end)
{
    // Each enter and leave starts its own animation, which deletes itself
    // when it stops; it is the button's child so that it never outlives it.
    auto *animation = new QPropertyAnimation(this, "fader", this);
    animation->setDuration(125);
    // No start value is set, so a fade begins at the present strength: leaving at 0.4 fades from
    // 0.4 to 0 without a jump.
    animation->setEndValue(end);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool FancyToolButton::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Enter:
        fadeTo(1.0f);
        // Returning here keeps the event from QToolButton, so its own enter and leave handling
        // does not run.
        return false;
    case QEvent::Leave:
        fadeTo(0.0f);
        return false;
    case QEvent::Hide:
        // A hidden button has no pointer over it: its fades stop (and so
        // delete themselves) instead of animating unseen.
        for (QPropertyAnimation *a : findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly))
            a->stop();
        break;
    default:
        break;
    }
    return QToolButton::event(e);
}

void FancyToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF r = rect();
    const bool pressed = isDown() || isChecked();
    // A pressed or checked button gets no glow, and neither does a disabled one. A button that is
    // both disabled and checked still takes the pressed branch.
    if (m_fader > 0 && isEnabled() && !pressed) {
        painter.save();
        QLinearGradient grad(r.topLeft(), r.bottomLeft());
        grad.setColorAt(0, Qt::transparent);
        // The glow is strongest halfway down, with an alpha of 40 at full fade and 20 at half.
        grad.setColorAt(0.5, QColor(255, 255, 255, int(m_fader * 40)));
        grad.setColorAt(1, Qt::transparent);
        painter.fillRect(r, grad);
        painter.setPen(edgePen(grad));
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.restore();
    } else if (pressed) {
        painter.save();
        // Unlike the glow, this shade runs from left to right and is darkest in the middle.
        QLinearGradient grad(r.topLeft(), r.topRight());
        grad.setColorAt(0, Qt::transparent);
        grad.setColorAt(0.5, QColor(0, 0, 0, 50));
        grad.setColorAt(1, Qt::transparent);
        painter.fillRect(r, grad);
        painter.setPen(edgePen(grad));
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.drawLine(r.topLeft() + QPointF(0, 1), r.bottomLeft() + QPointF(0, 1));
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.topLeft() - QPointF(0, 1), r.bottomLeft() - QPointF(0, 1));
        painter.restore();
    }

    QRect iconRect(0, 0, IconSquare, IconSquare);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QColor shadow(0, 0, 0, 130);
    QAction *action = defaultAction();
    // True only when there is an action, so the code after the early return can use the pointer
    // unchecked.
    const bool titled = action && action->property("titledAction").toBool();
    if (!titled) {
        iconRect.moveCenter(rect().center());
        CPanelPainter::paintShadowedIcon(icon(), iconRect, &painter, mode, 3, shadow, QPoint(1, -2));
        return;
    }

    QFont normalFont(painter.font());
    normalFont.setPointSize(TitledFontSize);
    QFont boldFont(normalFont);
    boldFont.setBold(true);
    const QFontMetrics fm(normalFont);
    const QFontMetrics boldFm(boldFont);
    // The bold height serves for both lines, so heading and subtitle take up equal room.
    const int lineHeight = boldFm.height();
    const int textFlags = Qt::AlignVCenter | Qt::AlignHCenter;

    const QString heading = action->property("heading").toString();
    const QString subtitle = action->property("subtitle").toString();
    QRect centerRect = rect();
    // A property that was never set gives a null variant and reserves no room. With a line height
    // of 20, each line present takes 24 pixels, so in a button 140 high with both lines the icon's
    // centre lies at y 69.
    if (!action->property("heading").isNull())
        centerRect.setTop(centerRect.top() + lineHeight + 4);
    if (!action->property("subtitle").isNull())
        centerRect.setBottom(centerRect.bottom() - (lineHeight + 4));
    iconRect.moveCenter(centerRect.center());
    CPanelPainter::paintShadowedIcon(icon(), iconRect, &painter, mode, 3, shadow, QPoint(1, -2));

    painter.setFont(normalFont);
    const QColor textColour = isEnabled() ? QColor(Qt::white) : QColor(Qt::gray);
    const QColor shadowText(30, 30, 30, 80);
    painter.setPen(textColour);

    // Placed relative to the icon rather than the button's top: with a centre at 69 and a line
    // height of 20, it starts at 69 - 31 - 24 = 14.
    const QRectF headingRect(0, centerRect.center().y() - IconSquare / 2 - (lineHeight + 4), width(), lineHeight);
    // Leaves 3 pixels free on either side; a longer heading loses its middle and keeps both ends.
    const QString headingText = fm.elidedText(heading, Qt::ElideMiddle, int(headingRect.width() - 6));
    if (isEnabled()) {
        painter.setPen(shadowText);
        // The shadow goes one pixel lower and is drawn first, so that the text lies on top of it.
        // Disabled buttons have none.
        painter.drawText(headingRect.translated(0, 1), textFlags, headingText);
        painter.setPen(textColour);
    }
    painter.drawText(headingRect, textFlags, headingText);

    const int y = iconRect.center().y() + IconSquare / 2;
    // With the icon's centre at 69, y is 100 and the subtitle starts at 110.
    const QRectF subtitleRect(0, y + 10, width(), lineHeight);
    const QString subtitleText = boldFm.elidedText(subtitle, Qt::ElideMiddle, int(subtitleRect.width() - 6));
    if (isEnabled()) {
        painter.setPen(shadowText);
        painter.drawText(subtitleRect.translated(0, 1), textFlags, subtitleText);
        painter.setPen(textColour);
    }
    if (!icon().isNull())
        painter.drawText(subtitleRect, textFlags, subtitleText);
}

QSize FancyToolButton::sizeHint() const
{
    // Small icons still get a base size of 64 x 38, and an untitled button asks for nothing beyond
    // this.
    QSizeF size = iconSize().expandedTo(QSize(64, 38));
    QAction *action = defaultAction();
    if (!action || !action->property("titledAction").toBool())
        return size.toSize();
    QFont boldFont(font());
    boldFont.setPointSize(TitledFontSize);
    boldFont.setBold(true);
    const QFontMetrics fm(boldFont);
    const qreal lineHeight = fm.height();
    // With the base size and a line height of 20, the height grows from 38 to 48, then by 22 for
    // each line of text, to 92 with both.
    size.rheight() += 10;
    if (!action->property("heading").toString().isEmpty())
        size.rheight() += lineHeight + 2;
    const QString subtitle = action->property("subtitle").toString();
    if (!subtitle.isEmpty()) {
        // The subtitle sets the width here, and even a short one gives at least 70 + 20 = 90.
        size.setWidth(qMax(fm.horizontalAdvance(subtitle), 70) + 20);
        size.rheight() += lineHeight + 2;
    }
    return size.toSize();
}

QSize FancyToolButton::minimumSizeHint() const
{
    // Far below the size hint, so that a layout may squeeze the button when space is short.
    return QSize(8, 8);
}
