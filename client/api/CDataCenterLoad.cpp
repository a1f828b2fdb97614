// The start-up load of the data center: after each login every store of the
// user is read once, in an order that keeps references valid (groups before
// devices, window plans and alarm settings before the recording module), and
// the client is told that the data is ready.
#include "CDataCenter.h"

#include "CLogicMdl.h"
#include "CMessageCenter.h"
#include "CMyThread.h"
#include "CRecordSettingManager.h"
#include "store/CDeviceInfoManager.h"
#include "store/CSelvaneManager.h"
#include "store/CStorageManager.h"
#include "store/CTourInfoManager.h"
#include "store/CUserInfoManager.h"
#include "store/CViewProjectInfoManager.h"
#include "store/xml/CXmlModelSet.h"

#include <mutex>

namespace {
std::mutex g_loaderStateMutex;
bool g_loaderBusy = false;
} // namespace

void CDataCenter::StartLoad()
{
    std::lock_guard<std::mutex> lock(g_loaderStateMutex);
    if (g_loaderBusy) {
        // The running load picks this up when it ends: a login made while a
        // load runs still gets its own data loaded.
        m_loadPending.store(true);
        return;
    }
    g_loaderBusy = true;
    m_loader->waitFinished(); // a load that just ended is leaving its thread
    m_loader->start(QThread::InheritPriority);
}

bool CDataCenter::StopLoad()
{
    if (m_loader->waitFinished(QDeadlineTimer(1000)))
        return true;
    m_stopLoad.store(true);
    return false;
}

void CDataCenter::StopLoadAndWait()
{
    if (!StopLoad())
        WaitLoaderIdle(); // the loader stops between steps
}

void CDataCenter::WaitLoaderIdle()
{
    m_stopLoad.store(true);
    m_loader->waitFinished();
    m_stopLoad.store(false);
}

int CDataCenter::CompletedLoads() const
{
    return m_completedLoads.load();
}

int32_t CDataCenter::LoadAllThread(void *self)
{
    static_cast<CDataCenter *>(self)->LoadAll();
    return 0;
}

void CDataCenter::LoadAll()
{
    for (;;) {
        m_loadPending.store(false);
        bool finished = false;
        {
            QMutexLocker lock(&m_loaderMutex);
            using Step = void (CDataCenter::*)();
            static const Step kSteps[] = {
                &CDataCenter::LoadGroups,        &CDataCenter::LoadSelvaneDevices,
                &CDataCenter::LoadSelvaneTimes,  &CDataCenter::ReloadDevicesAndLogin,
                &CDataCenter::LoadViewProjects,  &CDataCenter::LoadTourProjects,
                &CDataCenter::LoadAlarmLink,     &CDataCenter::LoadBackupPlans,
                &CDataCenter::LoadSettingsStep,  &CDataCenter::LoadWindowPlans,
                &CDataCenter::LoadAlarmSettings, &CDataCenter::StartRecordModule,
            };
            size_t done = 0;
            for (const Step step : kSteps) {
                if (LoadStopped())
                    break;
                (this->*step)();
                ++done;
            }
            finished = done == std::size(kSteps);
        }
        if (finished) {
            m_completedLoads.fetch_add(1);
            CMessageCenter::NotifyClient(3, 21, -1, -1, -1, 0, 0, 0);
        }
        std::lock_guard<std::mutex> lock(g_loaderStateMutex);
        if (!m_loadPending.load() || LoadStopped()) {
            g_loaderBusy = false;
            return;
        }
    }
}

void CDataCenter::LoadSettingsStep()
{
    LoadSettings();
}

// Steps whose store is not part of the library yet do nothing; each store
// puts its read here when it arrives.

void CDataCenter::LoadUsersAtStart()
{
    CUserInfoManager::Instance()->readAllUsers();
}

void CDataCenter::LoadGroups()
{
    CDeviceInfoManager::Instance()->readAllGroups();
}

void CDataCenter::LoadSelvaneDevices()
{
    CSelvaneManager::Instance()->readAllDevices();
}

void CDataCenter::LoadSelvaneTimes()
{
    CSelvaneManager::Instance()->readAllTimes();
}

void CDataCenter::ReloadDevicesAndLogin()
{
    CDeviceInfoManager *store = CDeviceInfoManager::Instance();
    store->readAllDevices();
    store->getFirstDevice(); // logs the device count
    // The login module's link check walks the loaded devices and queues
    // their logins.
    if (CMessageCenter *center = CMessageCenter::Existing()) {
        if (CLogicMdl *router = center->ExistingLogicMdl())
            router->StartLinkCheck();
    }
}

void CDataCenter::LoadViewProjects()
{
    CViewProjectInfoManager::Instance()->readAllProjects();
}

void CDataCenter::LoadTourProjects()
{
    CTourInfoManager::Instance()->readAllProjects();
}

void CDataCenter::LoadAlarmLink()
{
    // A missing or broken file leaves the model as it was; no message.
    const QByteArray path = UserFilePath("alarmlink.xml");
    if (!path.isEmpty())
        m_xmlModels->alarmLink.loadFile(path.constData());
}

void CDataCenter::LoadBackupPlans()
{
    const QByteArray plan = UserFilePath("backup.xml");
    const QByteArray periods = UserFilePath("backupPeriod.xml");
    if (plan.isEmpty())
        return;
    m_xmlModels->backupPlan.loadFile(plan.constData());
    m_xmlModels->backupPeriods.loadFile(periods.constData());
}

void CDataCenter::LoadWindowPlans()
{
    // The window schedules are those of the user whose data is loaded.
    CRecordSettingManager *settings = CRecordSettingManager::Instance();
    {
        QMutexLocker lock(&settings->mutex());
        settings->holders().clear();
    }
    CStorageManager::Instance()->readAllPlans();
}

// LoadAlarmSettings lives with the alarm settings (CDataCenterAlarms.cpp).

void CDataCenter::StartRecordModule()
{
    if (CMessageCenter *center = CMessageCenter::Existing()) {
        if (CLogicMdl *router = center->ExistingLogicMdl())
            router->StartRecordThread();
    }
}
