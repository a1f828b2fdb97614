// The library's start and stop as a client program meets them: only the
// exported C interface, from outside the shared library.
#include "DefaultUser.h"
#include "HalvoClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Calls from the client callback: when the event (category, code) arrives,
// the callback stops the library from inside itself and keeps the answer.
struct StopFromCallback
{
    // Both are set before Init hands the object to the library and are only read afterwards, so
    // the callback compares them without taking the mutex.
    int category = 0;
    int code = 0;
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by the mutex together with the answer. It is the condition that Wait tests, so an
    // event that arrives before anyone waits is not lost.
    bool seen = false;
    int answer = 0;

    // Static because the C interface takes a plain function pointer; the object travels as the
    // user pointer given to Init.
    static void Callback(int category, int code, int, int, int, intptr_t, intptr_t, intptr_t, void *user)
    {
        auto *self = static_cast<StopFromCallback *>(user);
        if (category != self->category || code != self->code)
            return;
        // The stop is tried before the mutex is taken, so a test thread in Wait or Rearm is not
        // held up while the library decides.
        const int answer = Halvo_Client_UnInit();
        std::lock_guard<std::mutex> lock(self->mutex);
        self->seen = true;
        self->answer = answer;
        self->changed.notify_all();
    }

    bool Wait()
    {
        // The predicate is checked under the lock before sleeping and after each wake-up. The
        // result is its value: true once the event was seen, false after ten seconds without it.
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen; });
    }
    // Must run before the next request is raised. Otherwise Wait would return at once on the flag
    // of the previous event, or a quick new event would be wiped out. The answer is left as it
    // was.
    void Rearm()
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen = false;
    }
};

// The name goes into the failure message, as the expected answer is the same for the whole table.
struct Call
{
    const char *name;
    std::function<int()> run;
};

// Every export that hands work to the pipeline, the media handles or a
// thread: outside Init..UnInit none may start anything.
std::vector<Call> CallsNeedingTheLibrary()
{
    // Static storage lets the lambdas use these without a capture and keeps the pointers valid
    // after this function has returned, which is when the calls are run.
    static char buffer[4096];
    static Halvo_AddressChange change{};
    static Halvo_ColorInfo colour{};
    static int width = 0, height = 0;
    return {
        {"GetDeviceConfig", [] { return Halvo_Client_GetDeviceConfig(1, 0, 1, buffer, sizeof buffer, 0); }},
        {"SetDeviceConfig", [] { return Halvo_Client_SetDeviceConfig(1, 0, 1, buffer, sizeof buffer); }},
        {"RebootDevice", [] { return Halvo_Client_RebootDevice(1); }},
        {"SycDeviceTime", [] { return Halvo_Client_SycDeviceTime(1); }},
        {"StartTalk", [] { return Halvo_Client_StartTalk(1); }},
        {"StopTalk", [] { return Halvo_Client_StopTalk(1); }},
        {"ClearDevLog", [] { return Halvo_Client_ClearDevLog("camera"); }},
        {"SendPTZCtrl", [] { return Halvo_Client_SendPTZCtrl(1, 0, 19, 1, 0); }},
        {"GetOemDeviceStatusInfo", [] { return Halvo_Client_GetOemDeviceStatusInfo(1); }},
        {"GetDeviceStatusBlock",
         [] { return Halvo_Client_GetDeviceStatusBlock(1, buffer, HALVO_DEVICE_STATUS_BLOCK_SIZE); }},
        {"UserLogin",
         [] { return Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr); }},
        {"DeviceLoginOrLogout", [] { return Halvo_Client_DeviceLoginOrLogout(1, 1); }},
        {"SearchDevice",
         [] {
             // Needed only while the call runs, so it can live inside the lambda.
             int count = 0;
             return Halvo_Client_SearchDevice(nullptr, &count, 0, 10, 0);
         }},
        {"ModifyIPWithoutLogin",
         [] { return Halvo_Client_ModifyIPWithoutLogin("S_M", "127.0.0.9", 1, "255.0.0.0", "127.0.0.1", "a", "b"); }},
        {"GetAutoGetAddress", [] { return Halvo_Client_GetAutoGetAddress(1, &change); }},
        {"ModifyDeviceIP", [] { return Halvo_Client_ModifyDeviceIP(1, &change); }},
        {"StartPreview", [] { return Halvo_Client_StartPreview(1, 0, 0, 1, 0); }},
        {"StopPreviewByWnd", [] { return Halvo_Client_StopPreviewByWnd(0); }},
        {"StopPreview", [] { return Halvo_Client_StopPreview(1, 0); }},
        {"StartPreviewAll", [] { return Halvo_Client_StartPreviewAll(1); }},
        {"DisplayRegion", [] { return Halvo_Client_DisplayRegion(0, 0, 0, 10, 10, 100, 100, 1); }},
        {"GetVideoSize", [] { return Halvo_Client_GetVideoSize(0, &width, &height); }},
        {"SetPlayRenderStatus", [] { return Halvo_Client_SetPlayRenderStatus(0, 64, 1); }},
        {"SetFluencylevel", [] { return Halvo_Client_SetFluencylevel(3); }},
        {"IsSupportOpenGL", [] { return Halvo_Client_IsSupportOpenGL(); }},
        {"SendPTZCommand", [] { return Halvo_Client_SendPTZCommand(0, 2, 5, 1); }},
        {"CaptureByWnd", [] { return Halvo_Client_CaptureByWnd(0, 0, nullptr); }},
        {"CaptureByChannel", [] { return Halvo_Client_CaptureByChannel(1, 0, 0, nullptr, 0); }},
        {"OpenSound", [] { return Halvo_Client_OpenSound(-1); }},
        {"CloseSound", [] { return Halvo_Client_CloseSound(-1); }},
        {"GetColorInfo", [] { return Halvo_Client_GetColorInfo(0, &colour); }},
        {"SetColorInfo", [] { return Halvo_Client_SetColorInfo(0, &colour); }},
        {"StartTour", [] { return Halvo_Client_StartTour(1); }},
        {"StopTour", [] { return Halvo_Client_StopTour(); }},
        {"StartAlarmLink", [] { return Halvo_Client_StartAlarmLink(0); }},
        {"StopAlarmLink", [] { return Halvo_Client_StopAlarmLink(); }},
    };
}

