/*
 * Puts a client in front of two simulated recorders and collects what its callback reports, so
 * that a test can act first and look up the results afterwards. SetUp fills the fleet and the
 * device records, hands the library a source that reads those records, then starts the client and
 * logs both devices in. Callback appends to the event, record and text lists under m_mutex, and
 * the wait and lookup methods read them under the same lock. The rate helpers judge a measured
 * playback speed, more loosely in builds that fall behind real time.
 */
#include "PlaybackTestSupport.h"

#include "FixedText.h"
#include "PlayerTestSupport.h"
#include "SanitizerSpeed.h"
#include "api/CDataCenter.h"
#include "connectors/ISocketInterFace.h"
#include "media/LiveDevices.h"

#include <QElapsedTimer>
#include <QPalette>

#include <cmath>
#include <cstring>

namespace {
// Guards m_records where LogIn and the source lambda touch it. It is separate from m_mutex, so
// looking up a device record never waits for the event lists.
std::mutex g_recordMutex;

Halvo_DeviceInfo RecordOf(int id, const devsim::Device &d)
{
    // Cleared as a whole because only some fields are set below. LoginHandle thus starts at 0,
    // which TearDown reads as not logged in.
    Halvo_DeviceInfo r;
    std::memset(&r, 0, sizeof r);
    r.ID = id;
    FixedText::write(r.Name, d.name);
    FixedText::write(r.Address, d.address);
    FixedText::write(r.UserName, "admin");
    FixedText::write(r.Password, "pw");
    r.Port = d.port;
    r.AnalogChan = d.analog;
    r.DeviceType = HalvoDevice_NVR;
    r.Vendor = d.vendor;
    return r;
}
} // namespace

void PlaybackFixture::SetUp()
{
    devsim::Device nvr;
    nvr.name = "Yard Nvr";
    nvr.hostName = "Nvr";
    nvr.vendor = 0;
    nvr.kind = devsim::KindNvr;
    nvr.address = "127.0.0.91";
    nvr.analog = 4;
    nvr.users = {{"admin", "pw", false, 0}};
    nvr.serial = "SN91";
    nvr.mac = "00:12:41:00:00:91";
    nvr.recordFileSeconds = kFileSeconds;
    // The copy carries over the users, the channel count and the file length, so both recorders
    // differ only in the fields overwritten here.
    devsim::Device dvr = nvr;
    dvr.name = "Gate Dvr";
    dvr.hostName = "Dvr";
    dvr.vendor = 3;
    dvr.kind = devsim::KindDvr;
    dvr.address = "127.0.0.92";
    dvr.port = 37777;
    dvr.serial = "SN92";
    dvr.mac = "00:12:41:00:00:92";
    devsim::Fleet::instance().setDevices({nvr, dvr});
    devsim::Fleet::instance().setTimeScale(1.0);
    // No port was set on the first recorder, so this lookup relies on the default of
    // devsim::Device being 34567. Both lookups need setDevices to have run.
    m_simIds[kMaker] = devsim::Fleet::instance().findByAddress("127.0.0.91", 34567);
    m_simIds[kDahua] = devsim::Fleet::instance().findByAddress("127.0.0.92", 37777);
    m_records[kMaker] = RecordOf(kMaker, nvr);
    m_records[kDahua] = RecordOf(kDahua, dvr);
    // The lambda captures this, so the source has to be replaced before the fixture goes, which
    // TearDown does. An id without a record answers false.
    LiveDevices::SetSource({[this](int id, Halvo_DeviceInfo &out) {
                                std::lock_guard<std::mutex> lock(g_recordMutex);
                                auto it = m_records.find(id);
                                if (it == m_records.end())
                                    return false;
                                out = it->second;
                                return true;
                            },
                            {},
                            [] {
                                return std::vector<int>{kMaker, kDahua};
                            }});
    Halvo_Client_Init(0, &PlaybackFixture::Callback, this, HalvoClientType_Torvin);
    LogIn(kMaker);
    LogIn(kDahua);
}

void PlaybackFixture::TearDown()
{
    // The client stops before its source is emptied, and both happen while the fixture they point
    // to still exists. The connections LogIn made directly on the socket interface are closed
    // last.
    Halvo_Client_UnInit();
    LiveDevices::SetSource({});
    for (const auto &r : m_records)
        if (ISocketInterFace *socket = GetSocketInterFace(0, r.second.Vendor))
            if (r.second.LoginHandle > 0)
                socket->DisconnectDevice(r.second.LoginHandle);
}

// Connects through the vendor's socket interface and stores the handle in the record the source
// serves. A failed ASSERT leaves only this method, so SetUp goes on to the next device.
void PlaybackFixture::LogIn(int device)
{
    Halvo_DeviceInfo copy;
    {
        // The lock covers the copy only. Held across ConnectDevice, it would block each lookup
        // through the source until the connection was made.
        std::lock_guard<std::mutex> lock(g_recordMutex);
        copy = m_records[device];
    }
    ISocketInterFace *socket = GetSocketInterFace(0, copy.Vendor);
    ASSERT_NE(socket, nullptr);
    const int handle = socket->ConnectDevice(copy, &copy);
    ASSERT_GT(handle, 0) << device;
    std::lock_guard<std::mutex> lock(g_recordMutex);
    m_records[device].LoginHandle = handle;
}

