/*
 * Keeps one process-wide pinger behind a mutex: installPinger() swaps it, while PingHost() copies
 * the pointer under the lock and pings after releasing it, so a slow ping does not hold up an
 * installation.
 */
#include "IPinger.h"

#include "CIcmpPinger.h"

#include <mutex>

namespace {

std::mutex g_pingerMutex;

std::shared_ptr<IPinger> &installed()
{
    static std::shared_ptr<IPinger> pinger = std::make_shared<CIcmpPinger>();
    return pinger;
}

std::shared_ptr<IPinger> current()
{
    std::lock_guard<std::mutex> lock(g_pingerMutex);
    return installed();
}

} // namespace

std::shared_ptr<IPinger> installPinger(std::shared_ptr<IPinger> pinger)
{
    std::lock_guard<std::mutex> lock(g_pingerMutex);
    std::shared_ptr<IPinger> previous = installed();
    installed() = pinger ? std::move(pinger) : std::make_shared<CIcmpPinger>();
    return previous;
}

bool PingHost(const char *host, int timeoutMs)
{
    if (!host)
        return false;
    // This copy keeps the pinger alive if another thread replaces it during the ping.
    const std::shared_ptr<IPinger> pinger = current();
    return pinger->ping(QString::fromLocal8Bit(host), timeoutMs);
}
