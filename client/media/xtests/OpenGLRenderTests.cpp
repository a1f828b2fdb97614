#include "COpenGLThread.h"
#include "Fennic.h"
#include "SanitizerSpeed.h"

#include <QDir>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Debian's GLEW speaks GLX: Qt must give GLX contexts too.
const int kGlx = ::setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 0);

int TaskCount()
{
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

long ThreadTicks(long tid)
{
    QFile f(QString("/proc/self/task/%1/stat").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLong() + fields.value(12).toLong(); // utime + stime
}

std::vector<uint8_t> Uniform(int w, int h, uint8_t y, uint8_t u, uint8_t v)
{
    const size_t luma = size_t(w) * h, chroma = size_t((w + 1) / 2) * ((h + 1) / 2);
    std::vector<uint8_t> p(luma + 2 * chroma, y);
    std::fill(p.begin() + luma, p.begin() + luma + chroma, u);
    std::fill(p.begin() + luma + chroma, p.end(), v);
    return p;
}

int Bt601(double y, double u, double v, int channel)
{
    y -= 16, u -= 128, v -= 128;
    const double c[3] = {1.164 * y + 1.596 * v, 1.164 * y - 0.392 * u - 0.813 * v, 1.164 * y + 2.017 * u};
    return int(std::lround(std::clamp(c[channel], 0.0, 255.0)));
}

struct Seen
{
    std::mutex lock;
    uint8_t centre[4] = {};
    int viewport[4] = {};
    float zoom = 0;
    int shape = -1;
    Qt::HANDLE thread = nullptr;
};

class Rendering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)kGlx;
        window.resize(160, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        id = uintptr_t(window.winId());
    }

    std::unique_ptr<COpenGLThread> Started(Seen *seen)
    {
        auto thread = std::make_unique<COpenGLThread>(2, id);
        thread->SetRenderOption([this](int, int on) { playerRendering = on; });
        thread->SetDrawObserver([seen, t = thread.get()](int w, int h) {
            std::lock_guard<std::mutex> lock(seen->lock);
            QOpenGLContext::currentContext()->extraFunctions()->glReadBuffer(GL_COLOR_ATTACHMENT0);
            QOpenGLContext::currentContext()->functions()->glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                                                        seen->centre);
            QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_VIEWPORT, seen->viewport);
            Fennic_GetView(t->Renderer(), nullptr, nullptr, &seen->zoom);
            seen->shape = Fennic_GetShape(t->Renderer());
            seen->thread = QThread::currentThreadId();
        });
        uint8_t params[40] = {};
        params[1] = 1;
        thread->onInfoFrame(2, 4, params, 40);
        EXPECT_TRUE(QTest::qWaitFor([&] { return thread->HasRenderer(); }, 5000));
        return thread;
    }

    QWidget window;
    uintptr_t id = 0;
    std::atomic<int> playerRendering{1};
};
} // namespace

TEST_F(Rendering, ProbeFindsGlx)
{
    EXPECT_TRUE(COpenGLThread::testOpenGLSupport());
}

