// Time from a login to the first decoded picture: the simulated ONVIF camera
// through the ONVIF library (SOAP login and reads, GetStreamUri, RTSP over
// TCP with the device account) against the maker's simulated camera through its SDK (in-process
// login, private stream), in the same run, on the same clip (main stream,
// H.264 1280 x 720). Counters: the mean milliseconds of each and their ratio.
#include "DevSimFleet.h"
#include "OnvifCameraFleet.h"
#include "OnvifClient.h"
#include "Pardix.h"
#include "PrivateFrame.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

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

double g_onvifMs = 0, g_makerMs = 0;

void BM_OnvifLoginToFirstPicture(benchmark::State &state)
{
    setUpFleet();
    const int port = fleetPort(OnvifAddress);
    double total = 0, loginTotal = 0, openTotal = 0, unitTotal = 0;
    for (auto _ : state) {
        FirstPicture picture;
        const auto start = std::chrono::steady_clock::now();
        int32_t error = 0;
        const int login = Onvif_Login(OnvifAddress, port, "admin", "pw", 0, 0, 0, &error);
        loginTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        OnvifPreview preview = {};
        const auto opening = std::chrono::steady_clock::now();
        const int play = login > 0 ? Onvif_StartRealPlay(login, preview, &onOnvifData, &picture) : 0;
        // The start returns once the stream is open: GetStreamUri and the RTSP exchange up to PLAY.
        openTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - opening).count();
        const bool ok = play > 0 && picture.wait();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        total += s;
        unitTotal += std::chrono::duration<double>(picture.firstUnit() - start).count();
        if (play > 0)
            Onvif_StopRealPlay(play);
        if (login > 0)
            Onvif_Logout(login);
        if (!ok) {
            state.SkipWithError("no picture from the ONVIF camera");
            return;
        }
    }
    g_onvifMs = total * 1000 / double(state.iterations());
    state.counters["ms"] = g_onvifMs;
    // Where the time goes: the SOAP login and reads, the stream's open (GetStreamUri, RTSP up to
    // PLAY), and the time until the first unit (which includes the camera's start after PLAY).
    state.counters["login_ms"] = loginTotal * 1000 / double(state.iterations());
    state.counters["open_ms"] = openTotal * 1000 / double(state.iterations());
    state.counters["first_unit_ms"] = unitTotal * 1000 / double(state.iterations());
}

void BM_MakerLoginToFirstPicture(benchmark::State &state)
{
    setUpFleet();
    double total = 0;
    for (auto _ : state) {
        FirstPicture picture;
        const auto start = std::chrono::steady_clock::now();
        uint8_t info[832] = {};
        int error = 0;
        const int login = Pardix_Login(MakerAddress, 34567, "admin", "pw", info, &error, 0);
        const int32_t client[5] = {0, 0, 0, 0, 0};
        const int play = login > 0 ? Pardix_RealPlay(login, client) : 0;
        if (play > 0)
            Pardix_SetRealDataCallback(play, &onMakerData, &picture);
        const bool ok = play > 0 && picture.wait();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        total += s;
        if (play > 0) {
            Pardix_SetRealDataCallback(play, nullptr, nullptr);
            Pardix_StopRealPlay(play, 0);
        }
        if (login > 0)
            Pardix_Logout(login);
        if (!ok) {
            state.SkipWithError("no picture from the maker's camera");
            return;
        }
    }
    g_makerMs = total * 1000 / double(state.iterations());
    state.counters["ms"] = g_makerMs;
    if (g_onvifMs > 0 && g_makerMs > 0)
        state.counters["onvif_to_maker_ratio"] = g_onvifMs / g_makerMs;
}

} // namespace

BENCHMARK(BM_OnvifLoginToFirstPicture)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakerLoginToFirstPicture)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    devsim::OnvifCameraFleet::instance().stopAll();
    return 0;
}
