// Tour and view projects through the exports, with the camera's record in the
// library's device store.
#include "LiveTestSupport.h"

#include "FixedText.h"
#include "PlayerTestSupport.h"
#include "api/CDataCenter.h"
#include "media/CMonitorHandle.h"
#include "media/CMonitorProcess.h"

#include <cstring>

using torvin::player::test::waitFor;

// Runs LiveFixture with its device store in use. The tests name the camera by m_device alone, so
// the library has to find the connection data in the stored record.
class StoredCamera : public LiveFixture
{
protected:
    bool UsesStore() const override { return true; }
};

// Plays two windows, saves ranges of windows as view projects and reads one back. The slots should
// hold just what was playing when the project was saved.
TEST_F(StoredCamera, AViewProjectSavesTheChannelsOfThePlayingWindows)
{
    LogIn();
    auto a = MakeWindow(), b = MakeWindow();
    Halvo_Client_CreatePlayWindow(2, intptr_t(a->winId()), 0);
    Halvo_Client_CreatePlayWindow(4, intptr_t(b->winId()), 0);
    // The windows get opposite values, channel 0 with stream 1 and channel 1 with stream 0, so a
    // mix-up of the two fields shows in the saved slots. The gaps around windows 2 and 4 give
    // empty slots to check.
    Halvo_Client_StartPreview(m_device, 2, 0, 1, 0);
    Halvo_Client_StartPreview(m_device, 4, 1, 0, 0);
    // Both windows must be open before a project is created, since a range in which nothing plays
    // is refused.
    for (int window : {2, 4})
        ASSERT_TRUE(WaitEvent([&](const ClientEvent &e) { return e.category == 3 && e.code == 0 && e.p3 == window; }))
            << "window " << window << " opens from the stored record";

    struct Case
    {
        const char *name;
        const char *projectName;
        int first, count;
        int expected; // 1: a new id
    };
    // The order matters: the same name is refused only because the first case has stored it.
    // Windows 10 to 14 are empty, while the range of 100 takes in windows 2 and 4 again and
    // succeeds.
    const Case cases[] = {
        {"saves", "Gate", 0, 8, 1},
        {"same name", "Gate", 0, 8, HALVO_CLIENT_ERROR_VIEW_NAMEHASEXIST},
        {"first window beyond the range", "Far", 490, 10, HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"negative count", "Neg", 0, -1, HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"nothing plays there", "Empty", 10, 5, HALVO_CLIENT_ERROR_WND_NOTPLAYING},
        {"more windows than slots", "Wide", 0, 100, 1},
    };
    // Keeps the id of the first project created. The wide one succeeds later and must not replace
    // it, because the slots checked below are those of Gate.
    int gate = 0;
    for (const Case &c : cases) {
        const int got = Halvo_Client_CreateViewProject(c.projectName, c.first, c.count);
        if (c.expected == 1) {
            EXPECT_GT(got, 0) << c.name;
            if (!gate)
                gate = got;
        } else {
            EXPECT_EQ(got, c.expected) << c.name;
        }
    }
    EXPECT_EQ(Halvo_Client_CreateViewProject(nullptr, 0, 1), HALVO_CLIENT_ERROR_INVALID_PARAM);

    Halvo_ViewProjectInfo saved;
    ASSERT_EQ(Halvo_Client_GetViewProject(gate, &saved), 1);
    EXPECT_EQ(FixedText::read(saved.Name), "Gate");
    // The mode equals the count of windows that was asked for.
    EXPECT_EQ(saved.WindowMode, 8);
    for (int j = 0; j < 8; ++j) {
        const ProjectWindow &slot = saved.Windows[j];
        // The range began at window 0, so slot j stands for window j.
        const bool shown = j == 2 || j == 4;
        EXPECT_EQ(slot.Valid, shown ? 1 : 0) << "slot " << j;
        if (shown) {
            EXPECT_EQ(slot.DeviceID, m_device) << "slot " << j;
            EXPECT_EQ(slot.Channel, j == 2 ? 0 : 1) << "slot " << j;
            EXPECT_EQ(slot.Stream, j == 2 ? 1 : 0) << "slot " << j;
        }
    }
    int walked = 0;
    Halvo_ViewProjectInfo step;
    for (int r = Halvo_Client_GetFirstViewProject(&step); r == 1; r = Halvo_Client_GetNextViewProject(&step))
        ++walked;
    // Gate and Wide; the refused cases must have stored nothing.
    EXPECT_EQ(walked, 2);
    EXPECT_EQ(Halvo_Client_GetFirstViewProject(nullptr), HALVO_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Halvo_Client_GetViewProject(gate, nullptr), HALVO_CLIENT_ERROR_INVALID_PARAM);

    // Cleared so that only a (3,22) sent from here on can satisfy the wait below.
    m_sink.Clear();
    EXPECT_EQ(Halvo_Client_RemoveViewProject(gate), 1);
    EXPECT_EQ(Halvo_Client_GetViewProject(gate, &saved), 0);
    EXPECT_TRUE(WaitEvent(3, 22, 2000)) << "the removal is announced";
}

