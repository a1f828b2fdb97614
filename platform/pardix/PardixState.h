#pragma once

#include "DevSimFleet.h"
#include "DevSimStreamer.h"
#include "Pardix.h"

#include <QString>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

// Inner state of the SDK stand-in, shared by its source files.
namespace pardix {

struct Session
{
    int deviceId = 0;
    QString address;
    int port = 0;
    bool alarm = false;
};

// A running stream of the device towards the client: real play, playback,
// download or the device side of a talk.
struct Stream
{
    enum Kind
    {
        RealPlay,
        Playback,
        Download,
        Talk
    } kind = RealPlay;
    int handle = 0;
    int login = 0;
    int deviceId = 0;
    int channel = 0;
    int stream = 0;
    int totalFrames = 0;
    qint64 spanSeconds = 0; // playback: length of the file or span
    std::mutex callbackMutex;
    Pardix_DataCallback data = nullptr;
    void *dataUser = nullptr;
    Pardix_PosCallback pos = nullptr;
    void *posUser = nullptr;
    Pardix_TalkCallback talk = nullptr;
    void *talkUser = nullptr;
    FILE *file = nullptr; // download target
    std::unique_ptr<devsim::Streamer> streamer;
    ~Stream();
};

class State
{
public:
    static State &get();

    std::mutex mutex;
    bool initialised = false;
    Pardix_DisconnectCallback onDisconnect = nullptr;
    void *disconnectUser = nullptr;
    Pardix_MessageCallback onMessage = nullptr;
    void *messageUser = nullptr;
    Pardix_ReconnectCallback onReconnect = nullptr;
    void *reconnectUser = nullptr;
    int connectTimeoutMs = 5000;
    int connectTries = 1;
    std::map<int, Session> sessions;
    std::map<int, std::shared_ptr<Stream>> streams;
    int listenerToken = 0;

    int newHandle();
    bool session(int login, Session *out);
    std::shared_ptr<Stream> stream(int handle);
    // Removes and returns the stream; the caller lets it go outside the lock.
    std::shared_ptr<Stream> take(int handle);

private:
    int m_next = 1;
};

void setError(int code);

// The device behind a login, when it can answer now; otherwise sets the last
// error and gives 0. Waits the device's latency and applies the operation's
// forced error.
int deviceFor(int login, const char *op);

// Keeps what the device behind a login saw of a configuration request.
void noteCall(int login, const char *op, int command, int timeoutMs);

// Converts between the SDK's six-word local date-time and seconds.
qint64 localSeconds(const int32_t *sixWords);
void toSixWords(qint64 secs, int32_t *out);
// DeviceDateTime: year, month, day, weekday, hour, minute, second, dst.
void toDateTime8(qint64 secs, int32_t *out, bool utc);
qint64 fromDateTime8(const int32_t *in, bool utc);

std::shared_ptr<const devsim::Clip> clipOf(const devsim::Device &d, int stream);

} // namespace pardix
