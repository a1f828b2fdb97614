#include "OnvifAlarmSubscription.h"

#include "OnvifClient.h"

#include <QElapsedTimer>
#include <QRegularExpression>

OnvifAlarmSubscription::OnvifAlarmSubscription(std::unique_ptr<OnvifSession> session, QStringList videoSources,
                                               Sink sink)
    : m_session(std::move(session)), m_sources(std::move(videoSources)), m_sink(std::move(sink))
{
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
    const int rc = m_session->createPullPoint(LifeSeconds, &m_address);
    if (rc != ONVIF_OK)
        return rc;
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return ONVIF_OK;
}

void OnvifAlarmSubscription::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_session->cancel = true;
    m_thread.join();
    m_session->cancel = false;
    m_session->unsubscribe(m_address);
}

void OnvifAlarmSubscription::run()
{
    QElapsedTimer life;
    life.start();
    int failures = 0;
    while (!m_stop.load()) {
        // Renewed at half its life, well before the camera drops it.
        if (life.elapsed() > LifeSeconds * 500) {
            if (m_session->renew(m_address, LifeSeconds) == ONVIF_OK ||
                m_session->createPullPoint(LifeSeconds, &m_address) == ONVIF_OK)
                life.restart();
        }
        QList<OnvifSession::Alarm> alarms;
        const int rc = m_session->pullMessages(m_address, PullSeconds, &alarms);
        if (m_stop.load())
            break;
        if (rc != ONVIF_OK) {
            // A lost pull point (the camera rebooted) is made again; waits between tries.
            if (++failures > 1 && m_session->createPullPoint(LifeSeconds, &m_address) == ONVIF_OK) {
                failures = 0;
                life.restart();
            }
            for (int i = 0; i < 10 && !m_stop.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        failures = 0;
        for (const auto &a : alarms)
            m_sink(channelOf(a.source, m_sources), a.motion, a.active);
    }
}
