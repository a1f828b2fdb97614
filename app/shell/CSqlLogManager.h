#pragma once

#include "HalvoMetaTypes.h"
#include "ThreadExitFence.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// The client's own operation and alarm log: the user's logs.db. Writers on
// any thread queue entries with addLog(); the manager's own thread inserts
// them, oldest first. The log pages read a page at a time or everything for
// an export, on their own thread and through their own connection, so a read
// never shares a connection with the writer.
class CSqlLogManager : public QThread
{
    Q_OBJECT

public:
    struct Options
    {
        QString databaseFile;      // empty: the log stays closed
        int queueCapacity = 10000; // entries waiting for the writer
        QString connectionName = QStringLiteral("logs");
    };

    // The logged-in user whose folder holds the database: account type and
    // name. Installed by the facade; false when nobody is logged in.
    using UserSource = std::function<bool(int &accountType, QString &userName)>;
    static void setLoginedUserSource(UserSource source);

    // Created on first use for the user logged in at that moment.
    static CSqlLogManager *Instance();
    static void UnInstance();

    // data/users/<name>/logs.db for a local account (type 0),
    // data/cloudusers/<name>/logs.db for a cloud account (type 1), both in the
    // data root; empty for any other type, which has no folder of its own.
    static QString databaseFileFor(int accountType, const QString &userName);

    explicit CSqlLogManager(const Options &options, QObject *parent = nullptr);
    ~CSqlLogManager() override;

    // 1 when the entry was queued; -1 when the log could not be opened, has
    // been stopped, or its queue stayed full while the writer was held up.
    // A full queue makes the caller wait for room. Entries are accepted while
    // the database is still being opened. Any thread.
    int addLog(Halvo_LogInfo entry);

    void setLogSavingDays(int days);
    int logSavingDays() const;

    // One page of the table of logType (0 operation, 1 alarm). move: 0 first
    // page, 1 previous page, 2 next page. Emits queryLogInfoResult per row and
    // then getQueryLogInfoNumResult. Caller's thread.
    void queryLogs(int pageSize, const QDateTime &begin, const QDateTime &end, int logType, int subType, int unused,
                   int move);

    // Every matching row: emitCreateExcel, emitGetBackupLogInfo per row
    // (numbered from 1), emitCloseExcel. Caller's thread.
    void exportLogs(const QDateTime &begin, const QDateTime &end, int logType, int subType, int unused);

    // Writer state, for the log page's status and for measurements.
    bool isOpen() const;
    int queueDepth() const;
    int maxQueueDepth() const;
    qint64 insertedCount() const;
    qint64 failedCount() const;
    qint64 refusedCount() const;

    // Waits until the database has been opened or has failed to open; true
    // when it is open.
    bool waitUntilReady(int timeoutMs);

    // Waits until every entry accepted so far has been handled (inserted,
    // dropped or failed). False on timeout.
    bool waitUntilHandled(int timeoutMs);

    // Ends the writer: what is queued is written first. Waits for it.
    void stop();

signals:
    void queryLogInfoResult(Halvo_LogInfo info);
    void getQueryLogInfoNumResult(int pageIndex, int count, int firstId, int lastId);
    void emitCreateExcel();
    void emitGetBackupLogInfo(Halvo_LogInfo info, int number);
    void emitCloseExcel();

protected:
    void run() override;

private:
    enum class State
    {
        Opening,
        Open,
        Failed,
        Stopped
    };

    bool openDatabase();
    void writeBatch(std::vector<Halvo_LogInfo> &batch);
    void setState(State s);
    State state() const;
    // Counts a refused entry; m_mutex held.
    int refuse();
    void reportDrops(std::unique_lock<std::mutex> &lock);

    const Options m_options;

    // std types rather than Qt's, so thread checkers follow the waits.
    mutable std::mutex m_mutex; // queue, counters, state
    std::condition_variable m_work;
    std::condition_variable m_handled;
    std::condition_variable m_room; // the writer took entries from the queue
    std::deque<Halvo_LogInfo> m_queue;
    State m_state = State::Opening;
    bool m_stop = false;
    bool m_firstEntry = true;
    qint64 m_accepted = 0;
    qint64 m_done = 0; // inserted + dropped + failed
    qint64 m_inserted = 0;
    qint64 m_failed = 0;
    qint64 m_refused = 0;
    qint64 m_droppedUnreported = 0;
    bool m_writerHeldUp = false; // a wait for room ran out; cleared by the next commit
    int m_maxDepth = 0;

    std::atomic<int> m_logSavingDays{30};
    // The writer thread's end, in a form the waits of thread checkers see.
    ThreadExitFence m_fence;

    // Paging state: current table, page index and the first and last id shown
    // on each page visited. Grows with the pages, so no move indexes past it.
    QMutex m_pageMutex;
    int m_currentTable = -1;
    int m_pageIndex = 0;
    std::vector<int> m_firstId{0};
    std::vector<int> m_lastId{0};

    std::atomic<int> m_readerSerial{0};
};
