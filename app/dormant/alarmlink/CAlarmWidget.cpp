/*
 * Puts a stop button at the end of a video window's tool bar and reports its click through two
 * signals that carry the window's handle. The slot overrides and selectWindow hand their arguments
 * straight to CVideoWidget.
 */
#include "CAlarmWidget.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// The tool bar stays opaque for this kind; the surface is a plain one.
constexpr int OpaqueBarStyle = 5;
constexpr int PlainSurface = 0;

} // namespace

// A static library's resources are not registered on their own.
static void initAlarmLinkImages()
{
    // The macro declares an external function, so it must be expanded outside a namespace; that is
    // why this helper is not in the unnamed one above.
    Q_INIT_RESOURCE(alarmlink_images);
}

// CVideoWidget is constructed before m_stop, so bar() can already be asked for the button's
// parent, which then owns the button.
CAlarmWidget::CAlarmWidget(QWidget *parent, int number)
    : CVideoWidget(parent, number, OpaqueBarStyle, PlainSurface), m_stop(new QToolButton(bar()))
{
    initAlarmLinkImages();
    m_stop->setMaximumSize(18, 18);
    m_stop->setFocusPolicy(Qt::TabFocus);
    m_stop->setStyleSheet(
        QStringLiteral("QToolButton{border:none;background-image:url(:/resources/images/stop.png);}"
                       "QToolButton:pressed{border:none;background-image:url(:/resources/images/stop.png);}"
                       "QToolButton:hover{border:1px solid #cccccc;border-radius:3px;}"));
    barLayout()->addWidget(m_stop);
    connect(m_stop, &QToolButton::clicked, this, &CAlarmWidget::slot_onStopClick);
}

void CAlarmWidget::selectWindow(bool selected)
{
    CVideoWidget::setSelected(selected, false);
}

void CAlarmWidget::slot_onStopClick()
{
    emit sig_activWnd(handle());
    emit sig_OnBtnClick(handle(), Btn_Stop);
}

void CAlarmWidget::slot_setBtnCheck(Btn_Type_EX type, bool on)
{
    CVideoWidget::slot_setBtnCheck(type, on);
}

void CAlarmWidget::slot_resetWnd()
{
    CVideoWidget::slot_resetWnd();
}

void CAlarmWidget::slot_wndMesInfo(WndMessage_type type, int param, QString text)
{
    CVideoWidget::slot_wndMesInfo(type, param, text);
}
