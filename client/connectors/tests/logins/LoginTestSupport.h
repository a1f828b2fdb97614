#pragma once

#include "DefaultUser.h"
#include "DevSimFleet.h"
#include "FixedText.h"
#include "HalvoClient.h"
#include "IPinger.h"
#include "api/CAppThread.h"
#include "api/CDataCenter.h"
#include "api/CLogicMdl.h"
#include "api/CMessageCenter.h"
#include "connectors/CLoginDeviceMdl.h"
#include "connectors/HostNetwork.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace logintest {

using namespace std::chrono_literals;

// Answers pings from a set of answering hosts and remembers every question;
// nothing reaches the network.
class TablePinger : public IPinger
{
public:
    bool ping(const QString &host, int timeoutMs) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        asked.push_back({host, timeoutMs});
        return all || answering.contains(host);
    }
    struct Ask
    {
        QString host;
        int timeoutMs;
    };
    std::vector<Ask> Asked()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return asked;
    }
    void Answer(const QSet<QString> &hosts, bool everyone = false)
    {
        std::lock_guard<std::mutex> lock(mutex);
        answering = hosts;
        all = everyone;
    }

private:
    std::mutex mutex;
    std::vector<Ask> asked;
    QSet<QString> answering;
    bool all = true;
};

// Client events and the notifications that the modules send towards the
// application, collected from any thread.
class Recorder
{
public:
    struct Event
    {
        int category, code, a1, a2, a3;
        std::chrono::steady_clock::time_point at;
    };
    struct Note
    {
        int code, deviceId, p1, p2, p3, value1;
    };

    static void Callback(int category, int code, int a1, int a2, int a3, intptr_t, intptr_t, intptr_t, void *user)
    {
        auto *self = static_cast<Recorder *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back({category, code, a1, a2, a3, std::chrono::steady_clock::now()});
        self->m_changed.notify_all();
    }
    // Installed as the router's application exit: records, then hands the
    // result on to the inbox as the dispatch thread's own exit does.
    static void Tap(const TaskEnvelope &e, void *user)
    {
        auto *self = static_cast<Recorder *>(user);
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            const TaskRecord &t = e.Task;
            if (t.Kind == TaskKind_Notify)
                self->m_notes.push_back({t.Code, t.DeviceId, t.Param1, t.Param2, t.Param3, t.Value1});
            self->m_changed.notify_all();
        }
        if (CMessageCenter *center = CMessageCenter::Existing())
            center->PushResult(e.Task);
    }

    int CountEvents(const std::function<bool(const Event &)> &match)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const Event &e : m_events)
            n += match(e) ? 1 : 0;
        return n;
    }
    // When the matching events arrived, in order.
    std::vector<std::chrono::steady_clock::time_point> Times(const std::function<bool(const Event &)> &match)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::chrono::steady_clock::time_point> times;
        for (const Event &e : m_events)
            if (match(e))
                times.push_back(e.at);
        return times;
    }
    bool WaitEvents(const std::function<bool(const Event &)> &match, int atLeast = 1,
                    std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            int n = 0;
            for (const Event &e : m_events)
                n += match(e) ? 1 : 0;
            return n >= atLeast;
        });
    }
    bool WaitNote(const std::function<bool(const Note &)> &match, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            for (const Note &n : m_notes)
                if (match(n))
                    return true;
            return false;
        });
    }
    // Login attempts of a device that ended with the given LoginResult
    // (any result when all is set).
    std::function<bool(const Event &)> LoginEnded(int deviceId, int result, bool any = false)
    {
        return [=](const Event &e) {
            return e.category == 1 && e.code == 3 && e.a1 == deviceId && (any || e.a3 == result);
        };
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    std::vector<Note> m_notes;
};

// A device of the maker in the simulated fleet.
inline devsim::Device SimDevice(const QString &address, const QString &password = QStringLiteral("pw"))
{
    devsim::Device d;
    d.name = QStringLiteral("sim ") + address;
    d.vendor = 0;
    d.kind = devsim::KindIpc;
    d.address = address;
    d.port = 34567;
    d.analog = 2;
    d.alarmIn = 1;
    d.alarmOut = 1;
    // Its own superuser and the account of the client's default user name,
    // which an address change without login uses.
    d.users = {{QStringLiteral("admin"), password, false, 0},
               {QString::fromLatin1(DefaultUser::kName), password, false, 0}};
    const QString last = address.section(QLatin1Char('.'), 2, 3).remove(QLatin1Char('.'));
    // One serial, as the maker's devices have: the search announces the cloud
    // serial that a login reports, so a device's key still names it after
    // its login.
    d.cloudSerial = QStringLiteral("CLOUD") + last;
    d.serial = d.cloudSerial;
    d.uuid = QStringLiteral("UUID-") + last;
    d.mac = QStringLiteral("00:12:41:00:%1:%2")
                .arg(address.section(QLatin1Char('.'), 2, 2).toInt() % 100, 2, 10, QLatin1Char('0'))
                .arg(address.section(QLatin1Char('.'), 3, 3).toInt() % 100, 2, 10, QLatin1Char('0'));
    return d;
}

