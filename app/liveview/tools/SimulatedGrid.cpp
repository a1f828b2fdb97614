#include "SimulatedGrid.h"

#include "DefaultUser.h"

#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "HalvoClient.h"
#include "api/CDataCenter.h"
#include "media/LiveDevices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QThread>

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace {
// The device whose login result 100 (logged in) came last: the library
// reports it once the device counts as logged in everywhere.
std::atomic<int> g_loggedIn{0};
// Per live window: 1 after the library reported the stream opened in it, 0
// after it reported it closed or refused.
std::atomic<int> g_opened[64];
// Where events go on. Library threads forward under the shared lock, so a
// change (a facade that is about to go) waits for the calls still inside.
std::shared_mutex g_forwardMutex;
SimulatedGrid::EventCallback g_forward = nullptr;
void *g_forwardUser = nullptr;

void onEvent(int category, int code, int a1, int a2, int a3, intptr_t data, intptr_t a4, intptr_t a5, void *)
{
    // A login's result: 100 from the login that connected, 1 from one that
    // found the device already connected (the library's own first login may
    // get there before the one asked here).
    if (category == 1 && code == 3 && a3 > 0)
        g_loggedIn = a1;
    if (category == 3 && (code == 0 || code == 1) && a3 >= 0 && a3 < 64)
        g_opened[a3] = code == 0 ? 1 : 0;
    if (qEnvironmentVariableIsSet("TORVIN_GRID_EVENTS"))
        qWarning("event %d,%d %d %d %d", category, code, a1, a2, a3);
    std::shared_lock<std::shared_mutex> lock(g_forwardMutex);
    if (g_forward)
        g_forward(category, code, a1, a2, a3, data, a4, a5, g_forwardUser);
}

} // namespace

SimulatedGrid::SimulatedGrid()
{
    g_loggedIn = 0;
    for (auto &o : g_opened)
        o = 0;
    Halvo_Client_Init(0, &onEvent, nullptr, HalvoClientType_Torvin);
    // Stop-gap until the media engine reads the library's device store by
    // itself: it is handed the store's records through the exported read.
    LiveDevices::SetSource(
        {[](int id, Halvo_DeviceInfo &out) { return Halvo_Client_GetDeviceInfo(id, &out) == 1; }, {}, {}});
}

SimulatedGrid::~SimulatedGrid()
{
    if (m_grid) {
        for (int i = 0; i < m_grid->GetWndCount(); ++i)
            Halvo_Client_StopPreviewByWnd(i);
    }
    // The device store outlives the library in the data root: a device left
    // there is logged in again, and sends its alarms, by the next grid of the
    // same program, next to the one that grid adds.
    for (int device : m_added)
        Halvo_Client_RemoveDevice(device);
    Halvo_Client_UnInit();
    LiveDevices::SetSource({});
    m_grid.reset();
}

bool SimulatedGrid::addDevice(const char *address, int port, const char *name, int timeoutMs)
{
    // The device store is the logged-in user's: log in as a fresh
    // installation's superuser first, once.
    if (!m_userLoggedIn) {
        CDataCenter *center = CDataCenter::Existing();
        const int loads = center ? center->CompletedLoads() : 0;
        const int login = Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr);
        if (login <= 0) {
            qWarning("SimulatedGrid: user login gave %d", login);
            return false;
        }
        // The login loads the user's stores on a thread of its own, the
        // devices among them: a device added and logged in before that load
        // ends is read back from the store without its login handle.
        if (!waitFor([&] { return !center || center->CompletedLoads() > loads; }, timeoutMs)) {
            qWarning("SimulatedGrid: the user's stores did not load");
            return false;
        }
        m_userLoggedIn = true;
    }
    Halvo_DeviceGroupInfo groups[8];
    int count = 8;
    int group = Halvo_Client_GetGroupList(groups, &count) >= 0 && count > 0 ? groups[0].ID : -1;
    if (group < 0)
        group = Halvo_Client_AddGroup("Demo");
    m_device =
        Halvo_Client_AddDeviceByIP(address, port, DefaultUser::kName, "", HalvoVendor_Korvel, name, group, 0, 0, 0);
    if (m_device <= 0) {
        qWarning("SimulatedGrid: adding %s gave %d", address, m_device);
        return false;
    }
    m_added.push_back(m_device);
    Halvo_Client_DeviceLoginOrLogout(m_device, 1);
    // The login event, and the stored record (which the media engine reads)
    // carrying the login handle.
    return waitFor([this] { return g_loggedIn.load() == m_device && isLoggedIn(); }, timeoutMs);
}

CVideoWnd &SimulatedGrid::makeGrid(int count, int width, int height)
{
    m_grid = std::make_unique<CVideoWnd>(nullptr);
    m_grid->Init(0, 64, 6);
    m_grid->SetActiveWnd(0);
    m_grid->SetProportionEnabled(false);
    m_grid->SetShowWndNum(count);
    m_grid->resize(width, height);
    m_grid->show();
    for (int i = 0; i < m_grid->GetWndCount(); ++i)
        Halvo_Client_CreatePlayWindow(i, intptr_t(m_grid->GetWnd(i)), 0);
    return *m_grid;
}

void SimulatedGrid::open(int window, int channel, const QString &caption)
{
    void *handle = m_grid->GetWnd(window);
    if (window >= 0 && window < 64)
        g_opened[window] = 0;
    Halvo_Client_StartPreview(m_device, window, channel, 1, 0);
    m_grid->SetWndValue(handle, WindowBinding::pack(m_device, channel));
    m_grid->SetWndStatus(handle, 1);
    m_grid->SetWndText(handle, caption);
}

void SimulatedGrid::forwardEvents(EventCallback callback, void *user)
{
    std::unique_lock<std::shared_mutex> lock(g_forwardMutex);
    g_forwardUser = user;
    g_forward = callback;
}

bool SimulatedGrid::isLoggedIn() const
{
    Halvo_DeviceInfo record{};
    return Halvo_Client_GetDeviceInfo(m_device, &record) == 1 && record.LoginHandle > 0;
}

bool SimulatedGrid::isPlaying(int window) const
{
    int device = 0, channel = -1;
    return window >= 0 && window < 64 && g_opened[window].load() == 1 &&
           Halvo_Client_GetWndChannelInfo(window, &device, &channel) == 1;
}

bool SimulatedGrid::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

int SimulatedGrid::colourCount(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            seen.insert(image.pixel(x, y) & 0xf0f0f0);
    return int(seen.size());
}

QImage SimulatedGrid::frameImage(CVideoWnd &grid, int window)
{
    return grid.FindWnd(grid.GetWnd(window))->frame()->grab().toImage();
}
