/*
 * Measures a device tree manager filled with 1,000 devices in 10 groups under three loads: every
 * device logging in, lookups by device id, and a flood of 30,000 alarms followed by a clear. A
 * made-up fleet holds the device records and answers the manager's queries through callbacks, so
 * no real device or database takes part. Each benchmark builds its fleet first and then a manager
 * loaded from it; the fleet has to outlive that manager, because the callbacks read the fleet's
 * map.
 */
#include "CModelManager.h"
#include "FixedText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <QMap>

namespace {

constexpr int DeviceCount = 1000;
constexpr int GroupCount = 10;

struct Fleet
{
    QMap<int, Halvo_DeviceInfo> devices;

    Fleet()
    {
        for (int i = 1; i <= DeviceCount; ++i) {
            Halvo_DeviceInfo d{};
            d.ID = i;
            // Group ids run 0 to 9, 100 devices each: device 10 falls in group 0, device 11 in
            // group 1.
            d.GroupID = i % GroupCount;
            FixedText::write(d.Name, QStringLiteral("Device %1").arg(i));
            FixedText::write(d.Address, QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1));
            d.DeviceType = 1;
            d.AnalogChan = 8;
            d.DigitalChan = 8;
            devices[i] = d;
        }
    }
    DeviceModelServices services()
    {
        DeviceModelServices s;
        // Captures this, so the Fleet must not be moved or destroyed while a manager holds these
        // services. An unknown id returns -2 and leaves out untouched.
        s.getDeviceInfo = [this](long id, Halvo_DeviceInfo *out) {
            auto it = devices.constFind(int(id));
            if (it == devices.constEnd())
                return -2;
            *out = *it;
            return 1;
        };
        s.getGroupInfo = [](long id, Halvo_DeviceGroupInfo *out) {
            out->ID = int(id);
            return 1;
        };
        s.maxAlarmInfoNum = [] { return 30000; };
        return s;
    }
};

std::unique_ptr<CModelManager> loadedManager(Fleet &fleet)
{
    auto mm = std::make_unique<CModelManager>(fleet.services());
    // Groups go in before the devices that name them; the ids match i % GroupCount in Fleet.
    for (int g = 0; g < GroupCount; ++g) {
        Halvo_DeviceGroupInfo group{};
        group.ID = g;
        FixedText::write(group.Name, QStringLiteral("Group %1").arg(g));
        mm->onGroupAdded(group);
    }
    for (const Halvo_DeviceInfo &d : fleet.devices)
        mm->onDeviceAdded(d);
    return mm;
}

// Each device reports its login: connected, online, its channel names.
void BM_ThousandDevicesLogIn(benchmark::State &state)
{
    Fleet fleet;
    qint64 events = 0;
    qint64 worstNs = 0;
    qint64 totalNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mm = loadedManager(fleet);
        state.ResumeTiming();
        for (int i = 1; i <= DeviceCount; ++i) {
            QElapsedTimer t;
            t.start();
            mm->onDeviceConnected(i);
            mm->onDeviceStatusChanged(i, 1);
            auto *names = new char[CModelManager::ChannelNameBufferSize]();
            mm->onUpdateChannelName(i, names, 1);
            // Covers all three calls and the buffer allocation, so the worst figure is per device,
            // not per event.
            const qint64 ns = t.nsecsElapsed();
            worstNs = std::max(worstNs, ns);
            totalNs += ns;
            events += 3;
        }
        state.PauseTiming();
        mm.reset();
        state.ResumeTiming();
    }
    // A plain value, already divided by the summed per-device times, which leave out building and
    // destroying the manager.
    state.counters["events_per_s"] = benchmark::Counter(double(events) / (double(totalNs) / 1e9));
    state.counters["worst_device_ms"] = double(worstNs) / 1e6;
}
BENCHMARK(BM_ThousandDevicesLogIn)->Unit(benchmark::kMillisecond)->Iterations(3);

// The row walk the index replaces: every device row of every group.
QStandardItem *scanFind(QStandardItemModel *model, long id)
{
    for (int g = 0; g < model->rowCount(); ++g) {
        QStandardItem *group = model->item(g);
        for (int r = 0; r < group->rowCount(); ++r)
            if (group->child(r)->data(DeviceRole::Id).toInt() == id)
                return group->child(r);
    }
    return nullptr;
}

void BM_FindDevice(benchmark::State &state)
{
    Fleet fleet;
    auto mm = loadedManager(fleet);
    const bool indexed = state.range(0) == 1;
    long id = 1;
    for (auto _ : state) {
        QStandardItem *item = indexed ? mm->findItem(0, id) : scanFind(mm->getModel(0), id);
        benchmark::DoNotOptimize(item);
        // Cycles through ids 1 to 1000: after 1000, 1000 % 1000 + 1 gives 1 again.
        id = id % DeviceCount + 1;
    }
    state.SetLabel(indexed ? "id index" : "row walk (baseline)");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindDevice)->Arg(0)->Arg(1);

void BM_ThirtyThousandAlarms(benchmark::State &state)
{
    Fleet fleet;
    auto mm = loadedManager(fleet);
    Halvo_LogInfo alarm{};
    alarm.LogType = 1;
    alarm.SubLogType = 2;
    alarm.Year = 2026;
    alarm.Month = 12;
    alarm.Day = 21;
    double clearMs = 0;
    for (auto _ : state) {
        for (int i = 0; i < 30000; ++i) {
            // Spreads the alarms evenly, 30 to each device.
            alarm.DeviceID = i % DeviceCount + 1;
            mm->onAlarmInfo(alarm);
        }
        QElapsedTimer t;
        t.start();
        // Empties the list before the next iteration; its time also counts in alarms_per_s, while
        // clear_ms keeps the last iteration's value.
        mm->onClearList();
        clearMs = double(t.nsecsElapsed()) / 1e6;
    }
    state.counters["alarms_per_s"] =
        benchmark::Counter(double(state.iterations()) * 30000, benchmark::Counter::kIsRate);
    state.counters["clear_ms"] = clearMs;
}
BENCHMARK(BM_ThirtyThousandAlarms)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TORVIN_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