// For tests that judge the library by its return values alone.
void NoEvents(int, int, int, int, int, intptr_t, intptr_t, intptr_t, void *) {}

} // namespace

TEST(ExportLifecycle, CallsThatNeedTheLibraryAnswerMinusOneBeforeInitAndAfterUnInit)
{
    // A registered window makes the library's registry exist before Init,
    // which must not pass for a started library.
    ASSERT_EQ(Halvo_Client_CreatePlayWindow(0, 0, 0), 0);
    // EXPECT rather than ASSERT, so one wrong answer does not hide the calls after it. The same
    // code also stands for a bad argument, so the table's arguments matter: RebootDevice(1) is
    // refused here but answers 1 in the test of the running library below.
    for (const Call &call : CallsNeedingTheLibrary())
        EXPECT_EQ(call.run(), HALVO_CLIENT_ERROR_INVALID_PARAM) << call.name << " before Init";
    ASSERT_EQ(Halvo_Client_Init(0, &NoEvents, nullptr, HalvoClientType_Torvin), 0);
    ASSERT_EQ(Halvo_Client_UnInit(), 0);
    // The stop is followed by a new window, so the second pass meets the same state as the first:
    // a registry, but no started library.
    ASSERT_EQ(Halvo_Client_CreatePlayWindow(0, 0, 0), 0);
    for (const Call &call : CallsNeedingTheLibrary())
        EXPECT_EQ(call.run(), HALVO_CLIENT_ERROR_INVALID_PARAM) << call.name << " after UnInit";
    // The registry made after UnInit goes with the next start's stop.
    ASSERT_EQ(Halvo_Client_Init(0, &NoEvents, nullptr, HalvoClientType_Torvin), 0);
    EXPECT_EQ(Halvo_Client_UnInit(), 0);
}

// The counterpart of the test above: it shows that the refusals there come from the missing start
// and not from the arguments.
TEST(ExportLifecycle, ARunningLibraryTakesTheCallsAndRefusesAConfigurationReadWithoutBuffer)
{
    ASSERT_EQ(Halvo_Client_Init(0, &NoEvents, nullptr, HalvoClientType_Torvin), 0);
    char buffer[64];
    // Buffer and size are spoiled one at a time, a null buffer with size 64 and then a real buffer
    // with size -1, so each check has to work by itself.
    EXPECT_EQ(Halvo_Client_GetDeviceConfig(1, 0, 1, nullptr, 64, 0), HALVO_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Halvo_Client_GetDeviceConfig(1, 0, 1, buffer, -1, 0), HALVO_CLIENT_ERROR_INVALID_PARAM);
    // An answer of 1 says that the request was taken. The result follows separately as an event,
    // as the callback test below shows for RebootDevice.
    EXPECT_EQ(Halvo_Client_GetDeviceConfig(1, 0, 1, buffer, sizeof buffer, 0), 1);
    EXPECT_EQ(Halvo_Client_RebootDevice(1), 1);
    EXPECT_EQ(Halvo_Client_SycDeviceTime(1), 1);
    EXPECT_EQ(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 1);
    EXPECT_EQ(Halvo_Client_UnInit(), 0);
}

