#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace devsim {

// The simulated camera's RTSP server (GStreamer's RTSP server library) on
// the device's address: one mount per media profile, "/onvif/profile<channel>_<stream>",
// each streaming the fleet's clip of that stream in real time and in a loop,
// from its first picture for every client. Once a mount has been asked for,
// a stream of it is kept prepared for the next client, so that a DESCRIBE
// need not wait for a pipeline to be built. It runs its own main loop.
class OnvifRtspServer
{
public:
    explicit OnvifRtspServer(int deviceId);
    ~OnvifRtspServer();

    // Listens on the device's address at port (554 by default); where that
    // port cannot be bound, at the next free port above 8000. False when no port is free.
    bool start(int port = 554);
    void stop();
    int port() const { return m_port.load(); }

    static QString mountPath(int channel, int stream);

private:
    struct Loop;
    const int m_deviceId;
    std::atomic<int> m_port{0};
    std::unique_ptr<Loop> m_loop;
    std::thread m_thread;
};

} // namespace devsim
