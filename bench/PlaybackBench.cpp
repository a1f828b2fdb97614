// Playback of a simulated recorder's files through the client library, with
// a live open of the same channel in the same run as the baseline:
//   BM_LiveOpenToFirstPicture       Halvo_Client_StartPreview to the first
//                                   decoded picture of the window
//   BM_PlaybackToFirstPicture       Halvo_Client_PlaybackByFile of a device file
//                                   to its first decoded picture (ratio to live)
//   BM_DeviceSeekToPicture          Halvo_Client_SeekPlayback to the first
//                                   picture within a second of the new time
//   BM_LocalSeekToPicture           the same for a downloaded local file
//   BM_BareSeekDecode               the least a seek costs: bare libavcodec
//                                   decoding from the key frame before a
//                                   target frame of the clip to that frame
// Times are per iteration (manual time); ratio_to_live divides by the live
// open's mean measured before, ratio_to_bare_seek by the bare seek's.
#include "DecodeBenchSupport.h"

#include "DevSimFleet.h"
#include "FixedText.h"
#include "HalvoClient.h"
#include "Ostrel.h"
#include "PlayerTestSupport.h"
#include "api/CDataCenter.h"
#include "connectors/ISocketInterFace.h"
#include "media/LiveDevices.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTime>
#include <QWidget>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

using torvin::player::test::waitFor;

namespace {

constexpr int kDevice = 5;
constexpr int kLiveWindow = 0;
constexpr int kDeviceWindow = 256;
constexpr int kLocalWindow = 257;
constexpr int kFileSeconds = 60;

struct Bench
{
    QTemporaryDir home;
    Halvo_DeviceInfo record{};
    std::unique_ptr<QWidget> windows[3];
    Halvo_RecordInfo deviceFile{};
    Halvo_RecordInfo localFile{};
    std::mutex mutex;
    std::string downloaded;
    std::atomic<bool> downloadEnded{false};
    double liveMeanSeconds = 0;
};

Bench *g_bench = nullptr;

void OnEvent(int category, int code, int p3, intptr_t p4)
{
    if (category != 3)
        return;
    if (code == 10 && p4) {
        std::lock_guard<std::mutex> lock(g_bench->mutex);
        g_bench->downloaded = reinterpret_cast<const char *>(p4);
    }
    if (code == 12 && p3 == -2)
        g_bench->downloadEnded = true;
}

void Callback(int category, int code, int, int, int p3, intptr_t, intptr_t p4, intptr_t, void *)
{
    OnEvent(category, code, p3, p4);
}

bool SetUpBench()
{
    auto *b = new Bench;
    g_bench = b;
    qputenv("TORVIN_HOME", b->home.path().toUtf8());
    devsim::Device nvr;
    nvr.name = "BenchNvr";
    nvr.hostName = "BenchNvr";
    nvr.kind = devsim::KindNvr;
    nvr.address = "127.0.0.95";
    nvr.analog = 2;
    nvr.users = {{"admin", "pw", false, 0}};
    nvr.serial = "SN95";
    nvr.mac = "00:12:41:00:00:95";
    nvr.recordFileSeconds = kFileSeconds;
    devsim::Fleet::instance().setDevices({nvr});
    devsim::Fleet::instance().setTimeScale(1.0);
    std::memset(&b->record, 0, sizeof b->record);
    b->record.ID = kDevice;
    FixedText::write(b->record.Name, "BenchNvr");
    FixedText::write(b->record.Address, "127.0.0.95");
    FixedText::write(b->record.UserName, "admin");
    FixedText::write(b->record.Password, "pw");
    b->record.Port = 34567;
    b->record.AnalogChan = 2;
    b->record.DeviceType = HalvoDevice_NVR;
    b->record.Vendor = HalvoVendor_Korvel;
    LiveDevices::SetSource({[](int id, Halvo_DeviceInfo &out) {
                                if (id != kDevice)
                                    return false;
                                out = g_bench->record;
                                return true;
                            },
                            {},
                            [] { return std::vector<int>{kDevice}; }});
    Halvo_Client_Init(0, &Callback, nullptr, HalvoClientType_Torvin);
    Halvo_DeviceInfo copy = b->record;
    const int handle = GetSocketInterFace(0, 0)->ConnectDevice(copy, &copy);
    if (handle <= 0)
        return false;
    b->record.LoginHandle = handle;
    CDataCenter::Instance()->SetDeviceLoginStatus(kDevice, 2);
    const int numbers[3] = {kLiveWindow, kDeviceWindow, kLocalWindow};
    for (int i = 0; i < 3; ++i) {
        b->windows[i] = std::make_unique<QWidget>();
        b->windows[i]->resize(640, 360);
        b->windows[i]->show();
        Halvo_Client_CreatePlayWindow(numbers[i], intptr_t(b->windows[i]->winId()), i == 0 ? 0 : 1);
    }
    devsim::Device d;
    devsim::Fleet::instance().device(devsim::Fleet::instance().findByAddress("127.0.0.95", 34567), &d);
    const qint64 begin = QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)).toSecsSinceEpoch();
    const auto f = d.recordFiles(0, begin, begin + kFileSeconds, 0).at(0);
    Halvo_RecordInfo &r = b->deviceFile;
    std::memset(&r, 0, sizeof r);
    r.DeviceID = kDevice;
    r.IsDeviceFile = 1;
    r.Source[0] = f.kind;
    r.Source[2] = f.sizeKB;
    FixedText::write(r.FileName, f.name);
    r.StartTime = f.begin;
    r.EndTime = f.end;
    Halvo_Client_SetDownloadPath(b->home.path().toUtf8().constData());
    Halvo_Client_StartDownloadRecordFile(&r, nullptr, nullptr);
    if (!waitFor([] { return g_bench->downloadEnded.load(); }, 60000))
        return false;
    b->localFile = r;
    b->localFile.IsDeviceFile = 0;
    FixedText::write(b->localFile.FileName, QByteArray::fromStdString(b->downloaded));
    return true;
}

