#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CRunStatus.h"
#include "CRunStatusWatcher.h"
#include "CSelvaneHandover.h"
#include "CSelvaneProgram.h"
#include "CSingleInstance.h"
#include "FacadeTestSupport.h"
#include "IniFile.h"

#include "AppPaths.h"
#include "StringCipher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

using facadetest::ScriptedHalvo;

namespace {

QStringList g_messages;
QMutex g_messagesMutex;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_messagesMutex);
    g_messages.append(text);
}

QApplication &application()
{
    return *static_cast<QApplication *>(QCoreApplication::instance());
}

// Two local accounts: "rec" may record (right 9), "viewer" may not.
int scriptedLogin(const char *name, const char *password, int, const char *)
{
    const QByteArray n(name), p(password);
    return (n == "rec" && p == "pw1") || (n == "viewer" && p == "pw2") ? 1 : HALVO_CLIENT_ERROR_NO_PERMISSION - 1;
}

// The fixture's scripted library under a facade that each run starts anew,
// as client type 1.
class SelvaneTest : public facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        facadetest::FacadeFixture::SetUp();
        restartScript();
    }

    // A scripted library with no calls yet and no facade over it.
    void restartScript()
    {
        CGlobalLogic::UnInstance();
        script().reset();
        script().handlers.UserLogin = [this](const char *name, const char *password, int type, const char *server) {
            m_loginUser = QString::fromLocal8Bit(name);
            m_loginPassword = QString::fromLocal8Bit(password);
            if (m_duringLogin)
                m_duringLogin();
            m_lastLogin = scriptedLogin(name, password, type, server);
            return m_lastLogin;
        };
        script().handlers.GetUserPower = [this](int bit) { return bit == 9 && m_loginUser == QLatin1String("rec"); };
        FacadeEnvironment env;
        env.api = script().table();
        env.clientType = HalvoClientType_Selvane;
        CGlobalLogic::setEnvironment(env);
        g_messages.clear();
    }

    CSelvaneProgram::Seams seams(std::function<int()> loop)
    {
        CSelvaneProgram::Seams s;
        s.runLoop = std::move(loop);
        s.showRunning = [this](const QString &text) { m_shown.append(text); };
        s.restart = [this](const QString &program, int waitMs) {
            m_restarts.append(program);
            m_restartWait = waitMs;
            m_runningAtRestart = CSelvaneHandover::isRunning();
            m_statusAtRestart = status();
            return true;
        };
        s.drainRounds = 2;
        return s;
    }

    static int status() { return CRunStatus(CMainIni::appSettingsPath()).read(-1); }
    static void storeAccount(const QString &user, const QString &password)
    {
        QString hex;
        ASSERT_TRUE(EncryptUserPassword(password, hex));
        IniFile ini(CMainIni::appSettingsPath());
        ini.setValue(QStringLiteral("Selvane/UserName"), user);
        ini.setValue(QStringLiteral("Selvane/Password"), hex);
    }

    QString m_loginUser, m_loginPassword;
    int m_lastLogin = 0;
    std::function<void()> m_duringLogin;
    QStringList m_shown, m_restarts;
    int m_restartWait = 0;
    bool m_runningAtRestart = true;
    int m_statusAtRestart = -1;
};

} // namespace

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
        qInstallMessageHandler(&keepMessage);
        int statusWhileRunning = -1;
        bool lockHeld = false;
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
        EXPECT_EQ(script().callsTo("Init").first().args.value(3).toInt(), HalvoClientType_Selvane);
        EXPECT_EQ(script().callsTo("StopAllRecord").size(), 1);
        if (!c.loginPassword.isEmpty()) {
            for (const QString &message : g_messages)
                EXPECT_FALSE(message.contains(c.loginPassword)) << message.toStdString();
        }
        restartScript();
    }
}

TEST_F(SelvaneTest, WaysOutEndWithTheirCodeAndStatusZero)
{
    struct Case
    {
        const char *what;
        bool stopDuringLogin;
        int stopWriteMs; // -1: no stop request written while running
        int exitRequest; // -1: none
        int code;
        int restarts;
    };
    const QList<Case> cases{
        {"stop request while running", false, 50, -1, 0, 0},
        {"stop request while logging in", true, -1, -1, 0, 0},
        {"tray Exit", false, -1, 0, 0, 0},
        {"account switch", false, -1, CSelvaneProgram::RestartCode, CSelvaneProgram::RestartCode, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useNewRoot();
        m_restarts.clear();
        const QString iniPath = CMainIni::appSettingsPath();
        int statusAfterLogin = -1;
        m_duringLogin = c.stopDuringLogin ? std::function<void()>([iniPath] { CRunStatus::requestStop(iniPath); })
                                          : std::function<void()>();
        CSelvaneProgram program(seams([] { return QCoreApplication::exec(); }));
        QTimer::singleShot(0, &application(), [&] {
            statusAfterLogin = status();
            if (c.stopWriteMs >= 0)
                QTimer::singleShot(c.stopWriteMs, [iniPath] { CRunStatus::requestStop(iniPath); });
            if (c.exitRequest >= 0)
                QTimer::singleShot(30, [&program, &c] { program.requestExit(c.exitRequest); });
        });
        // A safety net: a lost stop request would leave the loop running.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(5000);

        const QString handOver = CSelvaneHandover::writePassword(QStringLiteral("pw1"));
        const int code = program.run(application(), CSelvaneHandover::arguments(QStringLiteral("rec"), handOver));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(status(), CRunStatus::Exited);
        EXPECT_EQ(script().callsTo("StopAllRecord").size(), 1);
        EXPECT_EQ(m_restarts.size(), c.restarts);
        const int expectedAfterLogin = c.stopDuringLogin ? CRunStatus::StopRequest : CRunStatus::Running;
        EXPECT_EQ(statusAfterLogin, expectedAfterLogin) << "the login's 5 must not hide a stop request";
        if (c.restarts) {
            EXPECT_EQ(m_restarts.first(), QCoreApplication::applicationFilePath());
            EXPECT_EQ(m_restartWait, CSelvaneProgram::RestartWaitMs);
            EXPECT_FALSE(m_runningAtRestart) << "the guard is freed before the new process starts";
            EXPECT_EQ(m_statusAtRestart, CRunStatus::Exited);
        }
        m_duringLogin = nullptr;
        restartScript();
    }
}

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

TEST_F(SelvaneTest, WatcherReactsToTheStopRequestOnly)
{
    const QString iniPath = CMainIni::appSettingsPath();
    CRunStatus status(iniPath);
    status.reset(CRunStatus::Running);
    CRunStatusWatcher watcher(iniPath);
    QSignalSpy spy(&watcher, &CRunStatusWatcher::stopRequested);
    watcher.start();
    for (int value : {0, 3, 9, 2}) {
        status.reset(value);
        EXPECT_FALSE(spy.wait(4 * CRunStatusWatcher::PeriodMs)) << value;
    }
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(CRunStatus::requestStop(iniPath));
    ASSERT_TRUE(spy.wait(1000));
    const qint64 reactionMs = clock.elapsed();
    EXPECT_LT(reactionMs, 10 * CRunStatusWatcher::PeriodMs);
    RecordProperty("StopReactionMs", int(reactionMs));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.wait(3 * CRunStatusWatcher::PeriodMs)) << "reported once";
    EXPECT_FALSE(watcher.isRunning());
}
