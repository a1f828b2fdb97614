// The main of the test programs that need a real X server (label xvfb).
#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef TORVIN_KEEP_GL_DRIVER
#include <dlfcn.h>
#endif

namespace {

bool ListingOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    const char *display = std::getenv("DISPLAY");
    const bool onX = display && *display;
    // Without a display Qt would fall back to the offscreen platform, where
    // these tests' windows are never exposed and their screen grabs are empty:
    // they say why and end with the code ctest counts as skipped. Listing the
    // tests needs no display.
    if (!onX && !ListingOnly(argc, argv)) {
        std::printf("[  SKIPPED ] %s needs an X display: run it under xvfb-run with scripts/with-openbox.sh "
                    "(ctest -L xvfb, see scripts/test.sh)\n",
                    argv[0]);
        return 77;
    }
    if (onX)
        ::setenv("QT_QPA_PLATFORM", "xcb", 0);
#ifdef TORVIN_KEEP_GL_DRIVER
    // Never unloaded: LeakSanitizer can then name the driver's own life-long
    // blocks (tests/support/lsan.supp) instead of an unknown module.
    ::dlopen(TORVIN_KEEP_GL_DRIVER, RTLD_NOW | RTLD_NODELETE);
#endif
    torvin::test::prepareEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    torvin::test::freshDataRootPerTest();
    return RUN_ALL_TESTS();
}
