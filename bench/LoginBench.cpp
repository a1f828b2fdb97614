// Time from a user's login until the devices of the user's list are online,
// against the simulated fleet: N devices of the maker, every tenth refusing
// the client's password. The load's link check queues every device, the
// relogin worker logs first logins in up to 16 at once without a turn's
// pause and keeps the turn (100 ms) for retries. Reported per device that
// came online; the anchor is the login path one device after the other with
// the turn's pause at 0, and "vs_serial_pause_free" is each run's time as a
// ratio to the anchor of the same size, measured in the same run.

#include "DefaultUser.h"
#include "DevSimFleet.h"
#include "HalvoClient.h"
#include "IPinger.h"
#include "api/CDataCenter.h"
#include "connectors/CLoginDeviceMdl.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>

namespace {

struct AlwaysAnswers : IPinger
{
    bool ping(const QString &, int) override { return true; }
};

std::atomic<int> g_online{0};
// Seconds of the one-after-the-other, pause-free run, by fleet size.
std::map<int, double> g_anchor;

void OnEvent(int category, int code, int, int, int result, intptr_t, intptr_t, intptr_t, void *)
{
    if (category == 1 && code == 3 && result == 1)
        g_online.fetch_add(1);
}

QString Address(int i)
{
    return QStringLiteral("127.0.%1.%2").arg(i / 250 + 1).arg(i % 250 + 1);
}

QList<devsim::Device> Fleet(int n)
{
    QList<devsim::Device> fleet;
    for (int i = 0; i < n; ++i) {
        devsim::Device d;
        d.name = QStringLiteral("cam %1").arg(i);
        d.address = Address(i);
        d.analog = 1;
        d.users = {{QStringLiteral("admin"), QStringLiteral("pw"), false, 0}};
        d.serial = QStringLiteral("SN%1").arg(i);
        d.mac = QStringLiteral("00:12:41:00:%1:%2")
                    .arg(i / 256, 2, 16, QLatin1Char('0'))
                    .arg(i % 256, 2, 16, QLatin1Char('0'));
        if (i % 10 == 9)
            d.faults.refuseLogin = -11301; // wrong password: refused for good
        fleet << d;
    }
    return fleet;
}

bool WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// The user "bench<n>" with n devices in its list, made once.
void PrepareUser(int n)
{
    const QByteArray user = "bench" + QByteArray::number(n);
    Halvo_Client_Init(0, nullptr, nullptr, HalvoClientType_Torvin);
    // Only the first-run user adds users.
    const int before = CDataCenter::Instance()->CompletedLoads();
    Halvo_Client_UserLogin(DefaultUser::kName, "admin", 0, nullptr);
    WaitFor([before] { return CDataCenter::Instance()->CompletedLoads() > before; }, 10000);
    Halvo_Client_AddUser(user.constData(), "pw", 0xFFFF);
    const int loads = CDataCenter::Instance()->CompletedLoads();
    Halvo_Client_UserLogin(user.constData(), "pw", 0, nullptr);
    WaitFor([loads] { return CDataCenter::Instance()->CompletedLoads() > loads; }, 10000);
    for (int i = 0; i < n; ++i) {
        const QByteArray address = Address(i).toLatin1();
        Halvo_Client_AddDeviceByIP(address.constData(), 34567, "admin", "pw", 0, address.constData(), 0, 0, 2, 1);
    }
    Halvo_Client_UnInit();
}

void BM_DevicesOnlineAfterLogin(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int turnMs = int(state.range(1));
    const int parallel = int(state.range(2));
    const int accepting = n - n / 10;
    devsim::Fleet::instance().setDevices(Fleet(n));
    PrepareUser(n);
    const QByteArray user = "bench" + QByteArray::number(n);
    CLoginDeviceMdl::SetTurnMs(turnMs);
    CLoginDeviceMdl::SetParallelLogins(parallel);
    double seconds = 0;
    for (auto _ : state) {
        g_online.store(0);
        Halvo_Client_Init(0, &OnEvent, nullptr, HalvoClientType_Torvin);
        // Log in as someone else first, so the bench user's login loads its list.
        Halvo_Client_UserLogin(DefaultUser::kName, "admin", 0, nullptr);
        const auto start = std::chrono::steady_clock::now();
        Halvo_Client_UserLogin(user.constData(), "pw", 0, nullptr);
        if (!WaitFor([&] { return g_online.load() >= accepting; }, 30000 + 150 * n))
            state.SkipWithError("not every accepting device came online");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds / accepting);
        state.counters["online"] = g_online.load();
        state.counters["total_s"] = seconds;
        Halvo_Client_UnInit();
    }
    CLoginDeviceMdl::SetTurnMs(-1);
    CLoginDeviceMdl::SetParallelLogins(0);
    if (parallel == 1 && turnMs == 0)
        g_anchor[n] = seconds;
    else if (g_anchor.count(n) && g_anchor[n] > 0)
        state.counters["vs_serial_pause_free"] = seconds / g_anchor[n];
    state.SetLabel(QStringLiteral("per device online, %1 devices, %2 refusing, turn %3 ms, %4 at once")
                       .arg(n)
                       .arg(n / 10)
                       .arg(turnMs)
                       .arg(parallel)
                       .toStdString());
}

// The anchors (one at a time, no pause) run first.
BENCHMARK(BM_DevicesOnlineAfterLogin)
    ->Args({100, 0, 1})
    ->Args({1000, 0, 1})
    ->Args({100, 100, 16})
    ->Args({1000, 100, 16})
    ->Args({1000, 0, 16})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("TORVIN_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    installPinger(std::make_shared<AlwaysAnswers>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
