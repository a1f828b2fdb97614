/*
 * Keeps one camera login on top of an OnvifSession. login() fills the profile and source lists,
 * which the other calls use to turn a channel and stream into a profile token before they send a
 * request. It has to finish before those calls start, because profile() reads the lists without
 * the mutex; the mutex covers the requests on the session and the alarm subscription.
 */
#include "OnvifDevice.h"

#include "OnvifClient.h"
#include "OnvifPtzCommand.h"

OnvifDevice::OnvifDevice(const QString &host, int port, const QString &user, const QString &password, int timeoutMs)
    : m_host(host), m_port(port), m_user(user), m_password(password), m_timeoutMs(timeoutMs),
      m_session(std::make_unique<OnvifSession>(host, port, user, password))
{
    m_session->setTimeout(timeoutMs);
}

// Stops at the first step that fails and returns its code. The clock comes first because the
// authenticated reads after it depend on the camera's time.
int OnvifDevice::login()
{
    std::lock_guard<std::mutex> lk(m_mutex);
    int rc = m_session->readClock();
    if (rc != ONVIF_OK)
        return rc;
    if ((rc = m_session->deviceInformation(&m_info)) != ONVIF_OK)
        return rc;
    if ((rc = m_session->readServices()) != ONVIF_OK)
        return rc;
    // A camera without media support still logs in; it just has no profiles and so no channels.
    if ((rc = m_session->profiles(&m_profiles)) != ONVIF_OK && rc != ONVIF_E_NOTSUPPORT)
        return rc;
    // Sources are numbered in the order they first appear: profiles of sources A, A, B give
    // channel 0 for A and channel 1 for B. The limit matches the 32 entries of the channel table.
    for (const auto &p : m_profiles)
        if (!m_sources.contains(p.source) && m_sources.size() < ONVIF_PROFILE_COUNT)
            m_sources << p.source;
    return ONVIF_OK;
}

const OnvifSession::Profile *OnvifDevice::profile(int channel, int stream) const
{
    if (channel < 0 || channel >= m_sources.size())
        return nullptr;
    // Remembers the channel's first profile as the fallback: with two profiles, stream 1 gives the
    // second, while stream 5 or a negative one gives the first. The pointer leads into m_profiles
    // and holds only while that list is unchanged.
    const OnvifSession::Profile *first = nullptr;
    int n = 0;
    for (const auto &p : m_profiles) {
        if (p.source != m_sources[channel])
            continue;
        if (!first)
            first = &p;
        if (n++ == stream)
            return &p;
    }
    return first;
}

bool OnvifDevice::hasPtz() const
{
    for (const auto &p : m_profiles)
        if (!p.ptz.isEmpty())
            return true;
    return false;
}

int OnvifDevice::streamUri(int channel, int stream, QString *uri, const OnvifSession::Profile **used)
{
    const OnvifSession::Profile *p = profile(channel, stream);
    if (!p)
        return ONVIF_E_PARAM;
    // Set before the request, so the caller has the profile even when fetching the address fails.
    if (used)
        *used = p;
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_session->streamUri(p->token, uri);
}

int OnvifDevice::setClock(qint64 utcSeconds)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_session->setClock(utcSeconds);
}

int OnvifDevice::reboot()
{
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_session->reboot();
}

int OnvifDevice::keyFrame(int channel, int stream)
{
    const OnvifSession::Profile *p = profile(channel, stream);
    if (!p)
        return ONVIF_E_PARAM;
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_session->synchronizationPoint(p->token);
}

int OnvifDevice::ptz(int channel, int command, int value1, bool stop)
{
    // The channel's first profile decides, whatever stream is being watched; it must have a PTZ
    // configuration.
    const OnvifSession::Profile *p = profile(channel, 0);
    if (!p)
        return ONVIF_E_PARAM;
    if (p->ptz.isEmpty())
        return ONVIF_E_NOTSUPPORT;
    std::lock_guard<std::mutex> lk(m_mutex);
    return OnvifPtzCommand::run(*m_session, p->token, command, value1, stop);
}

int OnvifDevice::startAlarms(OnvifAlarmSubscription::Sink sink, std::function<void()> lost)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    // A second start keeps the running subscription and its first sink; the new callbacks are
    // dropped.
    if (m_alarms)
        return ONVIF_OK;
    // The subscription pulls on its own thread with a session of its own.
    auto session = std::make_unique<OnvifSession>(m_host, m_port, m_user, m_password);
    session->setTimeout(m_timeoutMs);
    // The new session knows neither the clock nor the services of the one used at login, so it
    // reads both again.
    int rc = session->readClock();
    if (rc == ONVIF_OK)
        rc = session->readServices();
    if (rc != ONVIF_OK)
        return rc;
    auto sub =
        std::make_unique<OnvifAlarmSubscription>(std::move(session), m_sources, std::move(sink), std::move(lost));
    rc = sub->start();
    // Stored only once started, so a failed attempt leaves nothing behind and can be repeated.
    if (rc == ONVIF_OK)
        m_alarms = std::move(sub);
    return rc;
}

void OnvifDevice::stopAlarms()
{
    std::unique_ptr<OnvifAlarmSubscription> sub;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        // Taken out under the lock but destroyed after it, so ending the subscription does not
        // hold up other requests. Without a subscription this does nothing.
        sub.swap(m_alarms);
    }
    sub.reset();
}
