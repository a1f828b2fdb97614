/*
 * Runs the start-up and shut-down in process and checks what happened in which order. The
 * fixture's client table and its login and loop seams append to one call list, so their order can
 * be compared as a single string, while the sequence's own trace shows the steps that do not go
 * through the table. Tests with several cases call SetUp again for each case, so whatever a case
 * sets must come after that call. The main window is examined inside the runLoop seam, while it is
 * alive. Two tests need no fixture and check the static helpers directly.
 */
#include "CStartupSequence.h"

#include "AppPaths.h"
#include "CDesktopInfoTipWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CLoginDlg.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CSingleInstance.h"
#include "CTorvinMainWidget.h"
#include "CWizardDlg.h"
#include "ClientServices.h"
#include "IniFile.h"
#include "StringCipher.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The start-up over a scripted client table that records every call, with
// the login, the event loop and the restart answered by the test.
class StartupSequenceTest : public ::testing::Test
{
protected:
    // Also called by the tests themselves at the start of each case, so it must clear the
    // recorders, the login state and the settings that the previous run left behind.
    void SetUp() override
    {
        calls.clear();
        boxes.clear();
        restarts.clear();
        loggedIn = windowVisible = false;
        accountType = HALVO_USER_ACCOUNT_LOCAL;
        // The file goes first and CMainIni is reset after it; a setting kept from the previous
        // case, such as the automatic login, would change the path the next run takes.
        QFile::remove(CMainIni::appSettingsPath());
        CMainIni::resetForTest();
        ClientServices s;
        s.start = [this] { calls << "start"; };
        s.stop = [this] { calls << "stop"; };
        s.releaseModels = [this] { calls << "releaseModels"; };
        s.startStatusThread = [this] { calls << "startStatusThread"; };
        s.stopStatusThread = [this] { calls << "stopStatusThread"; };
        s.getPlatformCap = [] { return 3; };
        // Accepts only admin with the password admin and remembers the outcome, which
        // getLoginedUser then answers with.
        s.userLogin = [this](const QByteArray &user, const QByteArray &password, int, const QByteArray &) {
            calls << "userLogin";
            loggedIn = user == "admin" && password == "admin";
            return loggedIn ? 1 : -7;
        };
        s.getErrorText = [](int) { return QStringLiteral("Invalid Password"); };
        // Fills in the record even when nobody is logged in; only the answer tells the two apart.
        s.getLoginedUser = [this](Halvo_UserInfo *user) {
            calls << "getLoginedUser";
            std::memset(user, 0, sizeof *user);
            std::strcpy(user->Name, "admin");
            user->AccountType = accountType;
            return loggedIn;
        };
        s.getUserPower = [](int) { return true; };
        s.loadLocalDevices = [this] { calls << "loadLocalDevices"; };
        s.loadViewProjects = [this] { calls << "loadViewProjects"; };
        ClientServices::setCurrent(s);
        // A message box would wait for an operator. The hook records its text and answers 0 in its
        // place.
        CMessageBox::setExecHook([this](CMessageBox &box) {
            boxes << box.textLabel()->text();
            return 0;
        });
    }
    void TearDown() override
    {
        // The hook and the table's closures hold a pointer to this fixture, which is destroyed
        // after the test, so both are replaced here.
        CMessageBox::setExecHook(nullptr);
        ClientServices::setCurrent(ClientServices());
    }

    // Builds the three seams for one run. A null password stands for an operator who leaves the
    // login, and loopCode is what the event loop will answer. The password is kept as a bare
    // pointer, so it must outlive the run, as the string literals used here do.
    CStartupSequence::Seams seams(const char *password, int loopCode)
    {
        CStartupSequence::Seams s;
        s.execLogin = [this, password](CLoginDlg &dialog) {
            calls << "login dialog";
            if (!password)
                return int(QDialog::Rejected);
            // Works the real dialog as an operator would. onAccept goes through the table's
            // userLogin, so the dialog's result follows from the scripted answer.
            dialog.show();
            dialog.userNameEdit()->setText(QStringLiteral("admin"));
            dialog.passwordEdit()->setText(QLatin1String(password));
            dialog.onAccept();
            return dialog.result();
        };
        s.runLoop = [this, loopCode](CTorvinMainWidget &window) {
            calls << "loop";
            // Copied while the window exists; the tests compare the copies after run has returned.
            windowVisible = window.isVisible();
            windowTitle = window.windowTitle();
            return loopCode;
        };
        // Records the request and claims success, so no process is started.
        s.restart = [this](const QString &program, int waitMs) {
            restarts << program;
            restartWait = waitMs;
            return true;
        };
        return s;
    }

