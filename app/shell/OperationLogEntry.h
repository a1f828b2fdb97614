#pragma once

#include "HalvoClient.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The operation-log entries that the facade writes: what each one holds.
// Every builder starts from a zeroed record with log type 0 and the given
// local time; the facade hands the result to the log database. Callable on
// any thread (they only fill a record and translate constant texts).
namespace OperationLogEntry {

// Operation-log sub types as the log page shows them.
enum SubType
{
    Login = 1,
    Logout = 2,
    StartPreview = 5,
    StopPreview = 6,
    StartRecord = 7,
    StopRecord = 8,
    StartPlayback = 9,
    StopPlayback = 10,
    DownloadRecord = 11,
    OpenSound = 12,
    CloseSound = 13,
    StartTalk = 14,
    StopTalk = 15,
    PtzControl = 16,
    ChangeVideoColor = 17,
    SaveView = 18,
    RemoveView = 19,
    CallView = 20,
    RemoveDevice = 24,
    // Written when a device's address was changed (Modify IP).
    DeviceNote = 26,
};

// A zeroed operation entry at the given local time.
Halvo_LogInfo base(const QDateTime &now, int subType, int device, int channel, int status);

// Playback state 0 started, 1 stopped; kind 0 local, 1 device, other unknown.
// No entry for a device id of 0 or below.
std::optional<Halvo_LogInfo> playback(const QDateTime &now, int device, int channel, int state, int kind);
Halvo_LogInfo ptz(const QDateTime &now, int device, int channel);
// Sound state 1 opened, 0 closed; any other state gives sub type 0.
Halvo_LogInfo sound(const QDateTime &now, int device, int channel, int state);
Halvo_LogInfo colour(const QDateTime &now, int device, int channel);
Halvo_LogInfo login(const QDateTime &now);
Halvo_LogInfo removeView(const QDateTime &now, const QString &projectName);
Halvo_LogInfo record(const QDateTime &now, int device, int channel, bool started);
// Talk status 1 started, 0 stopped; other statuses write nothing.
std::optional<Halvo_LogInfo> talk(const QDateTime &now, int device, int status);
// Stream 0 main, 1 sub (a start), 2 a stop; other streams write nothing.
std::optional<Halvo_LogInfo> preview(const QDateTime &now, int device, int channel, int stream);
Halvo_LogInfo download(const QDateTime &now, int device, int channel, const QDateTime &begin, const QDateTime &end);
Halvo_LogInfo saveView(const QDateTime &now, const QString &viewName);
Halvo_LogInfo callView(const QDateTime &now, const QString &projectName);
// Entries about a device itself carry its id and the name it had then, so
// the log still names a device that is gone.
Halvo_LogInfo deviceNote(const QDateTime &now, int device, const QString &deviceName);
Halvo_LogInfo removeDevice(const QDateTime &now, int device, const QString &deviceName);

// The log keeping time of a user: "System/LogSavingdays" of the user's
// settings file, 30 when missing.
int logSavingDays(const QString &userName);

} // namespace OperationLogEntry
