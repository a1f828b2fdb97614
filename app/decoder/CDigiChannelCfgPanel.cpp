/*
 * Builds a frameless dialog from its generated form, skins its title bar and connects the controls
 * to the slots. An event filter on the channel list's viewport catches drops before the list can
 * act on them.
 */
#include "CDigiChannelCfgPanel.h"

#include "AppPaths.h"
#include "CSkinManager.h"
#include "CTreeGridDelegate.h"
#include "ui_CDigiChannelCfgPanel.h"

#include <QDropEvent>
#include <QHeaderView>

CDigiChannelCfgPanel::CDigiChannelCfgPanel(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_ui(std::make_unique<Ui::CDigiChannelCfgPanel>())
{
    m_ui->setupUi(this);
    m_ui->m_titlebar->initSkin(AppPaths::inAppDir(QStringLiteral("skin")));
    m_ui->m_titlebar->setTitleColor(CSkinManager::titleTextColor());
    m_ui->m_titlebar->hideMaxButton();
    setStyleSheet(QStringLiteral("CDigiChannelCfgPanel{border:1px solid black;}"));

    QTreeWidget *list = m_ui->m_channelList;
    list->setColumnWidth(0, 40);
    list->setColumnWidth(1, 140);
    list->header()->setDefaultAlignment(Qt::AlignCenter);
    // The view does not take ownership of a delegate; the list as its parent deletes it.
    list->setItemDelegate(new CTreeGridDelegate(list));
    list->setAcceptDrops(true);
    // Item views receive drag and drop events on their viewport, so a filter on the list itself
    // would miss them.
    list->viewport()->installEventFilter(this);

    connect(m_ui->m_cmbChannel, &QComboBox::currentIndexChanged, this, &CDigiChannelCfgPanel::onCurrentChannelChanged);
    connect(m_ui->m_cmbLinkMode, &QComboBox::currentIndexChanged, this, &CDigiChannelCfgPanel::onLinkModeChanged);
    connect(list, &QTreeWidget::itemClicked, this, &CDigiChannelCfgPanel::onTreeItemClicked);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &CDigiChannelCfgPanel::onTreeItemDoubleClicked);
    connect(m_ui->m_ckbEnable, &QCheckBox::clicked, this, &CDigiChannelCfgPanel::onEnableChanged);
    connect(m_ui->m_ckbTimeSyn, &QCheckBox::clicked, this, &CDigiChannelCfgPanel::onTimeCheckChanged);
    // The slot has two overloads, so the one taking the text must be named.
    connect(m_ui->m_sbTourTime, &QSpinBox::textChanged, this,
            qOverload<const QString &>(&CDigiChannelCfgPanel::onStayTimeChanged));
    connect(m_ui->m_btnUpdate, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnUpdate);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnSave);
    connect(m_ui->m_btnClose, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnCancel);
    connect(m_ui->m_btnDelete, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnDelete);
    connect(m_ui->m_btnInsert, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnInsert);
    onLinkModeChanged(0);
}

// Defined here because unique_ptr needs the complete form type to delete it.
CDigiChannelCfgPanel::~CDigiChannelCfgPanel() = default;

void CDigiChannelCfgPanel::onBtnSave()
{
    onStayTimeChanged();
}

void CDigiChannelCfgPanel::onBtnCancel()
{
    reject();
}

void CDigiChannelCfgPanel::onDropEvent(QDropEvent *event)
{
    event->accept();
}

bool CDigiChannelCfgPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->m_channelList->viewport() && event->type() == QEvent::Drop) {
        onDropEvent(static_cast<QDropEvent *>(event));
        // Stops the event, so the tree never inserts the dropped items.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
