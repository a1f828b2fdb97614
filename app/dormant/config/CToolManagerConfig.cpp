/*
 * Puts three maintenance pages into fixed tabs behind one row of buttons and passes signals
 * between them and the owner. Answers from the device come in as signals of this widget and go on
 * to the users or the other-function page, while upgrade and return requests travel the opposite
 * way. OK applies the front page and then asks to leave; Cancel only asks to leave.
 */
#include "CToolManagerConfig.h"

#include "COtherToolFunctionConfig.h"
#include "CResumeDefaultConfig.h"
#include "CUserManagerConfig.h"
#include "TabContainerFrame.h"

#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

CToolManagerConfig::CToolManagerConfig(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CToolManagerConfig"));
    TabContainerFrame frame(this);
    m_tabs = frame.tabs;
    m_resume = new CResumeDefaultConfig(this);
    m_users = new CUserManagerConfig(this);
    m_other = new COtherToolFunctionConfig(this);
    connect(this, &CToolManagerConfig::updateUserManagerResult, m_users,
            &CUserManagerConfig::onUpdateUserManagerResult);
    connect(this, &CToolManagerConfig::updateUserManagerInfo, m_users, &CUserManagerConfig::onUpdateUserManagerInfo);
    connect(this, &CToolManagerConfig::updateDeviceExportConfig, m_other,
            &COtherToolFunctionConfig::onUpdateExportDeviceConfig);
    // Signal joined to signal: the page's request is emitted again by this widget, so the owner
    // need not know the page.
    connect(m_other, &COtherToolFunctionConfig::startUpgrade, this, &CToolManagerConfig::startUpgrade);
    connect(m_other, &COtherToolFunctionConfig::returnToMainPanel, this, &CToolManagerConfig::returnToMainPanel);
    connect(this, &CToolManagerConfig::updateDeviceImportConfigResult, m_other,
            &COtherToolFunctionConfig::onUpdateDeviceImportConfigResult);
    // The tab order matters to showEvent, which goes back to index 0, the restore-defaults page.
    m_tabs->addTab(m_resume, tr("Resume Default"));
    m_tabs->addTab(m_users, tr("User Manager"));
    m_tabs->addTab(m_other, tr("Other Function"));
    connect(frame.apply, &QToolButton::clicked, this, &CToolManagerConfig::onApply);
    connect(frame.ok, &QToolButton::clicked, this, &CToolManagerConfig::onOk);
    connect(frame.cancel, &QToolButton::clicked, this, &CToolManagerConfig::onCancel);
    connect(frame.cancel, &QToolButton::clicked, this, &CToolManagerConfig::returnToMainPanel);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CToolManagerConfig::onTabChanged);
    frame.styleButtons();
}

void CToolManagerConfig::onOk()
{
    // Saving comes first because the return signal may lead the owner to put this widget away.
    onApply();
    emit returnToMainPanel();
}

// The page in front sends its record; the device users page changes users
// and groups through its own buttons and saves nothing here.
void CToolManagerConfig::onApply()
{
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()); page && page != m_users)
        page->onSaveConfig();
}

void CToolManagerConfig::onCancel() {}

void CToolManagerConfig::onTabChanged(int) {}

void CToolManagerConfig::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing starts on the first tab, whichever was in front before. The pages themselves
    // are not rebuilt.
    if (event->type() == QEvent::Show)
        m_tabs->setCurrentIndex(0);
}
