#include "CSelvaneProgram.h"

#include "CCrashHandler.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CRunStatusWatcher.h"
#include "CSelvaneHandover.h"
#include "CSingleInstance.h"
#include "CSkinManager.h"
#include "IniFile.h"

#include "AppPaths.h"
#include "DefaultUser.h"
#include "StringCipher.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcSelvane, "selvane")

namespace {

const QLatin1String UserNameKey("Selvane/UserName");
const QLatin1String PasswordKey("Selvane/Password");

QString tr(const char *text)
{
    return QCoreApplication::translate("Selvane", text);
}

} // namespace

CSelvaneProgram::CSelvaneProgram()
    : CSelvaneProgram(Seams{[] { return QCoreApplication::exec(); },
                            [](const QString &text) {
                                CMessageBox::information(nullptr, QString(), text,
                                                         QCoreApplication::translate("main", "OK"));
                            },
                            &CSingleInstance::startSuccessor})
{
}

CSelvaneProgram::CSelvaneProgram(Seams seams) : m_seams(std::move(seams)), m_status(CMainIni::appSettingsPath()) {}

CSelvaneProgram::~CSelvaneProgram()
{
    delete m_watcher;
}

int CSelvaneProgram::run(QApplication &app, const QStringList &arguments)
{
    const QString programPath = QCoreApplication::applicationFilePath();
    const QString appName = QString::fromLatin1(CSelvaneHandover::AppName);
    prepareCrashReport(AppPaths::inDataRoot(QStringLiteral("CrashDumpFile.dmp")),
                       AppPaths::inAppDir(QStringLiteral("Pellan")), crashReportArguments());

    QTranslator translator;
    if (translator.load(AppPaths::inAppDir(QStringLiteral("translations/Selvane/") + CMainIni::getLanguage() +
                                           QStringLiteral(".qm"))))
        QCoreApplication::installTranslator(&translator);
    QCoreApplication::addLibraryPath(AppPaths::appDir() + QStringLiteral("/plugins"));
    CSkinManager::loadSkin();
    CSkinManager::applyToApplication();

    QString userName = arguments.value(0);
    QString password;
    // The hand-over is read and removed even when this instance gives up.
    CSelvaneHandover::takePassword(CSelvaneHandover::passwordFileArgument(arguments), password);

    CSingleInstance guard(appName);
    if (!guard.tryAcquire(CSingleInstance::restartWaitMs())) {
        // The running instance's status is its own: nothing is written here.
        if (userName.isEmpty())
            m_seams.showRunning(CSingleInstance::runningText(appName));
        return 0;
    }
    // Whatever an instance that died left in the key is void now.
    m_status.reset(CRunStatus::Starting);

    m_watcher = new CRunStatusWatcher(CMainIni::appSettingsPath());
    QObject::connect(m_watcher, &CRunStatusWatcher::stopRequested, &app, [this] {
        m_status.acceptStop();
        QCoreApplication::exit(0);
    });
    CGlobalLogic::Instance();
    m_watcher->start();

    qCDebug(lcSelvane).noquote() << "Selvane :" << programPath << userName;
    if (userName.isEmpty()) {
        const IniFile ini(CMainIni::appSettingsPath());
        userName = ini.contains(UserNameKey) ? ini.value(UserNameKey).toString() : QLatin1String(DefaultUser::kName);
        const QString stored = ini.value(PasswordKey).toString();
        if (!stored.isEmpty())
            DecryptUserPassword(stored, password);
    }
    login(userName, password);
    password.fill(QLatin1Char('\0'));

    m_exitCode = m_seams.runLoop();
    shutDown();
    guard.release();
    if (m_exitCode == RestartCode)
        m_seams.restart(programPath, RestartWaitMs);
    return m_exitCode;
}

int CSelvaneProgram::login(const QString &userName, const QString &password)
{
    CGlobalLogic *logic = CGlobalLogic::Instance();
    QString text = tr("Login Failed");
    const int result = logic->userLogin(userName, password, HALVO_USER_ACCOUNT_LOCAL, "");
    if (result == 1) {
        text = tr("Login Success");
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
    m_toolTip = QStringLiteral("%1:%2").arg(tr("Torvin-Selvane"), text);
    return result;
}

void CSelvaneProgram::requestExit(int code)
{
    if (m_watcher)
        m_watcher->stop();
    QCoreApplication::exit(code);
}

void CSelvaneProgram::shutDown()
{
    if (m_watcher)
        m_watcher->stop();
    CGlobalLogic::Instance()->stopAllRecord();
    // The library's stop work raises queued signals; they reach the facade
    // before the library goes away.
    for (int i = 0; i < m_seams.drainRounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(10);
    }
    CGlobalLogic::UnInstance();
    // The end is this instance's to report, a stop request included.
    m_status.acceptStop();
    m_status.write(CRunStatus::Exited);
}