// A client that logs in without a started library, or after stopping it,
// and then ends: nothing may still run when the process tears down.
TEST(ExportLifecycleDeathTest, ALoginOutsideInitStartsNothingThatOutlivesTheProcess)
{
    // In this style googletest starts the test program anew for the child instead of going on from
    // a bare fork, which would copy only the calling thread and leave locks of other threads as
    // they were.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char *name;
        bool startAndStopFirst;
    } cases[] = {{"before Init", false}, {"after UnInit", true}};
    for (const Case &c : cases) {
        // The child ends through std::exit, which destroys static objects while any leftover
        // thread still runs. A crash in that phase ends the child by a signal and fails the check,
        // just as exit code 3 does when the login gave another answer.
        EXPECT_EXIT(
            {
                if (c.startAndStopFirst) {
                    // The results of the start and stop are not looked at; only the login's answer
                    // chooses the exit code.
                    Halvo_Client_Init(0, &NoEvents, nullptr, HalvoClientType_Torvin);
                    Halvo_Client_UnInit();
                }
                const int answer =
                    Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr);
                std::exit(answer == HALVO_CLIENT_ERROR_INVALID_PARAM ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
    }
}

// The login must answer 1, or the child exits with 3, so the test cannot pass without a login that
// was taken. UnInit follows with no wait for the end of load, and the exit comes straight after
// it: a load still running then would meet the teardown of the process.
TEST(ExportLifecycleDeathTest, UnInitRightAfterALoginWaitsForTheLoad)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Halvo_Client_Init(0, &NoEvents, nullptr, HalvoClientType_Torvin);
            const int answer = Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr);
            Halvo_Client_UnInit();
            std::exit(answer == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ExportLifecycle, UnInitFromInsideTheCallbackIsRefusedAndTheLibraryRunsOn)
{
    // Events of the dispatch thread and of a module thread: the stop would
    // wait for, or delete, the very thread that runs the callback.
    struct Case
    {
        const char *name;
        // The event that answers the request made by raise. StopFromCallback reacts to this pair
        // and ignores all others.
        int category, code;
        std::function<int()> raise;
    } cases[] = {
        {"reboot answer on the dispatch thread", 1, 7, [] { return Halvo_Client_RebootDevice(4711); }},
        {"talk answer on the device-control thread", 1, 5, [] { return Halvo_Client_StartTalk(4711); }},
    };
    for (const Case &c : cases) {
        // A fresh object for each case starts with seen false. The library keeps its address as
        // the user pointer, so UnInit at the end of the loop body has to come before it goes out
        // of scope.
        StopFromCallback stopper;
        stopper.category = c.category;
        stopper.code = c.code;
        ASSERT_EQ(Halvo_Client_Init(0, &StopFromCallback::Callback, &stopper, HalvoClientType_Torvin), 0) << c.name;
        ASSERT_EQ(c.raise(), 1) << c.name;
        // Fatal, because without the event the answer would still be its initial 0 and the next
        // check would say nothing about the stop.
        ASSERT_TRUE(stopper.Wait()) << c.name;
        EXPECT_EQ(stopper.answer, HALVO_CLIENT_ERROR_INVALID_PARAM) << c.name;
        // Still running: the next request is taken and answered.
        stopper.Rearm();
        // The callback tries to stop the library again during this round; only the arrival of the
        // event is checked.
        EXPECT_EQ(c.raise(), 1) << c.name;
        EXPECT_TRUE(stopper.Wait()) << c.name;
        // The same stop that was refused inside the callback succeeds from the test's own thread.
        EXPECT_EQ(Halvo_Client_UnInit(), 0) << c.name;
    }
}

TEST(ExportLifecycle, WindowNumbersNearTheLimitsOfIntAreRefusedForViewProjects)
{
    ASSERT_EQ(Halvo_Client_Init(0, &NoEvents, nullptr, HalvoClientType_Torvin), 0);
    ASSERT_EQ(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 1);
    struct Case
    {
        // INT_MAX + 4 does not fit an int, so a check that simply adds first and count could wrap
        // and let the range pass. 490 with 10 adds up to 500 without overflow and is refused too,
        // so the limit itself is tested. 0 with 4 gets past the range check and fails only because
        // nothing is playing.
        int first, count, expected;
    } cases[] = {
        {INT_MAX, 4, HALVO_CLIENT_ERROR_INVALID_PARAM},       {4, INT_MAX, HALVO_CLIENT_ERROR_INVALID_PARAM},
        {INT_MAX, INT_MAX, HALVO_CLIENT_ERROR_INVALID_PARAM}, {490, 10, HALVO_CLIENT_ERROR_INVALID_PARAM},
        {INT_MIN, 4, HALVO_CLIENT_ERROR_INVALID_PARAM},       {0, 4, HALVO_CLIENT_ERROR_WND_NOTPLAYING},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Halvo_Client_CreateViewProject("view", c.first, c.count), c.expected) << c.first << " " << c.count;
    // Ranges of any size only switch the windows that exist, and return at once.
    const auto before = std::chrono::steady_clock::now();
    // Going through such a range number by number would take about two thousand million steps.
    EXPECT_EQ(Halvo_Client_SetPlayRenderStatus(0, INT_MAX, 1), 1);
    EXPECT_EQ(Halvo_Client_SetPlayRenderStatus(INT_MAX, -1, 1), 1);
    EXPECT_EQ(Halvo_Client_SetPlayRenderStatus(INT_MIN, INT_MAX, 0), 1);
    EXPECT_EQ(Halvo_Client_UnInit(), 0) << "the monitor module got through the three ranges";
    // Read after UnInit, so the time includes work the calls left to the monitor module and not
    // just the calls themselves.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_LT(took.count(), 10000) << "ms for three ranges and the stop";
}