// Stores what a network search would have found of the simulated device at
// its address; returns the device key it is stored under.
inline QByteArray StoreSearchEntry(const devsim::Device &sim, Halvo_LanDeviceInfo &entry)
{
    std::memset(&entry, 0, sizeof entry);
    FixedText::write(entry.IP, sim.address);
    FixedText::write(entry.SerialNo, sim.serial);
    FixedText::write(entry.MAC, sim.mac);
    entry.TcpPort = sim.port;
    const QByteArray key = (sim.serial + "_" + sim.mac).toLatin1();
    CDataCenter::Instance()->UpdateLanDevice(key.constData(), &entry);
    return key;
}

// The library started against a fleet, with pings and interfaces of the
// test, a short relogin turn, and the superuser logged in with its data
// loaded.
class LibraryFixture : public ::testing::Test
{
protected:
    void StartLibrary(const QList<devsim::Device> &fleet)
    {
        devsim::Fleet::instance().setDevices(fleet);
        m_previousPinger = installPinger(pinger);
        HostNetwork::SetLister([] {
            HostNetwork::Interface i;
            i.up = true;
            i.mac = QStringLiteral("02:00:00:00:00:20");
            i.ipv4 = {{QStringLiteral("127.0.5.20"), QStringLiteral("255.255.255.0")}};
            return QList<HostNetwork::Interface>{i};
        });
        CLoginDeviceMdl::SetTurnMs(5);
        ASSERT_EQ(Halvo_Client_Init(0, &Recorder::Callback, &recorder, HalvoClientType_Torvin), 0);
        Router()->SetAppCallback(&Recorder::Tap, &recorder);
        const int loads = CDataCenter::Instance()->CompletedLoads();
        ASSERT_EQ(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 1);
        WaitLoad(loads);
    }
    static void WaitLoad(int loadsBefore)
    {
        for (int i = 0; i < 1000 && CDataCenter::Instance()->CompletedLoads() == loadsBefore; ++i)
            std::this_thread::sleep_for(5ms);
        ASSERT_GT(CDataCenter::Instance()->CompletedLoads(), loadsBefore) << "the user's data was not loaded";
    }
    void TearDown() override
    {
        CDataCenter::SetDeviceCloser(nullptr);
        Halvo_Client_UnInit();
        CLoginDeviceMdl::SetTurnMs(-1);
        HostNetwork::SetLister(nullptr);
        installPinger(m_previousPinger);
    }

    // A removal's close of the device's windows ends with the logout
    // notification, as the live-view handle's does.
    static void LogOutOnClose()
    {
        CDataCenter::SetDeviceCloser([](int id) {
            TaskRecord logout = TaskRecord::zeroed();
            logout.Code = TaskCode::LogoutDevice;
            logout.Kind = TaskKind_Notify;
            logout.DeviceId = id;
            logout.Value1 = -1;
            CAppThread::PostTask(logout);
        });
    }
    static Halvo_DeviceInfo DeviceInfo(int deviceId)
    {
        Halvo_DeviceInfo d;
        std::memset(&d, 0, sizeof d);
        EXPECT_EQ(Halvo_Client_GetDeviceInfo(deviceId, &d), 1) << "device " << deviceId;
        return d;
    }

    static CLogicMdl *Router() { return CMessageCenter::Instance()->GetLogicMdl(); }
    static CLoginDeviceMdl *Module() { return Router()->LoginDeviceMdl(); }

    int AddByAddress(const char *address, const char *password = "pw")
    {
        return Halvo_Client_AddDeviceByIP(address, 34567, "admin", password, HalvoVendor_Korvel, address, 0, 0,
                                          HalvoDevice_IPC, 1);
    }
    static int Status(int deviceId) { return CDataCenter::Instance()->GetDeviceLoginStatus(deviceId); }
    static bool WaitStatus(int deviceId, int status, std::chrono::milliseconds timeout = 10s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (Status(deviceId) == status)
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return Status(deviceId) == status;
    }

    std::shared_ptr<TablePinger> pinger = std::make_shared<TablePinger>();
    Recorder recorder;

private:
    std::shared_ptr<IPinger> m_previousPinger;
};

} // namespace logintest
