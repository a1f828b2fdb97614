#pragma once

#include "CCyclerThread.h"

#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class HttpGet;

// The alarm-link cycler: while the alarm link runs it asks the alarm push
// service every 3.5 s (the "AlarmGlobal/" settings of the data root's
// config.ini) and keeps the bookkeeping of the alarm windows it controls, so
// that a stop or a device logout closes those windows and logs out the
// devices it logged in. The push answer has no defined format, so nothing
// links a window yet. A stop ends a request under way and returns at once.
class CAlarmLinkProcess : public CCyclerThread
{
public:
    static constexpr int kWindows = 64;
    static constexpr int kPollMs = 3500;
    // A request that takes longer ends; it stays below the poll interval.
    static constexpr int kRequestTimeoutMs = 3000;

    // How a device of the cycler is logged out (the maker's SDK by default).
    using Logout = std::function<void(int loginHandle)>;

    explicit CAlarmLinkProcess(Logout logout = {});
    ~CAlarmLinkProcess() override;

    // A login handle that belongs to no known device was disconnected: log it
    // out, and forget it in the windows and logins that used it.
    void OnDeviceLogout(int loginHandle);

    // The number of alarm windows: 4 until set or read from the settings.
    int WindowCount() const;
    void SetWindowCount(int count);
    // The request of one poll: address + "alarm/torvinMnt/" + id + "/" + set,
    // id and set percent-encoded as one path segment each; invalid when the
    // address is not an absolute http(s) URL.
    static QUrl PushUrl(const QString &address, const QString &id, const QString &set);
    // "AlarmGlobal/AlarmWndNum" as a decimal number clamped to 0..64; 0 when
    // missing or not a number.
    static int WindowCountSetting(const QString &text);

protected:
    void run() override;
    void OnStop() override;

private:
    struct WindowState
    {
        int32_t loginHandle = 0;
        int32_t channel = 0;
        QString serial;
        QString secondSerial;
    };

    void PollAlarmServer(HttpGet &http);
    void CloseAll();

    Logout m_logout;
    // m_mutex guards the windows, the logins and the requester.
    int m_windowCount = 4;
    std::array<WindowState, kWindows> m_windows{};
    std::array<int32_t, kWindows> m_requestedLogin{};
    std::array<int32_t, kWindows> m_sessionCreated{};
    std::map<QString, int> m_logins;
    HttpGet *m_http = nullptr; // lives on the cycler's thread while it runs
};
