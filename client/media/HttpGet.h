#pragma once

#include <QObject>
#include <QUrl>

#include <atomic>

class QNetworkAccessManager;
class QNetworkReply;

// A blocking HTTP GET for the alarm push: returns once the reply finished,
// failed, ran past its time-out or was aborted. Redirects are followed only
// to the host and port first asked for. The answer's body is not read.
//
// Created and used on one thread, whose local event loop waits for the reply;
// Abort may be called from any thread.
class HttpGet : public QObject
{
public:
    explicit HttpGet(int timeoutMs);
    ~HttpGet() override;

    // The reply's HTTP status, or 0 when the request failed or was aborted.
    int Get(const QUrl &url);
    // Ends the request under way (and the next one at once) from any thread.
    void Abort();

private:
    QNetworkAccessManager *m_manager;
    int m_timeoutMs;
    std::atomic<bool> m_aborted{false};
};