    QStringList calls;
    QStringList boxes;
    QStringList restarts;
    // The wait given with the latest restart; it says nothing while restarts is empty.
    int restartWait = 0;
    // Set by the table's userLogin and read by its getLoginedUser.
    bool loggedIn = false;
    int accountType = HALVO_USER_ACCOUNT_LOCAL;
    bool windowVisible = false;
    QString windowTitle;
};

} // namespace

// Takes the sequence through its three ends, a normal quit, a cancelled login and a restart. A
// cancelled login skips the devices, the status thread and the loop, yet goes through the same
// shut-down.
TEST_F(StartupSequenceTest, StartAndShutDownInOrder)
{
    struct Case
    {
        const char *name;
        const char *password; // null: the operator leaves
        int loopCode;
        QStringList calls;
        int restarts;
    } cases[] = {
        {"login and quit",
         "admin",
         0,
         {"start", "login dialog", "userLogin", "getLoginedUser", "loadLocalDevices", "loadViewProjects",
          "startStatusThread", "getLoginedUser", "loop", "stopStatusThread", "stop", "releaseModels"},
         0},
        {"login cancelled", nullptr, 0, {"start", "login dialog", "stopStatusThread", "stop", "releaseModels"}, 0},
        {"restart on 799",
         "admin",
         799,
         {"start", "login dialog", "userLogin", "getLoginedUser", "loadLocalDevices", "loadViewProjects",
          "startStatusThread", "getLoginedUser", "loop", "stopStatusThread", "stop", "releaseModels"},
         1},
    };
    for (const Case &c : cases) {
        SetUp();
        CStartupSequence sequence(seams(c.password, c.loopCode));
        // run answers 0 even when the loop ended with 799; the loop's own code is kept in
        // exitCode.
        EXPECT_EQ(sequence.run(*qApp), 0) << c.name;
        EXPECT_EQ(calls.join(QLatin1Char(',')), c.calls.join(QLatin1Char(','))) << c.name;
        EXPECT_EQ(sequence.exitCode(), c.loopCode) << c.name;
        // The shut-down runs in its order after a login and after a cancel.
        const QStringList &trace = sequence.trace();
        // Drops the steps before the shut-down, which differ between a login and a cancel. If
        // stopStatusThread were missing, indexOf would give -1 and mid would return the whole
        // trace, so the comparison would fail rather than pass by chance.
        const QStringList tail = trace.mid(trace.indexOf(QStringLiteral("stopStatusThread")));
        // Saving the settings and dropping the page factory fall between the table's stop and
        // releaseModels. They leave no mark in calls, so only the trace can prove their place.
        QStringList expected{QStringLiteral("stopStatusThread"),
                             QStringLiteral("CAutoCapture::UnInstance"),
                             QStringLiteral("CGlobalLogic::UnInstance"),
                             QStringLiteral("CMainIni::saveData"),
                             QStringLiteral("CFuncWidgetManager::UnInstance"),
                             QStringLiteral("CModelManager::UnInstance")};
        if (c.restarts)
            expected << QStringLiteral("restarted");
        EXPECT_EQ(tail, expected) << c.name;
        // Stops here on a mismatch, because restarts[0] is read below.
        ASSERT_EQ(restarts.size(), c.restarts) << c.name;
        if (c.restarts) {
            EXPECT_EQ(restarts[0], QCoreApplication::applicationFilePath()) << c.name;
            // The restarted program needs this wait, as it may come up before its predecessor has
            // let go of the lock.
            EXPECT_EQ(restartWait, CStartupSequence::RestartWaitMs) << c.name;
        }
        if (c.password) {
            EXPECT_TRUE(windowVisible) << c.name;
            EXPECT_EQ(windowTitle, QCoreApplication::applicationName()) << c.name;
        }
        // The guard was let go: the next start gets through.
        CSingleInstance next(QCoreApplication::applicationName());
        EXPECT_TRUE(next.tryAcquire()) << c.name;
        restarts.clear();
    }
}

