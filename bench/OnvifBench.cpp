// Time from a login to the first decoded picture: the simulated ONVIF camera
// through the ONVIF library (SOAP login and reads, GetStreamUri, RTSP over
// TCP with the device account) against the maker's simulated camera through its SDK (in-process
// login, private stream), in the same run, on the same clip (main stream,
// H.264 1280 x 720). Counters: the median milliseconds of each and their ratio.
#include "DevSimFleet.h"
#include "OnvifCameraFleet.h"
#include "OnvifClient.h"
#include "Pardix.h"
#include "PrivateFrame.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

constexpr const char *OnvifAddress = "127.0.0.141";
constexpr const char *MakerAddress = "127.0.0.142";

// Decodes access units as they come until the first picture.
class FirstPicture
{
public:
    FirstPicture()
    {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        m_ctx = avcodec_alloc_context3(codec);
        avcodec_open2(m_ctx, codec, nullptr);
        m_pkt = av_packet_alloc();
        m_frame = av_frame_alloc();
    }
    ~FirstPicture()
    {
        av_frame_free(&m_frame);
        av_packet_free(&m_pkt);
        avcodec_free_context(&m_ctx);
    }
    void feed(const uint8_t *data, int length)
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (m_done)
            return;
        if (m_firstUnit.time_since_epoch().count() == 0)
            m_firstUnit = std::chrono::steady_clock::now();
        m_pkt->data = const_cast<uint8_t *>(data);
        m_pkt->size = length;
        avcodec_send_packet(m_ctx, m_pkt);
        if (avcodec_receive_frame(m_ctx, m_frame) == 0) {
            m_done = true;
            m_cv.notify_all();
        }
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lk(m_mutex);
        return m_cv.wait_for(lk, std::chrono::seconds(10), [&] { return m_done; });
    }

    std::chrono::steady_clock::time_point firstUnit()
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        return m_firstUnit;
    }

private:
    std::chrono::steady_clock::time_point m_firstUnit{};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    AVCodecContext *m_ctx;
    AVPacket *m_pkt;
    AVFrame *m_frame;
};

void onOnvifData(int32_t, const void *, const uint8_t *buffer, int32_t length, void *user)
{
    static_cast<FirstPicture *>(user)->feed(buffer, length);
}

void onMakerData(int, int, const unsigned char *buffer, int length, void *user)
{
    PrivateFrame::Parsed p;
    if (!PrivateFrame::parseHeader(buffer, size_t(length), p) ||
        (p.kind != PrivateFrame::KeyFrame && p.kind != PrivateFrame::VideoFrame))
        return;
    if (p.headerSize + p.payloadLength <= size_t(length))
        static_cast<FirstPicture *>(user)->feed(buffer + p.headerSize, int(p.payloadLength));
}

void setUpFleet()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static QTemporaryDir home;
    ::setenv("TORVIN_HOME", home.path().toLocal8Bit().constData(), 1);
    // The simulated cameras stream the clips of the application folder.
    ::setenv("TORVIN_APP_DIR", TORVIN_BENCH_APP_DIR, 0);
    ::setenv("TORVIN_ONVIF_PROBE", "127.0.0.1:9", 0);
    devsim::Device onvif, maker;
    for (devsim::Device *d : {&onvif, &maker}) {
        d->kind = devsim::KindIpc;
        d->analog = 1;
        d->users = {{QStringLiteral("admin"), QStringLiteral("pw"), false, 0}};
        d->uuid = QStringLiteral("bench-%1").arg(d == &onvif ? 1 : 2);
    }
    onvif.name = QStringLiteral("ONVIF bench camera");
    onvif.vendor = 1;
    onvif.address = QLatin1String(OnvifAddress);
    onvif.port = 80;
    maker.name = QStringLiteral("Maker bench camera");
    maker.vendor = 0;
    maker.address = QLatin1String(MakerAddress);
    maker.port = 34567;
    devsim::Fleet::instance().setDevices({onvif, maker});
    devsim::OnvifCameraFleet::instance().serveFleet();
    Onvif_Init();
    Pardix_Init(nullptr, nullptr);
}

