/*
 * Brings the client up, runs it and takes it down again in a fixed order. Styling and translation
 * come first, then the single-instance guard, the services, the login, the main window with its
 * optional extras, and the event loop. Shutdown follows a cancelled login as well as a finished
 * session, but not a refused start. Login, loop and restart go through replaceable seams, and the
 * steps leave their names in a trace, so the order can be checked without a real session. The user
 * record and the loop's exit code carry over into shutdown.
 */
#include "CStartupSequence.h"

#include "CAppVersionInfo.h"
#include "CAutoCapture.h"
#include "CCrashHandler.h"
#include "CDesktopInfoTipWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CLoginDlg.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CSingleInstance.h"
#include "CSkinManager.h"
#include "CTorvinMainWidget.h"
#include "CWizardDlg.h"
#include "ClientServices.h"
#include "FancyMessageBox.h"
#include "IniFile.h"
#include "ProgramPages.h"
#include "SettingsKeys.h"

#include "AppPaths.h"
#include "ProgramLog.h"
#include "SafePath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QSplashScreen>
#include <QTranslator>
#include <QtDebug>

#include <cstring>
#include <memory>

namespace {

// The logged-in user's folder: application data + "/data/users/" + name.
QString userFolderOf(const Halvo_UserInfo &user)
{
    // The name is a fixed-size field that may be filled to its last byte without a terminator, so
    // its length is bounded by the field's size.
    return CMainIni::userFolder(QString::fromLocal8Bit(user.Name, int(qstrnlen(user.Name, sizeof user.Name))));
}

// A key of that user's settings file, whoever the remembered login is.
bool userFlag(const Halvo_UserInfo &user, const SettingsKeys::BoolKey &key)
{
    const IniFile ini(userFolderOf(user) + QStringLiteral("/config.ini"));
    return SettingsKeys::read(ini, key);
}

// Returns null when the picture cannot be loaded, so callers test the pointer before using it.
// Otherwise the caller owns the splash, and it disappears at the latest when that pointer goes out
// of scope.
std::unique_ptr<QSplashScreen> splash(const QString &picture, const QString &text)
{
    const QPixmap pixmap(picture);
    if (pixmap.isNull())
        return nullptr;
    auto screen = std::make_unique<QSplashScreen>(pixmap);
    screen->show();
    screen->showMessage(text, Qt::AlignLeft | Qt::AlignBottom, Qt::white);
    return screen;
}

// The desktop alarm tip: opens its functions in the main window, counts the
// unprocessed alarms and sits in the main window's title bar.
void showAlarmTip(CFuncWidgetManager &factory, CTorvinMainWidget &window)
{
    // The factory hands out widgets by number. If 44 yields nothing, or a widget of another type,
    // the cast gives null and startup goes on without a tip.
    auto *tip = qobject_cast<CDesktopInfoTipWidget *>(factory.getFuncWidget(44));
    if (!tip)
        return;
    QObject::connect(tip, &CDesktopInfoTipWidget::showFunction, &window, &CTorvinMainWidget::onSelectedFuction);
    QObject::connect(CModelManager::Instance(), &CModelManager::updateUnprocessedAlarmNum, tip,
                     &CDesktopInfoTipWidget::onUpdateUnprocessedInfoNum);
    // Over a room of the main window's title bar that holds no tab or
    // button: at a fixed place of the desktop it would cover the pages'
    // controls and the tabs' labels.
    tip->followRoom(window.tabBar()->reserveRoom(tip->size()));
    tip->show();
}

} // namespace

// The default seams run the real thing: a modal login, the application's event loop and a newly
// started process.
CStartupSequence::CStartupSequence()
    : CStartupSequence(Seams{[](CLoginDlg &dlg) { return dlg.exec(); },
                             [](CTorvinMainWidget &) { return qApp->exec(); }, &CStartupSequence::startAgain})
{
}

CStartupSequence::CStartupSequence(Seams seams) : m_seams(std::move(seams)) {}

bool CStartupSequence::startAgain(const QString &program, int waitMs)
{
    return CSingleInstance::startSuccessor(program, waitMs);
}

// Takes the part between the last slash and ".exe": "C:/Apps/Torvin.exe" has its name at 8 and the
// ending at 14, which gives "Torvin". Without the ending the search returns -1 and the whole file
// name is kept. An ".exe" that occurs only in a folder name lies before the start and is ignored
// as well. The search is case-sensitive.
QString CStartupSequence::applicationName(const QString &programPath)
{
    const int slash = programPath.lastIndexOf(QLatin1Char('/'));
    const int exe = programPath.lastIndexOf(QLatin1String(".exe"));
    const int start = slash + 1;
    return exe >= start ? programPath.mid(start, exe - start) : programPath.mid(start);
}

void CStartupSequence::note(const QString &step)
{
    m_trace.append(step);
}

