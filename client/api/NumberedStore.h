#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

// Entries under ids that grow from 1, each store under its own lock: the
// pipeline's sent and pending tasks, the inbox, the tracked requests and the
// event objects. The id is drawn under the lock, so id order is arrival order.
template <typename V> class NumberedStore
{
public:
    // Stores a copy under the next id; stamp(value, id) writes the id into
    // the value first where the value carries it.
    template <typename Stamp> int Add(V &value, Stamp stamp)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int id = ++m_lastId;
        stamp(value, id);
        m_entries.emplace(id, value);
        m_wake.notify_one();
        return id;
    }
    int Add(V value)
    {
        return Add(value, [](V &, int) {});
    }
    // Stores under a key the caller drew elsewhere.
    void Put(int id, const V &value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries[id] = value;
        m_wake.notify_one();
    }

    bool Take(int id, V &out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            return false;
        out = std::move(it->second);
        m_entries.erase(it);
        return true;
    }
    // The entry with the smallest id.
    bool TakeFirst(V &out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.empty())
            return false;
        auto it = m_entries.begin();
        out = std::move(it->second);
        m_entries.erase(it);
        return true;
    }

    // Waits up to timeoutMs (-1: without limit) for an entry, or until Wake().
    void WaitForEntry(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto ready = [this] { return !m_entries.empty() || m_wakeRequested; };
        if (timeoutMs < 0)
            m_wake.wait(lock, ready);
        else
            m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        m_wakeRequested = false;
    }
    void Wake()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakeRequested = true;
        m_wake.notify_all();
    }

    // Empties the store; the entries are destroyed outside the lock.
    void Clear()
    {
        std::map<int, V> gone;
        std::lock_guard<std::mutex> lock(m_mutex);
        gone.swap(m_entries);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wakeRequested = false;
    std::map<int, V> m_entries;
    int m_lastId = 0;
};
