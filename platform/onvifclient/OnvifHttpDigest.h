#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// HTTP digest authentication as a client (RFC 7616; MD5, MD5-sess and
// SHA-256, qop=auth or none), for cameras that answer 401 with a Digest
// challenge instead of, or besides, checking the WS-Security token. The
// password only ever leaves as part of a hash. A challenge is kept and used
// for the next requests with the nonce count rising, so a login costs one
// extra round trip, not one per request. Basic is never answered: it would
// send the password in the clear.
class OnvifHttpDigest
{
public:
    void setAccount(const QString &user, const QString &password)
    {
        m_user = user;
        m_password = password;
    }

    // Takes the WWW-Authenticate values of a 401 answer. True when the request
    // is worth sending again (once): a usable Digest challenge, and not a
    // refusal of the answer just given to that same nonce (unless the server
    // calls it stale).
    bool challenge(const QList<QByteArray> &wwwAuthenticate);
    // The Authorization header value for the next request, or empty while no
    // challenge is known. Each call counts one use of the nonce.
    QByteArray authorization(const QByteArray &method, const QByteArray &uri);
    bool active() const { return !m_nonce.isEmpty(); }

    // The response hash; hash names the algorithm ("MD5", "MD5-sess", "SHA-256").
    static QByteArray response(const QByteArray &algorithm, const QByteArray &user, const QByteArray &realm,
                               const QByteArray &password, const QByteArray &method, const QByteArray &uri,
                               const QByteArray &nonce, const QByteArray &nc, const QByteArray &cnonce,
                               const QByteArray &qop);
    // The parameters of one challenge (names lower-cased, quotes taken off);
    // the scheme goes to *scheme.
    static QList<QPair<QByteArray, QByteArray>> parameters(const QByteArray &header, QByteArray *scheme);

private:
    QString m_user, m_password;
    QByteArray m_realm, m_nonce, m_opaque, m_algorithm, m_qop;
    quint32 m_count = 0;
    bool m_used = false; // an answer to the current nonce was sent
};
