#pragma once

#include "CRunStatus.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CRunStatusWatcher;
class Selvane;
class CSingleInstance;
class QApplication;

// Selvane from the application object to the return of main: translation,
// skin, the instance lock, the login with the handed-over or the stored
// account, the run status, the event loop in the tray and the shut-down that
// stops all recordings. Only the instance holding the lock writes the run
// status. The seams let tests run it without modal boxes or new processes.
class CSelvaneProgram
{
public:
    struct Seams
    {
        // Runs the event loop; answers its exit code.
        std::function<int()> runLoop;
        // Shows the modal "is running" box of a second instance.
        std::function<void(const QString &text)> showRunning;
        // Starts the program again without arguments; it waits up to waitMs
        // for the instance lock.
        std::function<bool(const QString &program, int waitMs)> restart;
        // Rounds of 10 ms in which pending events are handled after all
        // recordings were stopped.
        int drainRounds = 200;
        // Called once the instance lock is taken, before the status is reset.
        std::function<void()> instanceLocked;
    };

    static constexpr int RestartCode = 799;
    static constexpr int RestartWaitMs = 15000;
    static constexpr int RecordRight = 9;
    static constexpr int AcquireRetryMs = 20;

    CSelvaneProgram();
    explicit CSelvaneProgram(Seams seams);
    ~CSelvaneProgram();

    // arguments without the program path: the user name first, then the
    // option naming a password hand-over. Answers the exit code (0 or 799).
    int run(QApplication &app, const QStringList &arguments);

    // The account of the automatic login in config.ini (the first-run user
    // and an empty password when none is stored), and its storing with the
    // password enciphered.
    static void storedAccount(QString &userName, QString &password);
    static void storeAccount(const QString &userName, const QString &password);

    // Logs in with the account, writes 5, 4 or 3, stores the account and sets
    // the tool tip; answers the library's result (1 for success).
    int login(const QString &userName, const QString &password);
    // Ends the event loop with code (tray Exit 0, account switch 799).
    void requestExit(int code);

    QString toolTip() const { return m_toolTip; }
    // The login state: -1 before any login, 1 with the recording right, -15
    // without it; a failed login leaves it.
    int loginState() const { return m_loginState; }
    CRunStatus &runStatus() { return m_status; }
    int exitCode() const { return m_exitCode; }
    // The settings dialog, while run() is in its event loop.
    Selvane *dialog() const { return m_dialog.get(); }

private:
    // Takes the instance lock within waitMs and resets the status with it.
    bool acquireInstance(CSingleInstance &guard, int waitMs);
    void shutDown();

    Seams m_seams;
    CRunStatus m_status;
    CRunStatusWatcher *m_watcher = nullptr;
    std::unique_ptr<Selvane> m_dialog;
    QString m_toolTip;
    int m_loginState = -1;
    int m_exitCode = 0;
};
