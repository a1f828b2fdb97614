/*
 * Shows the settings dialog and keeps the tray icon through which a user reaches it while it is
 * hidden. Each opening reloads the stored settings; OK then logs in, merely hides the dialog, or
 * stores another account and asks for a restart. Logins and exits go through CSelvaneProgram,
 * which owns the dialog and keeps the login state that OK depends on. A stop request arrives as
 * closeAllWindows on the watcher's thread and is queued to the dialog's own thread before anything
 * is done.
 */
#include "Selvane.h"

#include "AutostartEntry.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CPanelPainter.h"
#include "CSelvaneProgram.h"
#include "CTrayMenu.h"
#include "ui_Selvane.h"

#include "AppPaths.h"
#include "FixedText.h"

#include <QApplication>
#include <QBitmap>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QSystemTrayIcon>

#include <cstring>

// The tray icons are compiled into the widget kit, a static library whose
// resources register only when asked.
static void initKitResources()
{
    // The static local makes the registration run once, however many dialogs are built. The
    // function stands at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
    static const bool done = [] {
        Q_INIT_RESOURCE(torvin_widgets);
        return true;
    }();
    (void)done;
}

Selvane::Selvane(CSelvaneProgram &program, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_ui(std::make_unique<Ui::Selvane>()), m_program(program),
      m_mover(this)
{
    m_ui->setupUi(this);
    setFixedSize(480, 320);
    setWindowTitle(QCoreApplication::applicationName());
    // Must follow setupUi(), which creates the buttons. Both share one name, so a style sheet rule
    // for that name matches both, but a search by name cannot tell them apart.
    m_ui->toolButtonOk->setObjectName(QStringLiteral("CommonToolButton"));
    m_ui->toolButtonCancel->setObjectName(QStringLiteral("CommonToolButton"));

    // The logo always comes from the default skin.
    auto *logo = new QFrame(this);
    const QPixmap picture(AppPaths::inAppDir(QStringLiteral("skin/default/logos/logo_top_login.png")));
    logo->move(0, 0);
    logo->setFixedSize(picture.size());
    QPalette palette = logo->palette();
    palette.setBrush(logo->backgroundRole(), QBrush(picture));
    logo->setPalette(palette);
    // When the picture cannot be loaded the logo is 0 by 0 pixels and gets no mask.
    if (!picture.isNull())
        logo->setMask(picture.mask());
    logo->setAutoFillBackground(true);

    connect(m_ui->toolButtonOk, &QToolButton::clicked, this, &Selvane::onBtnOk);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &Selvane::onBtnCancel);
    initTrayIcon();

    // The library keeps scheduled and alarm recording in live windows that
    // nothing ever shows.
    for (int window = 0; window < PlayWindows; ++window)
        CGlobalLogic::Instance()->createPlayWindow(window, 0, 0);
}

// Defined here, where ui_Selvane.h makes Ui::Selvane complete, as deleting it through m_ui
// requires.
Selvane::~Selvane() = default;

void Selvane::initTrayIcon()
{
    initKitResources();
    const QIcon icon(QStringLiteral(":/Selvane/Selvane.png"));
    setWindowIcon(icon);
    // A child of the dialog, so the icon goes when run() resets m_dialog.
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setToolTip(tr("Torvin-Selvane"));
    m_tray->show();
    m_menu = new CTrayMenu(this);
    m_tray->setContextMenu(m_menu);
    connect(m_menu, &CTrayMenu::appShow, this, &Selvane::onShowSetWidget);
    connect(m_menu, &CTrayMenu::appQuit, this, &Selvane::onExitSelvane);
    // Queued: the signal comes from the watcher's thread.
    connect(this, &Selvane::closeAllWindows, this, &Selvane::onCloseAllWindows);
}

QCheckBox *Selvane::autoRunBox() const
{
    return m_ui->checkBoxAutoRun;
}

QLineEdit *Selvane::userNameEdit() const
{
    return m_ui->lineEditUserName;
}

QLineEdit *Selvane::passwordEdit() const
{
    return m_ui->lineEditPassword;
}

QToolButton *Selvane::okButton() const
{
    return m_ui->toolButtonOk;
}

QToolButton *Selvane::cancelButton() const
{
    return m_ui->toolButtonCancel;
}

