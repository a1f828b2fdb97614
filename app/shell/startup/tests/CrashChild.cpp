// A program that installs the crash handler and then crashes on purpose, in
// the way its first argument names.
#include "CCrashHandler.h"

#include "AppPaths.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    // An address the compiler cannot see through.
    volatile uintptr_t address = 0x10;
    *reinterpret_cast<volatile int *>(address) = 1;
    return 0;
}
