#include "StorageContent.h"

#include "FixedText.h"

#include <cstring>

namespace pardix {

namespace {

constexpr int RecordBase = 2000; // the configuration module's record commands
constexpr int RecordSetting = RecordBase + 37;
constexpr int RecordSettingSize = 1372;
constexpr int Snapshot = RecordBase + 38;
constexpr int SnapshotSize = 1356;
constexpr int SnapSchedule = RecordBase + 252;
constexpr int SnapScheduleSize = 591112;

// Every day's first section from 00:00 to 24:00 with the kinds given.
void allDay(uint8_t *p, size_t size, size_t sections, size_t masks, int32_t kinds)
{
    for (int day = 0; day < 7; ++day) {
        RecordField::setInt32(p, size, sections + size_t(day) * 168 + 16, 24);
        RecordField::setInt32(p, size, masks + size_t(day) * 24, kinds);
    }
}

// A channel records by the schedule in hour-long files with five seconds
// before an event, all day; recorders take alarm-driven recording and a USB
// disk, cameras an SD card.
QByteArray factoryRecordSetting(const devsim::Device &d)
{
    QByteArray r(RecordSettingSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const bool camera = d.kind == devsim::KindIpc;
    RecordField::setUInt8(p, RecordSettingSize, 0, camera ? 0 : 1);
    RecordField::setUInt8(p, RecordSettingSize, 1, camera ? 1 : 0);
    RecordField::setUInt8(p, RecordSettingSize, 2, camera ? 0 : 1);
    RecordField::setInt32(p, RecordSettingSize, 8, 5);
    RecordField::setInt32(p, RecordSettingSize, 16, 60);
    RecordField::setInt32(p, RecordSettingSize, 20, 2);
    allDay(p, RecordSettingSize, 24, 1200, camera ? 1 + 4 : 1 + 2 + 4);
    return r;
}

// A channel takes one picture before an event, by the schedule, on motion
// and alarms all day.
QByteArray factorySnapshot(const devsim::Device &)
{
    QByteArray r(SnapshotSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    RecordField::setInt32(p, SnapshotSize, 0, 1);
    RecordField::setInt32(p, SnapshotSize, 8, 2);
    allDay(p, SnapshotSize, 12, 1188, 2 + 4);
    return r;
}

// Every channel's timed snapshots are off, with a minute between the
// pictures it would store.
QByteArray factorySnapSchedule(const devsim::Device &)
{
    QByteArray r(SnapScheduleSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    for (int c = 0; c < 64; ++c) {
        RecordField::setInt32(p, SnapScheduleSize, size_t(c) * 9236, 2);
        RecordField::setInt32(p, SnapScheduleSize, size_t(c) * 9236 + 16, 60);
    }
    return r;
}

bool readSchedule(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (stored)
        return false;
    if (command == RecordSetting && size >= RecordSettingSize)
        *record = factoryRecordSetting(d);
    else if (command == Snapshot && size >= SnapshotSize)
        *record = factorySnapshot(d);
    else if (command == SnapSchedule && size >= SnapScheduleSize)
        *record = factorySnapSchedule(d);
    else
        return false;
    return true;
}

constexpr int DiskInfo = RecordBase + 36;
constexpr int DiskInfoSize = 5224;
constexpr size_t DiskStride = 648;
constexpr size_t PartitionStride = 160;
constexpr size_t Request = 5192;
// The maker's "saved, the device must restart".
constexpr int RestartNeeded = -11400;

size_t partitionAt(int disk, int part)
{
    return 8 + DiskStride * size_t(disk) + 8 + PartitionStride * size_t(part);
}

void setTime(uint8_t *p, size_t at, int y, int mo, int d, int h, int mi, int s)
{
    const int words[8] = {y, mo, d, 0, h, mi, s, 0};
    for (int i = 0; i < 8; ++i)
        RecordField::setInt32(p, DiskInfoSize, at + size_t(i) * 4, words[i]);
}

void setPartition(uint8_t *p, int disk, int part, int type, int total, int free, int status)
{
    const size_t at = partitionAt(disk, part);
    RecordField::setInt32(p, DiskInfoSize, at, type);
    RecordField::setInt32(p, DiskInfoSize, at + 8, total);
    RecordField::setInt32(p, DiskInfoSize, at + 12, free);
    RecordField::setInt32(p, DiskInfoSize, at + 16, status);
    if (total != free) {
        setTime(p, at + 24, 2026, 12, 1, 0, 0, 0);
        setTime(p, at + 56, 2026, 12, 27, 8, 30, 15);
    }
}

// A recorder has a 2 TB disk with a record and a snapshot partition and a
// 1 TB disk kept read-only, the second disk's partition in error; a camera
// has one SD card and no snapshot disks.
QByteArray factoryDisks(const devsim::Device &d)
{
    QByteArray r(DiskInfoSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const bool camera = d.kind == devsim::KindIpc;
    RecordField::setUInt8(p, DiskInfoSize, 0, camera ? 0 : 1);
    RecordField::setUInt8(p, DiskInfoSize, 1, 1);
    if (camera) {
        RecordField::setInt32(p, DiskInfoSize, 4, 1);
        RecordField::setInt32(p, DiskInfoSize, 12, 1);
        setPartition(p, 0, 0, 0, 30436, 12288, 0);
        return r;
    }
    RecordField::setInt32(p, DiskInfoSize, 4, 2);
    RecordField::setInt32(p, DiskInfoSize, 8, 0);
    RecordField::setInt32(p, DiskInfoSize, 12, 2);
    setPartition(p, 0, 0, 0, 1897489, 1024000, 0);
    setPartition(p, 0, 1, 4, 10240, 9216, 0);
    RecordField::setInt32(p, DiskInfoSize, 8 + DiskStride, 1);
    RecordField::setInt32(p, DiskInfoSize, 12 + DiskStride, 1);
    setPartition(p, 1, 0, 1, 953869, 953869, 1);
    return r;
}

// The disks belong to the device, whichever channel asks: they are kept
// under channel -1.
bool readDisks(const devsim::Device &d, int command, int, int size, const QByteArray *, QByteArray *record)
{
    if (command != DiskInfo || size < DiskInfoSize)
        return false;
    const QByteArray kept = d.configs.value({command, -1});
    *record = kept.size() == DiskInfoSize ? kept : factoryDisks(d);
    return true;
}

// A disk operation: the request at the end of the record acts on the disks
// it carries, and the result is what the device reads back. A partition
// takes effect only after a restart, which the device answers.
int writeDisks(devsim::Device &d, int command, int, const QByteArray &sent)
{
    if (command != DiskInfo || sent.size() < DiskInfoSize)
        return 0;
    const auto *q = reinterpret_cast<const uint8_t *>(sent.constData());
    const int action = RecordField::getInt32(q, DiskInfoSize, Request);
    const int disk = RecordField::getInt32(q, DiskInfoSize, Request + 4);
    const int part = RecordField::getInt32(q, DiskInfoSize, Request + 8);
    const int newType = RecordField::getInt32(q, DiskInfoSize, Request + 12);
    const int recordSize = RecordField::getInt32(q, DiskInfoSize, Request + 16);
    const int pictureSize = RecordField::getInt32(q, DiskInfoSize, Request + 20);
    // The record sent is the device's disks as the client read them; the
    // device keeps it as sent, with the request's effect on it.
    QByteArray disks = sent.left(DiskInfoSize);
    auto *p = reinterpret_cast<uint8_t *>(disks.data());
    const int diskCount = qBound(0, RecordField::getInt32(p, DiskInfoSize, 4), 8);
    if (disk < 0 || disk >= diskCount) {
        d.configs.insert({command, -1}, disks);
        return 1;
    }
    const size_t diskAt = 8 + DiskStride * size_t(disk);
    const int parts = qBound(0, RecordField::getInt32(p, DiskInfoSize, diskAt + 4), 4);
    const bool partOk = part >= 0 && part < parts;
    const size_t at = partitionAt(disk, partOk ? part : 0);
    int answer = 1;
    switch (action) {
    case 0:
        if (partOk)
            RecordField::setInt32(p, DiskInfoSize, at, newType);
        break;
    case 1:
        if (partOk)
            RecordField::setInt32(p, DiskInfoSize, at + 16, 0);
        break;
    case 2: {
        for (int j = 0; j < 4; ++j)
            std::memset(p + partitionAt(disk, j), 0, PartitionStride);
        const int count = pictureSize > 0 ? 2 : 1;
        RecordField::setInt32(p, DiskInfoSize, diskAt + 4, count);
        setPartition(p, disk, 0, 0, recordSize, recordSize, 0);
        if (count == 2)
            setPartition(p, disk, 1, 4, pictureSize, pictureSize, 0);
        answer = RestartNeeded;
        break;
    }
    case 3:
        if (partOk) {
            RecordField::setInt32(p, DiskInfoSize, at + 12, RecordField::getInt32(p, DiskInfoSize, at + 8));
            std::memset(p + at + 24, 0, 64);
        }
        break;
    default:
        break;
    }
    d.configs.insert({command, -1}, disks);
    return answer;
}

} // namespace

const ContentFamily kStorageContent = {
    [](const devsim::Device &d, int command, int channel, int size, const QByteArray *stored, QByteArray *record) {
        return readSchedule(d, command, channel, size, stored, record) ||
               readDisks(d, command, channel, size, stored, record);
    },
    writeDisks};

} // namespace pardix
