#pragma once

#include <QString>

#include <memory>

// Whether an address answers an ICMP echo. The library asks before it logs
// in to a device; tests put a pinger of their own in place of the real one.
class IPinger
{
public:
    virtual ~IPinger() = default;
    // host: dotted IPv4 address or host name. Blocks up to about timeoutMs.
    virtual bool ping(const QString &host, int timeoutMs) = 0;
};

// Installs pinger for the whole process; null restores the ICMP pinger.
// Returns the one it replaced.
std::shared_ptr<IPinger> installPinger(std::shared_ptr<IPinger> pinger);

// One echo request through the installed pinger (the ICMP pinger unless
// another was installed); false for a null host.
bool PingHost(const char *host, int timeoutMs);
