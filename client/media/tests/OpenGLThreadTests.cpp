#include "media/COpenGLThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>

namespace {
int TaskCount()
{
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
} // namespace

TEST(OpenGLThread, ShadingLanguageVersionIsComparedAsANumber)
{
    struct Case
    {
        const char *version;
        bool supported;
    } cases[] = {{"4.60", true},  {"4.60 NVIDIA", true}, {"1.50", true},  {"1.5", true},
                 {"1.20", false}, {"1.40 Mesa", false},  {"10.00", true}, // "10.0" < "1.50" as text
                 {"", false},     {"four", false},       {nullptr, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version ? c.version : "null");
        EXPECT_EQ(COpenGLThread::ShadingLanguageSupported(c.version), c.supported);
    }
}

TEST(OpenGLThread, OffscreenHasNoOpenGL)
{
    EXPECT_FALSE(COpenGLThread::testOpenGLSupport());
}

TEST(OpenGLThread, InfoFramesAreCopiedOnlyWhenWholeAndRectanglesAreHeldToTheBlock)
{
    COpenGLThread thread(3, 0);
    uint8_t block[64] = {};
    block[1] = 2;
    const uint16_t values[] = {100, 200, 300, 400, 8000, 8100, 8191, 8191};
    std::memcpy(block + 4, values, sizeof values);
    thread.onInfoFrame(3, 8, block, 63);
    EXPECT_TRUE(thread.StoredRectangles().empty()) << "a short block is not copied";
    thread.onInfoFrame(4, 8, block, 64);
    EXPECT_TRUE(thread.StoredRectangles().empty()) << "another port's block";
    thread.onInfoFrame(3, 8, block, 64);
    const auto two = thread.StoredRectangles();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].left, 8000);
    EXPECT_EQ(two[1].bottom, 8191);

    struct Case
    {
        int8_t count;
        size_t kept;
    } cases[] = {{7, 7}, {8, 7}, {100, 7}, {-1, 0}, {-128, 0}, {0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.count));
        block[1] = uint8_t(c.count);
        thread.onInfoFrame(3, 8, block, 64);
        EXPECT_EQ(thread.StoredRectangles().size(), c.kept);
    }

    uint8_t params[40] = {};
    params[1] = 0;
    thread.onInfoFrame(3, 4, params, 39);
    EXPECT_EQ(thread.LensType(), 0);
    EXPECT_FALSE(thread.isRunning()) << "lens type 0 starts nothing";
}

TEST(OpenGLThread, WithoutOpenGLTheThreadRunsWithoutRendererAndEndsCleanly)
{
    // Offscreen the create command cannot make a context: the thread waits
    // without a renderer, frames are ignored, and every stop ends it.
    QWidget window;
    window.resize(64, 48);
    const uintptr_t id = uintptr_t(window.winId());
    const int before = TaskCount();
    int offs = 0, ons = 0;
    for (int round = 0; round < 3; ++round) {
        auto thread = std::make_unique<COpenGLThread>(5, id);
        thread->SetRenderOption([&](int port, int on) {
            EXPECT_EQ(port, 5);
            (on ? ons : offs)++;
        });
        uint8_t params[40] = {};
        params[1] = 1;
        thread->onInfoFrame(5, 4, params, 40);
        EXPECT_TRUE(thread->isRunning());
        EXPECT_EQ(thread->LensType(), 1);
        QCoreApplication::processEvents(); // the surface is made on this thread
        const uint8_t yuv[6] = {};
        thread->onYuvFrame(5, yuv, 6, 2, 2);
        params[1] = 0;
        thread->onInfoFrame(5, 4, params, 40);
        EXPECT_FALSE(thread->isRunning()) << "lens type 0 stops the thread";
        EXPECT_FALSE(thread->HasRenderer());
        // (With an X display the offscreen platform can still make a GLX
        // context; without one nothing is drawn.)
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            EXPECT_EQ(thread->DrawCount(), 0);
        }
    }
    EXPECT_EQ(offs, 3);
    EXPECT_EQ(ons, 3);
    // A thread that has been told to end leaves the task list a moment after
    // it returns: wait for it rather than for a fixed time.
    QElapsedTimer waited;
    waited.start();
    while (TaskCount() > before && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(TaskCount(), before);
}
