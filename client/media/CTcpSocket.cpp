/*
 * Carries one message to a server over TCP and decides from the last line of the reply whether to
 * stop or send again. Connect starts the socket and a single-shot timer; connectedSlot sends the
 * message, and from then on dataReceived and displayError either retry or end the exchange. Both
 * endings go through Finish, by way of Fail when the client has to be told. The one timer guards
 * whichever step is waiting, and m_finished keeps late signals from acting. Finish queues the
 * object's deletion, so its pointer must not be used after the upload has ended.
 */
#include "CTcpSocket.h"

#include "AppPaths.h"
#include "api/CMessageCenter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <atomic>

namespace {

constexpr int kMaxRetries = 2; // retries while the count is at most this: three of each
// Shared by all uploads and read at each timer start, so a change reaches a running upload at its
// next step.
std::atomic<int> g_answerTimeoutMs{10000};

} // namespace

CTcpSocket::CTcpSocket(const QString &host, const QString &port, const QString &message, QObject *parent)
    : QObject(parent), m_host(host), m_port(port), m_message(message), m_socket(new QTcpSocket(this)),
      m_answerTimer(new QTimer(this))
{
    connect(m_socket, &QTcpSocket::connected, this, &CTcpSocket::connectedSlot);
    connect(m_socket, &QTcpSocket::disconnected, this, &CTcpSocket::disconnectedSlot);
    connect(m_socket, &QTcpSocket::readyRead, this, &CTcpSocket::dataReceived);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &CTcpSocket::displayError);
    m_answerTimer->setSingleShot(true);
    // No step may wait for ever: a connection that neither succeeds nor fails
    // and a server that never answers both end the upload.
    connect(m_answerTimer, &QTimer::timeout, this, [this] {
        // Still connected means the wait was for an answer; any other state means it was for a
        // connection.
        Fail(m_socket->state() == QAbstractSocket::ConnectedState ? "Upload failed" : "Connect failed");
    });
}

CTcpSocket::~CTcpSocket() = default;

void CTcpSocket::SetAnswerTimeoutMs(int ms)
{
    g_answerTimeoutMs.store(ms);
}

int CTcpSocket::AnswerTimeoutMs()
{
    return g_answerTimeoutMs.load();
}

QString CTcpSocket::LogPath()
{
    return AppPaths::inDataRoot(QStringLiteral("UploadLog/Log.txt"));
}

bool CTcpSocket::IsAcknowledgement(const QByteArray &line)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Starting at 1 gives each candidate a character before it to inspect. "0,1" passes, since its
    // 1 follows a comma and ends the line; "0,-1", "0,12" and a bare "1" do not.
    for (int i = 1; i < line.size(); ++i) {
        if (line[i] != '1')
            continue;
        const char before = line[i - 1];
        const bool standsAlone = !isDigit(before) && before != '-' && (i + 1 == line.size() || !isDigit(line[i + 1]));
        if (standsAlone)
            return true;
    }
    return false;
}

void CTcpSocket::Connect()
{
    m_resendCount = 0;
    m_answerTimer->start(AnswerTimeoutMs());
    m_socket->connectToHost(m_host, quint16(m_port.toUInt()), QIODevice::ReadWrite);
}

void CTcpSocket::Disconnect()
{
    m_socket->disconnectFromHost();
}

void CTcpSocket::Send(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (m_socket->write(bytes) < bytes.size()) {
        Fail("send failed");
        return;
    }
    // Restarting the timer replaces the wait for the connection by a full wait for the answer.
    m_answerTimer->start(AnswerTimeoutMs());
    AppendLog({QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char(':'),
               QStringLiteral("Msg:") + text});
}

bool CTcpSocket::AppendLog(const QStringList &lines)
{
    QDir().mkpath(QFileInfo(LogPath()).path());
    QFile log(LogPath());
    if (!log.open(QIODevice::Append | QIODevice::Text)) {
        // Once per upload: the upload itself goes on.
        if (!m_logFailed) {
            m_logFailed = true;
            CMessageCenter::NotifyClient(7, 2, 0, 0, 0, reinterpret_cast<intptr_t>("can not creat log.txt"), 0, 0);
        }
        return false;
    }
    // Declared after log, so it is destroyed first and flushes its buffer while the file is still
    // open.
    QTextStream out(&log);
    for (const QString &line : lines)
        out << line << '\n';
    return true;
}

void CTcpSocket::connectedSlot()
{
    Send(m_message);
}

// Qt reports a close by the remote side as a socket error as well, so displayError deals with it.
void CTcpSocket::disconnectedSlot() {}

void CTcpSocket::dataReceived()
{
    if (m_finished)
        return;
    // Only the last line of what has arrived is judged and logged: "0,0" followed by "0,1" counts
    // as acknowledged.
    QByteArray last;
    while (m_socket->bytesAvailable() > 0) {
        QByteArray line = m_socket->readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        last = line;
    }
    m_answerTimer->stop();
    AppendLog({QStringLiteral("Result:") + QString::fromUtf8(last)});
    if (IsAcknowledgement(last)) {
        m_resendCount = 0;
        Finish();
        return;
    }
    // The count holds the resends already made: 0, 1 and 2 send again, 3 gives up. A reconnect
    // does not reset it.
    if (m_resendCount > kMaxRetries) {
        Fail("Upload failed");
        return;
    }
    Send(m_message);
    // Send may have ended the upload through Fail; the object still exists here because
    // deleteLater waits for the event loop.
    ++m_resendCount;
}

void CTcpSocket::displayError(QAbstractSocket::SocketError)
{
    if (m_finished)
        return;
    m_answerTimer->stop();
    if (m_reconnectCount <= kMaxRetries) {
        ++m_reconnectCount;
        // The socket is still inside its error report: connect once it has
        // returned to the event loop.
        QTimer::singleShot(0, this, [this] {
            // The upload can end between the queueing of this call and its run.
            if (m_finished)
                return;
            // connectToHost needs an unconnected socket, and abort gets it there at once. When the
            // connection is up, connectedSlot sends the whole message again.
            m_socket->abort();
            m_answerTimer->start(AnswerTimeoutMs());
            m_socket->connectToHost(m_host, quint16(m_port.toUInt()), QIODevice::ReadWrite);
        });
        return;
    }
    Fail("Connect failed");
}

void CTcpSocket::Fail(const char *prompt)
{
    if (m_finished)
        return;
    // Only the address is passed on; the callers hand in string literals, whose storage lasts as
    // long as the program.
    CMessageCenter::NotifyClient(7, 2, 0, 0, 0, reinterpret_cast<intptr_t>(prompt), 0, 0);
    Finish();
}

void CTcpSocket::Finish()
{
    // Set before disconnecting, so that signals raised by the disconnect find the upload ended.
    // Deletion is deferred because this can run inside one of the socket's own signals.
    m_finished = true;
    m_answerTimer->stop();
    m_socket->disconnectFromHost();
    deleteLater();
}
