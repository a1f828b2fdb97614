#pragma once

#include "OnvifSession.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The alarm subscription of one login: a pull point on the camera, pulled
// on a thread of its own, renewed before it expires, unsubscribed when
// stopped. Each motion or digital-input change goes to the sink with the
// channel its source token belongs to (the index among the sources given,
// else the number the token ends in). The sink may stop and destroy the
// subscription: the pull thread keeps what it uses until it ends. A camera
// that stops answering the pulls (it went away or rebooted and forgot the
// pull point) is reported once through lost, so a reboot is noticed without
// a stream.
class OnvifAlarmSubscription
{
public:
    static constexpr int LifeSeconds = 60;
    static constexpr int PullSeconds = 1;

    using Sink = std::function<void(int channel, bool motion, bool active)>;

    OnvifAlarmSubscription(std::unique_ptr<OnvifSession> session, QStringList videoSources, Sink sink,
                           std::function<void()> lost = {});
    ~OnvifAlarmSubscription(); // unsubscribes and joins

    // Creates the pull point; the library's code.
    int start();
    void stop();

    static int channelOf(const QString &token, const QStringList &sources);

private:
    struct Pull
    {
        std::unique_ptr<OnvifSession> session;
        QStringList sources;
        Sink sink;
        std::function<void()> lost;
        QString address;
        std::atomic<bool> stop{false};
    };
    static void run(const std::shared_ptr<Pull> &pull);

    std::shared_ptr<Pull> m_pull;
    std::thread m_thread;
};
