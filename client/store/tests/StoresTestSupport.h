/*
 * Lets a test drive the client library without a network and look at its SQLite files from
 * outside. A LibrarySession installs a FakePinger, initialises the library, logs a user in and
 * blocks until the data load completes; its destructor shuts the library down before the previous
 * pinger returns. Databases are read with the sqlite3 command line tool, so a test sees what is on
 * disk and not what a store holds in memory. Sessions share the one CDataCenter instance, so a
 * test keeps a single session at a time.
 */
#pragma once

#include "AppPaths.h"
#include "HalvoClient.h"
#include "IPinger.h"
#include "api/CDataCenter.h"
#include "api/tests/DataCenterTestSupport.h"
#include "store/CStoreDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Answers every ping from a table instead of the network and remembers what
// was asked.
class FakePinger : public IPinger
{
public:
    bool ping(const QString &host, int timeoutMs) override
    {
        // Held for the log and the answer together, so ping may be called from several threads at
        // once.
        std::lock_guard<std::mutex> lock(mutex);
        asked.push_back({host, timeoutMs});
        return answers;
    }
    struct Ask
    {
        QString host;
        int timeoutMs;
    };
    std::mutex mutex;
    std::vector<Ask> asked;
    bool answers = true;
};

// Runs the sqlite3 tool on a database; stdin is fed from input when given.
inline QString runSqlite3(const QString &file, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), QStringList{file} + arguments);
    if (!p.waitForStarted(5000))
        return QStringLiteral("<sqlite3 did not start>");
    if (!input.isEmpty())
        p.write(input);
    // Without an SQL argument sqlite3 reads standard input to its end, so an open channel would
    // keep it waiting until the timeout below.
    p.closeWriteChannel();
    if (!p.waitForFinished(10000))
        return QStringLiteral("<sqlite3 timed out>");
    // Error output is part of the result, so a failed statement shows its message in the
    // comparison. Trimming drops the final newline, which lets a count compare equal to "1".
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

inline QString integrityOf(const QString &file)
{
    return runSqlite3(file, {QStringLiteral("PRAGMA integrity_check")});
}

// The library started with a fake pinger and a local user logged in, its data
// loaded. Restart() is UnInit, Init, the same login and a fresh load.
class LibrarySession
{
public:
    explicit LibrarySession(const char *user = "alice", int accountType = HALVO_USER_ACCOUNT_LOCAL)
        : m_user(user), m_accountType(accountType)
    {
        m_previousPinger = installPinger(pinger);
        Start();
    }
    ~LibrarySession()
    {
        // UnInit comes first, while the fake pinger is installed and the sink, a member, still
        // exists.
        Halvo_Client_UnInit();
        installPinger(m_previousPinger);
    }

    void Start()
    {
        // Assigning destroys the sink of an earlier run, so Restart has to call UnInit before it
        // gets here.
        sink = std::make_unique<TextEventSink>();
        // ASSERT macros need a void function and leave only that function, so they stand here and
        // not in the constructor.
        ASSERT_EQ(Halvo_Client_Init(0, &TextEventSink::Callback, sink.get(), HalvoClientType_Torvin), 0);
        Login(m_user, m_accountType);
    }
    void Restart()
    {
        Halvo_Client_UnInit();
        Start();
    }
    // Logs a user in as the login export does: record, folder, load.
    void Login(const char *user, int accountType = HALVO_USER_ACCOUNT_LOCAL)
    {
        Halvo_UserInfo login;
        std::memset(&login, 0, sizeof login);
        std::strncpy(login.Name, user, sizeof login.Name - 1);
        login.AccountType = accountType;
        login.Right = 0xFFFF;
        CDataCenter *center = CDataCenter::Instance();
        center->SetLoginUser(login);
        QDir().mkpath(center->UserFolder());
        // Read before StartLoad: a quick load could otherwise be counted already, and the loop
        // would wait for a second one. The loop sleeps at most 500 times 10 ms, about 5 seconds.
        const int loadsBefore = center->CompletedLoads();
        center->StartLoad();
        for (int i = 0; i < 500 && center->CompletedLoads() == loadsBefore; ++i)
            QThread::msleep(10);
        ASSERT_GT(center->CompletedLoads(), loadsBefore) << "the load did not finish";
    }

    static CDataCenter *Center() { return CDataCenter::Instance(); }
    static QString Db(const char *file) { return Center()->UserFolder() + QLatin1Char('/') + QLatin1String(file); }

    std::shared_ptr<FakePinger> pinger = std::make_shared<FakePinger>();
    std::unique_ptr<TextEventSink> sink;

private:
    // Kept as a bare pointer for Restart, so the caller's text must outlive the session, as a
    // string literal does.
    const char *m_user;
    int m_accountType;
    std::shared_ptr<IPinger> m_previousPinger;
};

inline Halvo_DeviceInfo makeDevice(const char *name, const char *address, int port = 34567, int group = 0)
{
    Halvo_DeviceInfo d;
    // Zeroing first ends the strings, as each strncpy leaves the last byte alone.
    std::memset(&d, 0, sizeof d);
    std::strncpy(d.Name, name, sizeof d.Name - 1);
    std::strncpy(d.Address, address, sizeof d.Address - 1);
    std::strncpy(d.UserName, "admin", sizeof d.UserName - 1);
    d.Port = port;
    d.GroupID = group;
    d.DeviceType = HalvoDevice_IPC;
    d.RefCount = 1;
    return d;
}
