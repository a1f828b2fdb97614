#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

// One SOAP POST over a fresh TCP connection, blocking, on the caller's
// thread. Everything the camera sends is bounded: the header block, the body
// (by Content-Length, chunks or connection close) and the time the whole
// exchange may take. Redirects are reported, never followed.
class OnvifHttp
{
public:
    static constexpr qint64 MaxHeader = 16 * 1024;
    static constexpr qint64 MaxBody = 1024 * 1024;

    enum Outcome
    {
        Ok,        // any status, body read
        Refused,   // nothing listens there
        TimedOut,  // no connection or no whole answer in time
        Cancelled, // the cancel flag was raised
        Malformed, // not an HTTP answer
        TooLarge,  // header or body past its cap
    };

    struct Reply
    {
        Outcome outcome = Malformed;
        int status = 0;
        QByteArray body;
        QList<QByteArray> authenticate; // the WWW-Authenticate values (at most a few)
    };

    // authorization: the Authorization header's value, sent when not empty.
    static Reply post(const QString &host, int port, const QString &path, const QByteArray &body, int timeoutMs,
                      const std::atomic<bool> *cancel = nullptr, const QByteArray &authorization = QByteArray());
};