// A remembered password that works must skip the dialog. A refused one must bring it up, and the
// run still reaches the loop because the dialog logs in with the right password.
TEST_F(StartupSequenceTest, SilentLoginFallsBackToTheDialog)
{
    struct Case
    {
        const char *name;
        const char *remembered;
        bool dialogShown;
    } cases[] = {{"silent login succeeds", "admin", false}, {"silent login refused", "wrong", true}};
    for (const Case &c : cases) {
        SetUp();
        // Has to follow SetUp, which deletes the settings file.
        CMainIni::setAutoLogin(true);
        QString cipher;
        // The login settings hold the password as cipher text, so it is encrypted before it is
        // stored.
        ASSERT_TRUE(EncryptUserPassword(QLatin1String(c.remembered), cipher));
        CMainIni::setLoginConfig(QStringLiteral("admin"), cipher, 0);
        CMainIni::setSavePassword(true);
        CStartupSequence sequence(seams("admin", 0));
        sequence.run(*qApp);
        EXPECT_EQ(calls.contains(QStringLiteral("login dialog")), c.dialogShown) << c.name;
        EXPECT_TRUE(calls.contains(QStringLiteral("loop"))) << c.name;
    }
}

TEST_F(StartupSequenceTest, SecondInstanceIsRefused)
{
    // Holds the lock under the application's name, the same name the sequence will try to acquire,
    // and keeps it until the test ends.
    CSingleInstance running(QCoreApplication::applicationName());
    ASSERT_TRUE(running.tryAcquire());
    CStartupSequence sequence(seams("admin", 0));
    // A refused start still answers 0; only the message box and the trace tell it from a normal
    // run.
    EXPECT_EQ(sequence.run(*qApp), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QCoreApplication::applicationName() + QStringLiteral(" is running"));
    EXPECT_TRUE(calls.isEmpty()); // the library was never started
    EXPECT_TRUE(sequence.trace().contains(QStringLiteral("refused")));
}