TEST_F(Rendering, DecodedPicturesAreDrawnThroughTheShaderAndGesturesRunOnTheRenderThread)
{
    Seen seen;
    auto thread = Started(&seen);
    // The render thread emits; a spy appending there while this thread looks
    // would race, so the values come here queued.
    QObject receiver;
    QList<QList<QVariant>> fishType;
    QObject::connect(
        thread.get(), &COpenGLThread::setVRFishType, &receiver,
        [&](int lens, int mount, int shape) {
            fishType.append({lens, mount, shape});
        },
        Qt::QueuedConnection);
    uint8_t params[40] = {};
    params[1] = 1;
    thread->onInfoFrame(2, 4, params, 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fishType.isEmpty(); }, 2000));
    EXPECT_EQ(fishType.takeFirst(), (QList<QVariant>{1, 0, 0}));
    EXPECT_EQ(playerRendering.load(), 0) << "the player's own rendering is off";

    // Odd sizes and distinct chroma: a wrong plane offset or row alignment
    // shows as a wrong colour.
    struct Case
    {
        int w, h;
        uint8_t y, u, v;
    } cases[] = {{33, 17, 81, 90, 240}, {64, 48, 145, 54, 34}, {31, 31, 41, 240, 110}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        const std::vector<uint8_t> yuv = Uniform(c.w, c.h, c.y, c.u, c.v);
        thread->onYuvFrame(2, yuv.data(), int(yuv.size()), c.w, c.h);
        auto matches = [&] {
            std::lock_guard<std::mutex> lock(seen.lock);
            for (int ch = 0; ch < 3; ++ch)
                if (std::abs(seen.centre[ch] - Bt601(c.y, c.u, c.v, ch)) > 2)
                    return false;
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(matches, 3000))
            << int(seen.centre[0]) << "," << int(seen.centre[1]) << "," << int(seen.centre[2]);
    }

    int draws = thread->DrawCount();
    thread->onVRMouseEventType(4, 10, 10, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->DrawCount() > draws; }, 3000));
    {
        std::lock_guard<std::mutex> lock(seen.lock);
        EXPECT_FLOAT_EQ(seen.zoom, 1.06f);
        EXPECT_NE(seen.thread, QThread::currentThreadId());
    }
    thread->onSetVRMountAndShapeType(0, 7);
    draws = thread->DrawCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->DrawCount() > draws; }, 3000));
    {
        std::lock_guard<std::mutex> lock(seen.lock);
        EXPECT_EQ(seen.shape, 7);
    }
    draws = thread->DrawCount();
    thread->onVRMouseEventType(3, 10, 10, 0);
    QTest::qWait(200);
    EXPECT_EQ(thread->DrawCount(), draws) << "a fling without duration draws nothing";
    EXPECT_EQ(thread->GlErrorCount(), 0);

    params[1] = 0;
    thread->onInfoFrame(2, 4, params, 40);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_EQ(playerRendering.load(), 1) << "back to the software path";
}

TEST_F(Rendering, AnIdleRenderThreadCostsNoCpu)
{
    Seen seen;
    auto thread = Started(&seen);
    const std::vector<uint8_t> yuv = Uniform(64, 48, 120, 128, 128);
    thread->onYuvFrame(2, yuv.data(), int(yuv.size()), 64, 48);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->DrawCount() > 0; }, 3000));
    const long tid = thread->NativeThreadId();
    ASSERT_GT(tid, 0);
    QTest::qWait(100);
    const int draws = thread->DrawCount();
    const long before = ThreadTicks(tid);
    QTest::qWait(1000);
    const long spent = ThreadTicks(tid) - before;
    EXPECT_LE(spent, 2) << "clock ticks in one idle second";
    EXPECT_LE(thread->DrawCount() - draws, 2) << "no draws without new pictures";
}

TEST_F(Rendering, AResizeOfTheVideoWindowRedrawsTheViewAtItsNewSizeWithoutANewPicture)
{
    Seen seen;
    auto thread = Started(&seen);
    const std::vector<uint8_t> yuv = Uniform(40, 30, 120, 70, 180);
    thread->onYuvFrame(2, yuv.data(), int(yuv.size()), 40, 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->DrawCount() > 0; }, 3000));
    const QSize sizes[] = {{240, 90}, {96, 160}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        const bool followed = QTest::qWaitFor(
            [&] {
                std::lock_guard<std::mutex> lock(seen.lock);
                return seen.viewport[2] == size.width() && seen.viewport[3] == size.height();
            },
            3000);
        std::lock_guard<std::mutex> lock(seen.lock);
        EXPECT_TRUE(followed) << seen.viewport[2] << "x" << seen.viewport[3];
    }
    EXPECT_EQ(thread->GlErrorCount(), 0);
}

