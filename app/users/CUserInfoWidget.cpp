/*
 * Shows one user and drives its editing. m_user is the card's own copy of the record: setUserInfo
 * fills it, OK replaces its name and password after the store accepts them, and the rights dialog
 * hands back a whole record. Text changes run through slots that undo refused names and keep the
 * match mark and the OK button in step with the two password fields. Store edits go through
 * CGlobalLogic, whereas a removal is only signalled to whoever listens to the card.
 */
#include "CUserInfoWidget.h"

#include "CGlobalLogic.h"
#include "CSkinManager.h"
#include "CUserAuthorityWidget.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "ui_CUserInfoWidget.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// Longest name of a 64-byte field with its terminating NUL.
constexpr int NameBytes = 63;
// The last character is a space. Names are trimmed before the test, so this refuses only inner
// ones, such as the one in "front desk".
constexpr char ForbiddenNameBytes[] = "<>.[]%\"\\/|:*'? ";

std::function<void(QDialog *)> &modalRunner()
{
    static std::function<void(QDialog *)> runner = [](QDialog *dialog) { dialog->exec(); };
    return runner;
}

// The record is zeroed first, and a zeroed record also has Type 0; the name test is what tells a
// real login from a record that was not filled in.
bool loggedInIsFirstRunUser(Halvo_UserInfo *login)
{
    *login = Halvo_UserInfo{};
    CGlobalLogic::Instance()->getLoginedUser(login);
    return login->Type == 0 && login->Name[0];
}

} // namespace

CUserInfoWidget::CUserInfoWidget(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::CUserInfoWidget>())
{
    m_ui->setupUi(this);
    m_ui->lineEditPassword->installEventFilter(this);
    m_ui->lineEditConfirmPsw->installEventFilter(this);
    setFixedSize(210, 220);

    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("TabCloseButton"));
    m_remove->setFixedSize(20, 20);
    m_remove->setAutoRaise(true);
    m_tag = new QToolButton(this);
    m_tag->setObjectName(QStringLiteral("ButtonUserTag"));
    m_tag->setFixedSize(30, 25);
    m_tag->setIconSize(QSize(30, 25));
    m_tag->setIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/buttons/checked.png")));
    m_tag->hide();

    m_ui->toolButtonUser->setObjectName(QStringLiteral("UserButton"));
    m_ui->toolButtonUser->setIconSize(m_ui->toolButtonUser->size());
    m_ui->toolButtonEdit->setObjectName(QStringLiteral("EditDeviceButton"));
    m_ui->toolButtonEdit->setIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/icons/edit.png")));

    m_rights = new CUserAuthorityWidget(this);
    m_rights->hide();
    m_ui->toolButtonOK->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    m_ui->toolButtonCancel->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    setEditMode(false);

    connect(m_ui->toolButtonEdit, &QToolButton::clicked, this, &CUserInfoWidget::onEditPassword);
    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CUserInfoWidget::onOK);
    connect(m_ui->toolButtonUser, &QToolButton::clicked, this, &CUserInfoWidget::onEditUserAuthority);
    connect(m_ui->lineEditName, &QLineEdit::textChanged, this, &CUserInfoWidget::onEditUserName);
    connect(m_ui->lineEditConfirmPsw, &QLineEdit::textChanged, this, &CUserInfoWidget::onConfirmPasswordChanged);
    connect(m_ui->lineEditPassword, &QLineEdit::textChanged, this, &CUserInfoWidget::onPasswordChanged);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CUserInfoWidget::onCancel);
    connect(m_remove, &QToolButton::clicked, this, &CUserInfoWidget::onRemove);
    connect(this, &CUserInfoWidget::showUserAuthority, m_rights, &CUserAuthorityWidget::onShowUserAuthority);
    connect(m_rights, &CUserAuthorityWidget::setUserInfo, this, &CUserInfoWidget::onSetUserInfo);
}

CUserInfoWidget::~CUserInfoWidget() = default;

void CUserInfoWidget::setModalRunner(std::function<void(QDialog *)> runner)
{
    modalRunner() = runner ? std::move(runner) : [](QDialog *dialog) { dialog->exec(); };
}

