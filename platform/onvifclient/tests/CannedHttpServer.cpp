/*
 * Runs a blocking HTTP server on one background thread so that tests can play a camera's answers
 * over a real socket. The thread takes one connection at a time: it reads the request, records it,
 * picks an answer, lets the gate replace it, writes it and closes. The answers, the gate and the
 * recorded requests are shared with the test's threads under m_mutex, while m_stop and m_port are
 * atomics. The constructor returns only once the thread has stored its port.
 */
#include "CannedHttpServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>

CannedHttpServer::CannedHttpServer(QList<QPair<QByteArray, QByteArray>> answers) : CannedHttpServer(QByteArray(), false)
{
    setAnswers(std::move(answers));
}

CannedHttpServer::CannedHttpServer(QByteArray answer, bool silent) : m_answer(std::move(answer)), m_silent(silent)
{
    std::promise<void> ready;
    auto started = ready.get_future();
    m_thread = std::thread([this, &ready] {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        ready.set_value();
        while (!m_stop.load()) {
            if (!server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
            QByteArray in;
            QElapsedTimer t;
            t.start();
            // Read the request: headers, then Content-Length bytes.
            while (!m_stop.load() && t.elapsed() < 3000) {
                if (s->waitForReadyRead(20))
                    in += s->readAll();
                else if (s->state() != QAbstractSocket::ConnectedState)
                    break; // the client gave up (a cancelled request)
                const qsizetype end = in.indexOf("\r\n\r\n");
                if (end < 0)
                    continue;
                const qsizetype at = in.toLower().indexOf("content-length:");
                const qsizetype eol = in.indexOf("\r\n", at);
                // 15 is the length of "content-length:". With the headers' end at 100 and a length
                // of 12, the request is whole at 116 bytes; without the header it ends at the
                // blank line.
                const qint64 length = at < 0 ? 0 : in.mid(at + 15, eol - at - 15).trimmed().toLongLong();
                if (in.size() >= end + 4 + length)
                    break;
            }
            {
                std::lock_guard<std::mutex> lk(m_mutex);
                // Recorded before answering, so a client that has its answer finds its request in
                // requests().
                m_requests << in;
            }
            if (m_silent) {
                while (!m_stop.load() && s->state() == QAbstractSocket::ConnectedState)
                    s->waitForReadyRead(20);
                continue;
            }
            QByteArray answer = m_answer;
            // The gate is copied under the lock and called outside it, so it may block or call
            // setAnswers() and requests() without a deadlock.
            Gate gate;
            {
                std::lock_guard<std::mutex> lk(m_mutex);
                gate = m_gate;
                for (const auto &a : m_answers)
                    if (in.contains(a.first)) {
                        answer = a.second;
                        break;
                    }
            }
            if (gate) {
                const QByteArray instead = gate(in);
                if (!instead.isEmpty())
                    answer = instead;
            }
            s->write(answer);
            // write() only queues the bytes and no event loop runs here, so they are pushed out by
            // waiting.
            while (s->bytesToWrite() > 0 && s->waitForBytesWritten(1000)) {
            }
            s->disconnectFromHost();
            if (s->state() != QAbstractSocket::UnconnectedState)
                s->waitForDisconnected(500);
        }
    });
    // The port is stored before the promise is set, so port() is valid from here; the wait also
    // keeps the local promise alive while the thread refers to it.
    started.wait();
}

CannedHttpServer::~CannedHttpServer()
{
    m_stop = true;
    m_thread.join();
}

void CannedHttpServer::setAnswers(QList<QPair<QByteArray, QByteArray>> answers)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    m_answers = std::move(answers);
}

void CannedHttpServer::setGate(Gate gate)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    m_gate = std::move(gate);
}

QList<QByteArray> CannedHttpServer::requests() const
{
    // A list of the caller's own, copied under the lock: one still shared with
    // the server's would be copied or moved by whichever thread touches it
    // next, outside the lock.
    std::lock_guard<std::mutex> lk(m_mutex);
    QList<QByteArray> copy = m_requests;
    copy.detach();
    return copy;
}

QByteArray CannedHttpServer::soap(const QByteArray &body, int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nContent-Type: application/soap+xml\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}
