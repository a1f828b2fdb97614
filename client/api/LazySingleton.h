#pragma once

#include <atomic>
#include <mutex>

// The library's process-wide objects: created on first use by Instance(),
// deleted by UnInstance() at shut-down. Existing() never creates, for callers
// that must not bring an object back to life after shut-down.
template <typename T> class LazySingleton
{
public:
    static T *Instance()
    {
        T *p = s_instance.load(std::memory_order_acquire);
        if (p)
            return p;
        std::lock_guard<std::mutex> lock(s_mutex);
        p = s_instance.load(std::memory_order_relaxed);
        if (!p) {
            p = new T();
            s_instance.store(p, std::memory_order_release);
        }
        return p;
    }

    static T *Existing() { return s_instance.load(std::memory_order_acquire); }

    // Runs f on the object, when it exists, under the lock that UnInstance
    // takes: the object cannot be deleted while f runs.
    template <typename F> static void WithExisting(F &&f)
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (T *p = s_instance.load(std::memory_order_acquire))
            f(*p);
    }

    static void UnInstance()
    {
        T *p = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            p = s_instance.exchange(nullptr, std::memory_order_acq_rel);
        }
        delete p;
    }

protected:
    LazySingleton() = default;
    ~LazySingleton() = default;

private:
    static inline std::atomic<T *> s_instance{nullptr};
    static inline std::mutex s_mutex;
};
