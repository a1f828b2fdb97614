/*
 * Builds the frameless login window, presets it from the saved settings and turns a press of Login
 * into one call of the userLogin service. onAccept reads the fields and the account type, asks
 * loginWaitText whether the name is held back, logs in and, only while the dialog is visible,
 * stores the account through rememberAccount and closes. The account type travels as the item data
 * of m_type, whose entries come from a capability mask. A service that is not set has a fallback
 * at its point of use.
 */
#include "CLoginDlg.h"

#include "CMainIni.h"
#include "CPanelPainter.h"
#include "CSkinManager.h"
#include "CWindowMover.h"
#include "ClientServices.h"
#include "DesktopOpener.h"
#include "FancyMessageBox.h"
#include "StringCipher.h"

#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QSpacerItem>
#include <QToolButton>
#include <QWindow>

namespace {

// The index is both the account type and its bit in the capability mask, so the order must not
// change. The static array is translated once, at the first call; a translator installed later has
// no effect on it.
const QString *accountTypeTexts()
{
    static const QString texts[4] = {CLoginDlg::tr("Local"), CLoginDlg::tr("Cloud"), CLoginDlg::tr("Platform"),
                                     CLoginDlg::tr("ARSP")};
    return texts;
}

QLineEdit *loginEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumHeight(30);
    QFont font = edit->font();
    font.setPointSize(10);
    edit->setFont(font);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setMaxLength(32);
    return edit;
}

} // namespace

