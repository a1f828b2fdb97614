/*
 * Serves HTTP on a loopback address from one background thread, so that a test can see which paths
 * a client asked for and when, and can choose whether it gets a 200, a 302 or silence. The thread
 * starts in the constructor and takes connections one after another: it reads the request head,
 * stores path and time, copies the current mode and then answers or keeps the socket. Callers set
 * the mode and read or await the records under the mutex the thread uses too.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on a loopback address for the alarm push: it notes the
// path and arrival time of every GET and answers as its mode says.
class LoopbackHttpServer
{
public:
    enum Mode
    {
        Answer200,
        Hold,     // read the request, never answer
        Redirect, // 302 to redirectTo
    };
    struct Request
    {
        QByteArray path;
        std::chrono::steady_clock::time_point at;
    };

    explicit LoopbackHttpServer(const char *address = "127.0.0.1")
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &a.sin_addr);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 16);
        // The port in the zeroed address was 0, so bind let the kernel pick a free one;
        // getsockname reads back which, for base() and port().
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_address = QString::fromLatin1(address);
        // Started in the constructor body, when the socket is listening and the members declared
        // after m_thread, such as the mutex, already exist for loop() to use.
        m_thread = std::thread([this] { loop(); });
    }
    ~LoopbackHttpServer()
    {
        // The join must come before the closes, because loop() still polls m_listen and may add to
        // m_held. An idle loop sees the flag within its 20 ms poll; one that is reading a request
        // finishes that first.
        m_stop.store(true);
        m_thread.join();
        for (int fd : m_held)
            ::close(fd);
        ::close(m_listen);
    }

    QString base() const { return QStringLiteral("http://%1:%2/push/").arg(m_address).arg(m_port); }
    int port() const { return m_port; }
    // Leaving out redirectTo clears the earlier target.
    void setMode(Mode mode, const QByteArray &redirectTo = {})
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mode = mode;
        m_redirectTo = redirectTo;
    }
    std::vector<Request> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    bool waitRequests(size_t n, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Counts requests since construction, so ones that came before the call count too; false
        // means the timeout passed first.
        return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= n; });
    }
    // Whether a held connection was closed by the client.
    bool heldClosedByPeer()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_held) {
            pollfd p{fd, POLLIN, 0};
            char c;
            // A readable socket whose recv gives 0 bytes has reached end of stream, which is how a
            // close by the client shows. The zero poll timeout and MSG_DONTWAIT keep this from
            // blocking while the mutex is held.
            if (::poll(&p, 1, 0) > 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) == 0)
                return true;
        }
        return false;
    }

private:
    void loop()
    {
        while (!m_stop.load()) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string head;
            char buf[1024];
            // The head may come in several pieces, so reading goes on until the blank line that
            // ends it. Two seconds of silence, a close or an error ends it early with whatever has
            // arrived.
            while (head.find("\r\n\r\n") == std::string::npos) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 2000) <= 0)
                    break;
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                head.append(buf, size_t(n));
            }
            // For "GET /push/x HTTP/1.1" the spaces are at 3 and 11, so the path is the 7
            // characters from 4. A head without both spaces is not recorded.
            const size_t sp = head.find(' '), sp2 = head.find(' ', sp + 1);
            Mode mode;
            QByteArray redirect;
            {
                // Recording the request and copying the mode share one lock: a test woken by
                // waitRequests can call setMode without changing the answer to the request it
                // waited for.
                std::lock_guard<std::mutex> lock(m_mutex);
                if (sp != std::string::npos && sp2 != std::string::npos)
                    m_requests.push_back({QByteArray::fromStdString(head.substr(sp + 1, sp2 - sp - 1)),
                                          std::chrono::steady_clock::now()});
                mode = m_mode;
                redirect = m_redirectTo;
                m_changed.notify_all();
            }
            if (mode == Hold) {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The socket stays open until the destructor, and the loop goes on to serve
                // further connections.
                m_held.push_back(fd);
                continue;
            }
            const QByteArray answer =
                mode == Redirect ? "HTTP/1.1 302 Found\r\nLocation: " + redirect +
                                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                 : QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::close(fd);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    QString m_address;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Request> m_requests;
    std::vector<int> m_held;
    Mode m_mode = Answer200;
    QByteArray m_redirectTo;
};
