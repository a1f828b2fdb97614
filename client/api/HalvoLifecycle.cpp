#include "HalvoClient.h"

#include "CAppThread.h"
#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "DrawCallbackTable.h"
#include "LibraryGuard.h"
#include "connectors/CConfigureHandle.h"
#include "media/CNetManager.h"

#include <QElapsedTimer>
#include <QThread>

#include <mutex>

namespace {
std::mutex g_lifecycleMutex;
CAppThread *g_appThread = nullptr;

constexpr int kSearchWaitStepMs = 10;
constexpr int kSearchWaitLimitMs = 10000;

// The data center keeps the client type for the rules that differ between
// the main and the schedule program.
void GiveDataCenterClientType(int clientType)
{
    CDataCenter::Instance()->SetClientType(clientType);
}

void WaitWhileDeviceSearchRuns()
{
    QElapsedTimer since;
    since.start();
    for (;;) {
        CConfigureHandle *handle = CConfigureHandle::Existing();
        if (!handle || handle->IsSearchIdle() || since.elapsed() >= kSearchWaitLimitMs)
            return;
        QThread::msleep(kSearchWaitStepMs);
    }
}
} // namespace

extern "C" {

HALVO_API int Halvo_Client_Init(int, ClientEventCallback callback, void *user, int clientType)
{
    std::lock_guard<std::mutex> lock(g_lifecycleMutex);
    CMessageCenter::Instance()->SetClientCallback(callback, user);
    if (!g_appThread)
        g_appThread = new CAppThread();
    GiveDataCenterClientType(clientType);
    CNetManager::Instance()->setCallback(callback, user);
    LibraryGuard::SetRunning(true);
    return 0;
}

HALVO_API int Halvo_Client_UnInit(void)
{
    // The stop waits for the thread that runs the callback, or frees what the
    // export that raised the event still uses: refused, the library runs on.
    if (LibraryGuard::InClientCallback())
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(g_lifecycleMutex);
    LibraryGuard::SetRunning(false);
    WaitWhileDeviceSearchRuns();
    if (g_appThread) {
        g_appThread->StopAndWait();
        delete g_appThread;
        g_appThread = nullptr;
    }
    if (CMessageCenter *center = CMessageCenter::Existing())
        center->SetClientCallback(nullptr, nullptr);
    return 0;
}

HALVO_API int Halvo_Client_RegisterAllCallback(int kind, int index, void *callback, void *user)
{
    return DrawCallbackTable::Instance().Register(kind, index, callback, user);
}

} // extern "C"
