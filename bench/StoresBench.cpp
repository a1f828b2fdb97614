// Adding 1000 devices through the data center (duplicate checks, insert,
// select-back, login queueing; the ping answered by a stand-in) and loading
// them back when the library starts again and the user logs in. Both are
// reported as time per device.

#include "HalvoClient.h"
#include "IPinger.h"
#include "api/CDataCenter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The labels of both benchmarks spell this number out, so they have to change with it.
constexpr int kDevices = 1000;

struct AlwaysAnswers : IPinger
{
    bool ping(const QString &, int) override { return true; }
};

// Logs the user in and blocks until that user's load has completed. The wait polls in steps of
// about 200 µs, which spread over 1000 devices is roughly 0.2 µs each in the timed load.
void Login(const char *name)
{
    Halvo_UserInfo login;
    std::memset(&login, 0, sizeof login);
    std::strncpy(login.Name, name, sizeof login.Name - 1);
    CDataCenter *dc = CDataCenter::Instance();
    dc->SetLoginUser(login);
    QDir().mkpath(dc->UserFolder());
    // Read before StartLoad: a load that finished before the count was taken would leave the loop
    // waiting for a change that had already happened.
    const int before = dc->CompletedLoads();
    dc->StartLoad();
    while (dc->CompletedLoads() == before)
        QThread::usleep(200);
}

Halvo_DeviceInfo Device(int i)
{
    Halvo_DeviceInfo d;
    std::memset(&d, 0, sizeof d);
    std::snprintf(d.Name, sizeof d.Name, "camera %d", i);
    std::snprintf(d.Address, sizeof d.Address, "127.0.%d.%d", i / 250, i % 250 + 1);
    std::strcpy(d.UserName, "admin");
    std::strcpy(d.Password, "secret");
    d.Port = 34567;
    d.DeviceType = HalvoDevice_IPC;
    return d;
}

void BM_AddDevices(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        Halvo_Client_Init(0, nullptr, nullptr, HalvoClientType_Torvin);
        // A new name each round (add0, add1), so a round does not log in as the user who was
        // already given these devices. The clock starts after the login, which keeps start and
        // load out of the figure.
        Login(("add" + std::to_string(round++)).c_str());
        CDataCenter *dc = CDataCenter::Instance();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDevices; ++i) {
            Halvo_DeviceInfo d = Device(i);
            if (dc->AddDevice(&d, 1) <= 0)
                state.SkipWithError("add failed");
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Two seconds for the whole loop would be reported as 2000 µs.
        state.SetIterationTime(seconds / kDevices);
        Halvo_Client_UnInit();
    }
    state.SetLabel("per device, 1000 devices");
}

// Fills the user "load" once, untimed, and shuts the library down, so that each iteration has to
// bring the devices back through a new login. Only that login is timed, not the library's init and
// shutdown.
void BM_LoadDevicesAtStart(benchmark::State &state)
{
    Halvo_Client_Init(0, nullptr, nullptr, HalvoClientType_Torvin);
    Login("load");
    for (int i = 0; i < kDevices; ++i) {
        Halvo_DeviceInfo d = Device(i);
        CDataCenter::Instance()->AddDevice(&d, 1);
    }
    Halvo_Client_UnInit();
    for (auto _ : state) {
        Halvo_Client_Init(0, nullptr, nullptr, HalvoClientType_Torvin);
        const auto start = std::chrono::steady_clock::now();
        Login("load");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Checked after the clock has stopped; a load that lost devices would otherwise pass for a
        // fast one.
        if (CDataCenter::Instance()->GetDeviceCount() != kDevices)
            state.SkipWithError("devices missing after the load");
        state.SetIterationTime(seconds / kDevices);
        Halvo_Client_UnInit();
    }
    state.SetLabel("per device, whole start-up load of 1000 devices");
}

BENCHMARK(BM_AddDevices)->UseManualTime()->Iterations(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadDevicesAtStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before any benchmark starts the library, so the stores land in a directory that is
    // removed when main returns.
    qputenv("TORVIN_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    installPinger(std::make_shared<AlwaysAnswers>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
