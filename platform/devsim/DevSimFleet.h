#pragma once

#include "DevSimDevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace devsim {

// What happened to a device, as the SDK stand-ins learn it.
struct Event
{
    enum Type
    {
        Disconnected,
        Reconnected,
        Alarm
    } type = Disconnected;
    int deviceId = 0;
    int event = 0; // alarm: the maker's alarm event number
    int channel = 0;
    int status = 0; // alarm: 1 begins, 0 ends
};

// Outcome of a login attempt, before each SDK puts it into its own codes.
enum class LoginOutcome
{
    Ok,
    NoDevice, // nothing answers at that address, serial or UUID
    Offline,  // the device is switched off or rebooting
    WrongPassword,
    UnknownUser,
    Locked,      // too many wrong passwords, or locked in the fleet file
    Blacklisted, // the device refuses this client
    TooManyLogins,
    Forced, // the refuseLogin knob: the code is in LoginResult::code
};

// A PTZ command as a simulated device received it.
struct PtzCall
{
    int deviceId = 0;
    int channel = 0;
    int command = 0;
    int stop = 0;
    int value = 0; // the preset or cruise number of a preset call or cruise start
};

struct LoginResult
{
    LoginOutcome outcome = LoginOutcome::NoDevice;
    int code = 0; // forced SDK code
    int deviceId = 0;
};

// The in-process registry of simulated devices that every SDK stand-in
// serves. Devices are found by address and port, cloud serial or UUID. Every
// method is thread-safe; callbacks (listeners, scheduled work) run on the
// fleet's own timer thread without the fleet's lock held.
class Fleet
{
public:
    static Fleet &instance();

    // Loads "fleet.json" from the data root when it exists (and parses),
    // otherwise the built-in default fleet. Called on first use.
    void reload();
    // Replaces the fleet (tests); ids are assigned afresh.
    void setDevices(QList<Device> devices);
    bool loadJson(const QByteArray &json, QString *error = nullptr);
    QByteArray toJson() const;
    static QList<Device> defaultFleet();
    // Puts the fleet back as a new process finds it: not loaded (the next use
    // loads it from the data root of that moment), ids from 1, the time
    // scale 1.
    void forget();

    QList<Device> devices() const;
    bool device(int id, Device *out) const;
    // Runs fn on the live record under the fleet's lock; false when no such device.
    bool update(int id, const std::function<void(Device &)> &fn);

    int findByAddress(const QString &address, int port) const;
    int findBySerial(const QString &serial) const;
    int findByUuid(const QString &uuid) const;
    int findByMac(const QString &mac) const;

    // Credentials and fault rules of a device; counts failures and locks.
    LoginResult login(int deviceId, const QString &user, const QString &password);
    LoginResult loginByAddress(const QString &address, int port, const QString &user, const QString &password);
    void logout(int deviceId);
    int sessions(int deviceId) const;

    // A forced SDK code for an operation of a device, or 0.
    int forcedError(int deviceId, const QString &op) const;
    bool online(int deviceId) const;
    // Waits the device's latency (scaled).
    void answerDelay(int deviceId) const;

    // Fault knobs.
    void setOnline(int deviceId, bool on);
    // Reboot: the device disconnects at once and comes back after downMs (scaled).
    bool reboot(int deviceId, int downMs = 2000);
    void raiseAlarm(int deviceId, int event, int channel, int status);
    // Plays the device's alarm script (on alarm subscription).
    void startAlarmScript(int deviceId);

    // Delays of the simulation (latency, reboot, scripts, downloads) are
    // multiplied by this; live streams always run in real time.
    void setTimeScale(double scale);
    double timeScale() const;
    std::chrono::milliseconds scaled(int ms) const;

    // The stand-ins note every PTZ command a device accepts, so a test can
    // tell that a command reached the device; setDevices forgets them.
    void recordPtz(const PtzCall &call);
    QList<PtzCall> ptzCalls(int deviceId) const;

    using Listener = std::function<void(const Event &)>;
    int addListener(Listener l);
    void removeListener(int token);

    // Runs fn on the timer thread after delayMs (not scaled).
    void schedule(int delayMs, std::function<void()> fn);

    ~Fleet();

private:
    Fleet();
    void ensureLoaded() const;
    void emitEvent(const Event &e);
    void timerLoop();
    int findLocked(const std::function<bool(const Device &)> &pred) const;

    mutable std::recursive_mutex m_mutex;
    mutable bool m_loaded = false;
    mutable QList<Device> m_devices;
    mutable int m_nextId = 1;
    QHash<int, int> m_sessions;
    QList<PtzCall> m_ptzCalls;
    double m_timeScale = 1.0;

    std::mutex m_listenerMutex;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;

    std::mutex m_timerMutex;
    std::condition_variable m_timerCv;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_timers;
    bool m_stop = false;
    bool m_timerRunning = false;
    std::thread m_timerThread;
};

// Fleet::instance().forget(), for the test programs' start of each test
// (they call it only where the program has a fleet).
void ForgetFleet();

} // namespace devsim
