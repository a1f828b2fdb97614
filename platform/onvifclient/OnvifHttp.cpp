/*
 * Sends one HTTP POST and reads the reply with blocking socket calls, under a single deadline for
 * the whole exchange. post() connects, writes the request, collects bytes until the header block
 * is complete, and then reads the body by chunks, by declared length or until the connection
 * closes. Exchange owns the receive buffer and the clock; each of its waits asks slice() first, so
 * cancelling and running out of time are noticed in one place. The buffer only grows during an
 * exchange, so offsets into it, such as the start of the body, stay valid.
 */
#include "OnvifHttp.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace {

constexpr int Slice = 50; // ms between looks at the cancel flag

// Holds the socket by reference, so the socket must outlive it. The clock starts in the
// constructor, which makes connecting count against the same time budget as reading.
class Exchange
{
public:
    Exchange(QTcpSocket &s, int timeoutMs, const std::atomic<bool> *cancel)
        : m_socket(s), m_timeout(timeoutMs), m_cancel(cancel)
    {
        m_clock.start();
    }

    // The next wait in ms, or 0 with the outcome set when the exchange must end.
    int slice(OnvifHttp::Outcome *why) const
    {
        // Looked at before the clock, so an exchange that is both cancelled and late reports
        // Cancelled.
        if (m_cancel && m_cancel->load()) {
            *why = OnvifHttp::Cancelled;
            return 0;
        }
        const qint64 left = m_timeout - m_clock.elapsed();
        if (left <= 0) {
            *why = OnvifHttp::TimedOut;
            return 0;
        }
        // With 120 ms left and nothing arriving, the waits are about 50, 50 and 20 ms. The result
        // is at least 1 here, which leaves 0 free to mean "stop".
        return int(qMin<qint64>(left, Slice));
    }

    // Waits for more bytes; false with the outcome set when none can come.
    bool more(OnvifHttp::Outcome *why, bool closeEnds = false)
    {
        for (;;) {
            const int wait = slice(why);
            if (wait == 0)
                return false;
            if (m_socket.waitForReadyRead(wait)) {
                m_buffer += m_socket.readAll();
                return true;
            }
            // A wait that merely ran out leaves the socket connected, and the loop goes on. Once
            // the peer has closed, closeEnds decides whether that is a proper end or a broken
            // answer.
            if (m_socket.state() != QAbstractSocket::ConnectedState) {
                // The last bytes must be in the buffer before returning, because a body that ends
                // with the connection is taken from there afterwards.
                m_buffer += m_socket.readAll();
                *why = closeEnds ? OnvifHttp::Ok : OnvifHttp::Malformed;
                return false;
            }
        }
    }

    bool connect(const QString &host, int port, OnvifHttp::Outcome *why)
    {
        m_socket.connectToHost(host, quint16(port));
        for (;;) {
            const int wait = slice(why);
            if (wait == 0)
                return false;
            if (m_socket.waitForConnected(wait))
                return true;
            // Any socket error other than a time-out, a failed name lookup included, is reported
            // as Refused.
            if (m_socket.state() == QAbstractSocket::UnconnectedState) {
                *why =
                    m_socket.error() == QAbstractSocket::SocketTimeoutError ? OnvifHttp::TimedOut : OnvifHttp::Refused;
                return false;
            }
        }
    }

    QByteArray m_buffer;

private:
    QTcpSocket &m_socket;
    qint64 m_timeout;
    const std::atomic<bool> *m_cancel;
    QElapsedTimer m_clock;
};

// Reads a chunked body from buffer[from...]; 1 done, 0 needs more, -1 malformed or too large.
int dechunk(const QByteArray &buffer, qsizetype from, QByteArray *body)
{
    // Each call decodes again from the first chunk, so no state is kept between calls; a partial
    // body from the call before has to go first.
    body->clear();
    qsizetype at = from;
    for (;;) {
        const qsizetype eol = buffer.indexOf("\r\n", at);
        // Without a line end, up to 32 bytes may still be an unfinished size line; more than that
        // cannot be one.
        if (eol < 0)
            return buffer.size() - at > 32 ? -1 : 0;
        bool ok = false;
        // Extensions after a semicolon are dropped: "1A;x=y" gives "1A", which is 26 bytes.
        const QByteArray sizeText = buffer.mid(at, eol - at).split(';').value(0).trimmed();
        const qint64 size = sizeText.toLongLong(&ok, 16);
        if (!ok || size < 0 || sizeText.size() > 8)
            return -1;
        if (body->size() + size > OnvifHttp::MaxBody)
            return -1;
        const qsizetype data = eol + 2;
        if (size == 0)
            return 1; // trailers are ignored
        // The chunk must be there in full along with the two bytes that end it, otherwise the next
        // size line would be looked for in the wrong place.
        if (buffer.size() < data + size + 2)
            return 0;
        body->append(buffer.constData() + data, size);
        at = data + size + 2;
    }
}

} // namespace

