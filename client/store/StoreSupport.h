#pragma once

#include "CStoreDatabase.h"
#include "api/CWriteLogThread.h"

#include <QString>

#include <optional>

// Pieces that every record store shares.
namespace StoreSupport {

// An error-log line, dropped once the log thread is gone (at shut-down the
// log thread ends before the stores).
inline void errorLog(const QString &text)
{
    CWriteLogThread::WithExisting([&](CWriteLogThread &log) { log.AppendLog(text); });
}

// The first/next cursor of a map ordered by key. It remembers the key that
// comes next rather than an iterator, so taking an entry out of the map
// never leaves it dangling: a cursor standing on a removed entry moves on to
// the following one, and once at the end it stays there.
template <typename Map> class MapCursor
{
public:
    using Iterator = typename Map::iterator;

    Iterator first(Map &map) { return step(map, map.begin()); }
    Iterator next(Map &map) { return m_next ? step(map, map.lower_bound(*m_next)) : map.end(); }

private:
    Iterator step(Map &map, Iterator at)
    {
        if (at == map.end()) {
            m_next.reset();
            return at;
        }
        Iterator after = std::next(at);
        if (after == map.end())
            m_next.reset();
        else
            m_next = after->first;
        return at;
    }

    std::optional<typename Map::key_type> m_next;
};

} // namespace StoreSupport

#include "CUserStores.h"

#include <atomic>
#include <mutex>

namespace StoreSupport {

// The process-wide instance of a store: created on first use and registered
// for the data center's release order, deleted by UnInstance. T makes this
// template a friend so that only it constructs and deletes T.
template <typename T, CUserStores::Rank R, bool PerUser> struct StoreSingleton
{
    static T *Instance()
    {
        if (T *p = s_instance.load(std::memory_order_acquire))
            return p;
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!s_instance.load(std::memory_order_relaxed)) {
            s_instance.store(new T, std::memory_order_release);
            CUserStores::registerStore(&s_instance, R, PerUser, &UnInstance);
        }
        return s_instance.load(std::memory_order_relaxed);
    }
    static T *Existing() { return s_instance.load(std::memory_order_acquire); }
    static void UnInstance()
    {
        T *p = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            p = s_instance.exchange(nullptr, std::memory_order_acq_rel);
        }
        delete p;
    }

private:
    static inline std::atomic<T *> s_instance{nullptr};
    static inline std::mutex s_mutex;
};

} // namespace StoreSupport

namespace StoreSupport {

// Runs body inside a transaction on the calling thread's connection; commits
// when body returns true, else rolls back, so a failed write leaves no row.
template <typename Body> bool inTransaction(CStoreDatabase &db, Body body)
{
    QSqlDatabase connection = db.connection();
    if (!connection.isValid() || !connection.transaction())
        return false;
    if (body() && connection.commit())
        return true;
    connection.rollback();
    return false;
}

} // namespace StoreSupport