void CUserInfoWidget::setUserInfo(const Halvo_UserInfo &user)
{
    const QString name = FixedText::read(user.Name);
    m_ui->lineEditName->setText(name);
    // setText has already run onEditUserName, which may have trimmed the text or put the previous
    // name back, so the value is taken from the field and not from the record.
    m_lastValidName = m_ui->lineEditName->text();
    m_ui->lineEditPassword->clear();
    const bool firstRun = user.Type == 0;
    const QString picture =
        firstRun ? QStringLiteral("/buttons/user_master.png") : QStringLiteral("/buttons/user_operator.png");
    m_ui->toolButtonUser->setIcon(QIcon(CSkinManager::skinPath() + picture));
    if (firstRun)
        m_remove->hide();
    Halvo_UserInfo login;
    const bool manager = loggedInIsFirstRunUser(&login);
    m_tag->setVisible(login.ID == user.ID && login.Name[0]);
    m_user = user;
    m_ui->toolButtonUser->setEnabled(manager);
    m_ui->toolButtonEdit->setEnabled(manager);
    m_remove->setEnabled(manager);
}

Halvo_UserInfo CUserInfoWidget::getUserInfo() const
{
    return m_user;
}

void CUserInfoWidget::setEditMode(bool editing)
{
    m_ui->toolButtonEdit->setVisible(!editing);
    for (QLineEdit *field : {m_ui->lineEditName, m_ui->lineEditPassword}) {
        field->setReadOnly(!editing);
        field->setEnabled(editing);
    }
    if (editing)
        m_ui->lineEditConfirmPsw->clear();
    m_ui->lineEditConfirmPsw->setVisible(editing);
    m_ui->labelConfirm->setVisible(editing);
    m_ui->toolButtonOK->setVisible(editing);
    m_ui->toolButtonCancel->setVisible(editing);
    // At the start of an edit both fields are normally empty and so equal, which leaves OK
    // enabled: a rename needs no password typed.
    const bool match = m_ui->lineEditPassword->text() == m_ui->lineEditConfirmPsw->text();
    m_ui->labelConfirmRight->setVisible(editing && match);
    m_ui->toolButtonOK->setEnabled(match);
}

// The limit counts bytes in the local encoding: with UTF-8, 21 three-byte characters make 63 and
// pass, 22 make 66 and are refused. An empty name passes here and is caught in onOK.
bool CUserInfoWidget::checkUserName(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLocal8Bit();
    if (bytes.size() > NameBytes) {
        FancyMessageBox::showMessage(tr("User name cannot be longer than %1 bytes").arg(NameBytes));
        return false;
    }
    if (bytes.startsWith('&')) {
        FancyMessageBox::showMessage(tr("user name an not begin with &"));
        return false;
    }
    for (const char c : bytes) {
        // strchr also finds the terminating NUL, so without the second test a zero byte in the
        // name would count as forbidden.
        if (std::strchr(ForbiddenNameBytes, c) && c) {
            FancyMessageBox::showMessage(tr("User name can not contain <>.[ ] %") + QStringLiteral("\"\\") +
                                         QStringLiteral(" /|:*'?"));
            return false;
        }
    }
    return true;
}

// Rolls a refused change back: after "bob", typing "bob<" shows the toast and restores "bob",
// while a trailing space is trimmed silently. setText calls this slot again, but by then the text
// equals m_lastValidName and the nested call changes nothing.
void CUserInfoWidget::onEditUserName(const QString &text)
{
    if (checkUserName(text))
        m_lastValidName = text.trimmed();
    if (m_ui->lineEditName->text() != m_lastValidName)
        m_ui->lineEditName->setText(m_lastValidName);
}

void CUserInfoWidget::showMatch(bool match)
{
    m_ui->labelConfirmRight->setVisible(match);
    m_ui->toolButtonOK->setEnabled(match);
}

void CUserInfoWidget::onPasswordChanged(const QString &text)
{
    // isVisibleTo asks whether the field is hidden within the card, so the answer holds even while
    // the page itself is not on screen. Outside edit mode it is false, and neither the mark nor OK
    // is offered.
    showMatch(m_ui->lineEditConfirmPsw->isVisibleTo(this) && m_ui->lineEditConfirmPsw->text() == text);
}

