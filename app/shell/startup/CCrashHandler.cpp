/*
 * Writes a short crash report to a dump file, passes it to a callback and ends the process.
 * prepareCrashReport() copies paths and arguments into static storage and builds the argument
 * vector, and installCrashHandler() registers the handler for the crash signals. On a crash the
 * handler fills the report buffer, which that vector already points to, so onAppCrashed() can
 * start the report program without building anything. Preparation has to come before the crash;
 * otherwise no dump is written and no program is started.
 */
#include "CCrashHandler.h"

#include "CAppVersionInfo.h"

#include <QCoreApplication>

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

extern char **environ;

namespace {

// The report fits with room to spare: its fixed text takes 41 characters and three numbers of at
// most 18 take 54, so 95 and the final null.
constexpr int ReportSize = 128;
// The program name, up to six arguments and the report. The vector has one more place for the null
// pointer that ends it.
constexpr int MaxArgs = 8;
constexpr int MaxFrames = 64;
constexpr size_t ArgRoom = 4096;
constexpr int Signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler touches, prepared ahead and never freed.
struct Prepared
{
    CrashCallback callback = nullptr;
    char dumpPath[4096] = {};
    char program[4096] = {};
    char appName[256] = {};
    char args[MaxArgs - 2][ArgRoom] = {};
    char report[ReportSize] = {};
    char *argv[MaxArgs + 1] = {};
    int argCount = 0;
    // The report program starts with default handlers for the crash
    // signals and none of them blocked (the handler blocks its own).
    posix_spawnattr_t spawnAttr;
    bool spawnReady = false;
    void *frames[MaxFrames] = {};
};

Prepared s_prep;
// A stack overflow leaves no room to run a handler on the normal stack, so the handler gets this
// one.
alignas(16) char s_altStack[64 * 1024];

// Cuts the text to room - 1 bytes and always ends it with a null; room must be at least 1. A field
// of 256 bytes keeps 255.
void copyField(char *dest, size_t room, const QByteArray &bytes)
{
    const size_t n = std::min(room - 1, static_cast<size_t>(bytes.size()));
    std::memcpy(dest, bytes.constData(), n);
    dest[n] = '\0';
}

// Async-signal-safe formatting: append text and lower-case hex numbers.
struct Appender
{
    char *out;
    size_t room;
    size_t len = 0;
    void text(const char *s)
    {
        // Text that does not fit is cut; the last byte stays free for the null.
        while (*s && len + 1 < room)
            out[len++] = *s++;
        out[len] = '\0';
    }
    void hex(unsigned long long v)
    {
        char digits[17];
        int n = 0;
        // Digits come out lowest first and are written back in reverse: 0x2f is stored as "f",
        // "2". The loop runs at least once, so zero gives "0x0".
        do {
            digits[n++] = "0123456789abcdef"[v & 0xf];
            v >>= 4;
        } while (v && n < 16);
        text("0x");
        while (n > 0 && len + 1 < room)
            out[len++] = digits[--n];
        out[len] = '\0';
    }
};

unsigned long long faultAddress(void *context)
{
#if defined(__x86_64__)
    return static_cast<unsigned long long>(static_cast<ucontext_t *>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<unsigned long long>(static_cast<ucontext_t *>(context)->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

// Goes on after a partial write and gives up at the first error, so a bad descriptor cannot hold
// the handler in a loop.
void writeAll(int fd, const char *text, size_t len)
{
    while (len > 0) {
        const ssize_t n = ::write(fd, text, len);
        if (n <= 0)
            return;
        text += n;
        len -= static_cast<size_t>(n);
    }
}

void topLevelHandler(int signo, siginfo_t *info, void *context)
{
    // The report: "Exception Code:0x%x\nException Address:0x%x\nParam:0x%x"
    // with the signal, the faulting instruction and the accessed address.
    std::memset(s_prep.report, 0, sizeof s_prep.report);
    Appender report{s_prep.report, sizeof s_prep.report};
    report.text("Exception Code:");
    report.hex(static_cast<unsigned>(signo));
    report.text("\nException Address:");
    report.hex(faultAddress(context));
    report.text("\nParam:");
    report.hex(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr));

    // The dump is written before the callback runs, so it exists even if the callback never
    // returns. An empty path skips it, and an earlier dump at the same path is overwritten.
    if (s_prep.dumpPath[0]) {
        const int fd = ::open(s_prep.dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeAll(fd, report.out, report.len);
            writeAll(fd, "\n", 1);
            // backtrace_symbols_fd() writes straight to the descriptor; backtrace_symbols() would
            // allocate memory, which a damaged heap may not allow.
            const int frames = ::backtrace(s_prep.frames, MaxFrames);
            ::backtrace_symbols_fd(s_prep.frames, frames, fd);
            ::close(fd);
        }
    }
    if (s_prep.callback)
        s_prep.callback(s_prep.report);
    ::_exit(-1);
}

} // namespace

void prepareCrashReport(const QString &dumpPath, const QString &reportProgram, const QStringList &arguments)
{
    copyField(s_prep.dumpPath, sizeof s_prep.dumpPath, dumpPath.toLocal8Bit());
    copyField(s_prep.program, sizeof s_prep.program, reportProgram.toLocal8Bit());
    copyField(s_prep.appName, sizeof s_prep.appName, QCoreApplication::applicationName().toLocal8Bit());
    int n = 0;
    s_prep.argv[n++] = s_prep.program;
    for (const QString &arg : arguments) {
        // n counts the program name as well, so n - 1 is the number of arguments stored. A seventh
        // argument and those after it are dropped, which keeps a place for the report.
        if (n - 1 >= MaxArgs - 2)
            break;
        copyField(s_prep.args[n - 1], ArgRoom, arg.toLocal8Bit());
        s_prep.argv[n] = s_prep.args[n - 1];
        ++n;
    }
    // Only the address is stored now; the handler writes the text into this buffer later.
    s_prep.argv[n++] = s_prep.report;
    s_prep.argv[n] = nullptr;
    s_prep.argCount = n;
    // The attributes are set up once, while the paths and arguments above are replaced on each
    // call.
    if (!s_prep.spawnReady && ::posix_spawnattr_init(&s_prep.spawnAttr) == 0) {
        sigset_t none;
        sigset_t crashSignals;
        sigemptyset(&none);
        sigemptyset(&crashSignals);
        for (int signo : Signals)
            sigaddset(&crashSignals, signo);
        ::posix_spawnattr_setsigmask(&s_prep.spawnAttr, &none);
        ::posix_spawnattr_setsigdefault(&s_prep.spawnAttr, &crashSignals);
        ::posix_spawnattr_setflags(&s_prep.spawnAttr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        s_prep.spawnReady = true;
    }
}

// Returns 1 when the alternate stack and all signal handlers are in place, else 0. After one
// failed signal the others are still tried, so handlers may be installed even when the result is
// 0.
int installCrashHandler(CrashCallback callback)
{
    s_prep.callback = callback;
    // backtrace() loads its unwinder on first use; do it now, not in the handler.
    ::backtrace(s_prep.frames, 1);

    stack_t stack{};
    stack.ss_sp = s_altStack;
    stack.ss_size = sizeof s_altStack;
    // An alternate stack belongs to the thread that sets it, here the calling one.
    if (::sigaltstack(&stack, nullptr) != 0)
        return 0;
    struct sigaction action
    {
    };
    action.sa_sigaction = &topLevelHandler;
    // SA_RESETHAND restores the default action on entry, so the same signal raised again inside
    // the handler ends the process instead of entering it again.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    int ok = 1;
    for (int signo : Signals)
        ok &= ::sigaction(signo, &action, nullptr) == 0 ? 1 : 0;
    return ok;
}

// The argument is only printed to standard error; the report program gets its text from the
// prepared vector. Nothing is started when no program was prepared.
void onAppCrashed(const char *report)
{
    const char *text = report ? report : "";
    writeAll(2, "App ", 4);
    writeAll(2, s_prep.appName, std::strlen(s_prep.appName));
    writeAll(2, " Crashed, Report Error ", 23);
    writeAll(2, text, std::strlen(text));
    writeAll(2, "\n", 1);
    if (!s_prep.program[0] || s_prep.argCount == 0 || !s_prep.spawnReady)
        return;
    // posix_spawn of the prepared vector: unlike fork() it runs no fork
    // handlers and takes no allocator lock, which a corrupted heap may hold
    // for ever. The report program outlives this process, which ends at once.
    pid_t child = 0;
    ::posix_spawn(&child, s_prep.program, nullptr, &s_prep.spawnAttr, s_prep.argv, environ);
}

// Creates the version singleton on first use, which reads a file and starts a thread, so call it
// while preparing and not from the handler.
QStringList crashReportArguments()
{
    return crashReportArguments(CAppVersionInfo::Instance()->getVersionInfo());
}

// Six entries, exactly as many as prepareCrashReport() keeps. The order is fixed, and a missing
// release date is passed as an empty text so that the report stays in its place after it.
QStringList crashReportArguments(const VersionRecord &v)
{
    return {QCoreApplication::applicationFilePath(),
            QCoreApplication::applicationName(),
            QStringLiteral("20"),
            v.version,
            QString::number(v.versionNumbers[4]),
            v.releaseDate.isValid() ? v.releaseDate.toString(QStringLiteral("yyyyMMdd")) : QString()};
}
