/*
 * Fills operation-log records from the facts of an event; nothing is logged here. Each builder
 * gets a zeroed, time-stamped record from base() and may then add a remark or a device name
 * through FixedText. The builders that return an optional reject some arguments first, so a caller
 * has to test the result before using it. Only logSavingDays() goes to a file, the user's
 * settings.
 */
#include "OperationLogEntry.h"

#include "CMainIni.h"
#include "FixedText.h"
#include "IniFile.h"

#include <QCoreApplication>

#include <cstring>

namespace OperationLogEntry {

namespace {

// The context has to match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds nothing and
// the English source text comes back.
QString tr(const char *text)
{
    return QCoreApplication::translate("CGlobalLogic", text);
}

Halvo_LogInfo withInfo(Halvo_LogInfo entry, const QString &info)
{
    FixedText::write(entry.Info, info);
    return entry;
}

// "View Name : <name>"; the name is taken as it is, "%" included.
QString viewRemark(const QString &name)
{
    return tr(QT_TRANSLATE_NOOP("CGlobalLogic", "View Name")) + QStringLiteral(" : ") + name;
}

// A project's name field holds at most 64 bytes.
QString projectName64(const QString &name)
{
    // The limit counts UTF-8 bytes, not characters: of 30 three-byte characters (90 bytes) at most
    // 21 fit, taking 63 bytes.
    const QByteArray utf8 = name.toUtf8();
    return QString::fromUtf8(utf8.constData(), int(FixedText::boundaryCut(utf8.constData(), utf8.size(), 64)));
}

} // namespace

Halvo_LogInfo base(const QDateTime &now, int subType, int device, int channel, int status)
{
    Halvo_LogInfo e;
    // Has to come before the assignments, which it would otherwise wipe; fields that no builder
    // sets stay zero.
    std::memset(&e, 0, sizeof e);
    e.LogType = 0;
    e.SubLogType = subType;
    const QDate d = now.date();
    const QTime t = now.time();
    e.Year = d.year();
    e.Month = d.month();
    e.Day = d.day();
    e.Hour = t.hour();
    e.Minute = t.minute();
    e.Second = t.second();
    e.DeviceID = device;
    e.ChannelID = channel;
    e.Status = status;
    return e;
}

std::optional<Halvo_LogInfo> playback(const QDateTime &now, int device, int channel, int state, int kind)
{
    if (device <= 0)
        return std::nullopt;
    // A state other than 0 or 1 still yields an entry, with sub type 0; only the device id can
    // suppress it.
    const int sub = state == 0 ? StartPlayback : state == 1 ? StopPlayback : 0;
    const char *kindText = kind == 0   ? QT_TRANSLATE_NOOP("CGlobalLogic", "Local Playback")
                           : kind == 1 ? QT_TRANSLATE_NOOP("CGlobalLogic", "Device Playback")
                                       : QT_TRANSLATE_NOOP("CGlobalLogic", "Unknow");
    Halvo_LogInfo e = base(now, sub, device, channel, device);
    // The remark of a playback entry is at most 64 bytes.
    FixedText::write(e.Info, 64, tr(kindText));
    return e;
}

Halvo_LogInfo ptz(const QDateTime &now, int device, int channel)
{
    return base(now, PtzControl, device, channel, device);
}

Halvo_LogInfo sound(const QDateTime &now, int device, int channel, int state)
{
    const int sub = state == 1 ? OpenSound : state == 0 ? CloseSound : 0;
    return base(now, sub, device, channel, device);
}

Halvo_LogInfo colour(const QDateTime &now, int device, int channel)
{
    return base(now, ChangeVideoColor, device, channel, device);
}

Halvo_LogInfo login(const QDateTime &now)
{
    return base(now, Login, -1, -1, -1);
}

Halvo_LogInfo removeView(const QDateTime &now, const QString &projectName)
{
    return withInfo(base(now, RemoveView, -1, -1, -1), viewRemark(projectName));
}

Halvo_LogInfo record(const QDateTime &now, int device, int channel, bool started)
{
    return base(now, started ? StartRecord : StopRecord, device, channel, -1);
}

std::optional<Halvo_LogInfo> talk(const QDateTime &now, int device, int status)
{
    // Without this test the choice below would log any other status, 2 for instance, as a stop.
    if (status != 0 && status != 1)
        return std::nullopt;
    return base(now, status == 1 ? StartTalk : StopTalk, device, 0, -1);
}

std::optional<Halvo_LogInfo> preview(const QDateTime &now, int device, int channel, int stream)
{
    // The stop is handled first because the next test would reject stream 2; it carries no remark.
    if (stream == 2)
        return base(now, StopPreview, device, channel, -1);
    if (stream != 0 && stream != 1)
        return std::nullopt;
    // This remark is not translated: stream 0 gives "Stream Type:Main Stream" in every language.
    const QString remark =
        QStringLiteral("Stream Type:") + (stream == 0 ? QStringLiteral("Main Stream") : QStringLiteral("Sub Stream"));
    return withInfo(base(now, StartPreview, device, channel, -1), remark);
}

Halvo_LogInfo download(const QDateTime &now, int device, int channel, const QDateTime &begin, const QDateTime &end)
{
    // The date appears once, with the begin; the end adds its time alone, so the remark finishes
    // like "08:00:00-09:30:00".
    const QString remark = begin.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('-') +
                           end.toString(QStringLiteral("hh:mm:ss"));
    return withInfo(base(now, DownloadRecord, device, channel, -1), remark);
}

Halvo_LogInfo saveView(const QDateTime &now, const QString &viewName)
{
    return withInfo(base(now, SaveView, -1, -1, -1), viewRemark(viewName));
}

Halvo_LogInfo callView(const QDateTime &now, const QString &projectName)
{
    return withInfo(base(now, CallView, -1, -1, -1), viewRemark(projectName64(projectName)));
}

namespace {

Halvo_LogInfo aboutDevice(const QDateTime &now, int subType, int device, const QString &deviceName)
{
    // Channel and status are -1 because the entry concerns the device as a whole.
    Halvo_LogInfo e = base(now, subType, device, -1, -1);
    FixedText::write(e.DeviceName, deviceName);
    return e;
}

} // namespace

Halvo_LogInfo deviceNote(const QDateTime &now, int device, const QString &deviceName)
{
    return aboutDevice(now, DeviceNote, device, deviceName);
}

Halvo_LogInfo removeDevice(const QDateTime &now, int device, const QString &deviceName)
{
    return aboutDevice(now, RemoveDevice, device, deviceName);
}

int logSavingDays(const QString &userName)
{
    // Opened for this one read and closed on return, so the value is looked up anew at each call.
    IniFile file(CMainIni::userSettingsPath(userName));
    return SettingsKeys::read(file, SettingsKeys::LogSavingDays);
}

} // namespace OperationLogEntry