// Returns a copy of the simulated device as it is now. Changing the copy has no effect on the
// fleet, and an unknown id makes at() throw.
devsim::Device PlaybackFixture::Sim(int device) const
{
    devsim::Device d;
    devsim::Fleet::instance().device(m_simIds.at(device), &d);
    return d;
}

void PlaybackFixture::Callback(int category, int code, int p1, int p2, int p3, intptr_t data, intptr_t p4, intptr_t p5,
                               void *user)
{
    auto *self = static_cast<PlaybackFixture *>(user);
    // Held until the end, so whoever sees an event in m_events also finds the record or text that
    // came with it.
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_events.push_back({category, code, p1, p2, p3, data, p4, p5});
    // A search that fails reports p3 below 0. That event is kept for WaitEvent, but nothing is
    // added to the found records.
    if (category == 1 && code == 12 && data && p3 >= 0) {
        Halvo_RecordInfo r;
        std::memcpy(&r, reinterpret_cast<const void *>(data), sizeof r);
        self->m_found.emplace_back(p1, r);
    } else if (category == 3) {
        // The texts live only during the call.
        if (data)
            self->m_texts.push_back({{category, code}, reinterpret_cast<const char *>(data)});
        // An event (3,10) with both pointers set gives two texts, one under (3,10) and one under
        // (3,1010).
        if (p4 && (code == 10 || code == 11))
            self->m_texts.push_back({{category, code + 1000}, reinterpret_cast<const char *>(p4)});
    }
}

// Polls the stored events from the oldest on, so one that arrived before the call matches too;
// call ClearEvents first to wait for a new one. The match runs under m_mutex and must not call
// Events, Records or Texts, which take the same lock. Null means the time ran out.
std::unique_ptr<ClientEvent> PlaybackFixture::WaitEvent(const std::function<bool(const ClientEvent &)> &match,
                                                        int timeoutMs)
{
    std::unique_ptr<ClientEvent> found;
    torvin::player::test::waitFor(
        [&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const ClientEvent &e : m_events)
                if (match(e)) {
                    found = std::make_unique<ClientEvent>(e);
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

std::vector<ClientEvent> PlaybackFixture::Events(int category, int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<ClientEvent> out;
    for (const ClientEvent &e : m_events)
        if (e.category == category && e.code == code)
            out.push_back(e);
    return out;
}

// Selects by the event's p1 and not by the record's DeviceID, which leaves that field for a test
// to check.
std::vector<Halvo_RecordInfo> PlaybackFixture::Records(int device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Halvo_RecordInfo> out;
    for (const auto &f : m_found)
        if (f.first == device)
            out.push_back(f.second);
    return out;
}

std::vector<std::string> PlaybackFixture::Texts(int category, int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    for (const auto &t : m_texts)
        if (t.first == std::make_pair(category, code))
            out.push_back(t.second);
    return out;
}

void PlaybackFixture::ClearEvents()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
    m_found.clear();
    m_texts.clear();
}

std::unique_ptr<QWidget> PlaybackFixture::MakeWindow()
{
    auto window = std::make_unique<QWidget>();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(20, 90, 40));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->resize(640, 360);
    window->show();
    return window;
}

double PlaybackFixture::MeasureUntilNear(const std::function<double()> &measure, double expected, double tolerance,
                                         int windowMs, int deadlineMs)
{
    QElapsedTimer t;
    t.start();
    // Measures at least once, and again only if another window ends before the deadline. With 2000
    // and 15000 ms the last one starts before 13 s; with both values equal there is exactly one.
    double value = measure();
    while (!RateShows(value, expected, tolerance) && t.elapsed() + windowMs < deadlineMs)
        value = measure();
    return value;
}

bool PlaybackFixture::RateShows(double rate, double expected, double tolerance)
{
    // For expected 2.0 and tolerance 0.6 this accepts 1.4 to 2.6. The other branch accepts
    // anything above 0 up to 2.6.
    if (torvin::test::kKeepsRealTime || expected == 0.0)
        return std::abs(rate - expected) <= tolerance;
    return rate > 0.0 && rate <= expected + tolerance;
}

void PlaybackFixture::ExpectRate(double rate, double expected, double tolerance, const std::string &what)
{
    // Expected 0 is tested first, so a held picture gets the strict check without asking
    // realTimeChecked.
    if (expected == 0.0 || torvin::test::realTimeChecked(("the rate of " + what).c_str())) {
        EXPECT_NEAR(rate, expected, tolerance) << what;
        return;
    }
    EXPECT_GT(rate, 0.0) << what << ": plays";
    EXPECT_LE(rate, expected + tolerance) << what << ": no faster than its speed";
}
