#include "CSearchDeviceThread.h"

#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"

#include <QPointer>

namespace {
// The facade's search; it exists before any page can start a search.
void facadeSearch(int timeoutMs, bool showAdded, int ipv6)
{
    CGlobalLogic::Instance()->searchDevice(timeoutMs, showAdded, ipv6);
}

CSearchDeviceThread::SearchFunction &searchFunction()
{
    static CSearchDeviceThread::SearchFunction search = facadeSearch;
    return search;
}
QPointer<CSearchDeviceThread> &programThread()
{
    static QPointer<CSearchDeviceThread> thread;
    return thread;
}
} // namespace

void CSearchDeviceThread::setSearchFunction(SearchFunction search)
{
    searchFunction() = search ? std::move(search) : SearchFunction(facadeSearch);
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
    if (const SearchFunction &search = searchFunction())
        search(timeoutMs, added, v6);
    emit searchStateChanged(false);
    emit searchEnded();
    m_fence.markFinished();
}
