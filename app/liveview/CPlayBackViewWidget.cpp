/*
 * Gives a playback window a small caption bar with a status label, a snapshot button and a close
 * button. The bar follows the mouse: entering or showing a busy window reveals it and leaving
 * hides it. Button clicks emit sig_activWnd first and then sig_OnBtnClick, both with this window's
 * handle.
 */
#include "CPlayBackViewWidget.h"

#include "CToolButtonPainter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

CPlayBackViewWidget::CPlayBackViewWidget(QWidget *parent, int number, int style, int kind)
    : CVideoWidget(parent, number, style, kind)
{
    m_status = new QLabel(bar());
    m_status->setMinimumWidth(20);
    m_status->setMaximumWidth(150);
    m_status->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_status->setStyleSheet(QStringLiteral("QComboBox{background-color:transparent;color:rgb(0,255,0);}"));
    m_status->setFocusPolicy(Qt::NoFocus);

    m_snapshot = new QToolButton(bar());
    m_snapshot->setMaximumSize(18, 18);
    m_snapshot->setFocusPolicy(Qt::TabFocus);
    m_snapshot->setToolTip(tr("Snapshot"));
    m_snapshot->installEventFilter(CToolButtonPainter::Instance());
    QIcon shot(QStringLiteral(":/resources/images/snapshot.png"));
    shot.addFile(QStringLiteral(":/resources/images/snapshot2.png"), QSize(20, 20), QIcon::Selected);
    m_snapshot->setIcon(shot);
    // Only windows of kind 2 offer the snapshot; for others the button exists but stays hidden, so
    // snapshotButton() is still valid.
    m_snapshot->setVisible(kind == 2);

    m_close = new QToolButton(bar());
    m_close->setMaximumSize(18, 18);
    m_close->setFocusPolicy(Qt::TabFocus);
    m_close->setToolTip(tr("Close"));
    m_close->setIcon(QIcon(QStringLiteral(":/resources/images/close.png")));

    barLayout()->addWidget(m_status);
    barLayout()->addWidget(m_snapshot);
    barLayout()->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, &CPlayBackViewWidget::slot_onStopClick);
    connect(m_snapshot, &QToolButton::clicked, this, &CPlayBackViewWidget::slot_onCaptureClick);
}

// The second argument is dropped and the base is handed false instead.
void CPlayBackViewWidget::setSelected(bool selected, bool)
{
    CVideoWidget::setSelected(selected, false);
}

// The window is made known as the active one before the stop request goes out, so a directly
// connected receiver handles them in that order.
void CPlayBackViewWidget::slot_onStopClick()
{
    emit sig_activWnd(handle());
    emit sig_OnBtnClick(handle(), Btn_Stop);
}

void CPlayBackViewWidget::slot_onCaptureClick()
{
    emit sig_activWnd(handle());
    emit sig_OnBtnClick(handle(), Btn_Capture);
}

void CPlayBackViewWidget::slot_resetWnd()
{
    CVideoWidget::slot_resetWnd();
}

void CPlayBackViewWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // A busy window shows its bar at once, without waiting for the mouse to enter.
    if (isBusy())
        bar()->show();
}

void CPlayBackViewWidget::enterEvent(QEnterEvent *event)
{
    QFrame::enterEvent(event);
    if (isBusy())
        bar()->show();
}

void CPlayBackViewWidget::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    // Hides the bar whether or not the window is busy, so one that went idle under the mouse does
    // not keep it.
    bar()->hide();
}

void CPlayBackViewWidget::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
}