// The folder part goes first, so the ".exe" in "/a.exe/b/Torvin" does no harm. The suffix is
// matched by case, so "TORVIN.EXE" keeps it.
TEST(StartupSequence, ApplicationNameOfTheProgramPath)
{
    struct Case
    {
        const char *path;
        const char *name;
    } cases[] = {
        {"/opt/torvin/Torvin", "Torvin"}, {"C:/Torvin/Torvin.exe", "Torvin"}, {"C:/Torvin/TORVIN.EXE", "TORVIN.EXE"},
        {"/a.exe/b/Torvin", "Torvin"},    {"Torvin.exe", "Torvin"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CStartupSequence::applicationName(QLatin1String(c.path)), QLatin1String(c.name)) << c.path;
}

// The preview file needs both the user's setting and a login: with the setting on but the login
// cancelled, no file may appear.
TEST_F(StartupSequenceTest, ResumePreviewIsSavedForTheLoggedInUserOnly)
{
    struct Case
    {
        const char *name;
        const char *password; // null: the login is cancelled
        bool resume;
        bool saved;
    } cases[] = {
        {"resume on", "admin", true, true},
        {"resume off", "admin", false, false},
        {"login cancelled", nullptr, true, false},
    };
    for (const Case &c : cases) {
        SetUp();
        const QString folder = CMainIni::userFolder(QStringLiteral("admin"));
        // The folder must exist before config.ini can be written into it.
        QDir().mkpath(folder);
        // SetUp clears the application's settings but not this file, so one saved by an earlier
        // case would be taken for this one's.
        QFile::remove(CGlobalData::previewFile(folder));
        {
            // The block ends the writer before the sequence runs and looks up the setting.
            IniFile ini(folder + QStringLiteral("/config.ini"));
            ini.setValue(QStringLiteral("Monitor/ResumePreview"), c.resume);
        }
        CStartupSequence sequence(seams(c.password, 0));
        sequence.run(*qApp);
        EXPECT_EQ(QFile::exists(CGlobalData::previewFile(folder)), c.saved) << c.name;
        EXPECT_EQ(sequence.trace().contains(QStringLiteral("savePreview")), c.saved) << c.name;
    }
}

// Starts a real helper process, which leaves its argument list as JSON in a record file. An empty
// array proves that the wait of 5000 ms did not travel on the command line.
TEST(StartupSequence, RestartStartsTheProgramWithoutArguments)
{
    const QString record = AppPaths::inDataRoot(QStringLiteral("Pellan.args.json"));
    // A record from an earlier run would satisfy the test without any start.
    QFile::remove(record);
    ASSERT_TRUE(CStartupSequence::startAgain(AppPaths::inAppDir(QStringLiteral("Pellan")), 5000));
    QByteArray line;
    // The process is detached, so there is nothing to wait on. The file is polled up to 300 times
    // at 10 ms, about 3 seconds, and the first non-empty read ends the loop.
    for (int i = 0; i < 300 && line.isEmpty(); ++i) {
        QThread::msleep(10);
        QFile file(record);
        if (file.open(QIODevice::ReadOnly))
            line = file.readAll().trimmed();
    }
    EXPECT_EQ(line, QByteArray("[]"));
}

// The wizard comes up, modeless over the main window, for a local account
// while the start setting is on; a cloud account never gets it. Its way out
// opens the device manager in that window.
TEST_F(StartupSequenceTest, WizardForALocalAccountWhileTheSettingIsOn)
{
    struct Case
    {
        const char *name;
        int accountType;
        bool showWizard;
        bool shown;
    } cases[] = {
        {"local account", HALVO_USER_ACCOUNT_LOCAL, true, true},
        {"local account, not again", HALVO_USER_ACCOUNT_LOCAL, false, false},
        {"cloud account", HALVO_USER_ACCOUNT_CLOUD, true, false},
    };
    // A page for the device manager's function, so the window offers it. The
    // factory keeps its pages for the program's life: the test frees them.
    QList<QPointer<QWidget>> made;
    // The maker refers to the local list made, so the page is unregistered before this test
    // returns.
    CFuncWidgetManager::registerPage(CWizardDlg::DeviceManagerFunction, [&made] {
        made.append(new QWidget);
        return made.last().data();
    });
    for (const Case &c : cases) {
        SetUp();
        // Follows SetUp, which puts the account back to local.
        accountType = c.accountType;
        CMainIni::setShowWizard(c.showWizard);
        CStartupSequence::Seams s = seams("admin", 0);
        // Stays at -1 if the loop never runs, which matches neither expected count.
        int wizards = -1;
        // Both start with the value that fails the checks below, so a wizard that was never looked
        // at cannot pass.
        bool visible = false, modal = true;
        int function = -1;
        // Takes the place of the fixture's loop seam; the wizard is a child of the window and has
        // to be examined while the window exists.
        s.runLoop = [&](CTorvinMainWidget &window) {
            const QList<CWizardDlg *> found = window.findChildren<CWizardDlg *>();
            wizards = int(found.size());
            if (!found.isEmpty()) {
                visible = found[0]->isVisible();
                modal = found[0]->isModal();
                // Picks adding devices by hand and goes on. The wizard then asks the window for
                // the device manager, and the current tab tells whether the request arrived.
                found[0]->findChild<QRadioButton *>(QStringLiteral("radioButtonManualAdd"))->setChecked(true);
                found[0]->onNext();
                function = window.tabBar()->currentId();
            }
            return 0;
        };
        CStartupSequence sequence(s);
        EXPECT_EQ(sequence.run(*qApp), 0) << c.name;
        EXPECT_EQ(wizards, c.shown ? 1 : 0) << c.name;
        EXPECT_EQ(sequence.trace().contains(QStringLiteral("wizard")), c.shown) << c.name;
        if (c.shown) {
            EXPECT_TRUE(visible) << c.name;
            EXPECT_FALSE(modal) << c.name;
            EXPECT_EQ(function, CWizardDlg::DeviceManagerFunction) << c.name;
        }
    }
    CFuncWidgetManager::unregisterPage(CWizardDlg::DeviceManagerFunction);
    // A page that was already deleted elsewhere shows up as null here, so nothing is freed twice.
    for (const QPointer<QWidget> &page : made)
        delete page.data();
}

// While its setting is on, the desktop alarm tip comes up near the desktop's
// top right corner, counts the unprocessed alarms of the item models and
// opens the alarm list in the main window; with the setting off it is not
// made.
TEST_F(StartupSequenceTest, DesktopAlarmTipWhileItsSettingIsOn)
{
    // QPointers, so the loop seam can tell a living tip from one that is already gone.
    QList<QPointer<CDesktopInfoTipWidget>> tips;
    // Puts the test's own maker behind page 44, which gives the test a pointer to the tip that the
    // sequence shows.
    CFuncWidgetManager::registerPage(44, [&tips] {
        tips.append(new CDesktopInfoTipWidget(nullptr));
        return tips.last().data();
    });
    for (bool on : {true, false}) {
        SetUp();
        tips.clear();
        CMainIni::setShowAlarmTips(on);
        CStartupSequence::Seams s = seams("admin", 0);
        bool visible = false;
        int opened = -1;
        QStringList covered;
        bool followed = false;
        s.runLoop = [&](CTorvinMainWidget &window) {
            // With the setting off there is no tip; the loop ends at once and the start values
            // stay.
            if (tips.isEmpty() || !tips[0])
                return 0;
            visible = tips[0]->isVisible();
            // The tip covers none of the window's controls, the tabs' labels
            // included, and follows the window when it moves.
            QCoreApplication::processEvents();
            const QRect tip = tips[0]->frameGeometry();
            for (QWidget *w : window.findChildren<QWidget *>()) {
                // What counts as a control: buttons, line edits, combo boxes, item views and
                // labels with text. A label without text has nothing the tip could hide.
                const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                                     qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w) ||
                                     (qobject_cast<QLabel *>(w) && !qobject_cast<QLabel *>(w)->text().isEmpty());
                // Both rectangles are in screen coordinates, since the tip's geometry is not
                // relative to the main window.
                if (control && w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).intersects(tip))
                    covered << w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
            }
            const QPoint before = tips[0]->pos();
            window.move(window.pos() + QPoint(33, 21));
            // Lets pending events run before the tip's new place is read.
            QCoreApplication::processEvents();
            // The tip must shift by exactly the window's own offset, 33 to the right and 21 down.
            followed = tips[0]->pos() == before + QPoint(33, 21);
            // Sent twice with the same numbers: the label must show the second argument, 4, and
            // not a running sum of 8.
            emit CModelManager::Instance()->updateUnprocessedAlarmNum(9, 4);
            emit CModelManager::Instance()->updateUnprocessedAlarmNum(9, 4);
            // The tip's request reaches the window's function slot.
            opened = QObject::disconnect(tips[0], &CDesktopInfoTipWidget::showFunction, &window,
                                         &CTorvinMainWidget::onSelectedFuction)
                         ? 12
                         : 0;
            return 0;
        };
        CStartupSequence sequence(s);
        EXPECT_EQ(sequence.run(*qApp), 0);
        EXPECT_EQ(sequence.trace().contains(QStringLiteral("alarm tip")), on);
        // The run must make one tip or none, and the index below relies on it.
        ASSERT_EQ(tips.size(), on ? 1 : 0);
        if (on) {
            CDesktopInfoTipWidget *tip = tips[0];
            EXPECT_TRUE(visible);
            EXPECT_TRUE(covered.isEmpty()) << covered.join(", ").toStdString();
            EXPECT_TRUE(followed) << "the tip stayed behind when the window moved";
            EXPECT_EQ(tip->infoLabel()->text(), "4");
            // 12 only marks a connection that was found: disconnect answers true just when there
            // was one to cut, so the wiring is checked without emitting the signal.
            EXPECT_EQ(opened, 12) << "the tip's showFunction is not connected to the window";
            // The tip outlives the sequence, because the factory's shut-down does not delete its
            // pages.
            delete tip;
        }
    }
    CFuncWidgetManager::unregisterPage(44);
}
