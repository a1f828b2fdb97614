#pragma once

#include "DevSimDevice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace devsim {

// Answers WS-Discovery probes for NetworkVideoTransmitter with one
// ProbeMatches per simulated camera the provider lists: its endpoint UUID,
// device service address on its own loopback address and port, and its
// name and MAC in the scopes. It listens on one UDP address and port; with
// the multicast group as the address it joins the group on loopback.
class OnvifDiscoveryResponder
{
public:
    using Provider = std::function<QList<Device>()>;

    explicit OnvifDiscoveryResponder(Provider provider);
    ~OnvifDiscoveryResponder();

    // port 0: any free port. False when it cannot bind.
    bool start(const QString &address, int port);
    void stop();
    int port() const { return m_port.load(); }
    int probesAnswered() const { return m_answered.load(); }

    // messageNumber: the AppSequence's count of this responder's messages.
    static QByteArray probeMatch(const Device &d, const QString &relatesTo, int messageNumber = 1);
    // The scopes a device announces (and GetScopes lists).
    static QStringList scopes(const Device &d);
    // Whether a probe's Types (QNames, resolved against the probe's
    // namespaces as "namespace#local") and Scopes (rfc3986 rule: each
    // probe scope a segment-wise prefix of one of the device's) match.
    static bool matches(const QStringList &types, const QStringList &probeScopes, const Device &d);

private:
    Provider m_provider;
    std::atomic<int> m_port{0};
    std::atomic<int> m_answered{0};
    std::atomic<int> m_messages{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace devsim
