/*
 * Remembers, per facade, the devices with a running talk, in one process-wide table behind a
 * mutex. The facade pointer is only a key and is never dereferenced. started() adds a device,
 * stopped() removes it and tells whether it was there, and forget() drops the whole set, without
 * which a later facade at the same address would inherit old talks.
 */
#include "TalkSessions.h"

#include <map>
#include <mutex>
#include <set>

namespace TalkSessions {

namespace {

std::mutex g_mutex;
std::map<const void *, std::set<long>> g_talking;

} // namespace

void started(const void *facade, long device)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    // A set holds each device once, so two starts in a row are ended by a single stop.
    g_talking[facade].insert(device);
}

bool stopped(const void *facade, long device)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_talking.find(facade);
    // erase() returns how many entries it removed, so the first stop after a start gives true and
    // a repeated one false. An unknown facade gives false without adding an entry for it.
    return it != g_talking.end() && it->second.erase(device) > 0;
}

void forget(const void *facade)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_talking.erase(facade);
}

} // namespace TalkSessions
