#include "TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace torvin::test {

namespace {
std::unique_ptr<QTemporaryDir> g_root;
}

void setTimeZone(const char *tz)
{
    ::setenv("TZ", tz, 1);
    ::tzset();
}

void prepareEnvironment()
{
    if (!std::getenv("TZ"))
        setTimeZone("UTC");
    // The application folder of the build (clips, sibling programs), unless
    // the caller chose another.
    ::setenv("TORVIN_APP_DIR", TORVIN_TEST_APP_DIR, 0);
    // No display on the build machines; programs the tests start inherit it.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A device search's WS-Discovery probe goes to loopback (port 9 discards it), never to the network.
    ::setenv("TORVIN_ONVIF_PROBE", "127.0.0.1:9", 0);
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/torvin-test-XXXXXX");
    ::setenv("TORVIN_HOME", g_root->path().toLocal8Bit().constData(), 1);
    std::atexit([] { g_root.reset(); });
}

QString dataRoot()
{
    return g_root ? g_root->path() : QString();
}

} // namespace torvin::test
