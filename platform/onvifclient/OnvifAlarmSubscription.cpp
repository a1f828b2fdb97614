#include "OnvifAlarmSubscription.h"

#include "OnvifClient.h"

#include <QElapsedTimer>
#include <QRegularExpression>

OnvifAlarmSubscription::OnvifAlarmSubscription(std::unique_ptr<OnvifSession> session, QStringList videoSources,
                                               Sink sink, std::function<void()> lost)
    : m_pull(std::make_shared<Pull>())
{
    m_pull->session = std::move(session);
    m_pull->sources = std::move(videoSources);
    m_pull->sink = std::move(sink);
    m_pull->lost = std::move(lost);
}

OnvifAlarmSubscription::~OnvifAlarmSubscription()
{
    stop();
}

int OnvifAlarmSubscription::channelOf(const QString &token, const QStringList &sources)
{
    const int i = int(sources.indexOf(token));
    if (i >= 0)
        return i;
    static const QRegularExpression trailing(QStringLiteral("(\\d{1,4})$"));
    const auto m = trailing.match(token);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int OnvifAlarmSubscription::start()
{
    if (m_thread.joinable())
        return ONVIF_OK;
    const int rc = m_pull->session->createPullPoint(LifeSeconds, &m_pull->subscription);
    if (rc != ONVIF_OK)
        return rc;
    m_pull->stop = false;
    m_thread = std::thread([pull = m_pull] { run(pull); });
    return ONVIF_OK;
}

void OnvifAlarmSubscription::stop()
{
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // Stopped from its own sink: the thread unsubscribes when the sink returns.
        m_pull->detached = true;
        m_pull->stop = true;
        m_thread.detach();
        return;
    }
    m_pull->stop = true;
    m_pull->session->cancel = true;
    m_thread.join();
    m_pull->session->cancel = false;
    if (!m_pull->subscription.address.isEmpty())
        m_pull->session->unsubscribe(m_pull->subscription);
}

void OnvifAlarmSubscription::pause(const Pull &pull, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pull.stop.load() && t.elapsed() < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(qBound(qint64(1), ms - t.elapsed(), qint64(50))));
}

void OnvifAlarmSubscription::run(const std::shared_ptr<Pull> &pull)
{
    OnvifSession &session = *pull->session;
    OnvifSession::Subscription &sub = pull->subscription;
    QElapsedTimer life;
    life.start();
    int backOffMs = 0; // grows while pulls fail, reset by a good pull
    bool reported = false;
    while (!pull->stop.load()) {
        if (sub.address.isEmpty()) {
            // No subscription held: made again after the back-off.
            pause(*pull, backOffMs);
            if (pull->stop.load())
                break;
            if (session.createPullPoint(LifeSeconds, &sub) == ONVIF_OK)
                life.restart();
            else
                backOffMs = qMin(backOffMs * 2, int(MaxBackOffMs));
            continue;
        }
        // Renewed at half the life granted, well before the camera drops it;
        // a renew that fails shows in the pull.
        if (life.elapsed() >= qint64(qMax(1, sub.lifeSeconds)) * 500 && session.renew(&sub, LifeSeconds) == ONVIF_OK)
            life.restart();
        QList<OnvifSession::Alarm> alarms;
        const int rc = session.pullMessages(sub, PullSeconds, &alarms);
        if (pull->stop.load())
            break;
        if (rc != ONVIF_OK) {
            // A pull the camera does not answer, or answers with a fault,
            // means it went away or restarted (which forgets pull points).
            if (!reported && pull->lost) {
                reported = true;
                pull->lost();
            }
            // Given up: a camera that still answers is told so, so that it
            // never holds two subscriptions of this login.
            if (rc != ONVIF_E_OFFLINE && rc != ONVIF_E_TIMEOUT)
                session.unsubscribe(sub);
            sub = OnvifSession::Subscription();
            backOffMs = qBound(int(FirstBackOffMs), backOffMs * 2, int(MaxBackOffMs));
            continue;
        }
        backOffMs = 0;
        for (const auto &a : alarms) {
            if (pull->stop.load())
                break;
            const int channel = channelOf(a.source, pull->sources);
            bool &on = pull->states[{a.motion, channel}];
            const bool wasOn = on;
            on = a.active;
            if (a.initial && (!a.active || wasOn))
                continue;
            pull->sink(channel, a.motion, a.active);
        }
    }
    if (pull->detached.load() && !sub.address.isEmpty())
        session.unsubscribe(sub);
}
