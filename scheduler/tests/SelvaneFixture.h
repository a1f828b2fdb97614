/*
 * Lets a CSelvaneProgram run inside the test process against a scripted client library. The
 * script's login handler remembers the account it was given, and the handlers for rights and for
 * the logged-in user answer from that memory. The seams replace the event loop, the "is running"
 * message and the restart with functions that record what they were told. A test that runs the
 * program more than once calls restartScript between the runs, so that calls and facade start from
 * nothing.
 */
#pragma once

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CRunStatus.h"
#include "CSelvaneHandover.h"
#include "CSelvaneProgram.h"
#include "FacadeTestSupport.h"
#include "IniFile.h"

#include "FixedText.h"
#include "StringCipher.h"

#include <QApplication>
#include <QMutex>

#include <gtest/gtest.h>

namespace selvanetest {

using facadetest::ScriptedHalvo;

// Filled by keepMessage while a test has it installed as Qt's message handler. Qt calls the
// handler on whichever thread logs, hence the mutex.
inline QStringList g_messages;
inline QMutex g_messagesMutex;

inline void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_messagesMutex);
    g_messages.append(text);
}

// The cast holds only if the test executable's main created a QApplication before the tests run.
inline QApplication &application()
{
    return *static_cast<QApplication *>(QCoreApplication::instance());
}

// Two local accounts: "rec" may record (right 9), "viewer" may not.
inline int scriptedLogin(const char *name, const char *password, int, const char *)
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
        // The old facade goes before the script under it is reset, and before the new environment
        // is set for the next one.
        CGlobalLogic::UnInstance();
        script().reset();
        script().handlers.UserLogin = [this](const char *name, const char *password, int type, const char *server) {
            m_loginUser = QString::fromLocal8Bit(name);
            m_loginPassword = QString::fromLocal8Bit(password);
            // Runs inside the library call, before the result is known, so a test can act in the
            // middle of a login.
            if (m_duringLogin)
                m_duringLogin();
            m_lastLogin = scriptedLogin(name, password, type, server);
            return m_lastLogin;
        };
        script().handlers.GetUserPower = [this](int bit) { return bit == 9 && m_loginUser == QLatin1String("rec"); };
        script().handlers.GetLoginedUser = [this](Halvo_UserInfo *user) {
            if (m_lastLogin != 1)
                return 0;
            FixedText::write(user->Name, m_loginUser.toUtf8().constData());
            FixedText::write(user->Password, m_loginPassword.toUtf8().constData());
            return 1;
        };
        FacadeEnvironment env;
        env.api = script().table();
        env.clientType = HalvoClientType_Selvane;
        CGlobalLogic::setEnvironment(env);
        g_messages.clear();
    }

    // The functions capture the fixture, so a program built on them must not outlive the test.
    CSelvaneProgram::Seams seams(std::function<int()> loop)
    {
        CSelvaneProgram::Seams s;
        s.runLoop = std::move(loop);
        s.showRunning = [this](const QString &text) { m_shown.append(text); };
        s.restart = [this](const QString &program, int waitMs) {
            m_restarts.append(program);
            m_restartWait = waitMs;
            // Both are sampled at the moment of the restart, to show what a new process would
            // find.
            m_runningAtRestart = CSelvaneHandover::isRunning();
            m_statusAtRestart = status();
            return true;
        };
        s.drainRounds = 2;
        return s;
    }

    // -1 stands for a missing status key.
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
    // Starts as the opposite of what a restart should find, so a restart that never came cannot
    // pass the check.
    bool m_runningAtRestart = true;
    int m_statusAtRestart = -1;
};

} // namespace selvanetest
