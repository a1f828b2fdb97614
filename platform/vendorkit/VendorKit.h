#pragma once

#include "DevSimFleet.h"
#include "DevSimStreamer.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// The common inner working of the Dahua, Hikvision and ONVIF SDK stand-ins:
// a session per login, a stream per play, playback or download handle, and
// the fleet's login and fault rules. Each SDK puts the outcomes into its own
// result codes and its streams into its own framing.
namespace vendorkit {

// The result codes one SDK answers with.
struct Codes
{
    int notInit = 0;
    int badParam = 0;
    int noDevice = 0; // nothing answers at the address
    int offline = 0;
    int wrongPassword = 0;
    int unknownUser = 0;
    int locked = 0;
    int blacklisted = 0;
    int tooManyLogins = 0;
    int notFound = 0;
    int notSupported = 0;
};

// One frame of a stream without the maker's private header: kind is
// PrivateFrame::KeyFrame, VideoFrame or AudioFrame.
struct Frame
{
    const uint8_t *data = nullptr;
    size_t length = 0;
    int kind = 0;
    int width = 0;
    int height = 0;
    int fps = 25;
    bool h265 = false;
};
using FrameSink = std::function<void(int handle, const Frame &frame)>;
using ProgressSink = std::function<void(int handle, int total, int current)>;

struct Session
{
    int deviceId = 0;
    bool alarm = false;
};

class Sdk
{
public:
    // vendor: the fleet's vendor id of the devices this SDK reaches;
    // firstHandle: where its login and stream handles start.
    Sdk(int vendor, Codes codes, int firstHandle);
    ~Sdk();

    int vendor() const { return m_vendor; }
    const Codes &codes() const { return m_codes; }

    // Errors are kept per thread, as the SDKs report them.
    void setError(int code);
    int lastError() const;

    bool init();
    // Stops every stream and ends every session.
    void cleanup();
    bool initialised() const;
    void setConnectTime(int timeoutMs, int tries);

    // Called on the fleet's thread when a device behind a login goes away.
    void setDisconnectHandler(std::function<void(int login)> handler);

    // A login at address and port: the session's handle, or -1 with the
    // error set. The device record is copied into *device.
    int login(const QString &address, int port, const QString &user, const QString &password, devsim::Device *device);
    bool logout(int login);
    // The next login handle (tests reach handles an SDK seldom gives).
    void setNextHandle(int handle);

    // The device behind a login, when it answers now (latency waited, forced
    // error of op applied); otherwise 0 with the error set.
    int deviceFor(int login, const char *op, devsim::Device *device = nullptr);
    bool setAlarm(int login, bool on);
    // Reboots and clock changes of the device behind a login.
    bool reboot(int login);
    bool setClock(int login, qint64 deviceSeconds);

    // Live video of a channel (0-based) and stream (0 main, 1 sub); audio
    // frames only when withAudio. Handle or -1.
    int startLive(int login, int channel, int stream, bool withAudio, FrameSink sink);
    // The main clip looped over [begin, end) as its record; handle or -1.
    int startPlayback(int login, int channel, qint64 begin, qint64 end, FrameSink sink, ProgressSink progress);
    // The record of [begin, end) written as a plain elementary stream into path.
    int startDownload(int login, int channel, qint64 begin, qint64 end, const QString &path, ProgressSink progress);
    bool stopStream(int handle);
    bool pause(int handle, bool paused);
    bool seek(int handle, qint64 secondsFromStart);
    bool keyFrame(int login, int channel, int stream);
    // The stream (0 main, 1 sub) of a running live handle, or -1.
    int liveStream(int handle) const;

    // Devices of this SDK's vendor that answer a search now.
    QList<devsim::Device> searchable() const;

private:
    struct Stream;
    int newHandle();
    int registerStream(const std::shared_ptr<Stream> &s);
    int outcomeCode(const devsim::LoginResult &r) const;
    void onFleetEvent(const devsim::Event &e);
    int streamFor(int login, int channel, const char *op, devsim::Device *d);

    const int m_vendor;
    const Codes m_codes;
    const int m_slot;
    mutable std::mutex m_mutex;
    bool m_initialised = false;
    int m_connectMs = 5000;
    const int m_first;
    int m_next;
    int m_listener = 0;
    std::function<void(int)> m_onDisconnect;
    std::map<int, Session> m_sessions;
    std::map<int, std::shared_ptr<Stream>> m_streams;
};

} // namespace vendorkit

namespace vendorkit {

// Local date and time as six words (year, month, day, hour, minute, second).
qint64 localSeconds(const int32_t *sixWords);
void toSixWords(qint64 secs, int32_t *out);
// The device clock now, as seconds since 1970.
qint64 deviceNow(const devsim::Device &d);

} // namespace vendorkit
