/*
 * Answers HTTP Digest challenges on behalf of a client. challenge() parses the WWW-Authenticate
 * values with parameters(), picks one it can answer and stores its realm, nonce and options.
 * authorization() then builds a header value from that stored state for each request, using
 * response() for the hash. The nonce, its use count and the used flag belong together: they are
 * replaced as a set when a challenge is accepted, and the flag lets a later challenge() recognise
 * that the account itself was refused.
 */
#include "OnvifHttpDigest.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

// The first parameter of that name counts. A missing one and an empty one look the same to the
// caller.
QByteArray value(const QList<QPair<QByteArray, QByteArray>> &params, const char *name)
{
    for (const auto &p : params)
        if (p.first == name)
            return p.second;
    return QByteArray();
}

// Whatever does not start with SHA-256 is treated as MD5, so a name from the server must pass
// supported() first.
QCryptographicHash::Algorithm hashOf(const QByteArray &algorithm)
{
    return algorithm.toUpper().startsWith("SHA-256") ? QCryptographicHash::Sha256 : QCryptographicHash::Md5;
}

bool supported(const QByteArray &algorithm)
{
    // An absent algorithm means MD5 in the Digest standard, hence the empty case.
    const QByteArray a = algorithm.toUpper();
    return a.isEmpty() || a == "MD5" || a == "MD5-SESS" || a == "SHA-256" || a == "SHA-256-SESS";
}

} // namespace

QList<QPair<QByteArray, QByteArray>> OnvifHttpDigest::parameters(const QByteArray &header, QByteArray *scheme)
{
    QList<QPair<QByteArray, QByteArray>> out;
    const QByteArray h = header.trimmed();
    qsizetype at = h.indexOf(' ');
    if (scheme)
        *scheme = (at < 0 ? h : h.left(at)).toLower();
    if (at < 0)
        return out;
    const qsizetype n = h.size();
    // At most 32 parameters are taken, which bounds the list whatever the server sends.
    while (at < n && out.size() < 32) {
        while (at < n && (h[at] == ' ' || h[at] == ',' || h[at] == '\t'))
            ++at;
        const qsizetype eq = h.indexOf('=', at);
        if (eq < 0)
            break;
        const QByteArray name = h.mid(at, eq - at).trimmed().toLower();
        at = eq + 1;
        while (at < n && h[at] == ' ')
            ++at;
        QByteArray v;
        if (at < n && h[at] == '"') {
            // Commas inside quotes belong to the value, so realm="a,b" stays one parameter. With
            // the closing quote missing, the value runs to the end of the header, and the position
            // then passes n, which ends the outer loop.
            for (++at; at < n && h[at] != '"'; ++at) {
                if (h[at] == '\\' && at + 1 < n)
                    ++at;
                v += h[at];
            }
            ++at; // the closing quote
        } else {
            const qsizetype end = h.indexOf(',', at);
            v = h.mid(at, (end < 0 ? n : end) - at).trimmed();
            at = end < 0 ? n : end;
        }
        out.append({name, v.left(1024)});
    }
    return out;
}

bool OnvifHttpDigest::challenge(const QList<QByteArray> &wwwAuthenticate)
{
    // Of several challenges, SHA-256 is taken before MD5.
    QList<QPair<QByteArray, QByteArray>> best;
    for (const QByteArray &header : wwwAuthenticate) {
        QByteArray scheme;
        const auto params = parameters(header, &scheme);
        if (scheme != "digest" || value(params, "nonce").isEmpty() || !supported(value(params, "algorithm")))
            continue;
        // Spaces go first so that "auth-int, auth" splits into clean items and "auth" is found.
        const QByteArray qop = value(params, "qop").replace(' ', "");
        if (!qop.isEmpty() && !qop.split(',').contains("auth"))
            continue; // auth-int alone: the body would have to be hashed as well
        // The first usable MD5 challenge is kept until a SHA-256 one replaces it; MD5 never
        // replaces SHA-256.
        if (best.isEmpty() || hashOf(value(params, "algorithm")) == QCryptographicHash::Sha256)
            best = params;
    }
    if (best.isEmpty())
        return false;
    const QByteArray nonce = value(best, "nonce");
    const bool stale = value(best, "stale").toLower() == "true";
    // The answer to this very nonce was refused: the account is wrong.
    if (m_used && nonce == m_nonce && !stale)
        return false;
    // From here the new challenge replaces the old one. A server that sends a fresh nonce with
    // every 401 gets this far each time, so the caller has to limit its retries.
    m_realm = value(best, "realm");
    m_nonce = nonce;
    m_opaque = value(best, "opaque");
    m_algorithm = value(best, "algorithm");
    const QByteArray qop = value(best, "qop");
    m_qop = qop.isEmpty() ? QByteArray() : QByteArray("auth");
    // The use count belongs to the nonce, so it starts again with each accepted challenge.
    m_count = 0;
    m_used = false;
    return true;
}

QByteArray OnvifHttpDigest::response(const QByteArray &algorithm, const QByteArray &user, const QByteArray &realm,
                                     const QByteArray &password, const QByteArray &method, const QByteArray &uri,
                                     const QByteArray &nonce, const QByteArray &nc, const QByteArray &cnonce,
                                     const QByteArray &qop)
{
    const QCryptographicHash::Algorithm a = hashOf(algorithm);
    auto h = [a](const QByteArray &text) { return QCryptographicHash::hash(text, a).toHex(); };
    QByteArray ha1 = h(user + ':' + realm + ':' + password);
    // The session variants hash the first result once more with both nonces.
    if (algorithm.toLower().endsWith("-sess"))
        ha1 = h(ha1 + ':' + nonce + ':' + cnonce);
    const QByteArray ha2 = h(method + ':' + uri);
    // Without qop the older, shorter form applies, which has neither a count nor a client nonce in
    // the final hash.
    if (qop.isEmpty())
        return h(ha1 + ':' + nonce + ':' + ha2);
    return h(ha1 + ':' + nonce + ':' + nc + ':' + cnonce + ':' + qop + ':' + ha2);
}

// The hash covers method and uri, so both must equal those in the request line; for
// OnvifHttp::post() the method is POST.
QByteArray OnvifHttpDigest::authorization(const QByteArray &method, const QByteArray &uri)
{
    if (m_nonce.isEmpty())
        return QByteArray();
    ++m_count;
    m_used = true;
    // The count is sent as eight hex digits: the first use gives 00000001, the 26th 0000001a.
    const QByteArray nc = QByteArray::number(m_count, 16).rightJustified(8, '0');
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray cnonce = QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex();
    const QByteArray user = m_user.toUtf8();
    auto quoted = [](const QByteArray &v) {
        QByteArray q = v;
        // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
        // added for the quotes would be doubled too.
        q.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + q + '"';
    };
    QByteArray out = "Digest username=" + quoted(user) + ", realm=" + quoted(m_realm) + ", nonce=" + quoted(m_nonce) +
                     ", uri=" + quoted(uri);
    // Repeated exactly as the server wrote it, and left out if the challenge named none.
    if (!m_algorithm.isEmpty())
        out += ", algorithm=" + m_algorithm;
    out += ", response=\"" +
           response(m_algorithm, user, m_realm, m_password.toUtf8(), method, uri, m_nonce, nc, cnonce, m_qop) + '"';
    if (!m_qop.isEmpty())
        out += ", qop=" + m_qop + ", nc=" + nc + ", cnonce=\"" + cnonce + '"';
    // The opaque text plays no part in the hash; it is simply handed back to the server.
    if (!m_opaque.isEmpty())
        out += ", opaque=" + quoted(m_opaque);
    return out;
}