TEST_F(Rendering, RepeatedStartsStopsAndResetsLeaveNothingBehind)
{
    const auto round = [&](int round) {
        SCOPED_TRACE(round);
        Seen seen;
        auto thread = Started(&seen);
        const std::vector<uint8_t> yuv = Uniform(47, 29, 100, 60, 200);
        thread->onYuvFrame(2, yuv.data(), int(yuv.size()), 47, 29);
        ASSERT_TRUE(QTest::qWaitFor([&] { return thread->DrawCount() > 0; }, 3000));
        EXPECT_EQ(thread->GlErrorCount(), 0);
        if (round % 2) {
            thread->stop();
            thread->wait();
            thread->Reset();
            EXPECT_FALSE(thread->HasRenderer()) << "the renderer is released";
        }
        thread.reset();
        QCoreApplication::processEvents(); // the surface goes on this thread
        EXPECT_EQ(window.findChildren<QWindow *>().size(), 0);
    };
    // The GL driver starts worker threads of its own with the process's
    // first context and keeps them: a first round, whichever case ran before,
    // comes before the count that the rounds must leave as they found it.
    round(0);
    const int before = TaskCount();
    for (int r = 1; r <= 4; ++r)
        round(r);
    // A joined thread leaves the task list a moment after it ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return TaskCount() <= before; }, 3000))
        << TaskCount() << " threads, " << before << " before";
}

namespace {
// Pictures as a decoder hands them over, from its own thread, until stopped.
class Feeder
{
public:
    explicit Feeder(COpenGLThread *thread)
        : m_worker([this, thread] {
              const std::vector<uint8_t> yuv = Uniform(352, 288, 120, 90, 160);
              while (!m_stop) {
                  thread->onYuvFrame(2, yuv.data(), int(yuv.size()), 352, 288);
                  ++m_sent;
              }
          })
    {
    }
    int Sent() const { return m_sent.load(); }
    ~Feeder()
    {
        m_stop = true;
        m_worker.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
    std::thread m_worker;
};

bool DrawsAgain(COpenGLThread *thread)
{
    const int draws = thread->DrawCount();
    // A full-screen picture is read back whole after each draw: under a
    // sanitizer a few of them can take seconds on a loaded machine.
    return QTest::qWaitFor([&] { return thread->DrawCount() > draws + 2; }, torvin::test::scaledMs(5000));
}

// A live page: a grid of two windows, a render thread drawing into the first
// while a decoder feeds it.
struct PlayingPage
{
    std::unique_ptr<QWidget> page;
    QVBoxLayout *pageLayout = nullptr;
    QWidget *grid = nullptr, *video = nullptr, *other = nullptr;
    std::unique_ptr<COpenGLThread> thread;
    std::unique_ptr<Feeder> feeder;
};

void OpenPlayingPage(PlayingPage *p)
{
    p->page = std::make_unique<QWidget>();
    p->pageLayout = new QVBoxLayout(p->page.get());
    p->grid = new QWidget;
    p->pageLayout->addWidget(p->grid);
    auto *gridLayout = new QVBoxLayout(p->grid);
    p->video = new QWidget;
    p->other = new QWidget;
    gridLayout->addWidget(p->video);
    gridLayout->addWidget(p->other);
    p->page->resize(640, 480);
    p->page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->page.get()));

    p->thread = std::make_unique<COpenGLThread>(2, uintptr_t(p->video->winId()));
    p->thread->SetRenderOption([](int, int) {});
    uint8_t params[40] = {};
    params[1] = 1;
    p->thread->onInfoFrame(2, 4, params, 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->thread->HasRenderer(); }, 5000));
    p->feeder = std::make_unique<Feeder>(p->thread.get());
    ASSERT_TRUE(DrawsAgain(p->thread.get()));
}
} // namespace

