/*
 * Polls an HTTP address built from the settings file and logs out the remembered devices when the
 * thread ends. The run loop alternates one request with one interruptible sleep, then CloseAll
 * clears the window records and empties the logins. The requester lives on the stack of run and is
 * published through m_http under the mutex, so a stop from another thread can abort a request
 * under way.
 */
#include "CAlarmLinkProcess.h"

#include "HttpGet.h"
#include "MediaLog.h"

#include "AppPaths.h"
#include "Pardix.h"
#include "api/ClientSettingsKeys.h"

#include <QSettings>

#include <algorithm>
#include <chrono>

CAlarmLinkProcess::CAlarmLinkProcess(Logout logout)
    : m_logout(logout ? std::move(logout) : Logout([](int handle) { Pardix_Logout(handle); }))
{
}

CAlarmLinkProcess::~CAlarmLinkProcess()
{
    // Stopped here rather than in the base class, because run and OnStop use members of this class
    // that are gone once this destructor ends.
    Stop();
}

void CAlarmLinkProcess::OnStop()
{
    // The base calls this with m_mutex held, and run clears the pointer under the same mutex, so
    // the requester cannot be destroyed during the abort.
    if (m_http)
        m_http->Abort();
}

int CAlarmLinkProcess::WindowCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_windowCount;
}

void CAlarmLinkProcess::SetWindowCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windowCount = std::clamp(count, 0, kWindows);
}

QUrl CAlarmLinkProcess::PushUrl(const QString &address, const QString &id, const QString &set)
{
    const QUrl base(address, QUrl::StrictMode);
    if (!base.isValid() || (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https")) ||
        base.host().isEmpty())
        return QUrl();
    // Encoding turns a slash inside a value into %2F, so id "a/b" and set "1" give
    // "alarm/torvinMnt/a%2Fb/1" and the number of segments stays the same.
    const QByteArray path =
        QByteArrayLiteral("alarm/torvinMnt/") + QUrl::toPercentEncoding(id) + '/' + QUrl::toPercentEncoding(set);
    return base.resolved(QUrl::fromEncoded(path, QUrl::StrictMode));
}

int CAlarmLinkProcess::WindowCountSetting(const QString &text)
{
    bool ok = false;
    const int count = text.toInt(&ok, 10);
    // "100" gives 64, "-3" gives 0 and "abc" gives 0.
    return ok ? std::clamp(count, 0, kWindows) : 0;
}

void CAlarmLinkProcess::OnDeviceLogout(int loginHandle)
{
    // Called before the mutex is taken, so the callback does not run under the lock.
    m_logout(loginHandle);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < kWindows; ++i) {
        if (m_requestedLogin[size_t(i)] != loginHandle)
            continue;
        m_requestedLogin[size_t(i)] = 0;
        const WindowState &w = m_windows[size_t(i)];
        // The login is keyed by the window's serial, or by its second serial when the first is
        // empty.
        m_logins.erase(w.serial.isEmpty() ? w.secondSerial : w.serial);
    }
}

void CAlarmLinkProcess::PollAlarmServer(HttpGet &http)
{
    const QSettings ini(AppPaths::inDataRoot(QStringLiteral("config.ini")), QSettings::IniFormat);
    const QString id = ClientSettings::kAlarmPushId.read(ini);
    const QString address = ClientSettings::kAlarmPushAddress.read(ini);
    const QString set = ClientSettings::kAlarmPushSet.read(ini);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read again at every poll, so a count given to SetWindowCount lasts only until the next
        // one.
        m_windowCount = WindowCountSetting(ClientSettings::kAlarmWndNum.read(ini));
    }
    const QUrl url = PushUrl(address, id, set);
    qCDebug(lcMedia) << url.toString();
    if (url.isValid())
        http.Get(url);
    // The answer has no defined format: no window is linked from it.
}

void CAlarmLinkProcess::run()
{
    HttpGet http(kRequestTimeoutMs);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_http = &http;
    }
    // A stop asked before the requester was there finds it idle: look again.
    while (IsRunning()) {
        PollAlarmServer(http);
        // The pause follows the request, so polls start 3500 ms apart plus the time the request
        // took.
        if (!Sleep(std::chrono::milliseconds(kPollMs)))
            break;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_http = nullptr;
    }
    CloseAll();
}

void CAlarmLinkProcess::CloseAll()
{
    std::map<QString, int> logins;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // No window is ever linked (see PollAlarmServer), so there is no
        // session to stop; the window records are cleared all the same.
        for (int i = 0; i < m_windowCount; ++i) {
            WindowState &w = m_windows[size_t(i)];
            if (w.loginHandle > 0)
                w = WindowState{};
        }
        m_requestedLogin.fill(0);
        m_sessionCreated.fill(0);
        // Swapping empties the member under the lock and lets the logouts below run without it.
        logins.swap(m_logins);
    }
    for (const auto &entry : logins)
        m_logout(entry.second);
}