QString Selvane::autostartName()
{
    // Drops only the last suffix: "Selvane.exe" gives "Selvane", "Selvane.1.exe" gives
    // "Selvane.1".
    return QFileInfo(autostartProgram()).completeBaseName();
}

QString Selvane::autostartProgram()
{
    return QCoreApplication::applicationFilePath();
}

void Selvane::setAccount(const QString &userName, const QString &password)
{
    m_ui->lineEditUserName->setText(userName);
    m_ui->lineEditPassword->setText(password);
}

int Selvane::login()
{
    // Takes the account from the edit fields, so run() has to call setAccount() first.
    const int result = m_program.login(m_ui->lineEditUserName->text(), m_ui->lineEditPassword->text());
    m_tray->setToolTip(m_program.toolTip());
    return result;
}

void Selvane::loadSettings()
{
    m_ui->checkBoxAutoRun->setChecked(AutostartEntry::isEnabled(autostartName(), autostartProgram()));
    QString userName, password;
    CSelvaneProgram::storedAccount(userName, password);
    setAccount(userName, password);
}

void Selvane::onBtnOk()
{
    // Nothing to report when it cannot be written: the box shows the file's
    // state the next time the dialog opens.
    AutostartEntry::setEnabled(autostartName(), autostartProgram(), m_ui->checkBoxAutoRun->isChecked());
    // Covers no login yet, a failed one and one without the recording right. The account is tried
    // at once without a restart, and the dialog hides whatever the result, which then shows in the
    // tray's tool tip.
    if (m_program.loginState() != 1) {
        login();
        hide();
        return;
    }
    Halvo_UserInfo user{};
    CGlobalLogic::Instance()->getLoginedUser(&user);
    // Compared with the account the library reports as logged in, not with the one in config.ini.
    const bool same = m_ui->lineEditUserName->text() == FixedText::read(user.Name) &&
                      m_ui->lineEditPassword->text() == FixedText::read(user.Password);
    std::memset(&user, 0, sizeof user);
    if (same) {
        hide();
        return;
    }
    const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                             tr("Switch account need to restart the software, do you want to restart?"),
                                             tr("Yes"), tr("No"));
    // Any answer but Yes keeps the running account and stores nothing.
    if (answer != SwitchYes) {
        hide();
        return;
    }
    // Stored before the exit, since the successor starts without arguments and logs in with the
    // stored account.
    CSelvaneProgram::storeAccount(m_ui->lineEditUserName->text(), m_ui->lineEditPassword->text());
    m_program.requestExit(CSelvaneProgram::RestartCode);
}

void Selvane::onBtnCancel()
{
    hide();
}

void Selvane::onShowSetWidget()
{
    show();
}

void Selvane::onExitSelvane()
{
    m_program.requestExit(0);
}

void Selvane::onCloseAllWindows()
{
    m_program.runStatus().acceptStop();
    // Code 0, as with the tray's Exit, so run() starts no successor.
    m_program.requestExit(0);
}

void Selvane::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    CPanelPainter::paintLoginTitle(&painter, width(), windowTitle());
    // Ended before the base class paints, since a widget can have only one active painter at a
    // time.
    painter.end();
    QDialog::paintEvent(event);
}

void Selvane::resizeEvent(QResizeEvent *event)
{
    // The mask fits one size only, so it is built anew on each resize.
    setMask(CPanelPainter::roundedMask(size(), CMainIni::getTorvinMainWidgetArcR()));
    QDialog::resizeEvent(event);
}

void Selvane::showEvent(QShowEvent *event)
{
    // Typed text left behind by Cancel or by declining the restart is replaced here.
    if (event->type() == QEvent::Show)
        loadSettings();
    QDialog::showEvent(event);
}

void Selvane::mousePressEvent(QMouseEvent *event)
{
    // Only a press on the bare dialog starts a move; one on a child, the logo included, goes to
    // the base class.
    if (!childAt(event->position().toPoint()) && m_mover.press(event)) {
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void Selvane::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_mover.move(event))
        QDialog::mouseMoveEvent(event);
}

void Selvane::mouseReleaseEvent(QMouseEvent *event)
{
    m_mover.release();
    QDialog::mouseReleaseEvent(event);
}
