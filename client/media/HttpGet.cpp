/*
 * Turns an asynchronous network request into a call that returns a status, by running a local
 * event loop until the reply finishes. Abort sets a flag that stays set and queues the cancelling
 * onto the object's thread, where that loop delivers it. Get tests the flag before and after
 * creating the request, so an abort that comes in between is not lost.
 */
#include "HttpGet.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpGet::HttpGet(int timeoutMs) : m_manager(new QNetworkAccessManager(this)), m_timeoutMs(timeoutMs) {}

HttpGet::~HttpGet() = default;

void HttpGet::Abort()
{
    m_aborted.store(true);
    // Runs in this object's thread, inside the event loop that waits.
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (QNetworkReply *reply : findChildren<QNetworkReply *>())
                reply->abort();
        },
        Qt::QueuedConnection);
}

int HttpGet::Get(const QUrl &url)
{
    if (m_aborted.load() || !url.isValid())
        return 0;
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    reply->setParent(this);
    connect(reply, &QNetworkReply::redirected, reply, [reply, url](const QUrl &to) {
        const QUrl target = url.resolved(to);
        if (target.host() == url.host() && target.port(80) == url.port(80) && target.scheme() == url.scheme())
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (m_aborted.load())
        reply->abort();
    // An aborted reply has already emitted finished; a quit before exec has no effect, so the loop
    // would wait for ever.
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->error() == QNetworkReply::NoError
                           ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                           : 0;
    delete reply;
    return status;
}
