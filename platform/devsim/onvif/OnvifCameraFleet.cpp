#include "OnvifCameraFleet.h"

#include "DevSimFleet.h"
#include "DevSimLog.h"
#include "OnvifCameraServer.h"
#include "OnvifDiscoveryResponder.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace devsim {

OnvifCameraFleet &OnvifCameraFleet::instance()
{
    static OnvifCameraFleet f;
    return f;
}

namespace {

void stopAtApplicationEnd()
{
    OnvifCameraFleet::instance().stopAll();
}

} // namespace

OnvifCameraFleet::OnvifCameraFleet()
{
    // The servers read the fleet until they are joined: the fleet is built
    // first, so that at exit it is destroyed after this.
    Fleet::instance();
}

void OnvifCameraFleet::stopWithApplication()
{
    // Their sockets and threads end before the application object and the
    // exit handlers tear down what a request in flight still uses.
    static std::once_flag once;
    if (QCoreApplication::instance())
        std::call_once(once, [] { qAddPostRoutine(stopAtApplicationEnd); });
}

OnvifCameraFleet::~OnvifCameraFleet()
{
    stopAll();
}

// Lock order: the fleet's lock may be held by the caller (a reload), so this
// lock is never held while the fleet is asked, nor while servers are joined.
void OnvifCameraFleet::serveFleet()
{
    // Asked first: a first use loads the fleet, which serves it already.
    const QList<Device> devices = Fleet::instance().devices();
    std::map<int, std::unique_ptr<OnvifCameraServer>> servers;
    {
        // The old servers free their addresses before the new ones bind.
        std::lock_guard<std::mutex> lk(m_mutex);
        servers.swap(m_servers);
    }
    servers.clear();
    stopWithApplication();
    for (const Device &d : devices) {
        const QHostAddress a(d.address);
        if (d.vendor != 1 || a.isNull() || !a.isLoopback())
            continue;
        auto server = std::make_unique<OnvifCameraServer>(d.id);
        if (server->start())
            servers[d.id] = std::move(server);
        else
            qCWarning(lcDevSim, "devsim: no port for the ONVIF camera at %s", qPrintable(d.address));
    }
    bool startDiscovery = false;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        servers.swap(m_servers);
        startDiscovery = !m_discovery;
    }
    servers.clear();
    if (!startDiscovery)
        return;
    auto discovery = std::make_unique<OnvifDiscoveryResponder>([this] {
        QList<Device> out;
        for (int id : deviceIds()) {
            Device d;
            if (Fleet::instance().online(id) && Fleet::instance().device(id, &d))
                out.append(d);
        }
        return out;
    });
    if (!discovery->start(QStringLiteral("127.0.0.1"), 3702) && !discovery->start(QStringLiteral("127.0.0.1"), 0))
        return;
    std::lock_guard<std::mutex> lk(m_mutex);
    if (!m_discovery)
        m_discovery.swap(discovery);
    // A responder another thread started first stays; this one goes after the unlock.
}

std::vector<int> OnvifCameraFleet::deviceIds() const
{
    std::vector<int> ids;
    std::lock_guard<std::mutex> lk(m_mutex);
    for (const auto &s : m_servers)
        ids.push_back(s.first);
    return ids;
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
    for (int id : deviceIds()) {
        Device d;
        if (Fleet::instance().device(id, &d) && d.address == address && d.port == port)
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
