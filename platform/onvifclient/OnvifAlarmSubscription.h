#pragma once

#include "OnvifSession.h"

#include <QMap>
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
// The subscription is addressed by its whole endpoint reference (address and
// reference parameters), renewed at half the life the camera granted, and
// unsubscribed whenever it is given up. A failed subscription is made again
// only after a back-off (1 s, doubling up to 60 s, reset by a good pull), and
// the old one is given up first: the login never holds two.
// A camera tells each new subscription the current state of every source
// first (Initialized): an idle source raises nothing, an active one is an
// alarm that is on, raised once even when a later subscription tells it
// again; the changes that follow all go to the sink.
class OnvifAlarmSubscription
{
public:
    static constexpr int LifeSeconds = 60;
    static constexpr int PullSeconds = 1;
    static constexpr int FirstBackOffMs = 1000;
    static constexpr int MaxBackOffMs = 60000;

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
        OnvifSession::Subscription subscription;
        std::atomic<bool> stop{false};
        std::atomic<bool> detached{false}; // stopped from its own sink: the thread unsubscribes
        // (motion, channel) -> active, as last heard; the pull thread's own.
        QMap<QPair<bool, int>, bool> states;
    };
    static void run(const std::shared_ptr<Pull> &pull);
    // Waits ms, or less when stopped.
    static void pause(const Pull &pull, int ms);

    std::shared_ptr<Pull> m_pull;
    std::thread m_thread;
};
