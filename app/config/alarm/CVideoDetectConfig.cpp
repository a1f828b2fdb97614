/*
 * Shows the detection pages as tabs and rebuilds the tab set on each show from the ability record
 * of the current target. Pages are made on first need and kept in member pointers, so clearing the
 * tabs loses none of them. The buttons act on the tab in front through TabContainerFrame, while
 * picture requests and their answers pass between the motion page and this widget's own signals.
 */
#include "CVideoDetectConfig.h"

#include "CConfigTarget.h"
#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "TabContainerFrame.h"

#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

CVideoDetectConfig::CVideoDetectConfig(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVideoDetectConfig"));
    // The frame is a local; its widgets live on as children of this container.
    TabContainerFrame frame(this);
    m_tabs = frame.tabs;
    connect(frame.apply, &QToolButton::clicked, this, &CVideoDetectConfig::onApply);
    connect(frame.ok, &QToolButton::clicked, this, &CVideoDetectConfig::onOk);
    connect(frame.cancel, &QToolButton::clicked, this, &CVideoDetectConfig::returnToMainPanel);
    frame.styleButtons();
}

void CVideoDetectConfig::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->type() != QEvent::Show)
        return;
    const CConfigTarget &target = CConfigTarget::current();
    // The tab set follows the device shown now; page objects stay.
    m_tabs->clear();
    if (target.ability(13)) {
        // The connections are made together with the page; repeating them on every show would
        // relay each request several times.
        if (!m_motion) {
            m_motion = new CVDMotionDetect(this);
            connect(m_motion, &CVDMotionDetect::catchPicture, this, &CVideoDetectConfig::catchPicture);
            connect(this, &CVideoDetectConfig::updateCapturePic, m_motion, &CVDMotionDetect::onUpdateCapturePic);
        }
        m_tabs->addTab(m_motion, tr("Motion Detect"));
    }
    if (target.ability(14)) {
        if (!m_masking)
            m_masking = new CVDBlindDetect(this);
        m_tabs->addTab(m_masking, tr("Camera Masking"));
    }
    if (target.ability(15)) {
        if (!m_videoLoss)
            m_videoLoss = new CVDVideoLoss(this);
        m_tabs->addTab(m_videoLoss, tr("Video Loss"));
    }
    m_tabs->setCurrentIndex(0);
}

void CVideoDetectConfig::onApply()
{
    TabContainerFrame::saveFront(m_tabs);
}

void CVideoDetectConfig::onOk()
{
    // A refused form keeps the container open with the user's edits.
    if (TabContainerFrame::saveFront(m_tabs))
        emit returnToMainPanel();
}
