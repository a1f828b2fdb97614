#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <cstdint>

// One simulated device as the fleet knows it. Plain data: the fleet owns the
// live copies and hands out snapshots.
namespace devsim {

// Kinds of device the fleet simulates; the first three are the maker's
// device-type words, the decoder drives a TV wall.
enum DeviceKind : int
{
    KindDvr = 0,
    KindNvr = 1,
    KindIpc = 2,
    KindDecoder = 3
};

// Record-file kinds, in the numbering of the maker's file-name tags.
enum RecordKind : int
{
    RecordAlarm = 1,
    RecordMotion = 2,
    RecordRegular = 3,
    RecordManual = 4
};

struct User
{
    QString name;
    QString password;
    bool locked = false;
    int failures = 0; // wrong passwords in a row
};

struct RecordFile
{
    int channel = 0;
    qint64 begin = 0; // seconds since 1970, UTC
    qint64 end = 0;
    int kind = RecordRegular;
    QString name; // device-side file name with its kind tag
    int sizeKB = 0;
};

struct LogEntry
{
    qint64 time = 0; // seconds since 1970, UTC
    QString type;    // e.g. "LogIn", "ShutDown", "SaveConfig"
    QString user;
    QString data;
};

struct Disk
{
    int totalMB = 0;
    int freeMB = 0;
    int state = 0; // 0 normal, 1 error
};

// A scripted alarm: afterMs after the alarm subscription starts, the device
// raises event (the maker's alarm event number) on channel with status;
// count times, perSecond alarms a second, when count is above 1.
struct AlarmStep
{
    int afterMs = 0;
    int event = 0;
    int channel = 0;
    int status = 1;
    int count = 1;
    int perSecond = 0;
};

// Knobs that tests turn to make a device misbehave. forcedErrors maps an
// operation name ("login", "getconfig", "setconfig", "realplay", "findfile",
// "playback", "download", "talk", "control", "findlog", "modifyip", and a decoder's
// "getdigital" and "setdigital" of its digital-channel record) to the SDK
// result code that operation then returns.
struct Faults
{
    bool online = true;
    int refuseLogin = 0; // non-zero: every login answers this SDK code
    int latencyMs = 0;   // added before every answer
    QHash<QString, int> forcedErrors;
    // A decoder refuses these output split counts.
    QList<int> refusedSplits;
};

struct Device
{
    // The accounts a device leaves the factory with, both without password:
    // the superuser "admin" and the client's default user name, so a device
    // added with the client's presets logs in.
    static QList<User> factoryUsers();

    int id = 0; // fleet-wide, assigned by the fleet
    QString name;
    int vendor = 0;
    int kind = KindIpc;
    QString address;
    int port = 34567;
    QString cloudSerial;
    QString uuid;
    QList<User> users;
    int maxFailures = 3; // wrong passwords before a user is locked
    bool blacklisted = false;
    int maxLogins = 128;
    int analog = 0;
    int digital = 0;
    int alarmIn = 0;
    int alarmOut = 0;
    QString serial;
    QString mac;
    QString hostName;
    QString mask = QStringLiteral("255.0.0.0");
    QString gateway = QStringLiteral("127.0.0.1");
    // The IPv6 address the device answers an IPv6 search with (empty: none;
    // a device whose address is an IPv6 one has that).
    QString ipv6;
    QString deviceText;
    QString firmware = QStringLiteral("V4.03.R11.00000001");
    bool fisheye = false;
    // A lighting controller with four ballast channels on the device's bus:
    // it keeps its channel records and reports sensor values that change
    // over time ("ballast" in the fleet file).
    bool ballast = false;
    // A licence-plate camera: it keeps the records of configuration by
    // function code, its black and white lists and its LED screen settings.
    bool plateCamera = false;
    int fisheyeLens = 1; // lens type of the fisheye stream's info frames (0: none)
    // Abilities the configuration module reads in the ability block:
    // motion detection for the live view (byte 34), the status block (179),
    // the control of where the device keeps its log (196) and the audio
    // volume (202); the alarm output (16) follows alarmOut and the fisheye
    // (161) follows fisheye.
    bool motionAbility = true;
    bool statusAbility = true;
    bool logStorageAbility = true;
    bool volumeAbility = true;
    // Further bytes of the ability block (byte -> value), set over the ones
    // above: what the device offers by its kind, or any byte a test fleet
    // sets ("ability" in the fleet file).
    QMap<int, int> abilityBytes;
    bool mainH265 = false;
    bool subH265 = false;
    int recordDays = 3;              // days of record files, ending today
    int recordFileSeconds = 15 * 60; // length of one record file; tests use short files
    QList<Disk> disks;
    QList<LogEntry> log;
    QList<AlarmStep> alarmScript;
    Faults faults;

    // Run-time state.
    QMap<QPair<int, int>, QByteArray> configs; // (command, channel) -> record
    QHash<QString, QByteArray> json;           // member name -> JSON text
    // Actions the device carried out without keeping a record (user and
    // group changes, restoring defaults, the mail test, an address change of
    // a searched device), in order.
    struct NotedCall
    {
        int command = 0;
        int channel = 0;
        QByteArray bytes;
    };
    QList<NotedCall> noted;
    qint64 clockOffset = 0; // device clock minus host clock, seconds
    bool rebooting = false;
    qint64 talkFramesReceived = 0;
    // The last configuration request the device saw: operation, command (or
    // query kind) and the time-out the client allowed for it.
    struct LastCall
    {
        QString op;
        int command = 0;
        int timeoutMs = 0;
    } lastCall;
    qint64 talkBytesReceived = 0;
    QByteArray talkPayload; // the audio of the talk frames received, up to 1 MiB

    int channels() const { return analog + digital; }
    const User *findUser(const QString &n) const;
    User *findUser(const QString &n);

    // Record files of a channel that overlap [from, to), ordered by begin.
    // They are made up from recordDays, so every device has the same regular
    // day: files of recordFileSeconds, mostly regular, with motion, alarm and manual
    // files between them.
    QList<RecordFile> recordFiles(int channel, qint64 from, qint64 to, int kindFilter) const;
};

// Clip file names of a stream (0 main, 1 sub) in the application folder.
QString clipPath(bool h265, int stream);
QString audioPath();

} // namespace devsim
