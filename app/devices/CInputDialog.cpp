/*
 * Runs a modal prompt for one name and hands back the text. getText builds the dialog on the
 * stack, fills it, runs it through exec() or the installed hook, and reads the line edit before
 * the dialog is destroyed. While it runs, the OK button leads to accept, which closes the dialog
 * only when the name passes its checks, and the event filter swallows certain keys. The two hooks
 * are shared by all dialogs of the process and stay set until replaced.
 */
#include "CInputDialog.h"

#include "ISchemeNameOwner.h"
#include "ui_CInputDialog.h"

#include <QKeyEvent>
#include <QMessageBox>

namespace {

// A function-local static is built on first use, so a hook can be set during start-up whatever the
// order of static initialisation.
CInputDialog::ExecHook &execHook()
{
    static CInputDialog::ExecHook hook;
    return hook;
}

CInputDialog::WarningHook &warningHook()
{
    static CInputDialog::WarningHook hook;
    return hook;
}

// Compares key codes, not text: typing a, colon, b leaves "ab" in the edit.
bool isKeptKey(int key)
{
    switch (key) {
    case Qt::Key_QuoteDbl:
    case Qt::Key_Asterisk:
    case Qt::Key_Slash:
    case Qt::Key_Colon:
    case Qt::Key_Less:
    case Qt::Key_Greater:
    case Qt::Key_Question:
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return true;
    default:
        return false;
    }
}

} // namespace

void CInputDialog::setExecHook(ExecHook hook)
{
    execHook() = std::move(hook);
}

void CInputDialog::setWarningHook(WarningHook hook)
{
    warningHook() = std::move(hook);
}

CInputDialog::CInputDialog(QWidget *parent) : CBoxDialog(parent), m_ui(new Ui::CInputDialog)
{
    m_ui->setupUi(this);
    setWindowTitle(tr("New Scheme"));
    setObjectName(QStringLiteral("BoxDialog_CInputDialog"));
    m_ui->btnOK->setText(tr("OK"));
    m_ui->btnCancel->setText(tr("Cancel"));
    // Both buttons share one object name, so a single style sheet rule by name can cover them.
    m_ui->btnOK->setObjectName(QStringLiteral("NormalControlButton"));
    m_ui->btnCancel->setObjectName(QStringLiteral("NormalControlButton"));
    // Key presses reach the focused edit first, so the filter has to sit on the edit and not on
    // the dialog.
    m_ui->leText->installEventFilter(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &CInputDialog::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &CInputDialog::reject);
}

// Defined here because unique_ptr needs the complete Ui::CInputDialog to delete it, and the header
// only forward declares that class.
CInputDialog::~CInputDialog() = default;

QString CInputDialog::getText(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode mode,
                              const QString &text, bool *ok, Qt::WindowFlags)
{
    CInputDialog dialog(parent);
    // Only getText sets the owner; a dialog constructed directly has none and skips the duplicate
    // check in accept.
    dialog.m_owner = parent;
    dialog.setWindowTitle(title);
    dialog.m_ui->lbPrompt->setText(label);
    dialog.m_ui->leText->setEchoMode(mode);
    dialog.m_ui->leText->setText(text);
    const int result = execHook() ? execHook()(dialog) : dialog.exec();
    if (ok)
        *ok = result == QDialog::Accepted;
    return dialog.m_ui->leText->text();
}

void CInputDialog::warn(const QString &text)
{
    if (warningHook()) {
        warningHook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, tr("Prompt"), text, QMessageBox::NoButton, this);
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.exec();
}

// Each refusal returns before QDialog::accept, so the dialog stays open with the typed text still
// in place.
void CInputDialog::accept()
{
    const QString text = m_ui->leText->text();
    if (text.isEmpty()) {
        warn(tr("Scheme name can't be empty"));
        return;
    }
    // A null parent, or one that does not implement the interface, casts to null and no name
    // counts as taken.
    const auto *owner = dynamic_cast<const ISchemeNameOwner *>(m_owner);
    if (owner && owner->isSchemeNameExist(text)) {
        warn(tr("Scheme name has existing"));
        return;
    }
    QDialog::accept();
}

bool CInputDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The type test must come before the cast, which is valid for key events only; returning true
    // keeps the press from the edit.
    if (watched == m_ui->leText && event->type() == QEvent::KeyPress &&
        isKeptKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return CBoxDialog::eventFilter(watched, event);
}

void CInputDialog::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
}