// The live page's windows change under a render thread that draws all the
// time: video windows resized by grid changes, and the page closed while the
// thread still draws. None of it may reach memory the thread draws into.
TEST_F(Rendering, GridChangesAndPageCloseWhileDrawing)
{
    PlayingPage p;
    ASSERT_NO_FATAL_FAILURE(OpenPlayingPage(&p));
    auto &page = p.page;
    QWidget *other = p.other;
    auto &thread = p.thread;
    auto &feeder = p.feeder;

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Grid changes: the other window comes and goes, the video window
        // takes another size each time.
        for (int step = 0; step < 6; ++step) {
            other->setVisible(step % 2 == 0);
            page->resize(640 + 40 * step, 480 - 30 * step);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(DrawsAgain(thread.get())) << "grid changes";
    }
    EXPECT_EQ(thread->GlErrorCount(), 0);

    // The page closes while pictures still come and the thread draws; with
    // its window gone the thread draws no more.
    page.reset();
    QCoreApplication::processEvents();
    const int draws = thread->DrawCount();
    const int sent = feeder->Sent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return feeder->Sent() > sent + 1000; }, 5000));
    EXPECT_EQ(thread->DrawCount(), draws);
    feeder.reset();
    thread->stop();
    thread->wait();
    thread.reset();
    QCoreApplication::processEvents();
}

namespace {
// The feeder's uniform picture, as the renderer converts it, at the middle
// of what the video window paints.
::testing::AssertionResult ShowsFeederPicture(QWidget *video)
{
    const int want[3] = {Bt601(120, 90, 160, 0), Bt601(120, 90, 160, 1), Bt601(120, 90, 160, 2)};
    QRgb seen = 0;
    const bool shown = QTest::qWaitFor(
        [&] {
            seen = video->grab().toImage().pixel(video->width() / 2, video->height() / 2);
            return std::abs(qRed(seen) - want[0]) <= 3 && std::abs(qGreen(seen) - want[1]) <= 3 &&
                   std::abs(qBlue(seen) - want[2]) <= 3;
        },
        5000);
    if (shown)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window paints " << qRed(seen) << "," << qGreen(seen) << ","
                                         << qBlue(seen) << " at its middle";
}
} // namespace

// The live page's grid goes full screen and back as the display does it (the
// grid becomes a top level of its own, then a child of the page again) while
// a render thread draws all the time into one of its video windows. The
// pictures go on reaching the screen in both, and leaving the thread and the
// page afterwards ends cleanly. (A context drawing into a native window that
// moves to another top level corrupted the heap.)
TEST_F(Rendering, FullScreenAndBackWhileDrawing)
{
    PlayingPage p;
    ASSERT_NO_FATAL_FAILURE(OpenPlayingPage(&p));
    auto &page = p.page;
    QVBoxLayout *pageLayout = p.pageLayout;
    QWidget *grid = p.grid, *video = p.video;
    auto &thread = p.thread;
    auto &feeder = p.feeder;
    EXPECT_TRUE(ShowsFeederPicture(video)) << "on the page";
    const QSize normal = grid->size();

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        grid->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
        grid->setGeometry(grid->screen()->geometry());
        grid->showMaximized();
        grid->raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
        EXPECT_TRUE(DrawsAgain(thread.get())) << "in full screen";
        EXPECT_TRUE(ShowsFeederPicture(video)) << "in full screen";

        grid->setWindowFlags(Qt::WindowFlags());
        pageLayout->addWidget(grid);
        grid->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->isWindow() && grid->size() == normal; }, 5000));
        EXPECT_TRUE(DrawsAgain(thread.get())) << "back on the page";
        EXPECT_TRUE(ShowsFeederPicture(video)) << "back on the page";
    }
    EXPECT_EQ(thread->GlErrorCount(), 0);

    page.reset();
    QCoreApplication::processEvents();
    feeder.reset();
    thread->stop();
    thread->wait();
    thread.reset();
    QCoreApplication::processEvents();
}
