#include "StorageContent.h"

#include "FixedText.h"

namespace pardix {

namespace {

constexpr int RecordBase = 2000; // the configuration module's record commands
constexpr int RecordSetting = RecordBase + 37;
constexpr int RecordSettingSize = 1372;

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
bool readRecordSetting(const devsim::Device &d, int command, int, int size, const QByteArray *stored,
                       QByteArray *record)
{
    if (command != RecordSetting || stored || size < RecordSettingSize)
        return false;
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
    *record = r;
    return true;
}

} // namespace

const ContentFamily kStorageContent = {readRecordSetting, nullptr};

} // namespace pardix
