#include "TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>

// What a process keeps beyond its data root, put back as a new process finds
// it. Defined by the simulated devices' library, the program's settings, its
// skin and its toast, and the library's record settings; null in a program
// without them.
namespace devsim {
void ForgetFleet() __attribute__((weak));
}
void ForgetMainIni() __attribute__((weak));
void ForgetSkin() __attribute__((weak));
void ForgetToast() __attribute__((weak));
void ForgetRecordSettings() __attribute__((weak));

namespace torvin::test {

namespace {
std::unique_ptr<QTemporaryDir> g_root;
std::set<int> g_toolThreads;

std::set<int> TaskIds()
{
    std::set<int> ids;
    for (const QString &tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(tid.toInt());
    return ids;
}

// A sanitizer starts a thread of its own with the process's first other
// thread; tests that count threads, or their wake-ups, would take it for one
// of ours. One short-lived thread here makes it start before any test looks,
// and the threads that appeared and stayed are remembered as the tool's.
void StartToolThreads()
{
    const std::set<int> before = TaskIds();
    int started = 0;
    std::thread([&started] { started = int(::syscall(SYS_gettid)); }).join();
    for (int tid : TaskIds())
        if (!before.count(tid) && tid != started)
            g_toolThreads.insert(tid);
}

// Replaces the data root by a fresh, empty one (the previous one is removed).
void FreshDataRoot()
{
    g_root.reset();
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/torvin-test-XXXXXX");
    ::setenv("TORVIN_HOME", g_root->path().toLocal8Bit().constData(), 1);
}

// Each test starts on a data root of its own and a fleet of simulated devices
// loaded afresh, as it does when ctest runs it in a process of its own: what
// one test stored (users, devices, settings, a fleet file, a device's
// configuration) is never what the next one finds, whatever the order.
class FreshRootPerTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        FreshDataRoot();
        // The simulated devices keep what a test changed on them (as real
        // ones would): the next test finds the fleet of a fresh start.
        if (devsim::ForgetFleet)
            devsim::ForgetFleet();
        // The program's settings are read once per process and kept.
        if (ForgetMainIni)
            ForgetMainIni();
        if (ForgetSkin)
            ForgetSkin();
        if (ForgetToast)
            ForgetToast();
        // The library's record settings live for the process: the drive and
        // folder an earlier test recorded on would take this test's files.
        if (ForgetRecordSettings)
            ForgetRecordSettings();
    }
};
} // namespace

bool isToolThread(int tid)
{
    return g_toolThreads.count(tid) != 0;
}

void setTimeZone(const char *tz)
{
    ::setenv("TZ", tz, 1);
    ::tzset();
}

void prepareEnvironment()
{
    StartToolThreads();
    if (!std::getenv("TZ"))
        setTimeZone("UTC");
    // The application folder of the build (clips, sibling programs), unless
    // the caller chose another.
    ::setenv("TORVIN_APP_DIR", TORVIN_TEST_APP_DIR, 0);
    // No display on the build machines; programs the tests start inherit it.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A device search's WS-Discovery probe goes to loopback (port 9 discards it), never to the network.
    ::setenv("TORVIN_ONVIF_PROBE", "127.0.0.1:9", 0);
    FreshDataRoot();
    std::atexit([] { g_root.reset(); });
}

void freshDataRootPerTest()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRootPerTest);
}

QString dataRoot()
{
    return g_root ? g_root->path() : QString();
}

} // namespace torvin::test
