#pragma once

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace devsim {

class OnvifCameraServer;
class OnvifDiscoveryResponder;

// The simulated ONVIF cameras of a loaded fleet: a SOAP and RTSP server for
// every vendor-1 device on a loopback address, and one WS-Discovery
// responder for them on 127.0.0.1 (port 3702, or a free one when that is
// taken). Fleets that tests install device by device get no servers unless
// a test starts them.
class OnvifCameraFleet
{
public:
    static OnvifCameraFleet &instance();
    ~OnvifCameraFleet();

    // Starts servers for the fleet's vendor-1 devices (the fleet's lock may be held).
    void serveFleet();
    void stopAll();
    // Whether a simulated camera answers at this address and port.
    bool serves(const QString &address, int port) const;
    int discoveryPort() const;
    // The server of a fleet device, or null (valid until the next serveFleet or stopAll).
    OnvifCameraServer *server(int deviceId) const;

private:
    OnvifCameraFleet();
    std::vector<int> deviceIds() const;
    void stopWithApplication();
    mutable std::mutex m_mutex;
    std::map<int, std::unique_ptr<OnvifCameraServer>> m_servers;
    std::unique_ptr<OnvifDiscoveryResponder> m_discovery;
};

} // namespace devsim
