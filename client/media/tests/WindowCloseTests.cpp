// Closing live windows through the exported interface: a close that the
// client follows at once with an open of the same channel, and how soon a
// close is reported when nothing else is posted.
#include "LiveTestSupport.h"

#include "OstrelEngine.h"
#include "PlayerTestSupport.h"
#include "api/CLogicMdl.h"
#include "api/CMessageCenter.h"
#include "media/CMonitorMdl.h"

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace torvin::player::test;

namespace {

// Window numbers, chosen different from channel 0 that the first test shows in them, so that
// mixing up window and channel would show.
constexpr int kOld = 3;
constexpr int kNew = 5;

CMonitorMdl *Monitor()
{
    return CMessageCenter::Instance()->GetLogicMdl()->MonitorMdl();
}

// Keeps every other core busy while it lives, the way a loaded machine does.
class CpuLoad
{
public:
    explicit CpuLoad(unsigned threads)
    {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                // volatile keeps the compiler from dropping a loop whose result nobody reads.
                volatile unsigned long sink = 0;
                // The flag only ends the loop and publishes no data, so relaxed order is enough.
                // It is read once per 10000 additions, which bounds how long the destructor waits.
                while (!m_stop.load(std::memory_order_relaxed))
                    for (int k = 0; k < 10000; ++k)
                        sink = sink + k;
            });
    }
    ~CpuLoad()
    {
        // The threads use m_stop through this, so they must have ended before the members go.
        // Destroying a std::thread that was not joined would also end the process.
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace

class WindowClose : public LiveFixture
{
protected:
    void OpenAndWait(int window)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. In the events,
        // category 3 with code 0 reports an open and with code 1 a close; p3 holds the window.
        ASSERT_EQ(Halvo_Client_StartPreview(m_device, window, 0, 1, 1), 1);
        ASSERT_TRUE(WaitEvent([&](const ClientEvent &e) { return e.category == 3 && e.code == 0 && e.p3 == window; }))
            << "window " << window << " opened";
    }

    // Index of the first event of that category and code for the window from
    // index from on, or -1.
    int IndexOf(int category, int code, int window, int from = 0)
    {
        // Searches a copy, so events arriving meanwhile do not disturb the loop. Indexes from two
        // calls can be compared only if m_sink was not cleared in between.
        const std::vector<ClientEvent> events = m_sink.Events();
        for (size_t i = size_t(from); i < events.size(); ++i)
            if (events[i].category == category && events[i].code == code && events[i].p3 == window)
                return int(i);
        return -1;
    }
};

TEST_F(WindowClose, ACloseAndAnOpenOfTheSameChannelAtOnceCloseTheOldWindowOnly)
{
    struct Case
    {
        const char *name;
        std::function<void(int device)> stop;
        // Where the channel is opened again; kOld means the same window, and the checks that the
        // old window was reset are then skipped.
        int reopenIn;
        bool openFirst; // the channel moves to the new window before the old one is stopped
    };
    // The last case stops by window because channel 0 has by then been opened in both, so the
    // channel number would not single out the old one.
    const Case cases[] = {
        {"channel stop, opened in another window", [](int d) { Halvo_Client_StopPreview(d, 0); }, kNew, false},
        {"window stop, opened in another window", [](int) { Halvo_Client_StopPreviewByWnd(kOld); }, kNew, false},
        {"channel stop, opened in the same window", [](int d) { Halvo_Client_StopPreview(d, 0); }, kOld, false},
        {"opened in another window, old window stopped", [](int) { Halvo_Client_StopPreviewByWnd(kOld); }, kNew, true},
    };
    LogIn();
    auto oldWindow = MakeWindow();
    auto newWindow = MakeWindow();
    Halvo_Client_CreatePlayWindow(kOld, intptr_t(oldWindow->winId()), 0);
    Halvo_Client_CreatePlayWindow(kNew, intptr_t(newWindow->winId()), 0);
    for (const Case &c : cases) {
        OpenAndWait(kOld);
        // Drops the open event of kOld. Otherwise the wait for the reopen would match it at once
        // in the case that reopens the same window.
        m_sink.Clear();
        if (!c.openFirst)
            c.stop(m_device);
        // Nothing waits for the close before this open; the two calls following each other
        // directly is what the test is about.
        ASSERT_EQ(Halvo_Client_StartPreview(m_device, c.reopenIn, 0, 1, 1), 1) << c.name;
        if (c.openFirst)
            c.stop(m_device);
        ASSERT_TRUE(WaitEvent([&](const ClientEvent &e) {
            return e.category == 3 && e.code == 0 && e.p3 == c.reopenIn;
        })) << c.name
            << ": the new open is reported";
        // The old window's close may come after the new open. A time-out is not checked here,
        // because the search for the close below reports it.
        if (c.reopenIn != kOld)
            WaitEvent([&](const ClientEvent &e) { return e.category == 3 && e.code == 1 && e.p3 == kOld; });
        const int opened = IndexOf(3, 0, c.reopenIn);
        int device = 0, channel = -1;
        EXPECT_EQ(Halvo_Client_GetWndChannelInfo(c.reopenIn, &device, &channel), 1) << c.name;
        EXPECT_EQ(device, m_device) << c.name;
        EXPECT_EQ(Halvo_Client_IsWindowPlaying(c.reopenIn), 1) << c.name;
        if (c.reopenIn != kOld) {
            const int closed = IndexOf(3, 1, kOld);
            EXPECT_GE(closed, 0) << c.name << ": the old window's close is reported";
            // The order is fixed only when the stop was called first. With openFirst the close
            // belongs to a later call and may follow the open.
            if (!c.openFirst) {
                EXPECT_LT(closed, opened) << c.name << ": the close was answered first";
            }
            EXPECT_GE(IndexOf(2, 1, kOld), 0) << c.name;
            EXPECT_EQ(Halvo_Client_GetWndChannelInfo(kOld, &device, &channel), 0) << c.name << ": old window reset";
            EXPECT_EQ(Halvo_Client_IsWindowPlaying(kOld), 0) << c.name;
        }
        // The search starts at the new open, since in the same window the old session's close
        // rightly comes before it: with close at 0 and open at 1, only a close from index 1 on
        // counts.
        EXPECT_EQ(IndexOf(3, 1, c.reopenIn, opened), -1) << c.name << ": the new open is not closed";
        // A different window has had no earlier session in this case, so a close for it at any
        // index is wrong.
        if (c.reopenIn != kOld) {
            EXPECT_EQ(IndexOf(3, 1, c.reopenIn), -1) << c.name << ": the new window is not closed";
        }
        EXPECT_EQ(Monitor()->SessionCount(), 1u) << c.name;
        // The count so far is the base, and at least four further frames must follow, so pictures
        // decoded before this point cannot pass for a window that still plays.
        const quint64 before = ostrelEngine().port(c.reopenIn)->decodedFrames();
        EXPECT_TRUE(waitFor([&] { return ostrelEngine().port(c.reopenIn)->decodedFrames() > before + 3; }, 5000))
            << c.name << ": the new window keeps playing";
        Halvo_Client_StopPreviewByWnd(c.reopenIn);
        ASSERT_TRUE(waitFor([] { return Monitor()->SessionCount() == 0; }, 3000)) << c.name;
        // The next case waits for an open of kOld. An open event left from a case that reopened
        // kOld would satisfy that wait before the window is really open.
        m_sink.Clear();
    }
}