CLoginDlg::CLoginDlg(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    resize(500, 310);
    setMinimumSize(500, 310);
    setMaximumSize(720, 720);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QString());

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 75, 10, 30);
    auto *typeRow = new QHBoxLayout();
    typeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_typeLabel = new QLabel(tr("Account Type:"), this);
    m_typeLabel->setObjectName(QStringLiteral("labelAccountType"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("comboBoxAccountType"));
    m_type->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_type->setMinimumWidth(80);
    m_type->setMaximumWidth(100);
    typeRow->addWidget(m_typeLabel);
    typeRow->addWidget(m_type);
    grid->addLayout(typeRow, 0, 0, 1, 6);
    grid->addItem(new QSpacerItem(20, 11, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    auto *userLabel = new QLabel(tr("UserName:"), this);
    userLabel->setObjectName(QStringLiteral("label"));
    grid->addWidget(userLabel, 2, 1);
    m_user = loginEdit(this, "UserName");
    m_user->setMinimumWidth(160);
    grid->addWidget(m_user, 2, 2, 1, 3);
    grid->addItem(new QSpacerItem(114, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 5, 2, 1);
    auto *passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(passwordLabel, 3, 1);
    m_password = loginEdit(this, "Password");
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_password, 3, 2, 1, 3);
    m_save = new QCheckBox(tr("Remember Password"), this);
    m_save->setObjectName(QStringLiteral("isSaveBtn"));
    m_save->setLayoutDirection(Qt::LeftToRight);
    grid->addWidget(m_save, 4, 1, 1, 5);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    auto *accountRow = new QHBoxLayout();
    accountRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_noAccount = new QLabel(tr("Don't have an account?"), this);
    m_noAccount->setObjectName(QStringLiteral("labelNoAccount"));
    m_noAccount->setEnabled(false);
    m_noAccount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_register = new QLabel(this);
    m_register->setObjectName(QStringLiteral("labelRegister"));
    m_register->setCursor(Qt::PointingHandCursor);
    m_register->setMouseTracking(true);
    m_register->setStyleSheet(QStringLiteral("color:blue; text-decoration: underline; "));
    accountRow->addWidget(m_noAccount);
    accountRow->addWidget(m_register);
    grid->addLayout(accountRow, 6, 1, 1, 5);
    auto *buttons = new QGridLayout();
    buttons->setHorizontalSpacing(20);
    buttons->setVerticalSpacing(15);
    buttons->setContentsMargins(20, 0, 0, 0);
    m_accept = new QToolButton(this);
    m_accept->setObjectName(QStringLiteral("AcceptBtn"));
    m_accept->setText(tr("Login"));
    m_accept->setMinimumSize(85, 33);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setText(tr("Exit"));
    m_cancel->setMinimumSize(85, 33);
    m_licence = new QLabel(QStringLiteral("LICENSE"), this);
    m_licence->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    buttons->addWidget(m_accept, 0, 0);
    buttons->addWidget(m_cancel, 0, 1);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    buttons->addWidget(m_licence, 0, 3);
    grid->addLayout(buttons, 7, 1, 1, 5);

    m_noAccount->hide();
    m_register->hide();
    m_register->setOpenExternalLinks(true);
    // The address comes from an editable settings file: only a web address
    // becomes a link, escaped, and anything else leaves a plain word.
    m_register->setTextFormat(Qt::RichText);
    m_register->setText(DesktopOpener::webLink(CMainIni::getCloudRegisterUrl(), tr("Register")));
    accountTypeTexts();

    auto *logo = new QFrame(this);
    const QPixmap logoPicture(CSkinManager::skinPath() + QStringLiteral("/logos/logo_top_login.png"));
    logo->move(0, 0);
    logo->setFixedSize(logoPicture.size());
    // The picture is the frame's background brush, so it shows only with
    // setAutoFillBackground(true) below, and the mask cuts away its transparent pixels. A picture
    // that fails to load gives a 0 by 0 frame.
    QPalette palette = logo->palette();
    palette.setBrush(QPalette::Window, QBrush(logoPicture));
    logo->setPalette(palette);
    if (!logoPicture.isNull())
        logo->setMask(logoPicture.mask());
    logo->setAutoFillBackground(true);

    m_licence->setObjectName(QStringLiteral("Licence"));
    m_licence->setTextFormat(Qt::PlainText);
    m_licence->setText(CMainIni::value(SettingsKeys::LoginLicence));
    setObjectName(QStringLiteral("LoginDlg"));
    // Replaces the names AcceptBtn, CancelBtn and isSaveBtn given above, so a lookup or style rule
    // by the earlier names finds nothing.
    m_accept->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    m_save->setObjectName(QStringLiteral("CommonCheckButton"));

    connect(m_accept, &QToolButton::clicked, this, &CLoginDlg::onAccept);
    connect(m_cancel, &QToolButton::clicked, this, &CLoginDlg::onCancel);
    // Connected before the box is filled: the first item added becomes current, which already runs
    // onAccountTypeChanged and sets the register labels.
    connect(m_type, &QComboBox::currentIndexChanged, this, &CLoginDlg::onAccountTypeChanged);
    connect(m_password, &QLineEdit::returnPressed, this, &CLoginDlg::onAccept);
    // The shortcut covers keypad Enter wherever the focus is in the dialog, while returnPressed
    // serves the password field alone.
    auto *enter = new QShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Enter), this);
    connect(enter, &QShortcut::activated, m_accept, &QToolButton::click);

    LoginConfig config;
    CMainIni::getLoginConfig(config);
    m_user->setText(config.userName);
    const bool save = CMainIni::getSavePassword();
    m_save->setChecked(save);
    if (save) {
        // When decryption fails the password field stays empty. The buffer is overwritten after
        // use; the line edit keeps its own copy.
        char clear[256] = {};
        if (DecryptUserPassword(config.password.toLocal8Bit().constData(), clear))
            m_password->setText(QString::fromLocal8Bit(clear));
        std::fill(std::begin(clear), std::end(clear), '\0');
    }
    const auto &services = ClientServices::current();
    // Without the service the mask is 1, which offers only the local type. A mask of 5 has bits 0
    // and 2 set, so it adds Local with data 0 and Platform with data 2, in rows 0 and 1; onAccept
    // therefore reads the type from the item data.
    const int cap = services.getPlatformCap ? services.getPlatformCap() : 1;
    for (int k = 0; k < 4; ++k) {
        if (cap & (1 << k))
            m_type->addItem(accountTypeTexts()[k], k);
    }
    if (m_type->count() > 1) {
        m_type->setCurrentIndex(config.type < m_type->count() ? config.type : -1);
    } else {
        m_type->setCurrentIndex(0);
    }
    m_type->hide();
    m_typeLabel->hide();

    // The fade starts at construction, not at the first show. KeepWhenStopped leaves the animation
    // for its parent, the dialog, to delete.
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setStartValue(0.7);
    fade->setEndValue(1.0);
    fade->setDuration(500);
    fade->start(QAbstractAnimation::KeepWhenStopped);
}