// Returns 0 on each path. The loop's own result is kept in m_exitCode, where shutDown looks for
// the restart request.
int CStartupSequence::run(QApplication &app)
{
    const QString appFolder = QCoreApplication::applicationDirPath();
    const QString programPath = QCoreApplication::applicationFilePath();
    const QString appName = applicationName(programPath);
    QCoreApplication::setApplicationName(appName);
    // The crash report names the program as it is known from here on.
    prepareCrashReport(AppPaths::inDataRoot(QStringLiteral("CrashDumpFile.dmp")),
                       AppPaths::inAppDir(QStringLiteral("Pellan")), crashReportArguments());

    // One path component, as the theme: the language is an editable setting.
    const QString language = SafePath::component(CMainIni::getLanguage());
    // Installing a translator does not hand over ownership, and a destroyed one is removed from
    // the application. As locals of run they last through the event loop and the shutdown texts.
    QTranslator program, qt;
    if (program.load(AppPaths::inAppDir(QStringLiteral("translations/") + language + QStringLiteral(".qm"))))
        QCoreApplication::installTranslator(&program);
    if (qt.load(AppPaths::inAppDir(QStringLiteral("translations/") + language + QStringLiteral("_Qt.qm"))))
        QCoreApplication::installTranslator(&qt);
    QCoreApplication::addLibraryPath(appFolder + QStringLiteral("/plugins"));
    // The skin is loaded before its path is used, and all styling precedes the first widget, so
    // the refusal message and the login already appear styled and translated.
    CSkinManager::loadSkin();
    const QString skin = CSkinManager::skinPath();
    QApplication::setWindowIcon(QIcon(skin + QStringLiteral("/icons/torvin.png")));
    CSkinManager::applyToApplication();
    // Starts from the application's present font, so only size and family are replaced by the
    // settings.
    QFont font = QApplication::font();
    font.setPointSize(CMainIni::getFontSize());
    font.setFamily(CMainIni::getFont());
    QApplication::setFont(font);
    FancyMessageBox::init();
    note(QStringLiteral("styled"));

    CSingleInstance guard(appName);
    // Taken before the services start, so a refused second instance has nothing to shut down and
    // can return right after its message.
    if (!guard.tryAcquire(CSingleInstance::restartWaitMs())) {
        note(QStringLiteral("refused"));
        CMessageBox::information(nullptr, QString(), CSingleInstance::runningText(appName),
                                 QCoreApplication::translate("main", "OK"));
        return 0;
    }
    note(QStringLiteral("guarded"));

    // The services are optional hooks. Each is tested before it is called, so startup also works
    // when some of them are not set.
    const auto &services = ClientServices::current();
    if (services.start)
        services.start();
    CAppVersionInfo::setUpdateCheck(services.checkAppUpdate);

    CLoginDlg login;
    // The automatic login is tried only when the setting is on. If it fails, the same dialog is
    // shown for a login by hand.
    bool loggedIn = CMainIni::getAutoLogin() && login.onAccept();
    if (!loggedIn)
        loggedIn = m_seams.execLogin(login) == QDialog::Accepted;
    note(loggedIn ? QStringLiteral("logged in") : QStringLiteral("login cancelled"));

    if (loggedIn) {
        // Set before the main window appears, so that closing the last window ends the event loop.
        QApplication::setQuitOnLastWindowClosed(true);
        auto loading = splash(skin + QStringLiteral("/logos/logo.png"), QCoreApplication::translate("main", "Loading"));
        CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
        QObject::connect(factory, &CFuncWidgetManager::closeAllWidget, &app, &QApplication::closeAllWindows);
        const Qt::WindowFlags flags =
            CMainIni::getHasFrame() ? Qt::WindowFlags() : Qt::WindowFlags(Qt::FramelessWindowHint);
        auto *window = new CTorvinMainWidget(nullptr, flags, 0);
        note(QStringLiteral("main window"));
        if (services.loadLocalDevices)
            services.loadLocalDevices();
        if (services.loadViewProjects)
            services.loadViewProjects();
        window->setWindowTitle(appName);
        window->setMinimumSize(CMainIni::getMinimizeSize());
        // The maximum size is the primary screen's area without task bars, while the position
        // centres the window on the whole virtual desktop. A window of 1280 x 800 on a single 1920
        // x 1080 screen lands at 320, 140.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            window->setMaximumSize(screen->availableGeometry().size());
            const QSize size = CMainIni::getWindowSize();
            const QSize desktop = screen->virtualSize();
            window->setGeometry((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2,
                                size.width(), size.height());
        }
        window->showByWindowState(CMainIni::getWindowStatus());
        // The splash may be null when its picture is missing. Otherwise it waits for the main
        // window to show and then closes.
        if (loading)
            loading->finish(window);
        if (services.startStatusThread)
            services.startStatusThread();
        if (CMainIni::getShowAlarmTips()) {
            showAlarmTip(*factory, *window);
            note(QStringLiteral("alarm tip"));
        }
        QObject::connect(factory, &CFuncWidgetManager::activated, window, &CTorvinMainWidget::OnSystemTrayClicked);

        // Cleared first, so that without the hook the name stays empty and shutDown saves no
        // preview.
        std::memset(&m_user, 0, sizeof m_user);
        if (services.getLoginedUser)
            services.getLoginedUser(&m_user);
        ProgramLivePages pages(*window);
        // This flag comes from the settings file of the user who has just logged in, unlike the
        // tour flag below, which is read through CMainIni. The user record must therefore be
        // filled before this point.
        if (userFlag(m_user, SettingsKeys::MonitorResumePreview)) {
            CGlobalData::Instance()->setResumePreview(true);
            CGlobalData::loadPreview(userFolderOf(m_user), pages);
        }
        if (CMainIni::value(SettingsKeys::AutoStartTour))
            CGlobalData::startTour(pages);
        // Called with the flag in either state, so the hook is told about "off" as well as "on".
        if (services.enableAutoModDeviceIP)
            services.enableAutoModDeviceIP(userFlag(m_user, SettingsKeys::AutoModifyIp));
        // A cloud account's devices come from the cloud: it is offered no wizard.
        if (CMainIni::getShowWizard() && m_user.AccountType == HALVO_USER_ACCOUNT_LOCAL) {
            // The main window is the parent and deletes the wizard with itself. The wizard is
            // shown without blocking, so startup continues behind it.
            auto *wizard = new CWizardDlg(window);
            QObject::connect(wizard, &CWizardDlg::sig_action, window, &CTorvinMainWidget::onSelectedFuction);
            wizard->show();
            note(QStringLiteral("wizard"));
        }
        CAutoCapture::Instance()->onAutoCapture(CMainIni::getAutoCapture(), CMainIni::getAutoCaptureTime());
        note(QStringLiteral("running"));
        // Blocks until the session ends. Everything the session needs has to be set up above this
        // call.
        m_exitCode = m_seams.runLoop(*window);
        note(QStringLiteral("loop ended %1").arg(m_exitCode));
        // The window goes before shutDown releases the widget factory and the models, so it never
        // outlives what it was connected to.
        delete window;
    } else {
        m_exitCode = 0;
    }

    // The guard is still held here and released only afterwards, so no other instance gets in
    // while settings and preview are being saved.
    shutDown(programPath);
    guard.release();
    return 0;
}

