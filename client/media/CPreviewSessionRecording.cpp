// The local recordings of a live session: folders, file names and the
// decode channel's record kinds.
#include "CDecodeChannel.h"
#include "CPreviewSession.h"
#include "LiveDevices.h"
#include "LiveTask.h"
#include "MediaLog.h"
#include "RecordClock.h"
#include "api/CMessageCenter.h"
#include "api/ClientHelpers.h"

#include "SafePath.h"

#include <QDir>
#include <QFile>

namespace {

// Decides the file ending in StartChannelKind: these vendors record to .avi, the others to .h264.
bool IsMaker(int vendor)
{
    return vendor == 0 || vendor == 1 || vendor == 8 || vendor == 9 || vendor == 10;
}

// The closing notice carries the record folder and the file name in fixed
// halves, and the file is indexed from them: a recording whose folder or name
// would not fit is refused at its start rather than written and never found.
bool FitsTheNotice(const QString &folder, const QString &name, const QString &path)
{
    // Counts UTF-8 bytes and not characters, so a name with accented or Chinese letters reaches
    // the limit sooner. A text of exactly kHalf bytes is already refused.
    const bool fits = folder.toUtf8().size() < LiveTask::kHalf && name.toUtf8().size() < LiveTask::kHalf;
    if (!fits)
        qCWarning(lcMedia).noquote() << "recording" << path
                                     << "refused: its record folder or file name is not shorter than" << LiveTask::kHalf
                                     << "bytes, so it could not be indexed";
    return fits;
}

void WarnRefused(const QString &path)
{
    qCWarning(lcMedia).noquote() << "recording" << path
                                 << "could not be started: the folder or the file cannot be made";
}

} // namespace

// A device that is not listed still yields a folder, built from an empty name.
QString CPreviewSession::ChannelFolder(const QString &rootDir) const
{
    Halvo_DeviceInfo device;
    const QString name = LiveDevices::Find(m_deviceId, device) ? QString::fromUtf8(device.Name) : QString();
    return ChannelFolderOf(rootDir, m_channel, name);
}

QString CPreviewSession::ChannelFolderOf(const QString &rootDir, int channel, const QString &deviceName)
{
    // The number is filled in before the name, so a device name that itself contains "%1" is not
    // expanded. Channel 0 of device Gate under "D:/rec/" gives "D:/rec//Ch1_Gate", which the loop
    // below turns into "D:/rec/Ch1_Gate".
    QString folder = rootDir + QStringLiteral("/Ch%1_%2").arg(channel + 1).arg(SafePath::component(deviceName));
    // One pass can leave a pair behind, as "///" becomes "//", so it repeats until none is left.
    while (folder.contains(QLatin1String("//")))
        folder.replace(QLatin1String("//"), QLatin1String("/"));
    return folder;
}

// Files are grouped by window here and not by channel: window 0 records into "<rootDir>/1". The
// name is the start time down to the millisecond, which keeps quick restarts apart.
bool CPreviewSession::StartManualRecord(int type, const QString &rootDir)
{
    RecordFile &r = m_records[Manual];
    r.rootDir = rootDir;
    const QDateTime now = RecordClock::now();
    const QString folder = rootDir + QString("/%1").arg(m_windowNo + 1);
    CreateDirectoryPath(folder.toUtf8());
    Halvo_DeviceInfo device;
    CDecodeChannel *channel = DecodeChannel();
    if (!LiveDevices::Find(m_deviceId, device) || !channel)
        return false;
    const QString name = now.toString("yyyyMMddhhmmsszzz") + ".avi";
    r.running = channel->StartPlayerRecord(QFile::encodeName(folder + "/" + name).constData(), type);
    // The name and start time are written after a successful start, so a failed one keeps those of
    // the previous file.
    if (r.running) {
        r.fileName = name;
        r.startTime = now.toSecsSinceEpoch();
    }
    return r.running;
}

// The record is marked stopped and given its stop time even when no decode channel is attached any
// more.
void CPreviewSession::StopManualRecord()
{
    RecordFile &r = m_records[Manual];
    r.running = false;
    r.stopTime = RecordClock::nowSeconds();
    if (CDecodeChannel *channel = DecodeChannel())
        channel->StopPlayerRecord();
}

