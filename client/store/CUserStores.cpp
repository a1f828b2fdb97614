/*
 * Keeps a mutex-guarded list with one release callback per store key and runs the callbacks in
 * rank order on request. Both public release functions go through one helper, which takes the
 * chosen entries out under the lock and calls them after dropping it. A store that is created
 * again must register again, since its entry is gone by then.
 */
#include "CUserStores.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Entry
{
    const void *key;
    CUserStores::Rank rank;
    bool perUser;
    std::function<void()> unInstance;
};

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Entry> &registry()
{
    static std::vector<Entry> entries;
    return entries;
}

void release(bool perUserOnly)
{
    std::vector<Entry> taken;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto &entries = registry();
        // Entries to keep move to the front, the rest to the back; with perUserOnly false none is
        // kept.
        auto keep = std::stable_partition(entries.begin(), entries.end(),
                                          [perUserOnly](const Entry &e) { return perUserOnly && !e.perUser; });
        taken.assign(std::make_move_iterator(keep), std::make_move_iterator(entries.end()));
        entries.erase(keep, entries.end());
    }
    // Stable, so stores of equal rank go in registration order.
    std::stable_sort(taken.begin(), taken.end(), [](const Entry &a, const Entry &b) { return a.rank < b.rank; });
    // Outside the lock: a store's destructor may look up other stores.
    for (Entry &e : taken)
        e.unInstance();
}

} // namespace

namespace CUserStores {

void registerStore(const void *key, Rank rank, bool perUser, std::function<void()> unInstance)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto &entries = registry();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [key](const Entry &e) { return e.key == key; }),
                  entries.end());
    entries.push_back(Entry{key, rank, perUser, std::move(unInstance)});
}

void releasePerUser()
{
    release(true);
}

void releaseAll()
{
    release(false);
}

} // namespace CUserStores
