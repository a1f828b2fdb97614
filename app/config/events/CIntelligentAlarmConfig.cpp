#include "CIntelligentAlarmConfig.h"

#include "CBlurCheckAlarmConfig.h"
#include "CConfigTarget.h"
#include "TabContainerFrame.h"

#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

CIntelligentAlarmConfig::CIntelligentAlarmConfig(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CIntelligentAlarmConfig"));
    TabContainerFrame frame(this);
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
    m_tabs->setCurrentIndex(0);
}

void CIntelligentAlarmConfig::onApply()
{
    TabContainerFrame::saveFront(m_tabs);
}

void CIntelligentAlarmConfig::onOk()
{
    // A refused form keeps the container open with the user's edits.
    if (TabContainerFrame::saveFront(m_tabs))
        emit returnToMainPanel();
}