Bench &B()
{
    static const bool ready = SetUpBench();
    (void)ready;
    return *g_bench;
}

bool FirstPicture(int window)
{
    return waitFor([window] { return Ostrel_GetPlayedFrames(window) > 0; }, 10000);
}

void BM_LiveOpenToFirstPicture(benchmark::State &state)
{
    Bench &b = B();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Halvo_Client_StartPreview(kDevice, kLiveWindow, 0, 0, 0);
        if (!FirstPicture(kLiveWindow))
            state.SkipWithError("no live picture");
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        Halvo_Client_StopPreviewByWnd(kLiveWindow);
        waitFor([] { return false; }, 300);
    }
    b.liveMeanSeconds = total / double(state.iterations());
}

void BM_PlaybackToFirstPicture(benchmark::State &state)
{
    Bench &b = B();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Halvo_Client_PlaybackByFile(kDeviceWindow, &b.deviceFile, 1, 0, 0, nullptr, nullptr);
        if (!FirstPicture(kDeviceWindow))
            state.SkipWithError("no playback picture");
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        Halvo_Client_StopPlayback(kDeviceWindow);
        waitFor([] { return false; }, 300);
    }
    if (b.liveMeanSeconds > 0)
        state.counters["ratio_to_live"] = total / double(state.iterations()) / b.liveMeanSeconds;
}

// Mean seconds of the bare seek, measured first.
double g_bareSeekSeconds = 0;

// A fresh decoder decodes from the key frame before the target (the clips
// have one a second) to the target frame, for targets at 20 % and 80 %.
void BM_BareSeekDecode(benchmark::State &state)
{
    const std::vector<QByteArray> &units = torvin::bench::clipUnits(false);
    constexpr size_t KeyEvery = 25;
    double total = 0;
    size_t permille = 200;
    for (auto _ : state) {
        permille = permille == 200 ? 800 : 200;
        const size_t target = units.size() * permille / 1000;
        const std::vector<QByteArray> run(units.begin() + long(target - target % KeyEvery),
                                          units.begin() + long(target) + 1);
        QElapsedTimer t;
        t.start();
        torvin::bench::decodeBare(run);
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_bareSeekSeconds = total / double(state.iterations());
}

// Seeks between two positions of a playing file; done when the window shows a
// picture within a second of the new time.
template <typename Shown>
void SeekLoop(benchmark::State &state, int window, int64_t spanSeconds, int64_t base, Shown shown)
{
    Bench &b = B();
    double total = 0;
    int position = 200;
    for (auto _ : state) {
        position = position == 200 ? 800 : 200;
        const int64_t target = base + spanSeconds * position / 1000;
        QElapsedTimer t;
        t.start();
        Halvo_Client_SeekPlayback(window, position);
        if (!waitFor([&] { return std::llabs(shown() - target) <= 1; }, 10000))
            state.SkipWithError("the seek never showed its time");
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (b.liveMeanSeconds > 0)
        state.counters["ratio_to_live"] = total / double(state.iterations()) / b.liveMeanSeconds;
    if (g_bareSeekSeconds > 0)
        state.counters["ratio_to_bare_seek"] = total / double(state.iterations()) / g_bareSeekSeconds;
}

void BM_DeviceSeekToPicture(benchmark::State &state)
{
    Bench &b = B();
    Halvo_Client_PlaybackByFile(kDeviceWindow, &b.deviceFile, 1, 0, 0, nullptr, nullptr);
    FirstPicture(kDeviceWindow);
    SeekLoop(state, kDeviceWindow, b.deviceFile.EndTime - b.deviceFile.StartTime, b.deviceFile.StartTime,
             [] { return int64_t(Ostrel_GetPlayedTime(kDeviceWindow)); });
    Halvo_Client_StopPlayback(kDeviceWindow);
}

void BM_LocalSeekToPicture(benchmark::State &state)
{
    Bench &b = B();
    Halvo_Client_PlaybackByFile(kLocalWindow, &b.localFile, 1, 0, 0, nullptr, nullptr);
    FirstPicture(kLocalWindow);
    // A downloaded stream has no frame times: its played time counts from its start.
    SeekLoop(state, kLocalWindow, kFileSeconds, 0, [] { return int64_t(Ostrel_GetPlayedTimeMs(kLocalWindow) / 1000); });
    Halvo_Client_StopPlayback(kLocalWindow);
}

} // namespace

BENCHMARK(BM_LiveOpenToFirstPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_PlaybackToFirstPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_BareSeekDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_DeviceSeekToPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_LocalSeekToPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

int main(int argc, char **argv)
{
    // The simulated devices serve the clips of the application folder.
    if (qEnvironmentVariableIsEmpty("TORVIN_APP_DIR"))
        qputenv("TORVIN_APP_DIR", TORVIN_BENCH_APP_DIR);
    const int r = torvin::bench::runGuiBenchmarks(argc, argv);
    Halvo_Client_UnInit();
    LiveDevices::SetSource({});
    return r;
}
