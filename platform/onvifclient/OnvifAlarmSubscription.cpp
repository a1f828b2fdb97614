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
    const int rc = m_pull->session->createPullPoint(LifeSeconds, &m_pull->address);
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
    m_pull->stop = true;
    m_pull->session->cancel = true;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // Stopped from its own sink: the pull ends when the sink returns, and
        // the camera drops the pull point when its time runs out.
        m_thread.detach();
        return;
    }
    m_thread.join();
    m_pull->session->cancel = false;
    m_pull->session->unsubscribe(m_pull->address);
}

void OnvifAlarmSubscription::run(const std::shared_ptr<Pull> &pull)
{
    OnvifSession &session = *pull->session;
    QElapsedTimer life;
    life.start();
    int failures = 0;
    bool reported = false;
    while (!pull->stop.load()) {
        // Renewed at half its life, well before the camera drops it.
        if (life.elapsed() > LifeSeconds * 500) {
            if (session.renew(pull->address, LifeSeconds) == ONVIF_OK ||
                session.createPullPoint(LifeSeconds, &pull->address) == ONVIF_OK)
                life.restart();
        }
        QList<OnvifSession::Alarm> alarms;
        const int rc = session.pullMessages(pull->address, PullSeconds, &alarms);
        if (pull->stop.load())
            break;
        if (rc != ONVIF_OK) {
            // A lost pull point (the camera rebooted) is made again; waits between tries.
            if (++failures > 1 && session.createPullPoint(LifeSeconds, &pull->address) == ONVIF_OK) {
                failures = 0;
                life.restart();
            }
            // A pull the camera does not answer, or answers with a fault,
            // means it went away or restarted (which forgets pull points).
            if (!reported && pull->lost) {
                reported = true;
                pull->lost();
            }
            for (int i = 0; i < 10 && !pull->stop.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        failures = 0;
        for (const auto &a : alarms) {
            if (pull->stop.load())
                break;
            pull->sink(channelOf(a.source, pull->sources), a.motion, a.active);
        }
    }
}
