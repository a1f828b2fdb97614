#pragma once

#include <QString>

#include <memory>

// A loopback RTSP server built on GStreamer's RTSP server library, set up the
// way camera firmware is: the account is required with digest only (no
// basic), and one mount, "/stream", plays the fleet's sub-stream clip at the
// given frame rate from its first picture, over interleaved TCP. Without a
// user the server asks for no login.
class DigestRtspServer
{
public:
    DigestRtspServer(const QString &user, const QString &password, int fps = 25);
    ~DigestRtspServer();

    int port() const;
    QString uri() const; // rtsp://127.0.0.1:<port>/stream, with no account in it
    // Requests the server answered with 401.
    int refused() const;

private:
    struct Loop;
    std::unique_ptr<Loop> m_loop;
};
