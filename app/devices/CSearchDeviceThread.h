#pragma once

#include "ThreadExitFence.h"

#include <QThread>

#include <atomic>
#include <functional>

// The network search: runs the library's blocking search off the GUI thread,
// so the window stays responsive while the library waits for answers. The
// found devices reach the item models through the facade's signals, queued
// into the GUI thread in the order they were emitted.
class CSearchDeviceThread : public QThread
{
    Q_OBJECT
public:
    // The blocking search (time-out in ms, show-added flag, IPv6 flag); the
    // facade's search by default and after a null one. Tests replace it.
    using SearchFunction = std::function<void(int timeoutMs, bool showAdded, int ipv6)>;
    static void setSearchFunction(SearchFunction search);

    explicit CSearchDeviceThread(QObject *parent = nullptr);
    // Waits at most the time-out for a running search, then ends it.
    ~CSearchDeviceThread() override;

    // The program's one search thread, owned by the page factory; made on
    // first use. GUI thread.
    static CSearchDeviceThread *getSearchDeviceThread();
    // The program's search thread if it was made and still exists, else null.
    static CSearchDeviceThread *existingThread();
    // Stores the time-out and the IPv6 flag and starts the search; a running
    // search is not started twice and the values apply to the next one.
    static int startSearchDevice(int timeoutMs, int ipv6);

    // The members may be written while a search runs: run() reads them once.
    void setTimeout(int timeoutMs) { m_timeout.store(timeoutMs); }
    int timeout() const { return m_timeout.load(); }
    void setIpv6(int ipv6) { m_ipv6.store(ipv6); }
    int ipv6() const { return m_ipv6.load(); }
    void setShowAdded(bool on) { m_showAdded.store(on); }
    bool showAdded() const { return m_showAdded.load(); }

    // Waits for a running search at most timeoutMs, then ends it.
    void finish(int timeoutMs);

signals:
    void searchStateChanged(bool running);
    void searchStarted();
    void searchEnded();

protected:
    void run() override;

private:
    std::atomic<int> m_ipv6{0};
    std::atomic<int> m_timeout{5000};
    std::atomic<bool> m_showAdded{false};
    // The search's end, in a form the waits of thread checkers see.
    ThreadExitFence m_fence;
};
