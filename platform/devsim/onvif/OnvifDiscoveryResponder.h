#pragma once

#include "DevSimDevice.h"

#include <QList>
#include <QString>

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

    static QByteArray probeMatch(const Device &d, const QString &relatesTo);

private:
    Provider m_provider;
    std::atomic<int> m_port{0};
    std::atomic<int> m_answered{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace devsim
