#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <cstddef>
#include <cstdint>

class QSemaphore;
struct TaskRecord;

// Small text, path and time helpers of the library. Local 8-bit text is
// UTF-8 here.

// Creates every missing level of path ("/" or "\\" separated, at most 499
// bytes); true when all exist afterwards, false at the first level that
// cannot be created (the levels made before it stay).
bool CreateDirectoryPath(const QByteArray &path);

// The part before the first ":", empty when there is none.
QString GetDrivePart(const QString &path);

// folder = text up to and including the last "/", fileName = the rest.
void SplitFileName(const QString &path, QString &folder, QString &fileName);

// -1 when text is empty or its first ":" is missing or at position 0; else
// left and right of the first ":" and 0.
int SplitAtColon(const QString &text, QString &left, QString &right);

// ".." + the path below the application folder's parent; a path outside that
// parent is returned unchanged.
QString MakeRelativeToParent(const QString &absolutePath);

// text cut to size - 1 bytes at a character boundary and NUL-terminated;
// returns the bytes copied.
int CopyToLocal8Bit(const QString &text, char *buffer, size_t size);

// Local time fields, in the order the callers index them.
struct TimeFields
{
    int32_t year;
    int32_t month; // 1-12
    int32_t day;
    int32_t unused;
    int32_t hour;
    int32_t minute;
    int32_t second;
};
TimeFields TimeToFields(int64_t secondsSince1970);
int64_t FieldsToTime(const TimeFields &fields);
// out = the local time 86400 seconds after in; 0.
int GetNextDay(const TimeFields &in, TimeFields &out);

// Tip text key for a failed playback or download (task code, result).
QString GetPlaybackErrorTip(int taskCode, int result);
QString GetPlaybackErrorTip(const TaskRecord &task);

// Control texts of the helper processes: codes 0-4 to text, other codes leave
// text unchanged; text to code, -1 for an unknown text.
void ProcessCommandText(int code, QString &text);
int ProcessCommandCode(const QString &text);

// Takes every permit available at the call (trying at most 100 ms), so the
// next acquire waits for a new release.
void DrainSemaphore(QSemaphore &semaphore);

// Copies the valid character sequences of a UTF-8 text into buffer (the local
// code page is UTF-8 too), skipping stray and cut-off bytes; never writes more
// than size - 1 bytes, so a zero-filled buffer stays terminated. Returns the
// bytes written.
size_t Utf8ToAnsi(const char *utf8, char *buffer, size_t size);
QString AnsiToUtf8Text(const QByteArray &local8Bit);

// Eight points of an octagon of radius r around 0,0; sector s (0-3) is
// (d, d) followed by three consecutive points shifted by (d, d).
void OctagonPoints(int r, QPoint points[8]);
void OctagonSector(int sector, int d, QPoint out[4], const QPoint points[8]);