OnvifHttp::Reply OnvifHttp::post(const QString &host, int port, const QString &path, const QByteArray &body,
                                 int timeoutMs, const std::atomic<bool> *cancel, const QByteArray &authorization)
{
    Reply r;
    QTcpSocket socket;
    // A zero or negative time-out becomes 1 ms, so the exchange still ends.
    Exchange x(socket, qMax(1, timeoutMs), cancel);
    if (!x.connect(host, port, &r.outcome))
        return r;
    // An IPv6 address needs brackets here, or its own colons would run into the one before the
    // port.
    const QString hostHeader = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    QByteArray request =
        "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: " + hostHeader.toUtf8() + ':' + QByteArray::number(port) +
        "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n";
    // The value is made here, never from the camera's bytes: no line breaks can be in it.
    if (!authorization.isEmpty() && !authorization.contains('\r') && !authorization.contains('\n'))
        request += "Authorization: " + authorization + "\r\n";
    request += "\r\n";
    request += body;
    // This only queues the bytes; the socket sends them while more() waits for the answer.
    socket.write(request);

    qsizetype headerEnd = -1;
    while ((headerEnd = x.m_buffer.indexOf("\r\n\r\n")) < 0) {
        if (x.m_buffer.size() > MaxHeader) {
            r.outcome = TooLarge;
            return r;
        }
        if (!x.more(&r.outcome))
            return r;
    }
    // A single read can bring the end of the header together with too many bytes, so the cap is
    // checked again after the loop.
    if (headerEnd > MaxHeader) {
        r.outcome = TooLarge;
        return r;
    }
    const QList<QByteArray> lines = x.m_buffer.left(headerEnd).split('\n');
    // "HTTP/1.1 200 OK" splits into three parts, of which the second is the status. value() gives
    // an empty text for a missing part, which then fails the checks below.
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    bool ok = false;
    r.status = status.value(1).toInt(&ok);
    if (!status.value(0).startsWith("HTTP/1.") || !ok || r.status < 100 || r.status > 999) {
        r.outcome = Malformed;
        r.status = 0;
        return r;
    }
    // -1 means that no length was declared, as distinct from a declared length of 0, which ends
    // the body at once.
    qint64 length = -1;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            length = value.toLongLong(&ok);
            if (!ok || length < 0) {
                r.outcome = Malformed;
                return r;
            }
        } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            chunked = true;
        } else if (name == "www-authenticate" && r.authenticate.size() < 8) {
            r.authenticate << value;
        }
    }
    // Refused on the declared size alone, before waiting for the body.
    if (length > MaxBody) {
        r.outcome = TooLarge;
        return r;
    }
    const qsizetype start = headerEnd + 4;
    for (;;) {
        // Chunked coding takes precedence over a declared length, as HTTP requires.
        if (chunked) {
            const int done = dechunk(x.m_buffer, start, &r.body);
            if (done < 0) {
                r.outcome = r.body.size() >= MaxBody ? TooLarge : Malformed;
                r.body.clear();
                return r;
            }
            if (done > 0) {
                r.outcome = Ok;
                return r;
            }
        } else if (length >= 0 && x.m_buffer.size() - start >= length) {
            r.body = x.m_buffer.mid(start, length);
            r.outcome = Ok;
            return r;
        }
        // Counts raw bytes, chunk framing included. A body with a declared length never gets here
        // oversized: its length is at most MaxBody, so it would have been completed above.
        if (x.m_buffer.size() - start > MaxBody + 64) {
            r.outcome = TooLarge;
            return r;
        }
        Outcome why = Ok;
        // Without a length or chunks the body ends where the camera closes.
        const bool untilClose = !chunked && length < 0;
        if (!x.more(&why, untilClose)) {
            // Ok after a failed more() means that the peer closed the connection, which completes
            // the body; a time-out or a cancel in the same phase discards it.
            if (untilClose && why == Ok) {
                r.body = x.m_buffer.mid(start);
                if (r.body.size() > MaxBody) {
                    r.body.clear();
                    why = TooLarge;
                }
            }
            r.outcome = why;
            if (why != Ok)
                r.body.clear();
            return r;
        }
    }
}
