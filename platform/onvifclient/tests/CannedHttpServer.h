#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <atomic>
#include <mutex>
#include <thread>

// A loopback HTTP server for tests that answers every request with the same
// bytes (or, silent, with nothing) and keeps the requests it received.
class CannedHttpServer
{
public:
    explicit CannedHttpServer(QByteArray answer, bool silent = false);
    // Answers by the request's action: the first key the request contains picks the answer.
    explicit CannedHttpServer(QList<QPair<QByteArray, QByteArray>> answers);
    ~CannedHttpServer();

    // Replaces the answers by action (for answers that name the server's own port).
    void setAnswers(QList<QPair<QByteArray, QByteArray>> answers);
    int port() const { return m_port; }
    QList<QByteArray> requests() const;
    // A whole HTTP answer with a SOAP body and the given status.
    static QByteArray soap(const QByteArray &body, int status = 200);

private:
    void run();

    QByteArray m_answer;
    QList<QPair<QByteArray, QByteArray>> m_answers;
    bool m_silent;
    std::atomic<int> m_port{0};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};