// Start and stop time of the record come from the caller (valueA and valueB), not from the clock.
// The clip uses the same StartPlayerRecord and StopPlayerRecord of the decode channel as the
// manual recording, while its state is kept in a record of its own.
bool CPreviewSession::StartPlayerRecord(int type, const QString &rootDir, const QString &fileName, int64_t valueA,
                                        int64_t valueB)
{
    RecordFile &r = m_records[Named];
    r.rootDir = rootDir;
    Halvo_DeviceInfo device;
    CDecodeChannel *channel = DecodeChannel();
    if (!LiveDevices::Find(m_deviceId, device) || !channel)
        return false;
    const QString folder = ChannelFolder(rootDir);
    const QString path = folder + "/" + SafePath::component(fileName);
    // Checked before the folder is made, so a refused clip leaves no empty folder behind. The
    // notice ends in zeros, which tells the client that nothing is recording.
    if (!FitsTheNotice(rootDir, SafePath::component(fileName), path)) {
        CMessageCenter::NotifyClient(3, 3, m_deviceId, m_channel, m_windowNo, 0, 0, 0);
        return false;
    }
    QDir().mkpath(folder);
    r.running = channel->StartPlayerRecord(QFile::encodeName(path).constData(), type);
    if (!r.running)
        WarnRefused(path);
    if (r.running) {
        r.fileName = SafePath::component(fileName);
        r.startTime = valueA;
        r.stopTime = valueB;
        m_namedValues[0] = valueA;
        m_namedValues[1] = valueB;
    }
    return r.running;
}

// Clears the flag whether or not the channel confirms; the return value carries the channel's
// answer. The stop time given at the start stays in place.
bool CPreviewSession::StopPlayerRecord()
{
    m_records[Named].running = false;
    CDecodeChannel *channel = DecodeChannel();
    return channel && channel->StopPlayerRecord();
}

// Shared start of the schedule, motion and alarm kinds. It asks the decode channel whether the
// kind already runs, and in that case returns true without opening a second file. Otherwise it
// builds the path, checks its length, makes the folder and starts the recording. The client hears
// about a refused start or a change against the stored flag, not about a repeated start that
// changes nothing.
bool CPreviewSession::StartChannelKind(RecordKind kind, const QString &rootDir, const QString &subFolder)
{
    RecordFile &r = m_records[kind];
    const QDateTime now = RecordClock::now();
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(m_deviceId, device))
        return false;
    // The plain root is kept beside r.rootDir, which includes the sub-folder, so a caller can
    // compare it with the root it was configured with.
    m_startedRoots[kind] = rootDir;
    r.rootDir = rootDir + subFolder;
    const QString folder = ChannelFolder(r.rootDir);
    const bool maker = IsMaker(device.Vendor);
    // A schedule file of a maker device is named like 20240305_140709123.avi, a motion or alarm
    // file like 20240305140709123.avi. For other vendors each kind has the second form with .h264.
    const QString name = kind == Schedule && maker ? now.toString("yyyyMMdd_hhmmsszzz") + ".avi"
                                                   : now.toString("yyyyMMddhhmmsszzz") + (maker ? ".avi" : ".h264");
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return false;
    // The channel's live state decides, not r.running, so a recording that ended by itself is
    // started again although the flag still says it runs.
    bool result = ChannelKindRuns(kind);
    if (!result) {
        const QString path = folder + "/" + name;
        if (FitsTheNotice(r.rootDir, name, path)) {
            QDir().mkpath(folder);
            const QByteArray local = QFile::encodeName(path);
            result = kind == Schedule ? channel->StartRecord(local.constData())
                     : kind == Motion ? channel->StartMotionRecord(local.constData())
                                      : channel->StartAlarmRecord(local.constData());
            if (!result)
                WarnRefused(path);
        }
        // A refused start is an event even when nothing ran before, so it is never silent.
        if (!result && !r.running)
            CMessageCenter::NotifyClient(3, 3, m_deviceId, m_channel, m_windowNo, 0, 0, 0);
        // Taken over after success, so a refused start does not replace the name of the last real
        // file.
        if (result) {
            r.fileName = name;
            r.startTime = now.toSecsSinceEpoch();
        }
    }
    // Compares with the flag from before this call, so r.running may be updated only afterwards.
    // Result true with flag false sends 1, and result false with flag true sends 0. A refusal with
    // flag false was reported above and is equal here, so it is not sent twice.
    if (result != r.running)
        CMessageCenter::NotifyClient(3, 3, m_deviceId, m_channel, m_windowNo, result ? 1 : 0, 0, 0);
    r.running = result;
    return result;
}

