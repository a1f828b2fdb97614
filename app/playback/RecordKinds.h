#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// What the playback views share about a record: the colour of its kind,
// the texts of its kind, length and size, and the open-file limit.
namespace RecordKinds {

// Skin colour of a record type word (1 alarm, 2 motion, 3 regular, 4
// manual; anything else as manual).
QColor colour(int recordType);
// "All", "IOAlarm", "MotionAlarm", "Regular", "Manual" for 0 to 4, empty
// otherwise; translated.
QString typeText(int recordType);
// The span as "1Hours2Minutes", "3Minutes" or "59Seconds".
QString lengthText(uint32_t seconds);
// "1.5GB", "1.0MB", "1024KB", or empty for 0 KB.
QString sizeText(int kilobytes);
// Whether a path fits, with its NUL, the 108-byte file-name field of the
// library's playback entry that a record's 112-byte name is copied into:
// at most 107 bytes of UTF-8. A path that does not fit is said in the log.
bool fitsFileName(const QString &path);
constexpr int FileNameBytes = 108;

} // namespace RecordKinds
