/*
 * Takes over the painting of tool buttons by means of an event filter. A button takes part once
 * the shared instance is installed as its event filter; its paint events then end here, while
 * other events follow the normal path. For each paint the button's current properties are copied
 * into a fresh style option, which the style draws, so nothing is cached between paints.
 */
#include "CToolButtonPainter.h"

#include <QAction>
#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace {
CToolButtonPainter *s_instance = nullptr;

void fillOption(const QToolButton *b, QStyleOptionToolButton &opt)
{
    opt.initFrom(b);
    opt.iconSize = b->iconSize();
    opt.text = b->text();
    opt.icon = b->icon();
    opt.arrowType = b->arrowType();
    if (b->isDown())
        opt.state |= QStyle::State_Sunken | QStyle::State_AutoRaise;
    if (b->isChecked())
        opt.state |= QStyle::State_On | QStyle::State_Selected;
    if (b->autoRaise())
        opt.state |= QStyle::State_AutoRaise;
    if (!b->isChecked() && !b->isDown())
        opt.state |= QStyle::State_Raised;
    opt.subControls = QStyle::SC_ToolButton;
    opt.activeSubControls = QStyle::SC_None;
    opt.features = QStyleOptionToolButton::None;
    if (b->popupMode() == QToolButton::MenuButtonPopup) {
        opt.subControls |= QStyle::SC_ToolButtonMenu;
        opt.features |= QStyleOptionToolButton::MenuButtonPopup;
    }
    if (!b->isDown()) {
        opt.state |= QStyle::State_Sunken;
        opt.activeSubControls |= QStyle::SC_ToolButton;
    }
    if (b->arrowType() != Qt::NoArrow)
        opt.features |= QStyleOptionToolButton::Arrow;
    if (b->popupMode() == QToolButton::DelayedPopup)
        opt.features |= QStyleOptionToolButton::PopupDelay;
    Qt::ToolButtonStyle style = b->toolButtonStyle();
    if (style == Qt::ToolButtonFollowStyle)
        style = Qt::ToolButtonStyle(b->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, b));
    // Follow-style was resolved just above, so this sees the real style. A default action of low
    // priority gives up its text beside the icon.
    if (style == Qt::ToolButtonTextBesideIcon && b->defaultAction() &&
        b->defaultAction()->priority() < QAction::NormalPriority)
        style = Qt::ToolButtonIconOnly;
    opt.toolButtonStyle = style;
    // Without icon and arrow there is nothing to put beside a text, so a button with text becomes
    // text only, whatever style it asked for.
    if (opt.icon.isNull() && opt.arrowType == Qt::NoArrow) {
        if (!opt.text.isEmpty())
            opt.toolButtonStyle = Qt::ToolButtonTextOnly;
        else if (opt.toolButtonStyle != Qt::ToolButtonTextOnly)
            opt.toolButtonStyle = Qt::ToolButtonIconOnly;
    }
    opt.pos = b->pos();
    opt.font = b->font();
}
} // namespace

CToolButtonPainter *CToolButtonPainter::Instance()
{
    if (!s_instance)
        s_instance = new CToolButtonPainter;
    return s_instance;
}

void CToolButtonPainter::UnInstance()
{
    // The instance has no parent, so this is what frees it. Clearing the pointer lets a later
    // Instance() build a new one instead of returning a dead object.
    delete s_instance;
    s_instance = nullptr;
}

bool CToolButtonPainter::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (!button || event->type() != QEvent::Paint)
        return QObject::eventFilter(watched, event);
    QStylePainter p(button);
    QStyleOptionToolButton opt;
    fillOption(button, opt);
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    // Returning true keeps the event from the button, whose own painting would otherwise cover
    // this one.
    return true;
}
