// The fisheye camera's clip (720 x 720, 25 fps, H.264) through one decode
// channel on the OpenGL path (decode, Y/U/V upload, dewarping shader, swap)
// and on the software path (decode, YUV to RGB, paint: the picture as the lens
// gives it, not dewarped, as the program shows it without OpenGL), against
// bare libavcodec decoding of the same clip, in one run, fed at the camera's
// pace. The two paths do different work, so each case names what it does.
// Reports CPU per decoded frame, its ratio to bare decoding, the delay to the
// screen, and the decoded frames that never reached the screen. Needs an X server with
// GLX (QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=xcb_glx under xvfb-run); the
// GL renderer is named in the benchmark's context (llvmpipe shades on the
// CPU, so its share is inside the OpenGL figure).
#include "DecodeBenchSupport.h"

#include "DevSimDevice.h"
#include "DevSimFisheye.h"
#include "HalvoClient.h"
#include "api/CDataCenter.h"
#include "media/CDecodeChannelManager.h"
#include "media/CDecodeSoftChannel.h"
#include "media/COpenGLThread.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

using namespace torvin::bench;

namespace {

const std::vector<QByteArray> &Units()
{
    static const std::vector<QByteArray> units =
        torvin::player::test::accessUnits(torvin::player::test::clipPath("fisheye.h264"));
    return units;
}

QByteArray InfoFrames()
{
    devsim::Device d;
    d.fisheye = true;
    d.fisheyeLens = 1;
    return devsim::fisheyeInfoFrames(d);
}

double g_bare = 0;

void BM_BareLibavcodec(benchmark::State &state)
{
    double cpu = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        decodeBare(Units());
        cpu += cpuSeconds() - start;
        frames += qint64(Units().size());
    }
    g_bare = cpu / double(frames);
    state.counters["cpu_us_per_frame"] = 1e6 * g_bare;
}

// Arguments: 1 OpenGL path, 0 software path.
void BM_FisheyeChannel(benchmark::State &state)
{
    const bool gl = state.range(0) != 0;
    if (gl && !COpenGLThread::testOpenGLSupport()) {
        state.SkipWithError("no OpenGL (needs X with GLX)");
        return;
    }
    CDataCenter::Instance()->SetOpenGLSupport(gl ? 1 : 0);
    CDecodeChannelManager *manager = CDecodeChannelManager::Instance();
    manager->Init(CDecodeChannelManager::kDefaultChannels);
    const QByteArray info = InfoFrames();
    const QByteArray stream = torvin::player::test::privateStream(Units(), 2, 720, 720);
    QWidget window;
    window.resize(640, 360);
    window.show();
    double cpu = 0, delaySum = 0, delayMax = 0;
    qint64 frames = 0, draws = 0, onScreen = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        auto *channel = static_cast<CDecodeSoftChannel *>(manager->getChannel(0));
        channel->SetPlayWnd(uintptr_t(window.winId()));
        channel->SetDecodeMode(false);
        channel->open(HalvoVendor_Korvel, true);
        channel->StartPreview();
        auto *port = ostrelEngine().port(0);
        const quint64 decodedBefore = port->decodedFrames();
        const quint64 deliveredBefore = port->deliveredPictures();
        // The first info frame makes the render thread, the second starts it.
        channel->InputData(reinterpret_cast<const uint8_t *>(info.constData()), int(info.size()));
        channel->InputData(reinterpret_cast<const uint8_t *>(info.constData()), int(info.size()));
        if (gl && !torvin::player::test::waitFor(
                      [&] { return channel->RenderThreadForTest() && channel->RenderThreadForTest()->HasRenderer(); },
                      5000)) {
            state.SkipWithError("the render thread did not start");
            return;
        }
        // Fed at the camera's pace (the clip's bytes over its 4 seconds), so
        // that each picture is drawn as it would be live.
        const qsizetype perTick = stream.size() / qsizetype(Units().size()) + 1;
        auto next = std::chrono::steady_clock::now();
        for (qsizetype off = 0; off < stream.size();) {
            const int n = int(std::min<qsizetype>(perTick, stream.size() - off));
            channel->InputData(reinterpret_cast<const uint8_t *>(stream.constData()) + off, n);
            off += n;
            next += std::chrono::milliseconds(40);
            while (std::chrono::steady_clock::now() < next) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        torvin::player::test::waitFor([&] { return port->decodedFrames() - decodedBefore >= quint64(Units().size()); },
                                      20000);
        QCoreApplication::processEvents();
        frames += qint64(port->decodedFrames() - decodedBefore);
        if (COpenGLThread *thread = channel->RenderThreadForTest()) {
            torvin::player::test::waitFor([] { return false; }, 50); // the last picture reaches the screen
            draws += thread->DrawCount();
            onScreen += qint64(thread->DrawCount());
            delaySum += thread->MeanDelayMs();
            delayMax = std::max(delayMax, thread->MaxDelayMs());
        } else {
            torvin::player::test::waitFor([] { return false; }, 50); // the last picture reaches the window
            QCoreApplication::processEvents();
            onScreen += qint64(port->deliveredPictures() - deliveredBefore);
            delaySum += port->meanDelayMs();
            delayMax = std::max(delayMax, port->maxDelayMs());
        }
        channel->Stop();
        channel->CloseStream();
        QCoreApplication::processEvents();
        cpu += cpuSeconds() - start;
    }
    const double perFrame = cpu / double(std::max<qint64>(frames, 1));
    state.counters["cpu_us_per_frame"] = 1e6 * perFrame;
    if (g_bare > 0)
        state.counters["ratio_to_bare"] = perFrame / g_bare;
    state.counters["delay_ms_mean"] = delaySum / double(state.iterations());
    state.counters["delay_ms_max"] = delayMax;
    state.counters["gl_draws"] = double(draws);
    state.counters["frames_not_on_screen"] = double(std::max<qint64>(0, frames - onScreen));
    state.SetLabel(gl ? "decode, Y/U/V upload, dewarping shader, swap" : "decode, YUV to RGB, paint; not dewarped");
}

QString RendererName()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return QStringLiteral("none");
    const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString name = text ? QString::fromLatin1(text) : QStringLiteral("unknown");
    context.doneCurrent();
    return name;
}

} // namespace

BENCHMARK(BM_BareLibavcodec)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FisheyeChannel)->Arg(0)->Arg(1)->ArgName("opengl")->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    ::setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::AddCustomContext("gl_renderer", RendererName().toStdString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