// Appends a tour, walks to it, edits it and removes it. The Index the store hands back is the key
// for every later call.
TEST_F(StoredCamera, TourProjectsRoundTripThroughTheStore)
{
    Halvo_ProjectInfo tour;
    std::memset(&tour, 0, sizeof tour);
    FixedText::write(tour.Name, "Night round");
    tour.StayTime = 15;
    tour.WindowMode = 4;
    // Slot 1 is used instead of slot 0, so a store that closes up the empty slots would fail the
    // check of Windows[1].
    tour.Windows[1] = {1, {}, m_device, 1, 0};
    ASSERT_EQ(Halvo_Client_AppendTourProject(&tour), 1);
    ASSERT_EQ(Halvo_Client_GetTourProjectsCount(), 1);

    Halvo_ProjectInfo first;
    ASSERT_EQ(Halvo_Client_GetFirstTourProject(&first), 1);
    EXPECT_EQ(FixedText::read(first.Name), "Night round");
    EXPECT_EQ(first.StayTime, 15);
    EXPECT_EQ(first.Windows[1].DeviceID, m_device);
    EXPECT_EQ(Halvo_Client_GetNextTourProject(&first), -2) << "past the last";

    // The failed step past the last project must have left first untouched, since its Index and
    // its other fields go into this edit.
    first.StayTime = 30;
    EXPECT_EQ(Halvo_Client_EditTourProject(first.Index, &first), 1);
    Halvo_ProjectInfo again;
    ASSERT_EQ(Halvo_Client_GetTourProject(first.Index, &again), 1);
    EXPECT_EQ(again.StayTime, 30);

    struct Case
    {
        const char *name;
        int got, expected;
    };
    // The calls run while the array is built, so all of them happen before the removal below. Only
    // one tour is stored, so its index plus 5 names none.
    const Case nulls[] = {
        {"append", Halvo_Client_AppendTourProject(nullptr), HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"first", Halvo_Client_GetFirstTourProject(nullptr), HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"get", Halvo_Client_GetTourProject(first.Index, nullptr), HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"get a missing index", Halvo_Client_GetTourProject(first.Index + 5, &again), 0},
    };
    for (const Case &c : nulls)
        EXPECT_EQ(c.got, c.expected) << c.name;

    EXPECT_EQ(Halvo_Client_RemoveTourProject(first.Index), 1);
    EXPECT_EQ(Halvo_Client_GetTourProjectsCount(), 0);
}

