#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// This computer's network interfaces as the login module needs them: the
// first interface that is up, its hardware address and its first usable
// IPv4 address with mask. The list is a seam: tests put their own in place
// of the system's, so that nothing derived from it reaches a real network.
class HostNetwork
{
public:
    struct Interface
    {
        bool up = false;
        bool loopback = false;
        QString mac;
        QList<QPair<QString, QString>> ipv4; // address, mask
    };
    struct Choice
    {
        QString mac; // at most 31 characters
        QString ip;
        QString mask;
    };

    using Lister = std::function<QList<Interface>()>;
    // Null restores the system's list.
    static void SetLister(Lister lister);
    static QList<Interface> Interfaces();

    // The first interface that is up (loopback interfaces are not a network
    // of this computer) with its first IPv4 address that is neither null nor
    // 127.0.0.1 (nor 0.0.0.0); none when that interface has no such address.
    static std::optional<Choice> FirstUsable();
    // The hardware address of the first interface that is up, or empty.
    static QString FirstMac();
};
