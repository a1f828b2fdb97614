/*
 * Walks the channel folders of one disk and adds files missing from the storage index to it.
 * ScanDisk takes the folders and their record types from folders, tries to finish an AVI before
 * opening it, then asks spanOf for the times and deviceOf for the device and channel. A file
 * without a time span or a matching device is logged and passed over, so it does not end the scan.
 */
#include "RecordRecovery.h"

#include "CAviWriter.h"
#include "FileSource.h"
#include "LiveDevices.h"
#include "MediaLog.h"
#include "SafePath.h"
#include "api/CRecordSettingManager.h"
#include "store/CStorageManager.h"
#include "store/LocalRecordEntry.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace RecordRecovery {

namespace {

constexpr int kMainProgramType = 4;
constexpr int kSelvanePlanType = 3;
constexpr int kMotionType = 2;
constexpr int kAlarmType = 1;

struct Folder
{
    QString path;
    int type;
};

// The folders the recording side writes into under a disk's record folder.
QList<Folder> folders(const QString &root, int clientType)
{
    if (clientType != HalvoClientType_Selvane)
        return {{root, kMainProgramType}};
    // The first entry's listing also meets Motion and Alarm as if they were channel folders. Their
    // recordings lie one level deeper, so only the two entries of their own reach them, with the
    // right type.
    return {{root, kSelvanePlanType}, {root + "/Motion", kMotionType}, {root + "/Alarm", kAlarmType}};
}

// The device and channel a channel folder "Ch<n>_<device name>" names.
bool deviceOf(const QString &channelFolder, int &device, int &channel, Halvo_DeviceInfo &record)
{
    static const QRegularExpression re(QStringLiteral("^Ch(\\d+)_(.*)$"));
    const QRegularExpressionMatch m = re.match(channelFolder);
    if (!m.hasMatch())
        return false;
    // Folder numbers count from 1 and channels from 0: "Ch1_Cam" is channel 0. "Ch0_Cam" would
    // give -1 and is refused below.
    channel = m.captured(1).toInt() - 1;
    for (const int id : LiveDevices::DeviceIds()) {
        // The stored name goes through SafePath::component first, because the folder holds the
        // name in that form. When two devices share a name, the first id in the list wins.
        if (LiveDevices::Find(id, record) && SafePath::component(QString::fromUtf8(record.Name)) == m.captured(2)) {
            device = id;
            return channel >= 0;
        }
    }
    return false;
}

// The time a file name of the recording side carries, -1 when it has none.
int64_t nameTime(const QString &baseName)
{
    // Eighteen characters leave room for one underscore: "20240102_030405678" becomes the 17
    // digits the format needs, read as 03:04:05.678 on 2 January 2024 in local time.
    QString digits = baseName.right(18);
    digits.remove(QLatin1Char('_'));
    const QDateTime t = QDateTime::fromString(digits.right(17), QStringLiteral("yyyyMMddhhmmsszzz"));
    return t.isValid() ? t.toSecsSinceEpoch() : -1;
}

// Start and end in seconds since 1970 from the frames' own times.
bool spanOf(const torvin::player::FileSource &file, const QFileInfo &info, int64_t &start, int64_t &end)
{
    start = -1;
    int64_t last = -1;
    // Negative stamps are passed over, so start is the first usable stamp and last the latest one
    // in file order.
    for (int i = 0; i < file.videoCount(); ++i) {
        const int64_t stamp = file.entries()[size_t(file.videoEntry(i))].stamp;
        if (stamp >= 0 && start < 0)
            start = stamp;
        if (stamp >= 0)
            last = stamp;
    }
    if (start < 0)
        start = nameTime(info.completeBaseName());
    if (start < 0)
        return false;
    // The longer of the two measures wins: with start 1000, last 1060 and a duration of 61500 ms
    // the end is 1061. When the start came from the file name, last is still -1 and the duration
    // alone decides.
    end = std::max<int64_t>(last, start + file.durationMs() / 1000);
    return true;
}

} // namespace

bool HoldsPictures(const QString &path)
{
    torvin::player::FileSource file;
    // The result of open is the whole answer; no time or length is asked for.
    return file.open(path);
}

int ScanDisk(const QString &disk, const QStringList &disks, int clientType, const QDateTime &since)
{
    CStorageManager *storage = CStorageManager::Existing();
    if (!storage)
        return 0;
    int indexed = 0;
    const QString root = CRecordSettingManager::recordFolderOn(disk, clientType);
    for (const Folder &folder : folders(root, clientType)) {
        const QStringList channels = QDir(folder.path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &channelFolder : channels) {
            const QStringList files = QDir(folder.path + "/" + channelFolder)
                                          .entryList({"*.avi", "*.h264", "*.h265"}, QDir::Files, QDir::Name);
            for (const QString &name : files) {
                const QString path = folder.path + "/" + channelFolder + "/" + name;
                const QByteArray local = QFile::encodeName(path);
                if (QFileInfo(path).lastModified() >= since || storage->holdsManualRecord(local))
                    continue;
                if (name.endsWith(QLatin1String(".avi")) && AviRepair(local.constData()) == AviWriteFailed)
                    qCWarning(lcMedia).noquote() << "recovery: could not finish" << path << "- indexed as it is";
                torvin::player::FileSource file;
                // Taken after the repair, so the size indexed below is that of the finished file.
                const QFileInfo info(path);
                LocalRecordEntry entry;
                int device = 0, channel = 0;
                Halvo_DeviceInfo record{};
                if (!file.open(path) || !spanOf(file, info, entry.StartTime, entry.EndTime)) {
                    qCWarning(lcMedia).noquote()
                        << "recovery: left" << path << "in place: it holds no readable picture";
                    continue;
                }
                if (!deviceOf(channelFolder, device, channel, record)) {
                    qCWarning(lcMedia).noquote() << "recovery: left" << path << "in place: no device of this user"
                                                 << "has the folder" << channelFolder;
                    continue;
                }
                file.close();
                entry.DevID = device;
                entry.Channel = uint8_t(channel);
                entry.Type = uint8_t(folder.type);
                // Whole KiB, rounded down: 1500000 bytes are stored as 1464.
                entry.FileSize = int32_t(info.size() / 1024);
                entry.FilePath = local;
                entry.Provider = record.Vendor;
                // The length is bounded by the field, so an address that fills it without a NUL is
                // not read past its end.
                entry.Address = QByteArray(record.Address, int(strnlen(record.Address, sizeof record.Address)));
                if (storage->insertManualRecord(entry, disks)) {
                    ++indexed;
                    qCInfo(lcMedia).noquote()
                        << "recovery: indexed" << path << "from" << entry.StartTime << "to" << entry.EndTime;
                }
            }
        }
    }
    return indexed;
}

} // namespace RecordRecovery
