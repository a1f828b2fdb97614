#pragma once

#include "OnvifSoapAnswer.h"

#include <QMap>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class OnvifXmlNode;

namespace devsim {

struct Device;

// The simulated camera's event service: pull-point subscriptions that
// collect the device's alarms (its alarm script starts with each new
// subscription) until PullMessages takes them. Alarm event 4 is motion on a
// video source; every other event number is a digital input. As firmware
// does, a new subscription first gets the current state of every source
// (each video source's motion, each digital input) marked Initialized; the
// changes that follow are marked Changed.
class OnvifEventService
{
public:
    static constexpr int MotionEvent = 4;
    static constexpr int MaxQueued = 1000;
    static constexpr int MaxPullSeconds = 10;

    explicit OnvifEventService(int deviceId);
    ~OnvifEventService();

    // path: the request's HTTP path (a subscription's own address).
    OnvifSoapAnswer::Answer handle(const OnvifXmlNode &action, const QString &path, const Device &d, int port);
    int subscriptions() const;
    // Ends waiting pulls (the camera stops).
    void shutdown();

private:
    struct Alarm
    {
        int event = 0;
        int channel = 0;
        int status = 0;
        qint64 time = 0;      // host clock, ms since 1970 (the camera's offset is added when sent)
        bool initial = false; // the source's state as the subscription starts
    };
    struct Subscription
    {
        std::deque<Alarm> queue;
        qint64 terminationMs = 0; // host clock
    };
    void onAlarm(int event, int channel, int status);
    void expire();

    const int m_deviceId;
    int m_listener = 0;
    // What the fleet's listener reaches: cleared (under its lock) before the
    // service goes, so an alarm the fleet is delivering on another thread
    // either finishes first or finds no service.
    struct Reach
    {
        std::mutex mutex;
        OnvifEventService *service = nullptr;
    };
    std::shared_ptr<Reach> m_reach;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    QMap<int, Subscription> m_subscriptions;
    // (motion, channel) -> active, as the alarms left each source.
    QMap<QPair<bool, int>, bool> m_states;
    int m_next = 1;
    bool m_shutdown = false;
};

} // namespace devsim
