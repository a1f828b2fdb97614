/*
 * Takes one run of the program from the crash report set-up to the exit code. run() reads the
 * handed-over password, takes the instance lock, creates the watcher and the dialog, and logs in
 * through the dialog, which calls back into login() here. The event loop then runs until
 * requestExit() ends it, and its code decides whether a successor is started. The status is
 * written only between taking and releasing the lock, so shutDown() has to come before the
 * release.
 */
#include "CSelvaneProgram.h"

#include "CAppVersionInfo.h"
#include "CCrashHandler.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CRunStatusWatcher.h"
#include "CSelvaneHandover.h"
#include "CSingleInstance.h"
#include "CSkinManager.h"
#include "IniFile.h"
#include "Selvane.h"

#include "AppPaths.h"
#include "DefaultUser.h"
#include "StringCipher.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcSelvane, "selvane")

namespace {

const QLatin1String UserNameKey("Selvane/UserName");
const QLatin1String PasswordKey("Selvane/Password");

// Looks texts up in the context "Selvane", the same one the dialog's own tr() uses, so both share
// their translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("Selvane", text);
}

CSelvaneProgram::Seams standardSeams()
{
    CSelvaneProgram::Seams seams;
    seams.runLoop = [] { return QCoreApplication::exec(); };
    seams.showRunning = [](const QString &text) {
        CMessageBox::information(nullptr, QString(), text, QCoreApplication::translate("main", "OK"));
    };
    seams.restart = &CSingleInstance::startSuccessor;
    return seams;
}

} // namespace

CSelvaneProgram::CSelvaneProgram() : CSelvaneProgram(standardSeams()) {}

CSelvaneProgram::CSelvaneProgram(Seams seams) : m_seams(std::move(seams)), m_status(CMainIni::appSettingsPath()) {}

CSelvaneProgram::~CSelvaneProgram()
{
    // Deleted in the body and thus before the members go: the watcher's destructor waits for its
    // thread, which could otherwise still emit into m_dialog.
    delete m_watcher;
}

void CSelvaneProgram::storedAccount(QString &userName, QString &password)
{
    const IniFile ini(CMainIni::appSettingsPath());
    // The key's presence decides, not its value: a user name stored as empty stays empty, and the
    // default name stands in only when the key is missing.
    userName = ini.contains(UserNameKey) ? ini.value(UserNameKey).toString() : QLatin1String(DefaultUser::kName);
    // Emptied first, so the caller's old text does not survive when no password is stored.
    password.clear();
    const QString stored = ini.value(PasswordKey).toString();
    if (!stored.isEmpty())
        DecryptUserPassword(stored, password);
}

void CSelvaneProgram::storeAccount(const QString &userName, const QString &password)
{
    QString hex;
    EncryptUserPassword(password, hex);
    IniFile ini(CMainIni::appSettingsPath());
    ini.setValue(UserNameKey, userName);
    ini.setValue(PasswordKey, hex);
}

int CSelvaneProgram::run(QApplication &app, const QStringList &arguments)
{
    Q_UNUSED(app);
    const QString programPath = QCoreApplication::applicationFilePath();
    const QString appName = QString::fromLatin1(CSelvaneHandover::AppName);
    prepareCrashReport(AppPaths::inDataRoot(QStringLiteral("CrashDumpFile.dmp")),
                       AppPaths::inAppDir(QStringLiteral("Pellan")),
                       crashReportArguments(CAppVersionInfo::Instance()->getSelvaneVersionInfo()));

    // Installed before the dialog is built, so that its texts are already translated. As a local
    // of run() it lives on through the event loop and the shut-down.
    QTranslator translator;
    if (translator.load(AppPaths::inAppDir(QStringLiteral("translations/Selvane/") + CMainIni::getLanguage() +
                                           QStringLiteral(".qm"))))
        QCoreApplication::installTranslator(&translator);
    QCoreApplication::addLibraryPath(AppPaths::appDir() + QStringLiteral("/plugins"));
    CSkinManager::loadSkin();
    CSkinManager::applyToApplication();

    // Empty when no argument is given. That later selects the stored account, or the "is running"
    // box when another instance holds the lock.
    QString userName = arguments.value(0);
    QString password;
    // The hand-over is read and removed even when this instance gives up.
    const QString passwordFile = CSelvaneHandover::passwordFileArgument(arguments);
    if (!passwordFile.isEmpty() && !CSelvaneHandover::takePassword(passwordFile, password)) {
        // Said on the error output, since the login that follows fails without a word of why.
        qCWarning(lcSelvane).noquote() << QStringLiteral("Selvane: the password file \"%1\" was not read: only a file "
                                                         "named Selvane-XXXXXX.handover (six or more letters or digits "
                                                         "for the X) in the data root %2 is accepted, a regular file "
                                                         "of this user with mode 0600; it is removed once read.")
                                              .arg(passwordFile, AppPaths::dataRoot());
    }

    CSingleInstance guard(appName);
    if (!acquireInstance(guard, CSingleInstance::restartWaitMs())) {
        // The running instance's status is its own: nothing is written here.
        if (userName.isEmpty())
            m_seams.showRunning(CSingleInstance::runningText(appName));
        return 0;
    }

    m_watcher = new CRunStatusWatcher(CMainIni::appSettingsPath());
    CGlobalLogic::Instance();
    m_dialog = std::make_unique<Selvane>(*this);
    // Straight on the watcher's thread; the dialog receives it queued.
    QObject::connect(m_watcher, &CRunStatusWatcher::stopRequested, m_dialog.get(), &Selvane::closeAllWindows,
                     Qt::DirectConnection);
    // Started only after the connection is made: watch() emits the stop request once and then
    // ends, so an earlier emission would be lost.
    m_watcher->start();

    qCDebug(lcSelvane).noquote() << "Selvane :" << programPath << userName;
    // Without a user name the stored account replaces both values, a handed-over password
    // included.
    if (userName.isEmpty())
        storedAccount(userName, password);
    m_dialog->setAccount(userName, password);
    password.fill(QLatin1Char('\0'));
    // The result is not looked at: after a failed login the program still enters its loop, and OK
    // in the dialog can try again.
    m_dialog->login();
    m_dialog->hide();

    m_exitCode = m_seams.runLoop();
    shutDown();
    // Released after shutDown() has written Exited and before the successor starts, which waits up
    // to 15000 ms for this lock.
    guard.release();
    if (m_exitCode == RestartCode)
        m_seams.restart(programPath, RestartWaitMs);
    // Destroyed here, while the caller's QApplication still exists, because widgets must not
    // outlive it.
    m_dialog.reset();
    return m_exitCode;
}

