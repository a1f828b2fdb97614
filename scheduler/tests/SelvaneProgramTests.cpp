/*
 * Runs the program's whole life in the test process, from taking the instance lock through login
 * and event loop to the exit code, on the fixture's scripted library. A case feeds it arguments, a
 * stored account or a stop request, and looks at the state from inside the loop seam, since run
 * has already written the final status and freed the lock when it returns. Tests that need tray,
 * dialog or stop request put a real event loop into the seam, with a timer that ends a hanging
 * one. The last two test the watcher thread alone and the moment between lock and first status.
 */
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CRunStatus.h"
#include "CRunStatusWatcher.h"
#include "CSelvaneHandover.h"
#include "CSelvaneProgram.h"
#include "CSingleInstance.h"
#include "CTrayMenu.h"
#include "FacadeTestSupport.h"
#include "IniFile.h"
#include "Selvane.h"
#include "SelvaneFixture.h"

#include "AppPaths.h"
#include "SanitizerSpeed.h"
#include "StringCipher.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>

using namespace selvanetest;

// Checks which account reaches the library and what status and tool tip come of it. A user given
// as argument outranks the stored account altogether: rec without a hand-over logs in with an
// empty password, although viewer's is stored. With neither argument nor stored account the user
// name falls back to "tirbo".
TEST_F(SelvaneTest, LogsInWithTheHandedOverOrTheStoredAccount)
{
    struct Case
    {
        const char *what;
        QString user;     // argument 1 (empty: none)
        QString password; // handed over when handOver
        bool handOver;
        QString storedUser; // empty: nothing stored
        QString storedPassword;
        QString loginUser, loginPassword;
        // Expected while the loop runs; afterwards every case must show Exited.
        int status;
        QString toolTip;
    };
    const QString ok = QStringLiteral("Torvin-Selvane:Login Success");
    const QString failed = QStringLiteral("Torvin-Selvane:Login Failed");
    const QList<Case> cases{
        {"recording right", "rec", "pw1", true, "", "", "rec", "pw1", CRunStatus::Running, ok},
        {"no recording right", "viewer", "pw2", true, "", "", "viewer", "pw2", CRunStatus::NoRecordRight,
         ok + QStringLiteral("(No Power)")},
        {"wrong password", "rec", "nope", true, "", "", "rec", "nope", CRunStatus::LoginFailed, failed},
        {"empty password handed over", "rec", "", true, "", "", "rec", "", CRunStatus::LoginFailed, failed},
        {"user without hand-over", "rec", "", false, "viewer", "pw2", "rec", "", CRunStatus::LoginFailed, failed},
        {"stored account", "", "", false, "rec", "pw1", "rec", "pw1", CRunStatus::Running, ok},
        {"nothing stored", "", "", false, "", "", "tirbo", "", CRunStatus::LoginFailed, failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useNewRoot();
        if (!c.storedUser.isEmpty())
            storeAccount(c.storedUser, c.storedPassword);
        QString handOver;
        if (c.handOver) {
            handOver = CSelvaneHandover::writePassword(c.password);
            ASSERT_FALSE(handOver.isEmpty());
        }
        QStringList args = c.user.isEmpty() ? QStringList() : CSelvaneHandover::arguments(c.user, handOver);
        // Installed around the run only, so that g_messages holds what the program itself logs.
        qInstallMessageHandler(&keepMessage);
        int statusWhileRunning = -1;
        bool lockHeld = false;
        // Stands in for the event loop and returns at once. It is called after the login, so it
        // sees the status the login left and the lock still held.
        CSelvaneProgram program(seams([&] {
            statusWhileRunning = status();
            lockHeld = CSelvaneHandover::isRunning();
            return 0;
        }));
        const int code = program.run(application(), args);
        qInstallMessageHandler(nullptr);

        EXPECT_EQ(code, 0);
        EXPECT_EQ(m_loginUser, c.loginUser);
        EXPECT_EQ(m_loginPassword, c.loginPassword);
        EXPECT_EQ(statusWhileRunning, c.status);
        EXPECT_EQ(program.toolTip(), c.toolTip);
        EXPECT_TRUE(lockHeld);
        EXPECT_EQ(status(), CRunStatus::Exited);
        EXPECT_FALSE(CSelvaneHandover::isRunning());
        if (c.handOver) {
            EXPECT_FALSE(QFile::exists(AppPaths::inDataRoot(handOver)));
        }
        ASSERT_EQ(script().callsTo("Init").size(), 1);
        // The fourth argument of Init is the client type taken from the fixture's environment.
        EXPECT_EQ(script().callsTo("Init").first().args.value(3).toInt(), HalvoClientType_Selvane);
        EXPECT_EQ(script().callsTo("StopAllRecord").size(), 1);
        // Every string contains the empty one, so an empty password cannot be searched for.
        if (!c.loginPassword.isEmpty()) {
            for (const QString &message : g_messages)
                EXPECT_FALSE(message.contains(c.loginPassword)) << message.toStdString();
        }
        // The call counts above are per run; without a new script the next case would find two
        // calls to Init.
        restartScript();
    }
}

// Each file breaks one rule: it lies outside the data root, has the wrong name, or can be read by
// others. The program still runs and logs in, but with an empty password, and says once which file
// it refused and what it would have accepted.
TEST_F(SelvaneTest, APasswordFileThatIsNotAHandOverIsRefusedAloud)
{
    struct Case
    {
        const char *what;
        bool inDataRoot;
        const char *name;
        QFile::Permissions permissions;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const Case cases[] = {{"outside the data root", false, "password.txt", owner},
                          {"another name in the data root", true, "password.txt", owner},
                          {"readable by others", true, "Selvane-abc123.handover", owner | QFile::ReadOther}};
    QTemporaryDir elsewhere;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useNewRoot();
        const QString path = c.inDataRoot ? AppPaths::inDataRoot(c.name) : elsewhere.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("pw1");
        file.close();
        // Set after writing, so that the mode is exact and does not depend on the process's umask.
        ASSERT_TRUE(file.setPermissions(c.permissions));
        {
            QMutexLocker lock(&g_messagesMutex);
            g_messages.clear();
        }
        qInstallMessageHandler(&keepMessage);
        CSelvaneProgram program(seams([] { return 0; }));
        program.run(application(),
                    {QStringLiteral("rec"), QStringLiteral("--password-file"), c.inDataRoot ? QString(c.name) : path});
        qInstallMessageHandler(nullptr);
        EXPECT_EQ(m_loginPassword, "") << "nothing read from it";
        // Held for the rest of the case; the handler is already removed, so no message can wait
        // for it.
        QMutexLocker lock(&g_messagesMutex);
        const QStringList said = g_messages.filter(QStringLiteral("was not read"));
        ASSERT_EQ(said.size(), 1) << g_messages.join('\n').toStdString();
        EXPECT_TRUE(said.first().contains(c.inDataRoot ? QString(c.name) : path));
        // The message has to name the expected file pattern, the folder and the mode, so that a
        // user can put the call right.
        EXPECT_TRUE(said.first().contains("Selvane-XXXXXX.handover"));
        EXPECT_TRUE(said.first().contains(AppPaths::dataRoot()));
        EXPECT_TRUE(said.first().contains("0600"));
        if (!c.inDataRoot) {
            EXPECT_TRUE(QFile::exists(path)) << "a file outside the data root is never removed";
        }
        restartScript();
    }
}

// Runs a real event loop and ends it in each way the program offers. Whatever the way, the status
// ends as Exited and recording is stopped exactly once; only an account switch answered Yes
// returns RestartCode and starts a new process.
TEST_F(SelvaneTest, WaysOutEndWithTheirCodeAndStatusZero)
{
    enum Action
    {
        None,
        ShowDialog, // the tray menu's "Set"
        TrayExit,   // the tray menu's "Exit"
        // Not the dialog's constant of the same name: this one is 3 by its place in the list,
        // while Selvane::SwitchYes is the message box's answer 0.
        SwitchYes,  // OK with another account, the restart question answered
        SwitchNo,
    };
    struct Case
    {
        const char *what;
        bool stopDuringLogin;
        Action action;
        int stopWriteMs; // -1: no stop request written while running
        int code;
        int restarts;
    };
    const QList<Case> cases{
        {"stop request while running", false, None, 50, 0, 0},
        {"stop request while logging in", true, None, -1, 0, 0},
        {"stop request with the dialog open", false, ShowDialog, 50, 0, 0},
        {"tray Exit", false, TrayExit, -1, 0, 0},
        {"account switch answered Yes", false, SwitchYes, -1, CSelvaneProgram::RestartCode, 1},
        {"account switch answered No, then a stop request", false, SwitchNo, 100, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useNewRoot();
        m_restarts.clear();
        const QString iniPath = CMainIni::appSettingsPath();
        int statusAfterLogin = -1;
        QString toolTip;
        QStringList questions;
        bool visibleAfterAnswer = false;
        // Writes the request from within the library's login call, the moment at which a status
        // written after the login could cover it.
        m_duringLogin = c.stopDuringLogin ? std::function<void()>([iniPath] { CRunStatus::requestStop(iniPath); })
                                          : std::function<void()>();
        // Answers in place of the user and keeps title and text for the comparison below; 1 is No.
        CMessageBox::setExecHook([&questions, &c](CMessageBox &box) {
            questions.append(box.windowTitle() + QLatin1Char('|') + box.textLabel()->text());
            return c.action == SwitchYes ? Selvane::SwitchYes : 1;
        });
        CSelvaneProgram program(seams([] { return QCoreApplication::exec(); }));
        // Fires in the first round of the event loop, which run enters after the login, so dialog
        // and tray icon exist and the status is the login's.
        QTimer::singleShot(0, &application(), [&] {
            statusAfterLogin = status();
            Selvane *dialog = program.dialog();
            toolTip = dialog->trayIcon()->toolTip();
            // Delayed, so the request arrives while the loop is running and has to be found by the
            // watcher.
            if (c.stopWriteMs >= 0)
                QTimer::singleShot(c.stopWriteMs, [iniPath] { CRunStatus::requestStop(iniPath); });
            if (c.action == ShowDialog)
                dialog->trayMenu()->setAction()->trigger();
            // Tied to the dialog, so the call is dropped if the dialog is gone by then.
            if (c.action == TrayExit)
                QTimer::singleShot(30, dialog, [dialog] { dialog->trayMenu()->exitAction()->trigger(); });
            if (c.action == SwitchYes || c.action == SwitchNo) {
                dialog->trayMenu()->setAction()->trigger();
                // Only the password changes; the user name stays as the form was filled when the
                // dialog opened.
                dialog->passwordEdit()->setText(QStringLiteral("pw1-new"));
                // The click runs the slot and the question to the end before it returns, so the
                // visibility read next is that after the answer.
                dialog->okButton()->click();
                visibleAfterAnswer = dialog->isVisible();
            }
        });
        // A safety net: a lost stop request would leave the loop running.
        QTimer guard;
        // Exits with -1 after 5 s, a code that no case expects, so a loop that was not ended shows
        // as a failure.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(5000);

        const QString handOver = CSelvaneHandover::writePassword(QStringLiteral("pw1"));
        const int code = program.run(application(), CSelvaneHandover::arguments(QStringLiteral("rec"), handOver));
        // The hook refers to variables of this round and must not outlive it.
        CMessageBox::setExecHook(nullptr);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(status(), CRunStatus::Exited);
        EXPECT_EQ(script().callsTo("StopAllRecord").size(), 1);
        EXPECT_EQ(m_restarts.size(), c.restarts);
        const int expectedAfterLogin = c.stopDuringLogin ? CRunStatus::StopRequest : CRunStatus::Running;
        EXPECT_EQ(statusAfterLogin, expectedAfterLogin) << "the login's 5 must not hide a stop request";
        EXPECT_EQ(toolTip, QStringLiteral("Torvin-Selvane:Login Success"));
        const bool switching = c.action == SwitchYes || c.action == SwitchNo;
        EXPECT_EQ(questions.size(), switching ? 1 : 0);
        if (switching) {
            EXPECT_EQ(questions.value(0), QStringLiteral("Prompt|Switch account need to restart the software, do "
                                                         "you want to restart?"));
            EXPECT_EQ(visibleAfterAnswer, c.action == SwitchYes) << "No hides the dialog; Yes restarts";
            QString user, password;
            // Yes stores the new password before the restart, without trying it; No leaves the old
            // one in place.
            CSelvaneProgram::storedAccount(user, password);
            EXPECT_EQ(password, c.action == SwitchYes ? QStringLiteral("pw1-new") : QStringLiteral("pw1"));
        }
        if (c.restarts) {
            EXPECT_EQ(m_restarts.first(), QCoreApplication::applicationFilePath());
            EXPECT_EQ(m_restartWait, CSelvaneProgram::RestartWaitMs);
            EXPECT_FALSE(m_runningAtRestart) << "the guard is freed before the new process starts";
            EXPECT_EQ(m_statusAtRestart, CRunStatus::Exited);
            // The restarted program has no arguments: it logs in with the
            // account the switch stored.
            restartScript();
            int statusOfSuccessor = -1;
            // Plays the restarted process: a second program object, run without arguments on the
            // same data root.
            CSelvaneProgram successor(seams([&statusOfSuccessor] {
                statusOfSuccessor = status();
                return 0;
            }));
            EXPECT_EQ(successor.run(application(), {}), 0);
            EXPECT_EQ(m_loginUser, QStringLiteral("rec"));
            EXPECT_EQ(m_loginPassword, QStringLiteral("pw1-new"));
            EXPECT_EQ(statusOfSuccessor, CRunStatus::LoginFailed) << "the scripted library knows only pw1";
        }
        m_duringLogin = nullptr;
        restartScript();
    }
}

// The test takes the lock itself and sets Running, so each program it starts is the second one.
// Such a program must leave before login and loop and must not touch the status. It tells the user
// only when started without an account; with one it stays silent, but still removes the password
// file.
TEST_F(SelvaneTest, SecondInstanceLeavesTheRunningOnesStatusAlone)
{
    CSingleInstance running(QString::fromLatin1(CSelvaneHandover::AppName));
    ASSERT_TRUE(running.tryAcquire());
    CRunStatus(CMainIni::appSettingsPath()).reset(CRunStatus::Running);

    struct Case
    {
        const char *what;
        bool withAccount;
        int shown;
    };
    for (const Case &c : {Case{"with an account", true, 0}, Case{"without an account", false, 1}}) {
        SCOPED_TRACE(c.what);
        m_shown.clear();
        const QString handOver = c.withAccount ? CSelvaneHandover::writePassword(QStringLiteral("pw1")) : QString();
        // Set by the loop seam, which a second instance must not reach.
        bool looped = false;
        CSelvaneProgram program(seams([&looped] {
            looped = true;
            return 0;
        }));
        const QStringList args =
            c.withAccount ? CSelvaneHandover::arguments(QStringLiteral("rec"), handOver) : QStringList();
        EXPECT_EQ(program.run(application(), args), 0);
        EXPECT_FALSE(looped);
        EXPECT_EQ(m_shown.size(), c.shown);
        if (c.shown) {
            EXPECT_EQ(m_shown.first(), QStringLiteral("Selvane is running"));
        }
        EXPECT_EQ(status(), CRunStatus::Running);
        EXPECT_TRUE(script().callsTo("UserLogin").isEmpty());
        if (c.withAccount) {
            EXPECT_FALSE(QFile::exists(AppPaths::inDataRoot(handOver))) << "a hand-over is never left behind";
        }
    }
}

// Feeds the watcher other status values first, then the stop request, and measures how long the
// answer takes. After its one report the watcher's thread ends.
TEST_F(SelvaneTest, WatcherReactsToTheStopRequestOnly)
{
    using torvin::test::scaledMs;
    const QString iniPath = CMainIni::appSettingsPath();
    CRunStatus status(iniPath);
    status.reset(CRunStatus::Running);
    CRunStatusWatcher watcher(iniPath);
    // Told on the watcher's thread. Atomics, rather than a signal spy whose
    // list that thread fills unguarded while the test reads it.
    using Clock = std::chrono::steady_clock;
    std::atomic<int> reports{0};
    // Holds the clock's raw count, from which the time point is rebuilt below.
    std::atomic<Clock::rep> reportedAt{0};
    // The direct connection runs the function on the watcher's thread at the moment of the signal.
    // A queued one would wait for the test's event loop and add that to the measured time.
    QObject::connect(
        &watcher, &CRunStatusWatcher::stopRequested, &watcher,
        [&] {
            // Stored before the count goes up, so a test that sees the report also sees its time.
            reportedAt = Clock::now().time_since_epoch().count();
            ++reports;
        },
        Qt::DirectConnection);
    const auto reported = [&](int count, int ms) { return QTest::qWaitFor([&] { return reports >= count; }, ms); };
    watcher.start();
    for (int value : {0, 3, 9, 2}) {
        // Each value stays for four periods, long enough for the watcher to have read it.
        status.reset(value);
        EXPECT_FALSE(reported(1, scaledMs(4 * CRunStatusWatcher::PeriodMs))) << value;
    }
    // Taken before the write, so the reaction time includes it.
    const Clock::time_point requested = Clock::now();
    ASSERT_TRUE(CRunStatus::requestStop(iniPath));
    ASSERT_TRUE(reported(1, scaledMs(1000)));
    const qint64 reactionMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  Clock::time_point(Clock::duration(reportedAt.load())) - requested)
                                  .count();
    EXPECT_LT(reactionMs, scaledMs(10 * CRunStatusWatcher::PeriodMs));
    RecordProperty("StopReactionMs", int(reactionMs));
    EXPECT_FALSE(reported(2, scaledMs(3 * CRunStatusWatcher::PeriodMs))) << "reported once";
    EXPECT_EQ(reports.load(), 1);
    EXPECT_FALSE(watcher.isRunning());
}

// Uses the seam between taking the lock and the first status write to let another thread ask for
// the stop. The request must survive the start-up and end the program with code 0; if it were
// lost, the guard would end the loop with -1.
TEST_F(SelvaneTest, StopRequestRightAfterTheLockIsTakenIsNotLost)
{
    // The recording-plan page may see the lock held and write its stop request
    // before this instance has reset the status: the 2 must not hide it.
    const QString iniPath = CMainIni::appSettingsPath();
    QThread *writer = nullptr;
    CSelvaneProgram::Seams s = seams([] { return QCoreApplication::exec(); });
    s.instanceLocked = [&writer, iniPath] {
        ASSERT_TRUE(CSelvaneHandover::isRunning());
        // A thread of its own, because the write may be held up until the start-up goes on;
        // waiting for it here without a limit could then block for ever.
        writer = QThread::create([iniPath] { CRunStatus::requestStop(iniPath); });
        writer->start();
        // Long enough for an unhindered writer to have written.
        writer->wait(300);
    };
    CSelvaneProgram program(s);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(5000);
    const QString handOver = CSelvaneHandover::writePassword(QStringLiteral("pw1"));
    EXPECT_EQ(program.run(application(), CSelvaneHandover::arguments(QStringLiteral("rec"), handOver)), 0);
    ASSERT_NE(writer, nullptr);
    // The wait in the seam may have run out with the writer still busy, and a QThread must have
    // finished before it is deleted.
    writer->wait();
    delete writer;
    EXPECT_EQ(status(), CRunStatus::Exited);
    // The ordinary shutdown took place, with recording stopped once, although the request came
    // before the login.
    EXPECT_EQ(script().callsTo("StopAllRecord").size(), 1);
}
