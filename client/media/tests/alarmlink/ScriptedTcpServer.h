/*
 * Plays a fixed list of replies to TCP clients from one background thread and keeps what they
 * sent. Each round of the loop polls the listening socket and the open clients together, accepts
 * at most one connection, then reads once from each client that has something and sends the next
 * reply. The script position is the number of messages stored so far, shared by all connections,
 * so a reconnecting client carries on where the script stood. Counters are atomic and messages are
 * guarded by the mutex, so a test can read both while the thread runs.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A TCP server on 127.0.0.1 for the alarm upload: every message it reads is
// noted and answered with the next answer of its script (the last one
// repeats); an empty answer means silence, and closeAtOnce drops every
// connection as soon as it is accepted.
class ScriptedTcpServer
{
public:
    // With closeAtOnce a connection still counts in connections(), but never in openConnections(),
    // and nothing is read from it.
    explicit ScriptedTcpServer(QList<QByteArray> answers, bool closeAtOnce = false)
        : m_answers(std::move(answers)), m_closeAtOnce(closeAtOnce)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 16);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { loop(); });
    }
    ~ScriptedTcpServer()
    {
        m_stop.store(true);
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    int connections() const { return m_connections.load(); }
    // Connections accepted and not yet closed by the peer.
    int openConnections() const { return m_open.load(); }
    std::vector<QByteArray> messages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

private:
    void loop()
    {
        // Only this thread touches the client list, so it needs no lock.
        std::vector<int> clients;
        while (!m_stop.load()) {
            // Rebuilt each round with the listener at index 0 and clients from 1. The 20 ms poll
            // below also bounds how long an idle loop takes to notice m_stop.
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (int c : clients)
                fds.push_back({c, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept(m_listen, nullptr, nullptr);
                if (c >= 0) {
                    ++m_connections;
                    if (m_closeAtOnce) {
                        ::close(c);
                    } else {
                        // Not in this round's fds, so its first data is read in the next round.
                        clients.push_back(c);
                        ++m_open;
                    }
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char buf[4096];
                // Whatever one recv returns, up to 4096 bytes, counts as one message and uses up
                // one answer.
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    --m_open;
                    ::close(fds[i].fd);
                    // Erasing from clients is fine inside this loop, since it walks fds, a
                    // separate copy.
                    clients.erase(std::find(clients.begin(), clients.end(), fds[i].fd));
                    continue;
                }
                QByteArray answer;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_messages.emplace_back(buf, int(n));
                    // The message just stored gives the index: with two answers, message 1 takes
                    // index 0, message 2 index 1, and message 3 asks for index 2, which is out of
                    // range and falls back to the last.
                    answer = m_answers.isEmpty() ? QByteArray()
                                                 : m_answers.value(int(m_messages.size()) - 1, m_answers.last());
                }
                if (!answer.isEmpty())
                    ::send(fds[i].fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            }
        }
        // Clients still connected at shutdown are closed here without lowering m_open.
        for (int c : clients)
            ::close(c);
    }

    QList<QByteArray> m_answers;
    bool m_closeAtOnce;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_open{0};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<QByteArray> m_messages;
};
