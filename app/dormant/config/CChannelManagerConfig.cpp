/*
 * Puts three configuration pages behind one row of buttons and rebuilds the tabs from the current
 * target each time the widget is shown. Apply saves the page in front; OK does the same and then
 * leaves, while Cancel leaves without saving. Both ways out clear the digital page's loaded state
 * first. Answers about remote channels enter as signals of this widget and go straight on to the
 * digital page.
 */
#include "CChannelManagerConfig.h"

#include "CChannelModeConfig.h"
#include "CConfigTarget.h"
#include "CDigitalChannelConfig.h"
#include "CDigitalChannelStatusConfig.h"
#include "TabContainerFrame.h"

#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

CChannelManagerConfig::CChannelManagerConfig(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CChannelManagerConfig"));
    TabContainerFrame frame(this);
    m_tabs = frame.tabs;
    m_digital = new CDigitalChannelConfig(this);
    m_status = new CDigitalChannelStatusConfig(this);
    m_mode = new CChannelModeConfig(this);
    connect(this, &CChannelManagerConfig::updateDigRemoteChannelConfig, m_digital,
            &CDigitalChannelConfig::updateDigRemoteChannelConfig);
    connect(this, &CChannelManagerConfig::updateDigRemoteChannelSearchDevice, m_digital,
            &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice);
    connect(this, &CChannelManagerConfig::updateDigitalChannelModifyDeviceIP, m_digital,
            &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP);
    // The tabs are laid out on every showing, from the device shown then.
    for (QWidget *page :
         {static_cast<QWidget *>(m_digital), static_cast<QWidget *>(m_status), static_cast<QWidget *>(m_mode)})
        page->hide();
    connect(frame.apply, &QToolButton::clicked, this, &CChannelManagerConfig::onApply);
    connect(frame.ok, &QToolButton::clicked, this, &CChannelManagerConfig::onOk);
    // Slots run in the order they are connected, so the loaded state is cleared before the return
    // signal goes out.
    connect(frame.cancel, &QToolButton::clicked, this, &CChannelManagerConfig::onCancel);
    connect(frame.cancel, &QToolButton::clicked, this, &CChannelManagerConfig::returnToMainPanel);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CChannelManagerConfig::onTabChanged);
    frame.styleButtons();
}

void CChannelManagerConfig::onOk()
{
    onApply();
    m_digital->clearConfigLoaded();
    emit returnToMainPanel();
}

// Edits on the tabs behind stay unsaved. With no current page the cast gives null and nothing
// happens.
void CChannelManagerConfig::onApply()
{
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CChannelManagerConfig::onCancel()
{
    m_digital->clearConfigLoaded();
}

void CChannelManagerConfig::onTabChanged(int) {}

void CChannelManagerConfig::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->type() != QEvent::Show)
        return;
    const CConfigTarget &target = CConfigTarget::current();
    // Without the block, clearing and refilling the tabs would report a tab change for steps of
    // the rebuild.
    const QSignalBlocker block(m_tabs);
    // This takes the pages out of the tabs without deleting them, so the same objects can be added
    // again.
    m_tabs->clear();
    // Device type 3 with 4 digital channels gets all three tabs, another type with 4 gets status
    // and mode, and a device with none gets mode alone.
    if (target.nDeviceType == 3 && target.nDigitalChannels > 0)
        m_tabs->addTab(m_digital, tr("Digital Channel"));
    else
        m_digital->hide();
    if (target.nDigitalChannels > 0)
        m_tabs->addTab(m_status, tr("Channel Status"));
    else
        m_status->hide();
    m_tabs->addTab(m_mode, tr("Channel Mode"));
    m_tabs->setCurrentIndex(0);
}