// Runs a tour of two projects that share no window, so each switch has to close what the last one
// opened. The third step checks that the tour starts over after its last project.
TEST_F(StoredCamera, ATourOpensTheBoundChannelsAndClosesTheWindowsItsNextProjectLeavesEmpty)
{
    LogIn();
    CMonitorProcess::ResetNextSwitch();
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int n = 0; n < 3; ++n) {
        windows.push_back(MakeWindow(320, 180));
        Halvo_Client_CreatePlayWindow(n, intptr_t(windows.back()->winId()), 0);
    }
    // Appends one project from pairs of window and channel. Windows not listed stay zero from the
    // memset and so are not bound.
    auto tour = [&](const char *name, int mode, std::vector<std::pair<int, int>> bound) {
        Halvo_ProjectInfo p;
        std::memset(&p, 0, sizeof p);
        FixedText::write(p.Name, name);
        p.StayTime = 2;
        p.WindowMode = mode;
        for (const auto &[window, channel] : bound)
            p.Windows[window] = {1, {}, m_device, channel, 1};
        ASSERT_EQ(Halvo_Client_AppendTourProject(&p), 1);
    };
    tour("Both gates", 4, {{0, 0}, {1, 1}});
    tour("Yard", 9, {{2, 0}});

    struct Step
    {
        int layout;
        int channelOf[3]; // -1: the window is closed
    };
    // The first project shows channels 0 and 1 in windows 0 and 1. The second binds only window 2,
    // so the other two must close, and the return to layout 4 reverses that.
    const Step steps[] = {
        {4, {0, 1, -1}},
        {9, {-1, -1, 0}},
        {4, {0, 1, -1}},
    };
    ASSERT_EQ(Halvo_Client_StartTour(0), 1);
    for (size_t n = 0; n < std::size(steps); ++n) {
        const Step &s = steps[n];
        auto layout =
            WaitEvent([&](const ClientEvent &e) { return e.category == 3 && e.code == 17 && e.p3 == s.layout; }, 4000);
        ASSERT_TRUE(layout) << "switch " << n;
        // Layout 4 is expected twice, so its first event must be gone before the third step waits.
        // Clearing before the window checks keeps a switch that arrives during them.
        m_sink.Clear();
        for (int w = 0; w < 3; ++w) {
            const int expected = s.channelOf[w];
            // Polled, because a window may open or close some time after the layout event.
            EXPECT_TRUE(waitFor(
                [&] {
                    int device = 0, channel = -1;
                    const int playing = Halvo_Client_GetWndChannelInfo(w, &device, &channel);
                    return expected < 0 ? Halvo_Client_IsWindowPlaying(w) == 0
                                        : playing == 1 && device == m_device && channel == expected;
                },
                1500))
                << "switch " << n << ", window " << w;
        }
    }
    EXPECT_EQ(Halvo_Client_StopTour(), 1);
    for (int w = 0; w < 3; ++w)
        EXPECT_EQ(Halvo_Client_IsWindowPlaying(w), 0) << "the stop closes window " << w;
}

// Opens a window while the device's login is still under way and expects the open to be carried
// out later, without a second request. The status reads 1 while connecting and 2 once logged in.
TEST_F(StoredCamera, AnOpenForADeviceStillConnectingRunsOnceTheLoginModuleLogsItIn)
{
    CDataCenter *dc = CDataCenter::Instance();
    ASSERT_TRUE(waitFor([&] { return dc->GetDeviceLoginStatus(m_device) == 2; }, 8000))
        << "the login module logs the added device in";
    // The next login takes a while, so the open arrives while it connects.
    devsim::Fleet::instance().setTimeScale(1.0);
    // The delay keeps the status at 1 long enough for the poll below to see it and for the preview
    // request to fall into that time.
    devsim::Fleet::instance().update(m_simId, [](devsim::Device &d) { d.faults.latencyMs = 700; });
    // Takes the device out of the logged-in state left by the first login, so that the wait for 1
    // below watches a new attempt.
    dc->SetDeviceLoginStatus(m_device, 3);
    CMonitorHandle::Instance()->LoginDevice(m_device);
    ASSERT_TRUE(waitFor([&] { return dc->GetDeviceLoginStatus(m_device) == 1; }, 3000)) << "connecting";

    auto window = MakeWindow();
    Halvo_Client_CreatePlayWindow(1, intptr_t(window->winId()), 0);
    // The answer is not checked here, because whether the request was kept shows only in the open
    // event later.
    Halvo_Client_StartPreview(m_device, 1, 0, 1, 0);
    auto login = WaitEvent(1, 3, 8000);
    ASSERT_TRUE(login) << "the login module answers";
    EXPECT_TRUE(login->p3 == 0 || login->p3 == 1) << login->p3;
    auto opened = WaitEvent(3, 0, 8000);
    ASSERT_TRUE(opened) << "the open that came while the device connected ran after the login";
    EXPECT_EQ(opened->p3, 1);
    int device = 0, channel = -1;
    EXPECT_EQ(Halvo_Client_GetWndChannelInfo(1, &device, &channel), 1);
    EXPECT_EQ(device, m_device);
}
