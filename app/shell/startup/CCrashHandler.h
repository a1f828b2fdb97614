#pragma once

#include <QString>
#include <QStringList>

// The crash handler: on a fatal signal (SEGV, BUS, FPE, ILL, ABRT) it writes
// the dump file (the report text and a backtrace), calls the crash callback
// with the report text and ends the process with exit code -1. The handler
// runs on an alternate stack and uses only what was prepared before: it
// allocates nothing and reads no file.
using CrashCallback = void (*)(const char *report);

// Installs the handler for the five signals; returns nonzero on success.
int installCrashHandler(CrashCallback callback);

// Prepares the dump file path and the error-report program with its first six
// arguments; the seventh is the report text of the crash. Call again when one
// of the values changes (the application name is set after the handler).
void prepareCrashReport(const QString &dumpPath, const QString &reportProgram, const QStringList &arguments);

// Torvin's crash callback: writes "App %s Crashed, Report Error %s" to the
// error output and starts the prepared error-report program detached.
void onAppCrashed(const char *report);

// The six leading arguments of the error-report program for this process:
// program path, application name, "20", version text, fifth version number
// and release date (yyyyMMdd), from the version information.
QStringList crashReportArguments();
// The same with the version values of another program's record (Selvane
// hands those of its own group of version.txt).
struct VersionRecord;
QStringList crashReportArguments(const VersionRecord &version);
