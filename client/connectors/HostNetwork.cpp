/*
 * Picks the network interface whose hardware address and IPv4 address stand for this computer.
 * Both FirstUsable and FirstMac fetch a fresh list through Interfaces and take the first entry
 * that is up and not loopback. The list comes from the system unless SetLister has installed
 * another source, which g_listerMutex guards.
 */
#include "HostNetwork.h"

#include <QHostAddress>
#include <QMutex>
#include <QNetworkInterface>

namespace {
constexpr int kMacChars = 31;

QMutex g_listerMutex;
HostNetwork::Lister g_lister;

QList<HostNetwork::Interface> SystemInterfaces()
{
    QList<HostNetwork::Interface> out;
    for (const QNetworkInterface &ni : QNetworkInterface::allInterfaces()) {
        HostNetwork::Interface i;
        i.up = ni.flags().testFlag(QNetworkInterface::IsUp);
        i.loopback = ni.flags().testFlag(QNetworkInterface::IsLoopBack);
        i.mac = ni.hardwareAddress();
        for (const QNetworkAddressEntry &e : ni.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                i.ipv4.append({e.ip().toString(), e.netmask().toString()});
        out.append(i);
    }
    return out;
}

const HostNetwork::Interface *FirstUp(const QList<HostNetwork::Interface> &list)
{
    for (const HostNetwork::Interface &i : list)
        if (i.up && !i.loopback)
            return &i;
    return nullptr;
}
} // namespace

void HostNetwork::SetLister(Lister lister)
{
    QMutexLocker lock(&g_listerMutex);
    g_lister = std::move(lister);
}

QList<HostNetwork::Interface> HostNetwork::Interfaces()
{
    Lister lister;
    {
        // Only the copy is made under the lock; the lister runs after its release, so it may call
        // SetLister itself and a slow listing blocks no other thread.
        QMutexLocker lock(&g_listerMutex);
        lister = g_lister;
    }
    return lister ? lister() : SystemInterfaces();
}

std::optional<HostNetwork::Choice> HostNetwork::FirstUsable()
{
    const QList<Interface> list = Interfaces();
    // The pointer leads into list, so list must stay alive and unchanged while i is used.
    const Interface *i = FirstUp(list);
    if (!i)
        return std::nullopt;
    for (const auto &entry : i->ipv4) {
        const QHostAddress a(entry.first);
        if (a.isNull() || a == QHostAddress(QHostAddress::AnyIPv4) || a == QHostAddress(QHostAddress::LocalHost))
            continue;
        return Choice{i->mac.left(kMacChars), entry.first, entry.second};
    }
    return std::nullopt;
}

QString HostNetwork::FirstMac()
{
    const QList<Interface> list = Interfaces();
    const Interface *i = FirstUp(list);
    return i ? i->mac.left(kMacChars) : QString();
}
