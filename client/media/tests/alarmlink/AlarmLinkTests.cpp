/*
 * Runs the alarm link against a loopback HTTP server and checks when it polls, which URL it asks
 * for, and how it stops, times out and follows redirects. The tests of polling, window count and
 * held requests go through the exported start and stop calls in a LibrarySession; the others use
 * CAlarmLinkProcess directly. Settings reach the link through config.ini, so setPush must run
 * before the link starts, or between two polls to change a value during the run.
 */
#include "LoopbackHttpServer.h"

#include "../../../store/tests/StoresTestSupport.h"

#include "AppPaths.h"
#include "media/CAlarmLinkProcess.h"

#include <QSettings>

using namespace std::chrono_literals;

namespace {

// How long a stop may take: ThreadSanitizer makes every step several times
// slower, and its bound still lies far under the 3.5 s between polls that a
// stop must not wait for.
#if defined(__SANITIZE_THREAD__)
constexpr int64_t kStopMs = 1000;
#else
constexpr int64_t kStopMs = 200;
#endif

void setPush(const QString &address, const QString &id, const QString &set, const QString &windows = "4")
{
    // Each call writes all four keys, so a window count left out goes back to 4. sync() puts them
    // in the file before the function returns, where a link that is already running finds them at
    // its next read.
    QSettings ini(AppPaths::inDataRoot("config.ini"), QSettings::IniFormat);
    ini.setValue("AlarmGlobal/AlarmAddress", address);
    ini.setValue("AlarmGlobal/AlarmID", id);
    ini.setValue("AlarmGlobal/AlarmSet", set);
    ini.setValue("AlarmGlobal/AlarmWndNum", windows);
    ini.sync();
}

int64_t msBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    // The cast cuts off fractions: 3499.9 ms counts as 3499 and would miss a lower bound of 3500.
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

} // namespace

TEST(AlarmPush, TheLibraryPollsThePathEveryThreeAndAHalfSeconds)
{
    LoopbackHttpServer server;
    setPush(server.base(), "17", "1");
    LibrarySession session("push");
    ASSERT_EQ(Halvo_Client_StartAlarmLink(0), 1);
    ASSERT_TRUE(server.waitRequests(2, 6s));
    // The stop comes right after the second poll, with nearly the whole interval still to run, so
    // a stop that waited for the next poll would clearly exceed kStopMs.
    const auto stopAt = std::chrono::steady_clock::now();
    EXPECT_EQ(Halvo_Client_StopAlarmLink(), 1);
    EXPECT_LT(msBetween(stopAt, std::chrono::steady_clock::now()), kStopMs) << "a stop between polls returns at once";
    const auto r = server.requests();
    EXPECT_EQ(r[0].path, "/push/alarm/torvinMnt/17/1");
    EXPECT_EQ(r[1].path, "/push/alarm/torvinMnt/17/1");
    // Measured between arrivals at the server, so it holds the first request's answer time as well
    // as the pause; the 200 ms above 3500 leave room for that.
    const int64_t gap = msBetween(r[0].at, r[1].at);
    EXPECT_GE(gap, 3500);
    EXPECT_LT(gap, 3700);
}

TEST(AlarmPush, TheStopReportsTheWindowCountTheCyclerLastRead)
{
    LoopbackHttpServer server;
    struct Case
    {
        const char *atStart;
        int reportedAtStart;
        const char *duringRun; // read at the second poll
        int reportedAtStop;
    };
    // Traced for the second case: "100" is clamped, so the start reports 64; the second poll reads
    // "x", which is no number, and the stop reports 0.
    const Case cases[] = {
        {"9", 9, "12", 12},
        {"100", 64, "x", 0},
        {"", 0, "70", 64},
    };
    LibrarySession session("window count");
    {
        // A stop without a start also returns 1 and sends its event, category 3 with code 17,
        // which carries the window count in p3.
        EXPECT_EQ(Halvo_Client_StopAlarmLink(), 1);
        ASSERT_TRUE(session.sink->WaitFor(3, 17, 1));
        EXPECT_EQ(session.sink->Of(3, 17).back().p3, 4) << "a cycler never started has its 4 windows";
    }
    for (const Case &c : cases) {
        setPush(server.base(), "17", "1", c.atStart);
        // Sink and server serve all the cases, so the waits below count from what has already
        // arrived.
        const size_t events = session.sink->Of(3, 17).size();
        const size_t requests = server.requests().size();
        ASSERT_EQ(Halvo_Client_StartAlarmLink(0), 1);
        ASSERT_TRUE(session.sink->WaitFor(3, 17, events + 1)) << c.atStart;
        EXPECT_EQ(session.sink->Of(3, 17).back().p3, c.reportedAtStart) << c.atStart;
        // The file may change only after the first poll has arrived, and the stop must wait for
        // the second, because that poll is what picks up the new count.
        ASSERT_TRUE(server.waitRequests(requests + 1, 3s)) << c.atStart;
        setPush(server.base(), "17", "1", c.duringRun);
        ASSERT_TRUE(server.waitRequests(requests + 2, 6s)) << c.atStart;
        EXPECT_EQ(Halvo_Client_StopAlarmLink(), 1);
        ASSERT_TRUE(session.sink->WaitFor(3, 17, events + 2)) << c.atStart;
        EXPECT_EQ(session.sink->Of(3, 17).back().p3, c.reportedAtStop) << c.duringRun;
    }
}