// Shared stop of the three channel kinds. The flag and stop time are set first, even if no channel
// is attached. The file name is corrected before the notice goes out, so whoever reads the record
// afterwards finds the file that exists on disk.
bool CPreviewSession::StopChannelKind(RecordKind kind)
{
    RecordFile &r = m_records[kind];
    r.running = false;
    r.stopTime = RecordClock::nowSeconds();
    CDecodeChannel *channel = DecodeChannel();
    bool isH265 = false;
    bool stopped = false;
    if (channel) {
        stopped = kind == Schedule ? channel->StopRecord(&isH265)
                  : kind == Motion ? channel->StopMotionRecord(&isH265)
                                   : channel->StopAlarmRecord(&isH265);
    }
    // The channel recorded an H.265 stream into a file of the same name ending in .h265.
    if (isH265 && stopped && r.fileName.endsWith(QLatin1String(".avi")))
        r.fileName = r.fileName.left(r.fileName.size() - 3) + QStringLiteral("h265");
    // Sent after a confirmed stop, so stopping a kind that did not run causes no notice if the
    // channel reports false.
    if (stopped)
        CMessageCenter::NotifyClient(3, 4, m_deviceId, m_channel, m_windowNo, 1, 0, 0);
    return stopped;
}

// Reads the channel and leaves m_records untouched. Kinds other than Schedule and Motion are
// answered with the alarm state, so it is meant for the three channel kinds and not for Manual or
// Named.
bool CPreviewSession::ChannelKindRuns(RecordKind kind)
{
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return false;
    return kind == Schedule ? channel->IsRecording()
           : kind == Motion ? channel->IsMotionRecording()
                            : channel->IsAlarmRecording();
}

bool CPreviewSession::StartScheduleRecord(const QString &rootDir)
{
    return StartChannelKind(Schedule, rootDir, QString());
}

bool CPreviewSession::StopScheduleRecord()
{
    return StopChannelKind(Schedule);
}

// Writes the flag that StartChannelKind compares against. A recording found dead here is therefore
// no longer seen as a change by the next start.
bool CPreviewSession::IsScheduleRecording()
{
    m_records[Schedule].running = ChannelKindRuns(Schedule);
    return m_records[Schedule].running;
}

// The sub-folder goes between root and channel folder: "D:/rec" leads to "D:/rec/Motion/Ch1_Gate".
bool CPreviewSession::StartMotionRecord(const QString &rootDir)
{
    return StartChannelKind(Motion, rootDir, QStringLiteral("/Motion"));
}

bool CPreviewSession::StopMotionRecord()
{
    return StopChannelKind(Motion);
}

bool CPreviewSession::IsMotionRecording()
{
    m_records[Motion].running = ChannelKindRuns(Motion);
    return m_records[Motion].running;
}

bool CPreviewSession::StartAlarmRecord(const QString &rootDir)
{
    return StartChannelKind(Alarm, rootDir, QStringLiteral("/Alarm"));
}

bool CPreviewSession::StopAlarmRecord()
{
    return StopChannelKind(Alarm);
}

bool CPreviewSession::IsAlarmRecording()
{
    m_records[Alarm].running = ChannelKindRuns(Alarm);
    return m_records[Alarm].running;
}

// Maps the kind to the channel's own numbering, 0 for schedule, 1 for motion and 2 for the rest.
// Without a channel nothing counts as full.
bool CPreviewSession::IsRecordFull(RecordKind kind)
{
    CDecodeChannel *channel = DecodeChannel();
    const int channelKind = kind == Schedule ? 0 : kind == Motion ? 1 : 2;
    return channel && channel->IsRecordFull(channelKind);
}
