#include "OnvifCameraFleet.h"

#include "DevSimFleet.h"
#include "DevSimLog.h"
#include "OnvifCameraServer.h"
#include "OnvifDiscoveryResponder.h"

#include <QHostAddress>

namespace devsim {

OnvifCameraFleet &OnvifCameraFleet::instance()
{
    static OnvifCameraFleet f;
    return f;
}

OnvifCameraFleet::~OnvifCameraFleet()
{
    stopAll();
}

void OnvifCameraFleet::serveFleet()
{
    std::lock_guard<std::mutex> lk(m_mutex);
    m_servers.clear();
    for (const Device &d : Fleet::instance().devices()) {
        const QHostAddress a(d.address);
        if (d.vendor != 1 || a.isNull() || !a.isLoopback())
            continue;
        auto server = std::make_unique<OnvifCameraServer>(d.id);
        if (server->start())
            m_servers[d.id] = std::move(server);
        else
            qCWarning(lcDevSim, "devsim: no port for the ONVIF camera at %s", qPrintable(d.address));
    }
    if (!m_discovery) {
        m_discovery = std::make_unique<OnvifDiscoveryResponder>([this] {
            QList<Device> out;
            std::lock_guard<std::mutex> l(m_mutex);
            for (const auto &s : m_servers) {
                Device d;
                if (Fleet::instance().online(s.first) && Fleet::instance().device(s.first, &d))
                    out.append(d);
            }
            return out;
        });
        if (!m_discovery->start(QStringLiteral("127.0.0.1"), 3702) &&
            !m_discovery->start(QStringLiteral("127.0.0.1"), 0))
            m_discovery.reset();
    }
}

void OnvifCameraFleet::stopAll()
{
    std::unique_ptr<OnvifDiscoveryResponder> discovery;
    std::map<int, std::unique_ptr<OnvifCameraServer>> servers;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        discovery.swap(m_discovery);
        servers.swap(m_servers);
    }
    discovery.reset();
    servers.clear();
}

bool OnvifCameraFleet::serves(const QString &address, int port) const
{
    std::lock_guard<std::mutex> lk(m_mutex);
    for (const auto &s : m_servers) {
        Device d;
        if (Fleet::instance().device(s.first, &d) && d.address == address && d.port == port)
            return true;
    }
    return false;
}

int OnvifCameraFleet::discoveryPort() const
{
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_discovery ? m_discovery->port() : 0;
}

} // namespace devsim

namespace devsim {

OnvifCameraServer *OnvifCameraFleet::server(int deviceId) const
{
    std::lock_guard<std::mutex> lk(m_mutex);
    auto it = m_servers.find(deviceId);
    return it == m_servers.end() ? nullptr : it->second.get();
}

} // namespace devsim
