// A program that installs the crash handler and then crashes on purpose, in
// the way its first argument names.
#include "CCrashHandler.h"

#include "AppPaths.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torvin_crash_child"));
    installCrashHandler(&onAppCrashed);
    prepareCrashReport(AppPaths::inDataRoot(QStringLiteral("CrashDumpFile.dmp")),
                       AppPaths::inAppDir(QStringLiteral("Pellan")), crashReportArguments());
    const char *how = argc > 1 ? argv[1] : "segv";
    if (std::strcmp(how, "abort") == 0)
        std::abort();
    if (std::strcmp(how, "fpe") == 0)
        std::raise(SIGFPE);
    if (std::strcmp(how, "heap") == 0) {
        // A corrupted heap, found by the allocator while it holds its lock:
        // a second thread makes the allocator lock for real, and freeing a
        // block twice that sits between two live blocks makes it abort
        // inside free().
        std::thread([] { ::pause(); }).detach();
        void *volatile before = std::malloc(100);
        char *volatile block = static_cast<char *>(std::malloc(64 * 1024));
        void *volatile after = std::malloc(100);
        std::free(block);
        std::free(block);
        (void)before;
        (void)after;
    }
    // An address the compiler cannot see through.
    volatile uintptr_t address = 0x10;
    *reinterpret_cast<volatile int *>(address) = 1;
    return 0;
}
