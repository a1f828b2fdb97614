/*
 * Hosts up to three detection pages as tabs and saves the one in front. Each show event empties
 * the tab widget and fills it again from the abilities of the current target, creating a page the
 * first time its ability is seen and reusing it later. Snapshot requests go up from the plate and
 * face pages as the container's own signal, and the picture's file comes back down through
 * updateCapturePic.
 */
#include "CIntelligentAlarmConfig.h"

#include "CBlurCheckAlarmConfig.h"
#include "CConfigTarget.h"
#include "CFaceDetectConfig.h"
#include "CLPRDetectConfig.h"
#include "TabContainerFrame.h"

#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

CIntelligentAlarmConfig::CIntelligentAlarmConfig(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CIntelligentAlarmConfig"));
    TabContainerFrame frame(this);
    // The frame is local to the constructor; the tab widget is the one part kept after it.
    m_tabs = frame.tabs;
    connect(frame.apply, &QToolButton::clicked, this, &CIntelligentAlarmConfig::onApply);
    connect(frame.ok, &QToolButton::clicked, this, &CIntelligentAlarmConfig::onOk);
    connect(frame.cancel, &QToolButton::clicked, this, &CIntelligentAlarmConfig::returnToMainPanel);
    frame.styleButtons();
}

void CIntelligentAlarmConfig::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->type() != QEvent::Show)
        return;
    // The tab set follows the device shown now; page objects stay.
    m_tabs->clear();
    if (CConfigTarget::current().ability(BlurAbility)) {
        if (!m_blur)
            m_blur = new CBlurCheckAlarmConfig(this);
        m_tabs->addTab(m_blur, tr("Blur Detect"));
    }
    if (CConfigTarget::current().ability(PlateAbility)) {
        if (!m_plate) {
            m_plate = new CLPRDetectConfig(this);
            // Connected only when the page is made: connecting on each show would pass one request
            // on several times.
            connect(m_plate, &CLPRDetectConfig::catchPicture, this, &CIntelligentAlarmConfig::catchPicture);
            connect(this, &CIntelligentAlarmConfig::updateCapturePic, m_plate, &CLPRDetectConfig::onUpdateCapturePic);
        }
        m_tabs->addTab(m_plate, tr("Plate Detect"));
    }
    if (CConfigTarget::current().ability(FaceAbility)) {
        if (!m_face) {
            m_face = new CFaceDetectConfig(this);
            connect(m_face, &CFaceDetectConfig::catchPicture, this, &CIntelligentAlarmConfig::catchPicture);
            connect(this, &CIntelligentAlarmConfig::updateCapturePic, m_face, &CFaceDetectConfig::onUpdateCapturePic);
        }
        m_tabs->addTab(m_face, tr("Face Detect"));
    }
    m_tabs->setCurrentIndex(0);
}

void CIntelligentAlarmConfig::onApply()
{
    // The result is dropped, since Apply keeps the container open whether or not the form was
    // refused.
    TabContainerFrame::saveFront(m_tabs);
}

void CIntelligentAlarmConfig::onOk()
{
    // A refused form keeps the container open with the user's edits.
    if (TabContainerFrame::saveFront(m_tabs))
        emit returnToMainPanel();
}