// Takes things down against their dependencies: the status thread first, then the preview,
// automatic capture, the services, the settings, the widgets and last the models. A step is noted
// in the trace even when its hook is not set, except for the preview, which is noted only when it
// is saved.
void CStartupSequence::shutDown(const QString &programPath)
{
    auto leaving = splash(CSkinManager::skinPath() + QStringLiteral("/logos/logoout.png"),
                          QCoreApplication::translate("main", "Logouting"));
    const auto &services = ClientServices::current();
    if (services.stopStatusThread)
        services.stopStatusThread();
    note(QStringLiteral("stopStatusThread"));
    // After a cancelled login the record is empty and nothing is saved.
    if (m_user.Name[0] && userFlag(m_user, SettingsKeys::MonitorResumePreview)) {
        CGlobalData::savePreview(userFolderOf(m_user));
        note(QStringLiteral("savePreview"));
    }
    CAutoCapture::UnInstance();
    note(QStringLiteral("CAutoCapture::UnInstance"));
    // The version thread may still ask the library: it asks no more.
    CAppVersionInfo::setUpdateCheck(nullptr);
    // Comes after the status thread has been stopped and the update check withdrawn, so neither is
    // left calling into stopped services.
    if (services.stop)
        services.stop();
    note(QStringLiteral("CGlobalLogic::UnInstance"));
    qCDebug(lcProgram) << "CMainIni::saveData"
                       << "before";
    CMainIni::saveData();
    note(QStringLiteral("CMainIni::saveData"));
    qCDebug(lcProgram) << "CFuncWidgetManager::UnInstance"
                       << "before";
    // Widgets go before the models, because some of them, such as the alarm tip, are connected to
    // the model manager.
    CFuncWidgetManager::UnInstance();
    note(QStringLiteral("CFuncWidgetManager::UnInstance"));
    qCDebug(lcProgram) << "CModelManager::UnInstance"
                       << "before";
    if (services.releaseModels)
        services.releaseModels();
    qCDebug(lcProgram) << "CModelManager::UnInstance"
                       << "after";
    note(QStringLiteral("CModelManager::UnInstance"));
    if (leaving)
        leaving->close();
    // Only the restart code starts the program again, after settings and preview have been
    // written. This process still holds the guard at that moment, so the new one is given a time
    // to wait for it.
    if (m_exitCode == RestartCode) {
        m_seams.restart(programPath, RestartWaitMs);
        note(QStringLiteral("restarted"));
    }
}
