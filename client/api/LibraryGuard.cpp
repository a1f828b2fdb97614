#include "LibraryGuard.h"

#include <atomic>

namespace {
std::atomic<bool> g_running{false};
thread_local int t_callbackDepth = 0; // a callback may call an export that calls back
} // namespace

namespace LibraryGuard {

bool Running()
{
    return g_running.load(std::memory_order_acquire);
}

void SetRunning(bool running)
{
    g_running.store(running, std::memory_order_release);
}

bool InClientCallback()
{
    return t_callbackDepth > 0;
}

CallbackScope::CallbackScope()
{
    ++t_callbackDepth;
}

CallbackScope::~CallbackScope()
{
    --t_callbackDepth;
}

} // namespace LibraryGuard
