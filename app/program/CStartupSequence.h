#pragma once

#include "HalvoClient.h"

#include <QString>
#include <QStringList>

#include <functional>

class CLoginDlg;
class CTorvinMainWidget;
class QApplication;

// Torvin from the application object to the return of main: skin, style,
// fonts, the single-instance guard, the login, the main window, the event
// loop and the shut-down in its fixed order, and the restart on exit code
// 799. The seams let tests run it without modal loops or new processes.
class CStartupSequence
{
public:
    struct Seams
    {
        // Runs the login dialog modally; answers the dialog's result.
        std::function<int(CLoginDlg &)> execLogin;
        // Runs the event loop with the main window shown; answers its exit code.
        std::function<int(CTorvinMainWidget &)> runLoop;
        // Starts the program again for a restart (no arguments).
        std::function<bool(const QString &program, int waitMs)> restart;
    };

    static constexpr int RestartCode = 799;
    // How long a restarted instance waits for its predecessor's lock.
    static constexpr int RestartWaitMs = 15000;

    CStartupSequence();
    explicit CStartupSequence(Seams seams);

    // Steps 3 onwards of the start-up; answers what main returns (0).
    int run(QApplication &app);

    // Starts program detached with no arguments; it waits up to waitMs for
    // the single-instance lock of this process.
    static bool startAgain(const QString &program, int waitMs);

    // The application name of a program path: after the last "/" and before
    // the last ".exe" (case-sensitive).
    static QString applicationName(const QString &programPath);

    int exitCode() const { return m_exitCode; }
    // The named steps in the order they ran.
    const QStringList &trace() const { return m_trace; }

private:
    void note(const QString &step);
    void shutDown(const QString &programPath);

    Seams m_seams;
    Halvo_UserInfo m_user{};
    int m_exitCode = 0;
    QStringList m_trace;
};
