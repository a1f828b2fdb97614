#include "CSearchDeviceThread.h"

#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"

#include <QPointer>

#include <mutex>

namespace {
// The facade's search; it exists before any page can start a search.
void facadeSearch(int timeoutMs, bool showAdded, int ipv6)
{
    CGlobalLogic::Instance()->searchDevice(timeoutMs, showAdded, ipv6);
}

// The search in use, replaced on the GUI thread while a search thread may be
// starting: each run takes its own copy under the lock.
struct SearchSlot
{
    std::mutex mutex;
    CSearchDeviceThread::SearchFunction search = facadeSearch;
};
SearchSlot &searchSlot()
{
    static SearchSlot slot;
    return slot;
}
QPointer<CSearchDeviceThread> &programThread()
{
    static QPointer<CSearchDeviceThread> thread;
    return thread;
}
} // namespace

void CSearchDeviceThread::setSearchFunction(SearchFunction search)
{
    SearchSlot &slot = searchSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.search = search ? std::move(search) : SearchFunction(facadeSearch);
}

CSearchDeviceThread::CSearchDeviceThread(QObject *parent) : QThread(parent)
{
    if (CModelManager *models = CModelManager::Instance())
        connect(this, &CSearchDeviceThread::searchStarted, models, &CModelManager::onStartSearchDevice);
}

CSearchDeviceThread::~CSearchDeviceThread()
{
    finish(timeout());
}

void CSearchDeviceThread::finish(int timeoutMs)
{
    // A thread that has ended (or never ran) returns at once; the fence
    // orders its last step before whatever follows here.
    if (!m_fence.wait(*this, QDeadlineTimer(timeoutMs > 0 ? timeoutMs : 0))) {
        // A search the library never returns from must not keep the program
        // alive, nor may a running QThread be destroyed.
        terminate();
        wait();
    }
}

CSearchDeviceThread *CSearchDeviceThread::getSearchDeviceThread()
{
    QPointer<CSearchDeviceThread> &thread = programThread();
    if (!thread)
        thread = new CSearchDeviceThread(CFuncWidgetManager::Instance());
    return thread;
}

CSearchDeviceThread *CSearchDeviceThread::existingThread()
{
    return programThread();
}

int CSearchDeviceThread::startSearchDevice(int timeoutMs, int ipv6)
{
    CSearchDeviceThread *thread = getSearchDeviceThread();
    thread->exit(0);
    thread->setTimeout(timeoutMs);
    thread->setIpv6(ipv6);
    thread->start(QThread::InheritPriority);
    return 1;
}

void CSearchDeviceThread::run()
{
    emit searchStateChanged(true);
    emit searchStarted();
    const int timeoutMs = timeout();
    const bool added = showAdded();
    const int v6 = ipv6();
    SearchFunction search;
    {
        SearchSlot &slot = searchSlot();
        std::lock_guard<std::mutex> lock(slot.mutex);
        search = slot.search;
    }
    if (search)
        search(timeoutMs, added, v6);
    emit searchStateChanged(false);
    emit searchEnded();
    m_fence.markFinished();
}
