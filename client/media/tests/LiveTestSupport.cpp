/*
 * Brings up the client library against one simulated camera and supplies the helpers that log it
 * in, wait for events and compare pictures. SetUp places the camera in the simulator, fills a
 * matching device record and starts the client, which reads the record either through a function
 * of the fixture or from its own device store. A test then calls LogIn, which connects and stores
 * the handle where the library will look for it, unless it wants an open that waits for the login.
 * Events collect in m_sink, which the waiting helpers poll.
 */
#include "LiveTestSupport.h"

#include "FixedText.h"
#include "PlayerTestSupport.h"
#include "api/CDataCenter.h"
#include "connectors/ISocketInterFace.h"
#include "media/CMonitorMdl.h"
#include "media/LiveDevices.h"

#include <QDir>
#include <QPalette>

#include <cstring>
#include <limits>
#include <mutex>

namespace {
// Guards m_record: LogIn writes the handle while the library may be reading the record through the
// source set in SetUp.
std::mutex g_recordMutex;
}

void LiveFixture::SetUp()
{
    devsim::Device cam;
    cam.name = "Cam";
    cam.hostName = "Cam";
    cam.vendor = 0;
    cam.kind = devsim::KindIpc;
    cam.address = "127.0.0.90";
    cam.analog = 2;
    cam.users = {{"admin", "pw", false, 0}};
    cam.serial = "SN90";
    cam.mac = "00:12:41:00:00:90";
    devsim::Fleet::instance().setDevices({cam});
    devsim::Fleet::instance().setTimeScale(0.05);
    m_simId = devsim::Fleet::instance().findByAddress("127.0.0.90", 34567);

    // The address, port, user and channel count repeat those of the simulated camera above and
    // must agree with them, or the login fails.
    std::memset(&m_record, 0, sizeof m_record);
    m_record.ID = m_device;
    FixedText::write(m_record.Name, "Cam");
    FixedText::write(m_record.Address, "127.0.0.90");
    FixedText::write(m_record.UserName, "admin");
    FixedText::write(m_record.Password, "pw");
    m_record.Port = 34567;
    m_record.AnalogChan = 2;
    m_record.DeviceType = HalvoDevice_IPC;
    m_record.Vendor = HalvoVendor_Korvel;

    // A static setting that a test may shorten, so it is set again for each test.
    CMonitorMdl::SetSnapshotWarmUpMs(2000);
    if (UsesStore()) {
        // With the store the order is reversed: the library has to be running before a user can be
        // logged in and a device added.
        Halvo_Client_Init(0, &EventSink::Callback, &m_sink, HalvoClientType_Torvin);
        LogUserInAndAddDevice();
        return;
    }
    // Set before the client starts, so the record is there from its first lookup. An id other than
    // the camera's is answered with false.
    LiveDevices::SetSource({[this](int id, Halvo_DeviceInfo &out) {
                                std::lock_guard<std::mutex> lock(g_recordMutex);
                                if (id != m_device)
                                    return false;
                                out = m_record;
                                return true;
                            },
                            {},
                            [this] { return std::vector<int>{m_device}; }});
    Halvo_Client_Init(0, &EventSink::Callback, &m_sink, HalvoClientType_Torvin);
}

void LiveFixture::TearDown()
{
    // The client stops before the source goes, because the source's functions use this fixture.
    Halvo_Client_UnInit();
    LiveDevices::SetSource({});
    if (CDataCenter *dc = CDataCenter::Existing())
        dc->RemoveDeviceLoginStatus(m_device);
}

void LiveFixture::LogUserInAndAddDevice()
{
    Halvo_UserInfo user;
    std::memset(&user, 0, sizeof user);
    FixedText::write(user.Name, "viewer");
    user.Right = 0xFFFF;
    CDataCenter *dc = CDataCenter::Instance();
    dc->SetLoginUser(user);
    QDir().mkpath(dc->UserFolder());
    // Counted before the load starts, so a load that finishes at once is still noticed.
    const int loads = dc->CompletedLoads();
    dc->StartLoad();
    ASSERT_TRUE(torvin::player::test::waitFor([&] { return dc->CompletedLoads() > loads; }, 5000));
    Halvo_DeviceInfo device = m_record;
    device.ID = 0;
    device.RefCount = 1;
    // The store assigns the id, which replaces the fixture's preset 7 in m_device and in the
    // record.
    m_device = dc->AddDevice(&device, 1);
    ASSERT_GT(m_device, 0);
    m_record.ID = m_device;
}

void LiveFixture::LogIn()
{
    ISocketInterFace *socket = GetSocketInterFace(0, 0);
    ASSERT_NE(socket, nullptr);
    // Connecting works on a copy, so the lock is held just for storing the handle and not during
    // the network exchange.
    Halvo_DeviceInfo copy = m_record;
    const int handle = socket->ConnectDevice(copy, &copy);
    ASSERT_GT(handle, 0);
    {
        std::lock_guard<std::mutex> lock(g_recordMutex);
        m_record.LoginHandle = handle;
    }
    // In store mode the library does not read m_record, so the handle has to be put into the
    // store's record as well.
    if (UsesStore())
        CDataCenter::Instance()->ChangeDeviceInfo(m_device, [handle](Halvo_DeviceInfo &d) { d.LoginHandle = handle; });
    CDataCenter::Instance()->SetDeviceLoginStatus(m_device, 2);
}

std::unique_ptr<ClientEvent> LiveFixture::WaitEvent(const std::function<bool(const ClientEvent &)> &match,
                                                    int timeoutMs)
{
    std::unique_ptr<ClientEvent> found;
    torvin::player::test::waitFor(
        [&] {
            // Searches from the oldest event on each poll, so one that arrived before the call
            // also matches. Tests clear the sink first when they need a new one.
            for (const ClientEvent &e : m_sink.Events())
                if (match(e)) {
                    found = std::make_unique<ClientEvent>(e);
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

std::unique_ptr<ClientEvent> LiveFixture::WaitEvent(int category, int code, int timeoutMs)
{
    return WaitEvent([=](const ClientEvent &e) { return e.category == category && e.code == code; }, timeoutMs);
}

bool LiveFixture::HasEvent(int category, int code)
{
    for (const ClientEvent &e : m_sink.Events())
        if (e.category == category && e.code == code)
            return true;
    return false;
}

std::unique_ptr<QWidget> LiveFixture::MakeWindow(int width, int height)
{
    auto window = std::make_unique<QWidget>();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(20, 90, 40));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->resize(width, height);
    window->show();
    return window;
}

double LiveFixture::BestMatch(const QImage &shown, const std::vector<QImage> &reference, const QRect &area)
{
    // With no reference pictures the result stays at the largest double, which fails every "close
    // enough" check.
    double best = std::numeric_limits<double>::max();
    for (const QImage &picture : reference)
        best = std::min(best, torvin::player::test::meanDifference(shown, picture, area));
    return best;
}
