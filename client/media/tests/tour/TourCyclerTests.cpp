/*
 * Checks the timing and the window handling of the project tour, first on CMonitorProcess alone
 * and then through the exported client calls. The first group hands the cycler callbacks from a
 * Recording, which supplies the projects and notes each close, layout and open; the tests wait for
 * a number of layout reports, stop the cycler and compare. The last test stores real projects,
 * starts the tour through the library and times the events that reach the client callback.
 */
#include "../../../store/tests/StoresTestSupport.h"

#include "FixedText.h"
#include "media/CMonitorProcess.h"

#include <QDateTime>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

Halvo_ProjectInfo project(int stay, int mode, std::initializer_list<int> validWindows)
{
    Halvo_ProjectInfo p;
    // Zeroing first leaves each window that is not listed with Valid at 0, which the tests count
    // as empty.
    std::memset(&p, 0, sizeof p);
    FixedText::write(p.Name, "tour");
    p.StayTime = stay;
    p.WindowMode = mode;
    for (const int w : validWindows) {
        p.Windows[w].Valid = 1;
        // Values differ by window so that a mix-up shows: window 5 gets device 45 and channel 5 %
        // 4 = 1.
        p.Windows[w].DeviceID = 40 + w;
        p.Windows[w].Channel = w % 4;
        p.Windows[w].Stream = 1;
    }
    return p;
}

// Records what the cycler does, with the time of each layout report.
struct Recording
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int64_t>> layouts; // mode, ms since 1970
    std::vector<int> closed;
    std::vector<std::pair<int, ProjectWindow>> opened;
    std::vector<Halvo_ProjectInfo> projects;

    // The callbacks keep a pointer to this Recording, so it must outlive the cycler; the tests
    // declare it first. Each one takes the mutex because the cycler may call while the test thread
    // reads.
    CMonitorProcess::Ops Ops()
    {
        CMonitorProcess::Ops ops;
        ops.projects = [this] {
            std::lock_guard<std::mutex> lock(mutex);
            return projects;
        };
        ops.close = [this](int w) {
            std::lock_guard<std::mutex> lock(mutex);
            closed.push_back(w);
        };
        ops.layout = [this](int mode) {
            std::lock_guard<std::mutex> lock(mutex);
            layouts.push_back({mode, QDateTime::currentMSecsSinceEpoch()});
            // Only layout reports wake waiters, as WaitLayouts counts nothing else.
            changed.notify_all();
        };
        ops.open = [this](int w, const ProjectWindow &b) {
            std::lock_guard<std::mutex> lock(mutex);
            opened.push_back({w, b});
        };
        return ops;
    }
    bool WaitLayouts(size_t n, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return layouts.size() >= n; });
    }
    std::vector<std::pair<int, int64_t>> Layouts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return layouts;
    }
};

class TourCycler : public ::testing::Test
{
protected:
    // The time of the next switch outlives a single CMonitorProcess, as the restart test below
    // relies on, so it is cleared to keep one test from delaying the first layout of the next.
    void SetUp() override { CMonitorProcess::ResetNextSwitch(); }
};

} // namespace

TEST_F(TourCycler, ProjectsSwitchWithin100msOfTheirStayTime)
{
    Recording r;
    r.projects = {project(1, 4, {0}), project(2, 9, {1})};
    CMonitorProcess tour(r.Ops());
    tour.Start();
    // The fourth report is due after 1 + 2 + 1 = 4 s; 8 s leaves room for a slow machine, while
    // the checks below do the strict timing.
    ASSERT_TRUE(r.WaitLayouts(4, 8s));
    tour.Stop();
    const auto l = r.Layouts();
    // first at once, the second a stay time (1 s) later, the first again two
    // seconds (the second's stay) after that, and the second once more.
    const struct
    {
        int mode;
        int64_t afterFirstMs;
    } expected[] = {{4, 0}, {9, 1000}, {4, 3000}, {9, 4000}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(l[i].first, expected[i].mode) << "switch " << i;
        // Times are taken relative to the first report, so the delay between Start and that report
        // does not count. A switch may be up to 100 ms late but not early.
        const int64_t at = l[i].second - l[0].second;
        EXPECT_GE(at, expected[i].afterFirstMs) << "switch " << i;
        EXPECT_LT(at, expected[i].afterFirstMs + 100) << "switch " << i;
    }
}

TEST_F(TourCycler, EmptyWindowsAreClosedAndBoundOnesOpenedFromTheFirstWindow)
{
    Recording r;
    r.projects = {project(30, 6, {5})};
    CMonitorProcess tour(r.Ops());
    // Project window i maps to client window 16 + i, so the bound window 5 is expected at 21 and
    // the others are expected closed, in ascending order.
    tour.SetFirstWindow(16);
    tour.Start();
    ASSERT_TRUE(r.WaitLayouts(1, 2s));
    tour.Stop();
    std::vector<int> expectedClosed;
    for (int i = 0; i < HALVO_PROJECT_WINDOWS; ++i)
        if (i != 5)
            expectedClosed.push_back(16 + i);
    EXPECT_EQ(r.closed, expectedClosed);
    ASSERT_EQ(r.opened.size(), 1u);
    EXPECT_EQ(r.opened[0].first, 21);
    EXPECT_EQ(r.opened[0].second.DeviceID, 45);
    EXPECT_EQ(r.opened[0].second.Channel, 1);
    EXPECT_EQ(r.opened[0].second.Stream, 1);
}