int fleetPort(const char *address)
{
    for (const auto &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(address))
            return d.port;
    return 0;
}

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Where an ONVIF login → first picture goes: the SOAP login and reads, the
// stream's open (GetStreamUri and RTSP up to PLAY: the start returns once the
// stream is open), and the first unit (which includes the camera's start
// after PLAY); total until the first decoded picture. 0 when none came.
struct OnvifSteps
{
    double login = 0, open = 0, firstUnit = 0, total = 0;
};

OnvifSteps onvifOnce()
{
    OnvifSteps steps;
    FirstPicture picture;
    const auto start = Clock::now();
    int32_t error = 0;
    const int login = Onvif_Login(OnvifAddress, fleetPort(OnvifAddress), "admin", "pw", 0, 0, 0, &error);
    const auto loggedIn = Clock::now();
    OnvifPreview preview = {};
    const int play = login > 0 ? Onvif_StartRealPlay(login, preview, &onOnvifData, &picture) : 0;
    const auto opened = Clock::now();
    if (play > 0 && picture.wait()) {
        steps.total = msBetween(start, Clock::now());
        steps.login = msBetween(start, loggedIn);
        steps.open = msBetween(loggedIn, opened);
        steps.firstUnit = msBetween(start, picture.firstUnit());
    }
    if (play > 0)
        Onvif_StopRealPlay(play);
    if (login > 0)
        Onvif_Logout(login);
    return steps;
}

// The maker's login → first picture in milliseconds, 0 when none came.
double makerOnce()
{
    FirstPicture picture;
    const auto start = Clock::now();
    uint8_t info[832] = {};
    int error = 0;
    const int login = Pardix_Login(MakerAddress, 34567, "admin", "pw", info, &error, 0);
    const int32_t client[5] = {0, 0, 0, 0, 0};
    const int play = login > 0 ? Pardix_RealPlay(login, client) : 0;
    if (play > 0)
        Pardix_SetRealDataCallback(play, &onMakerData, &picture);
    const double ms = play > 0 && picture.wait() ? msBetween(start, Clock::now()) : 0;
    if (play > 0) {
        Pardix_SetRealDataCallback(play, nullptr, nullptr);
        Pardix_StopRealPlay(play, 0);
    }
    if (login > 0)
        Pardix_Logout(login);
    return ms;
}

double g_onvifMs = 0;

// The counters are medians, which one preempted iteration does not move.
// first_ms is the first iteration's time: the process's first login and
// stream (its first media pipeline among them), the camera having no stream
// of the profile prepared ahead yet.
void BM_OnvifLoginToFirstPicture(benchmark::State &state)
{
    setUpFleet();
    std::vector<double> total, login, open, firstUnit;
    for (auto _ : state) {
        const OnvifSteps s = onvifOnce();
        if (s.total <= 0) {
            state.SkipWithError("no picture from the ONVIF camera");
            return;
        }
        state.SetIterationTime(s.total / 1000);
        total.push_back(s.total);
        login.push_back(s.login);
        open.push_back(s.open);
        firstUnit.push_back(s.firstUnit);
    }
    g_onvifMs = median(total);
    state.counters["ms"] = g_onvifMs;
    state.counters["first_ms"] = total.front();
    state.counters["login_ms"] = median(login);
    state.counters["open_ms"] = median(open);
    state.counters["first_unit_ms"] = median(firstUnit);
}

void BM_MakerLoginToFirstPicture(benchmark::State &state)
{
    setUpFleet();
    std::vector<double> total;
    for (auto _ : state) {
        const double ms = makerOnce();
        if (ms <= 0) {
            state.SkipWithError("no picture from the maker's camera");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total.push_back(ms);
    }
    const double makerMs = median(total);
    state.counters["ms"] = makerMs;
    if (g_onvifMs > 0 && makerMs > 0)
        state.counters["onvif_to_maker_ratio"] = g_onvifMs / makerMs;
}

} // namespace

BENCHMARK(BM_OnvifLoginToFirstPicture)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakerLoginToFirstPicture)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    devsim::OnvifCameraFleet::instance().stopAll();
    return 0;
}
