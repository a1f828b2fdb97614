// The simulated fisheye camera through the library under X with GLX: the
// probe, the render thread started by the stream's info frame, shapes and
// gestures from the window, and the way back to the software path.
#include "../tests/LiveTestSupport.h"

#include "COpenGLThread.h"
#include "DevSimFleet.h"
#include "Fennic.h"
#include "Ostrel.h"
#include "api/CDataCenter.h"
#include "media/CDecodeChannelManager.h"
#include "media/CDecodeSoftChannel.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cstdlib>

namespace {
const int kGlx = ::setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 0);
constexpr int kWindow = 4;

// A video window with the three signals the render thread connects to.
class FisheyeWindow : public QWidget
{
    Q_OBJECT
public:
signals:
    void sig_setVRFishType(int kind, int mount, int shape);
    void sig_setVRMountAndShapeType(int mount, int shape);
    void sig_vrMouseEventType(int type, int x, int y, int flag);
};

// Share of near-black pixels in a strip at the left and right edges.
double DarkEdges(const QImage &image)
{
    int dark = 0, all = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x : {2, 6, image.width() - 7, image.width() - 3}) {
            const QColor c = image.pixelColor(x, y);
            dark += c.red() < 24 && c.green() < 24 && c.blue() < 24;
            ++all;
        }
    return double(dark) / all;
}
} // namespace

class FisheyeLive : public LiveFixture
{
protected:
    void SetUp() override
    {
        (void)kGlx;
        LiveFixture::SetUp();
        devsim::Fleet::instance().update(m_simId, [](devsim::Device &d) {
            d.fisheye = true;
            d.fisheyeLens = 1;
        });
    }

    QImage ScreenOf(QWidget &w)
    {
        const QPoint at = w.mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w.width(), w.height()).toImage();
    }

    COpenGLThread *RenderThread()
    {
        auto *channel = dynamic_cast<CDecodeSoftChannel *>(CDecodeChannelManager::Instance()->getChannel(kWindow));
        return channel ? channel->RenderThreadForTest() : nullptr;
    }
};

TEST_F(FisheyeLive, TheStreamsLensStartsTheRendererAndLensTypeZeroGoesBackToTheSoftwarePath)
{
    LogIn();
    FisheyeWindow window;
    window.resize(640, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy fishType(&window, &FisheyeWindow::sig_setVRFishType);

    Halvo_Client_CreatePlayWindow(kWindow, intptr_t(window.winId()), 0);
    ASSERT_EQ(Halvo_Client_StartPreview(m_device, kWindow, 0, 0, 0), 1);
    ASSERT_TRUE(WaitEvent(3, 0)) << "video opened";
    EXPECT_EQ(CDataCenter::Instance()->GetOpenGLSupport(), 1) << "the first preview probes";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !fishType.isEmpty(); }, 8000)) << "the info frame reached the window";
    EXPECT_EQ(fishType.first(), (QList<QVariant>{1, 0, 0}));
    COpenGLThread *thread = RenderThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(Ostrel_GetPlayerOption(kWindow, 1), 0) << "the player's own rendering is off";
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->DrawCount() > 10; }, 8000));

    // Ball: the lens circle fits the height; the sides stay black.
    QImage shown;
    EXPECT_TRUE(QTest::qWaitFor([&] { return DarkEdges(shown = ScreenOf(window)) > 0.9; }, 3000)) << DarkEdges(shown);

    // Cylinder: the panorama fills the window to its edges.
    emit window.sig_setVRMountAndShapeType(0, 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return DarkEdges(shown = ScreenOf(window)) < 0.3; }, 3000)) << DarkEdges(shown);
    if (const QString dir = qEnvironmentVariable("TORVIN_SCREENSHOT_DIR"); !dir.isEmpty()) {
        shown.save(QDir(dir).filePath("fisheye-cylinder.png"));
        emit window.sig_setVRMountAndShapeType(0, 6);
        QTest::qWait(500);
        ScreenOf(window).save(QDir(dir).filePath("fisheye-two-views.png"));
        emit window.sig_setVRMountAndShapeType(0, 3);
    }

    // A pinch from the window is applied on the render thread.
    std::atomic<float> zoom{0};
    std::atomic<bool> onRenderThread{false};
    const Qt::HANDLE gui = QThread::currentThreadId();
    thread->SetDrawObserver([&, thread](int, int) {
        float z = 0;
        Fennic_GetView(thread->Renderer(), nullptr, nullptr, &z);
        zoom = z;
        onRenderThread = QThread::currentThreadId() != gui;
    });
    emit window.sig_vrMouseEventType(4, 100, 100, 120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(zoom.load() - 1.06f) < 1e-4f; }, 3000)) << zoom.load();
    EXPECT_TRUE(onRenderThread.load());
    thread->SetDrawObserver({});
    EXPECT_EQ(thread->GlErrorCount(), 0);

    // The camera reports no lens: the render thread stops, the player draws.
    devsim::Fleet::instance().update(m_simId, [](devsim::Device &d) { d.fisheyeLens = 0; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !thread->isRunning(); }, 5000));
    EXPECT_EQ(Ostrel_GetPlayerOption(kWindow, 1), 1);

    EXPECT_EQ(Halvo_Client_StopPreviewByWnd(kWindow), 1);
    EXPECT_TRUE(WaitEvent(2, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return RenderThread() == nullptr; }, 3000)) << "Stop tears the thread down";
}

#include "FisheyeLiveTests.moc"