TEST_F(TourCycler, StopIsBoundedAndRestartKeepsTheSwitchTime)
{
    Recording r;
    r.projects = {project(2, 4, {0}), project(2, 9, {0})};
    // Held by pointer so that a second cycler can replace the first. Both record into the same
    // Recording, which makes the layout after the restart entry 1.
    auto tour = std::make_unique<CMonitorProcess>(r.Ops());
    tour->Start();
    ASSERT_TRUE(r.WaitLayouts(1, 2s));
    const int64_t first = r.Layouts()[0].second;
    // Stops well inside the 2 s stay, so that the cycler is waiting when Stop is called and about
    // 1.5 s of the stay remain for the restarted one.
    std::this_thread::sleep_for(500ms);
    const auto stopAt = std::chrono::steady_clock::now();
    tour->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 50ms) << "a stop wakes the waiting cycler";
    tour = std::make_unique<CMonitorProcess>(r.Ops());
    tour->Start();
    ASSERT_TRUE(r.WaitLayouts(2, 4s));
    tour->Stop();
    const auto l = r.Layouts();
    EXPECT_EQ(l[1].first, 4) << "a restart begins again with the first project";
    // A restart that switched at once would report near 500 ms, and one that began a fresh stay
    // near 2500 ms; only a kept switch time falls between 2000 and 2100.
    EXPECT_GE(l[1].second - first, 2000) << "not at the restart but when the stay time ran out";
    EXPECT_LT(l[1].second - first, 2100);
}

TEST_F(TourCycler, AStayTimeOfZeroDoesNotSpin)
{
    Recording r;
    r.projects = {project(0, 1, {}), project(0, 4, {})};
    CMonitorProcess tour(r.Ops());
    tour.Start();
    std::this_thread::sleep_for(1500ms);
    tour.Stop();
    // One report at the start and one more within 1.5 s: a stay of zero still has to wait between
    // switches, yet must not halt the tour. A cycler that took zero literally would report far
    // more than two.
    EXPECT_EQ(r.Layouts().size(), 2u);
}

TEST(TourOnTheLibrary, LayoutEventsFollowTheStoredProjectsAndTheProjectCursorIsLeftAlone)
{
    CMonitorProcess::ResetNextSwitch();
    LibrarySession session("tours");
    Halvo_ProjectInfo a = project(1, 4, {0, 1}), b = project(1, 9, {2});
    ASSERT_EQ(Halvo_Client_AppendTourProject(&a), 1);
    ASSERT_EQ(Halvo_Client_AppendTourProject(&b), 1);
    Halvo_ProjectInfo walked;
    // Puts the export's cursor on the first project, so that the check after the tour can tell
    // whether it moved.
    ASSERT_EQ(Halvo_Client_GetFirstTourProject(&walked), 1);
    ASSERT_EQ(Halvo_Client_StartTour(0), 1);
    EXPECT_EQ(Halvo_Client_IsTouring(), 1);
    // Each (3,17) as it reaches the client callback, carrying the layout.
    std::vector<std::chrono::steady_clock::time_point> arrived;
    // Waits for a growing count of the same event, so each arrival is stamped as soon as the test
    // sees it.
    for (size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(session.sink->WaitFor(3, 17, n, 3000)) << "switch " << n;
        arrived.push_back(std::chrono::steady_clock::now());
    }
    const auto layouts = session.sink->Of(3, 17);
    EXPECT_EQ(layouts[0].p3, 4);
    EXPECT_EQ(layouts[1].p3, 9);
    EXPECT_EQ(layouts[2].p3, 4);
    for (size_t i = 1; i < arrived.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(arrived[i] - arrived[i - 1]);
        // Both ends of a gap can be late, so a late first arrival shortens it; hence the 100 ms
        // allowance on either side of the 1 s stay.
        EXPECT_GE(gap.count(), 900) << "switch " << i;
        EXPECT_LT(gap.count(), 1100) << "switch " << i;
    }
    EXPECT_EQ(Halvo_Client_StopTour(), 1);
    EXPECT_EQ(Halvo_Client_IsTouring(), 0);
    ASSERT_EQ(Halvo_Client_GetNextTourProject(&walked), 1) << "the tour did not move the export's cursor";
    // Mode 9 is the second project, the one right after the first that was read before the tour,
    // although three switches happened in between.
    EXPECT_EQ(walked.WindowMode, 9);
}