// Returns true only for a login the service answered with 1; each refusal shows a message and
// returns false, leaving the dialog open for another try.
bool CLoginDlg::onAccept()
{
    const QString user = m_user->text();
    const QString password = m_password->text();
    if (user.isEmpty()) {
        FancyMessageBox::showMessage(tr("Identification failed: user is empty!"));
        return false;
    }
    const int row = m_type->currentIndex();
    const int type = row < 0 ? 0 : m_type->itemData(row).toInt();
    const QString server = type == 1 ? CMainIni::getCloudUrl() : QString();
    const auto &services = ClientServices::current();
    // The library makes an attempt wait after repeated failures; the dialog
    // says so instead of hanging for that time.
    const QString waitText = loginWaitText(user);
    if (!waitText.isEmpty()) {
        FancyMessageBox::showMessage(waitText);
        return false;
    }
    // A missing userLogin service gives 0, which fails the test below like a refused login.
    const int result = services.userLogin
                           ? services.userLogin(user.toLocal8Bit(), password.toLocal8Bit(), type, server.toLocal8Bit())
                           : 0;
    if (result != 1) {
        QString text = services.getErrorText ? services.getErrorText(result) : QString::number(result);
        // Asked again, because the failure just made may have started a wait that did not hold
        // before the call.
        const QString wait = loginWaitText(user);
        if (!wait.isEmpty())
            text += QLatin1Char('\n') + wait;
        FancyMessageBox::showMessage(text);
        return false;
    }
    // A hidden dialog logs in without touching the saved account or the dialog result, so its
    // caller must go by the return value.
    if (isVisible()) {
        rememberAccount(user, password, m_save->isChecked(), type);
        hide();
        accept();
    }
    return true;
}

// Only the local account type has a wait to ask for. Milliseconds are rounded up, so the text
// never says 0 s: 1 gives (1 + 999) / 1000 = 1, 2000 gives 2 and 2001 gives 3.
QString CLoginDlg::loginWaitText(const QString &user) const
{
    const int row = m_type->currentIndex();
    const int type = row < 0 ? 0 : m_type->itemData(row).toInt();
    const auto &services = ClientServices::current();
    if (type != HALVO_USER_ACCOUNT_LOCAL || !services.loginWait)
        return QString();
    const int waitMs = services.loginWait(user.toLocal8Bit());
    if (waitMs <= 0)
        return QString();
    return tr("Too many failed logins: try again in %1 s").arg((waitMs + 999) / 1000);
}

// Static, so an account can be stored without a dialog. Without save, the empty password written
// here replaces a cipher stored earlier.
void CLoginDlg::rememberAccount(const QString &user, const QString &password, bool save, int type)
{
    if (save) {
        char cipher[256] = {};
        EncryptUserPassword(password.toLocal8Bit().constData(), cipher);
        CMainIni::setLoginConfig(user, QString::fromLocal8Bit(cipher), type);
    } else {
        CMainIni::setLoginConfig(user, QString(), type);
    }
    CMainIni::setSavePassword(save);
}

void CLoginDlg::onCancel()
{
    hide();
    reject();
}

// Takes a row, not a type. Row -1, no selection, hides the register labels, as does each type but
// 1.
void CLoginDlg::onAccountTypeChanged(int row)
{
    const bool cloud = row >= 0 && m_type->itemData(row).toInt() == 1;
    m_noAccount->setVisible(cloud);
    m_register->setVisible(cloud);
}

void CLoginDlg::onClickedShowPassword(bool show)
{
    m_password->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
}

// The painter is ended before the base class runs, since a widget allows only one active painter
// at a time.
void CLoginDlg::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    CPanelPainter::paintLoginTitle(&painter, width(), windowTitle());
    painter.end();
    QDialog::paintEvent(event);
}

// The mask depends on the size, so it is rebuilt on each resize; an old one would clip a grown
// dialog.
void CLoginDlg::resizeEvent(QResizeEvent *event)
{
    setMask(CPanelPainter::roundedMask(size(), CMainIni::getTorvinMainWidgetArcR()));
    QDialog::resizeEvent(event);
}

void CLoginDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With the name preset only the password needs typing.
    if (!m_user->text().isEmpty())
        m_password->setFocus(Qt::OtherFocusReason);
}

// Labels count as children, so a press on one does not move the window. windowHandle() is null
// until the dialog has a native window, hence the last test.
void CLoginDlg::mousePressEvent(QMouseEvent *event)
{
    // A press where no child lies moves the frameless dialog.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()) && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}