bool CSelvaneProgram::acquireInstance(CSingleInstance &guard, int waitMs)
{
    // Whatever an instance that died left in the key is void once the lock is
    // ours; each try holds the status lock only briefly, so the recording-plan
    // page's reads go on while a restarted instance waits for its predecessor.
    const QDeadlineTimer deadline(waitMs);
    const auto acquire = [this, &guard] {
        if (!guard.tryAcquire())
            return false;
        // The standard seams leave this one empty, and calling an empty std::function throws.
        if (m_seams.instanceLocked)
            m_seams.instanceLocked();
        return true;
    };
    // The deadline is checked only after a failed try, so the lock is tried once even with a
    // waitMs of 0. Further tries follow at least 20 ms apart.
    while (!m_status.resetOnceAcquired(acquire, CRunStatus::Starting)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(AcquireRetryMs);
    }
    return true;
}

int CSelvaneProgram::login(const QString &userName, const QString &password)
{
    CGlobalLogic *logic = CGlobalLogic::Instance();
    QString text = tr("Login Failed");
    const int result = logic->userLogin(userName, password, HALVO_USER_ACCOUNT_LOCAL, "");
    if (result == 1) {
        text = tr("Login Success");
        // Only the low eight bits count: 0x101 grants the right, 0x100 does not.
        if ((logic->getUserPower(RecordRight) & 0xff) != 0) {
            m_loginState = 1;
            m_status.write(CRunStatus::Running);
        } else {
            text += QStringLiteral("(%1)").arg(tr("No Power"));
            m_loginState = HALVO_CLIENT_ERROR_NO_PERMISSION;
            m_status.write(CRunStatus::NoRecordRight);
        }
    } else {
        m_status.write(CRunStatus::LoginFailed);
    }
    // Kept whatever the result, so the next start tries the same account.
    storeAccount(userName, password);
    // Without the recording right the untranslated tip reads "Torvin-Selvane:Login Success(No
    // Power)".
    m_toolTip = QStringLiteral("%1:%2").arg(tr("Torvin-Selvane"), text);
    // A login without the recording right answers 1 as well; loginState() tells the two cases
    // apart.
    return result;
}

void CSelvaneProgram::requestExit(int code)
{
    if (m_watcher)
        m_watcher->stop();
    // The code comes back in run() as the result of runLoop, where 799 leads to the restart.
    QCoreApplication::exit(code);
}

void CSelvaneProgram::shutDown()
{
    // Repeated here because the loop can also end without requestExit().
    if (m_watcher)
        m_watcher->stop();
    CGlobalLogic::Instance()->stopAllRecord();
    // The library's stop work raises queued signals; they reach the facade
    // before the library goes away.
    for (int i = 0; i < m_seams.drainRounds; ++i) {
        // With the default 200 rounds the sleeps alone add up to at least 2 seconds.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(10);
    }
    CGlobalLogic::UnInstance();
    // The end is this instance's to report, a stop request included.
    m_status.acceptStop();
    m_status.write(CRunStatus::Exited);
}
