#pragma once

#include "HalvoClient.h"
#include "StoreSupport.h"
#include "ThreadExitFence.h"

#include <QDate>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CStoreDatabase;

// Face-detection results of the logged-in user in "aiface.db": a worker
// thread takes queued face records and writes each into the table of the
// day of writing ("aifce_<year>_<month>_<day>", one per day, created when
// the first face of that day is written).
//
// addAiFaceInfo may be called from any thread; the worker alone writes,
// through a connection it opens on its own thread. A change of user releases
// the store like the other per-user stores; faces still queued then are
// released unwritten.
class CAiFaceInfoManager : public QThread
{
public:
    static CAiFaceInfoManager *Instance();
    static CAiFaceInfoManager *Existing();
    static void UnInstance();

    // Queues a copy of the whole record; the caller keeps its own. Always 1.
    int addAiFaceInfo(const Halvo_AIFaceInfo_CV_Face &face);
    // Writes one row into the table of the current day: 1 when written, 0
    // when the statement failed (a debug line tells why; the face is lost).
    int insertAiFaceInfo(const Halvo_AIFaceInfo_CV_Face &face);

    static QString tableName(const QDate &day);
    static QString createStatement(const QString &table);
    QString databasePath() const;

    // Test seams: the local date of writing, and a call made by the worker
    // before each write.
    using DateSource = std::function<QDate()>;
    static void setDateSourceForTesting(DateSource source);
    using BeforeInsert = std::function<void()>;
    static void setBeforeInsertForTesting(BeforeInsert hook);

protected:
    void run() override;

private:
    friend struct StoreSupport::StoreSingleton<CAiFaceInfoManager, CUserStores::Other, true>;
    CAiFaceInfoManager();
    ~CAiFaceInfoManager() override;

    void ensureDayTable(const QDate &day, const QString &table);

    std::unique_ptr<CStoreDatabase> m_db;
    // std types rather than Qt's, so thread checkers follow the waits.
    std::mutex m_queueMutex;
    std::condition_variable m_queued;
    std::deque<std::unique_ptr<Halvo_AIFaceInfo_CV_Face>> m_queue;
    std::atomic<bool> m_stop{false};
    // The worker's end, in a form the waits of thread checkers see.
    ThreadExitFence m_fence;
    std::mutex m_dayMutex;
    QDate m_tableDay; // the day whose table was made sure of last
};
