#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// One alarm upload to the alarm-upload server: connects, sends the message,
// waits for the acknowledgement, resends (three times) on other answers and
// reconnects (three times) after socket errors. What was sent and answered
// goes to the upload log in the data root. A failed upload is reported once
// to the client as event (7, 2) with the prompt's text; the library shows no
// widget. The object deletes itself when the upload has ended.
//
// Lives on the creating thread, whose event loop runs its slots.
class CTcpSocket : public QObject
{
    Q_OBJECT
public:
    CTcpSocket(const QString &host, const QString &port, const QString &message, QObject *parent = nullptr);
    ~CTcpSocket() override;

    void Connect();
    void Disconnect();
    void Send(const QString &text);

    // Whether an answer line acknowledges the upload: a 1 after the line's
    // first character that stands alone, not part of "-1" or of a longer
    // number.
    static bool IsAcknowledgement(const QByteArray &line);
    // A server that accepts and does not answer within this time ends the
    // upload; tests shorten it.
    static void SetAnswerTimeoutMs(int ms);
    static int AnswerTimeoutMs();
    // "/UploadLog/Log.txt" below the data root.
    static QString LogPath();

signals:
    void reciveMsg(QString);
    void connectSucess();

private slots:
    void connectedSlot();
    void disconnectedSlot();
    void dataReceived();
    void displayError(QAbstractSocket::SocketError error);

private:
    bool AppendLog(const QStringList &lines);
    void Fail(const char *prompt);
    void Finish();

    QString m_host;
    QString m_port;
    QString m_message;
    int m_resendCount = 0;
    int m_reconnectCount = 0;
    bool m_logFailed = false;
    bool m_finished = false;
    QTcpSocket *m_socket;
    QTimer *m_answerTimer;
};
