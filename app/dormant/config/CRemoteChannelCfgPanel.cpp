/*
 * Sets up a frameless dialog for entering a remote channel's source: fills the choices, limits the
 * number fields and labels everything in the constructor. After that the dialog only reacts to its
 * two buttons and to keys, with Cancel ending in reject().
 */
#include "CRemoteChannelCfgPanel.h"

#include "AppPaths.h"
#include "CSkinManager.h"
#include "ui_CRemoteChannelCfgPanel.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

CRemoteChannelCfgPanel::CRemoteChannelCfgPanel(QWidget *parent) : QDialog(parent), m_ui(new Ui::CRemoteChannelCfgPanel)
{
    m_ui->setupUi(this);
    m_ui->m_titlebar->initSkin(AppPaths::inAppDir(QStringLiteral("skin")));
    m_ui->m_titlebar->setTitleColor(CSkinManager::titleTextColor());
    m_ui->m_titlebar->hideMaxButton();
    m_ui->m_cmbDevType->addItems({QStringLiteral("IPC"), QStringLiteral("DVR"), QStringLiteral("HVR")});
    m_ui->m_cmbProtocol->addItems({QStringLiteral("NETIP"), QStringLiteral("ONVIF")});
    // The protocol choice is filled but hidden, so it stays on its first entry, NETIP.
    m_ui->m_lbProtocal->hide();
    m_ui->m_cmbProtocol->hide();
    m_ui->m_cmbStreamType->addItems({tr("Main Stream"), tr("Extern Stream")});
    m_ui->m_leChannel->setValidator(new QIntValidator(1, 32, this));
    // The validator matches the whole text, so "1a" is refused although the pattern has no start
    // anchor. Empty text is not acceptable either.
    m_ui->m_lePort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), this));
    m_ui->m_lbCfgName->setText(tr("CofigureName"));
    m_ui->m_lbDevType->setText(tr("DeviceType"));
    m_ui->m_lbProtocal->setText(tr("Protocal"));
    m_ui->m_lbChannel->setText(tr("RemoteChannel"));
    m_ui->m_lbStream->setText(tr("Stream"));
    m_ui->m_lbIP->setText(tr("IP"));
    m_ui->m_lbPort->setText(tr("Port"));
    m_ui->m_lbUserName->setText(tr("UserName"));
    m_ui->m_lbPassWord->setText(tr("PassWord"));
    m_ui->m_btnOk->setText(tr("Ok"));
    m_ui->m_btnCancel->setText(tr("Cancel"));
    // This replaces the dialog's window flags; with the system frame gone, the form's own title
    // bar and the border below stand in for it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QDialog{border:1px solid black;}"));
    connect(m_ui->m_btnOk, &QToolButton::clicked, this, &CRemoteChannelCfgPanel::onOk);
    connect(m_ui->m_btnCancel, &QToolButton::clicked, this, &CRemoteChannelCfgPanel::onCancel);
}

CRemoteChannelCfgPanel::~CRemoteChannelCfgPanel()
{
    // Frees only the form structure; its widgets are children of the dialog and go with it.
    delete m_ui;
}

void CRemoteChannelCfgPanel::onOk() {}

void CRemoteChannelCfgPanel::onCancel()
{
    reject();
}

void CRemoteChannelCfgPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)
        onOk();
    // Then the dialog's own handling: Escape rejects; the tool buttons are no
    // default buttons, so Return presses none.
    QDialog::keyPressEvent(event);
}