TEST(AlarmPush, AStopWhileTheServerHoldsTheRequestReturnsAtOnce)
{
    LoopbackHttpServer server;
    server.setMode(LoopbackHttpServer::Hold);
    setPush(server.base(), "17", "1");
    LibrarySession session("held");
    ASSERT_EQ(Halvo_Client_StartAlarmLink(0), 1);
    ASSERT_TRUE(server.waitRequests(1, 3s));
    std::this_thread::sleep_for(200ms);
    const auto stopAt = std::chrono::steady_clock::now();
    EXPECT_EQ(Halvo_Client_StopAlarmLink(), 1);
    // Allows 100 ms more than a stop between polls, as a running request has to be aborted here.
    EXPECT_LT(msBetween(stopAt, std::chrono::steady_clock::now()), kStopMs + 100);
    // Gives the server time to notice that the connection was closed.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(server.heldClosedByPeer()) << "the request was aborted, not left open";
}

TEST(AlarmPush, AHungRequestEndsAfterItsTimeOut)
{
    LoopbackHttpServer server;
    server.setMode(LoopbackHttpServer::Hold);
    setPush(server.base(), "3", "2");
    CAlarmLinkProcess link([](int) {});
    link.Start();
    // The server never answers, so a second request can come only after the first has timed out
    // and the poll pause has passed.
    ASSERT_TRUE(server.waitRequests(2, 10s));
    link.Stop();
    const auto r = server.requests();
    const int64_t gap = msBetween(r[0].at, r[1].at);
    // The network layer's time-out runs on a coarse timer, which may fire up
    // to 5 % early.
    const int64_t expected = CAlarmLinkProcess::kRequestTimeoutMs + CAlarmLinkProcess::kPollMs;
    // With T for the time-out, the lower bound is 0.95 T + kPollMs, less 10 ms for rounding and
    // scheduling.
    EXPECT_GE(gap, expected - CAlarmLinkProcess::kRequestTimeoutMs / 20 - 10);
    EXPECT_LT(gap, expected + 400);
}

TEST(AlarmPush, RedirectsAreFollowedOnlyOnTheConfiguredHost)
{
    // Another loopback address, so the redirect names a different host while the traffic stays on
    // this machine.
    LoopbackHttpServer other("127.0.0.2");
    struct Case
    {
        const char *name;
        std::function<QByteArray(const LoopbackHttpServer &)> location;
        bool followed;
    };
    const Case cases[] = {
        {"same host and port",
         [](const LoopbackHttpServer &s) {
             return QByteArray("http://127.0.0.1:") + QByteArray::number(s.port()) + "/moved";
         },
         true},
        {"relative", [](const LoopbackHttpServer &) { return QByteArray("/moved"); }, true},
        {"another host",
         [&](const LoopbackHttpServer &) {
             return QByteArray("http://127.0.0.2:") + QByteArray::number(other.port()) + "/moved";
         },
         false},
    };
    for (const Case &c : cases) {
        LoopbackHttpServer server;
        server.setMode(LoopbackHttpServer::Redirect, c.location(server));
        setPush(server.base(), "17", "1");
        const size_t before = other.requests().size();
        CAlarmLinkProcess link([](int) {});
        link.Start();
        ASSERT_TRUE(server.waitRequests(1, 3s)) << c.name;
        // Long enough for a redirect to be followed, yet far below the poll interval, so a second
        // request can only come from the redirect.
        std::this_thread::sleep_for(300ms);
        link.Stop();
        const auto r = server.requests();
        // The size is tested first, since r[1] does not exist when the redirect was refused.
        EXPECT_EQ(r.size() >= 2 && r[1].path == "/moved", c.followed) << c.name;
        EXPECT_EQ(other.requests().size(), before) << c.name << ": nothing reaches another host";
    }
}

TEST(AlarmPush, TheUrlIsBuiltFromEscapedParts)
{
    struct Case
    {
        const char *address, *id, *set, *url;
    };
    // ID and set are escaped as single path segments: the slashes in "1/../x y" become %2F, so
    // they cannot change the path. An empty address, one without a scheme and a file URL each give
    // an empty URL.
    const Case cases[] = {
        {"http://127.0.0.1:8080/push/", "17", "1", "http://127.0.0.1:8080/push/alarm/torvinMnt/17/1"},
        {"http://127.0.0.1:8080/push/", "1/../x y", "a?b#c",
         "http://127.0.0.1:8080/push/alarm/torvinMnt/1%2F..%2Fx%20y/a%3Fb%23c"},
        {"http://127.0.0.1/", "", "", "http://127.0.0.1/alarm/torvinMnt//"},
        {"", "17", "1", ""},
        {"file:///etc/", "17", "1", ""},
        {"127.0.0.1/", "17", "1", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CAlarmLinkProcess::PushUrl(c.address, c.id, c.set).toString(QUrl::FullyEncoded), c.url)
            << c.address << " " << c.id << " " << c.set;
}

TEST(AlarmPush, WindowCountIsClampedToTheAlarmWindows)
{
    const std::pair<const char *, int> cases[] = {{"9", 9},  {"64", 64}, {"65", 64}, {"1000", 64},
                                                  {"-3", 0}, {"x", 0},   {"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(CAlarmLinkProcess::WindowCountSetting(c.first), c.second) << c.first;
}

TEST(AlarmPush, ADisconnectedForeignHandleIsLoggedOut)
{
    std::vector<int> loggedOut;
    CAlarmLinkProcess link([&](int handle) { loggedOut.push_back(handle); });
    // The link was never started and so has no handle of its own; 77 must go to the callback, and
    // before OnDeviceLogout returns, as the check follows directly.
    link.OnDeviceLogout(77);
    EXPECT_EQ(loggedOut, std::vector<int>{77});
}