TEST_F(WindowClose, AWindowCloseIsReportedSoonWhenNothingElseIsPosted)
{
    struct Case
    {
        const char *name;
        std::function<void(int device, int window)> close;
    };
    const Case cases[] = {
        {"by window", [](int, int w) { Halvo_Client_StopPreviewByWnd(w); }},
        {"by channel", [](int d, int w) { Halvo_Client_StopPreview(d, w); }},
    };
    constexpr int kWindows = 2; // window w shows channel w of the camera
    constexpr int kRounds = 3;
    constexpr qint64 kBoundMs = 2000;
    LogIn();
    // Owns the widgets until the test ends, because the library was given their native handles.
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int w = 0; w < kWindows; ++w) {
        windows.push_back(MakeWindow(320, 180));
        Halvo_Client_CreatePlayWindow(w, intptr_t(windows.back()->winId()), 0);
    }
    // hardware_concurrency() may return 0 when the count is unknown. The result stays within 2 to
    // 4: 0 gives 2, 3 gives 3 and 16 gives 4. The load runs until the end of the test.
    const CpuLoad load(std::min(4u, std::max(2u, std::thread::hardware_concurrency())));
    for (int round = 0; round < kRounds; ++round)
        for (const Case &c : cases) {
            m_sink.Clear();
            for (int w = 0; w < kWindows; ++w)
                ASSERT_EQ(Halvo_Client_StartPreview(m_device, w, w, 1, 1), 1);
            for (int w = 0; w < kWindows; ++w)
                ASSERT_TRUE(
                    WaitEvent([&](const ClientEvent &e) { return e.category == 3 && e.code == 0 && e.p3 == w; }, 8000))
                    << c.name << ", round " << round << ": window " << w << " opened";
            // The pipeline goes idle first, so only the close's own post can
            // wake it.
            waitFor([] { return false; }, 150);
            for (int w = 0; w < kWindows; ++w) {
                m_sink.Clear();
                QElapsedTimer timer;
                timer.start();
                c.close(m_device, w);
                // Waits four times the bound, 8 s, so that a late close fails on its measured time
                // below and is told apart from one that never comes.
                EXPECT_TRUE(WaitEvent([&](const ClientEvent &e) { return e.category == 3 && e.code == 1 && e.p3 == w; },
                                      4 * kBoundMs))
                    << c.name << ", round " << round << ": window " << w;
                EXPECT_LT(timer.elapsed(), kBoundMs) << c.name << ", round " << round << ": window " << w;
            }
            // The next round opens the same windows and channels, so the sessions of this one must
            // be gone first.
            ASSERT_TRUE(waitFor([] { return Monitor()->SessionCount() == 0; }, 3000)) << c.name << ", round " << round;
        }
}
