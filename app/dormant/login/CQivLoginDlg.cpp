/*
 * Fills the login form from the saved settings, logs in through the services in ClientServices and
 * closes on success. The Login button, Return in the password and the keypad's Enter all lead to
 * onAccept(), while Exit and the close button lead to onCancel(). A refused login shows a message
 * and leaves the dialog open for another try. Account data is stored only after the login has
 * succeeded.
 */
#include "CQivLoginDlg.h"

#include "CLoginDlg.h"
#include "CMainIni.h"
#include "CSkinManager.h"
#include "ClientServices.h"
#include "FancyMessageBox.h"
#include "StringCipher.h"
#include "ui_CQivLoginDlg.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QWindow>

#include <algorithm>
#include <iterator>

CQivLoginDlg::CQivLoginDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_ui(std::make_unique<Ui::CQivLoginDlg>())
{
    setMinimumSize(500, 350);
    resize(500, 350);
    m_ui->setupUi(this);

    const QPixmap logo(CSkinManager::skinPath() + QStringLiteral("/logos/logo_top_login.png"));
    m_ui->logoBtn->setIconSize(logo.size());
    m_ui->logoBtn->setIcon(QIcon(logo));
    m_ui->logoBtn->setAutoFillBackground(true);

    // These names must follow setupUi(), which gives the widgets their names from the form and
    // would overwrite them.
    setObjectName(QStringLiteral("QivLoginDlg"));
    m_ui->AcceptBtn->setObjectName(QStringLiteral("QivToolButton"));
    m_ui->CancelBtn->setObjectName(QStringLiteral("QivToolButton"));
    m_ui->isSaveBtn->setObjectName(QStringLiteral("CommonCheckButton"));
    m_ui->UserName->setObjectName(QStringLiteral("QivLINE"));
    m_ui->Password->setObjectName(QStringLiteral("QivLINE"));
    m_ui->UserName->setPlaceholderText(tr("UserName"));
    m_ui->Password->setPlaceholderText(tr("Password"));

    connect(m_ui->AcceptBtn, &QToolButton::clicked, this, &CQivLoginDlg::onAccept);
    connect(m_ui->Password, &QLineEdit::returnPressed, this, &CQivLoginDlg::onAccept);
    connect(m_ui->CancelBtn, &QToolButton::clicked, this, &CQivLoginDlg::onCancel);
    connect(m_ui->CloseBtn, &QToolButton::clicked, this, &CQivLoginDlg::onCancel);
    // The keypad's Enter clicks Login whichever field has the focus.
    auto *enter = new QShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Enter), this);
    connect(enter, &QShortcut::activated, m_ui->AcceptBtn, &QToolButton::click);

    LoginConfig config;
    CMainIni::getLoginConfig(config);
    m_ui->UserName->setText(config.userName);
    const bool save = CMainIni::getSavePassword();
    m_ui->isSaveBtn->setChecked(save);
    if (save) {
        char clear[256] = {};
        // If the stored password cannot be deciphered, the field stays empty and the user types it
        // again.
        if (DecryptUserPassword(config.password.toLocal8Bit().constData(), clear))
            m_ui->Password->setText(QString::fromLocal8Bit(clear));
        std::fill(std::begin(clear), std::end(clear), '\0');
    }

    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setStartValue(0.7);
    fade->setEndValue(1.0);
    fade->setDuration(500);
    // The animation is kept after it ends and goes with the dialog, its parent.
    fade->start(QAbstractAnimation::KeepWhenStopped);
}

CQivLoginDlg::~CQivLoginDlg() = default;

bool CQivLoginDlg::onAccept()
{
    const QString user = m_ui->UserName->text();
    const QString password = m_ui->Password->text();
    if (user.isEmpty()) {
        FancyMessageBox::showMessage(tr("Identification failed: user is empty!"));
        return false;
    }
    const auto &services = ClientServices::current();
    // Only 1 means success. Without a userLogin service the result is 0, which is treated as a
    // refusal like any other code.
    const int result = services.userLogin ? services.userLogin(user.toLocal8Bit(), password.toLocal8Bit(), 0, {}) : 0;
    if (result != 1) {
        FancyMessageBox::showMessage(services.getErrorText ? services.getErrorText(result) : QString::number(result));
        return false;
    }
    // A dialog that is not on screen still reports the successful login, but stores no account and
    // leaves its result alone.
    if (isVisible()) {
        CLoginDlg::rememberAccount(user, password, m_ui->isSaveBtn->isChecked(), 0);
        hide();
        accept();
    }
    return true;
}

void CQivLoginDlg::onCancel()
{
    hide();
    reject();
}

void CQivLoginDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
}

void CQivLoginDlg::showEvent(QShowEvent *) {}

void CQivLoginDlg::mousePressEvent(QMouseEvent *event)
{
    // A press where no child lies moves the frameless dialog.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()) && windowHandle()) {
        // The window system carries out the move, so no mouse tracking is needed here. Other
        // buttons, presses on a child and a dialog without a native window fall through to
        // QDialog.
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}