void CUserInfoWidget::onConfirmPasswordChanged(const QString &text)
{
    showMatch(m_ui->lineEditConfirmPsw->isVisibleTo(this) && m_ui->lineEditPassword->text() == text);
}

void CUserInfoWidget::onEditPassword()
{
    setEditMode(true);
}

QByteArray CUserInfoWidget::passwordToSave() const
{
    const QString typed = m_ui->lineEditPassword->text();
    return typed.isEmpty() ? FixedText::bytes(m_user.Password) : typed.toLocal8Bit();
}

// Both password fields end up empty; the last clear makes them equal again, so OK is enabled once
// more when the card stays in edit mode.
void CUserInfoWidget::restoreFields()
{
    m_ui->lineEditName->setText(FixedText::read(m_user.Name));
    m_ui->lineEditPassword->clear();
    m_ui->lineEditConfirmPsw->clear();
}

void CUserInfoWidget::onOK()
{
    if (m_ui->lineEditName->text().isEmpty()) {
        FancyMessageBox::showMessage(tr("Input username please!"));
        return;
    }
    if (m_ui->lineEditPassword->text() != m_ui->lineEditConfirmPsw->text()) {
        FancyMessageBox::showMessage(tr("Two input password inconsistency!"));
        return;
    }
    const QByteArray password = passwordToSave();
    // The library refuses a password its store would not keep whole; the
    // operator is told the limit before it is asked.
    if (password.size() > HALVO_USER_PASSWORD_MAX_BYTES) {
        FancyMessageBox::showMessage(tr("Password cannot be longer than %1 bytes").arg(HALVO_USER_PASSWORD_MAX_BYTES));
        return;
    }
    const QString newName = m_ui->lineEditName->text();
    // The old name says which user is meant, so m_user.Name must stay unchanged until the call has
    // succeeded.
    const int result = CGlobalLogic::Instance()->editUser(FixedText::read(m_user.Name), newName,
                                                          QString::fromLocal8Bit(password), m_user.Right);
    if (result > 0) {
        // The record is updated before restoreFields, which reads the name from it.
        FixedText::write(m_user.Name, newName.toLocal8Bit());
        FixedText::write(m_user.Password, password);
        restoreFields();
    } else {
        restoreFields();
        // A taken name keeps the card in edit mode for another try, with the stored name back in
        // the field; other errors end the edit below.
        if (result == -2) {
            FancyMessageBox::showMessage(tr("the user was exist"));
            return;
        }
        FancyMessageBox::showMessage(tr("User edit error!") + QString::number(result));
    }
    setEditMode(false);
}

void CUserInfoWidget::onCancel()
{
    restoreFields();
    setEditMode(false);
}

void CUserInfoWidget::onEditUserAuthority()
{
    setEditMode(false);
    // The emit fills the dialog before it is run: both objects live in the GUI thread, so the slot
    // has finished when emit returns.
    emit showUserAuthority(m_user);
    modalRunner()(m_rights);
}

void CUserInfoWidget::onSetUserInfo(Halvo_UserInfo user)
{
    m_user = user;
    // Old and new name are the same and the password is the stored one, so this edit carries just
    // the rights.
    CGlobalLogic::Instance()->editUser(FixedText::read(m_user.Name), FixedText::read(m_user.Name),
                                       FixedText::read(m_user.Password), m_user.Right);
}

void CUserInfoWidget::onRemove()
{
    emit removeUser(m_user.ID);
}

void CUserInfoWidget::resizeEvent(QResizeEvent *event)
{
    m_remove->move(width() - 30, 0);
    m_tag->move((width() - m_tag->width()) / 2, 0);
    QWidget::resizeEvent(event);
}

bool CUserInfoWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The passwords cannot be selected, copied or pasted.
    if (watched == m_ui->lineEditPassword || watched == m_ui->lineEditConfirmPsw) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        case QEvent::KeyPress:
        // Qt offers a key as ShortcutOverride before it sends KeyPress, so both are stopped for
        // these combinations.
        case QEvent::ShortcutOverride: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
                key->matches(QKeySequence::Paste))
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
