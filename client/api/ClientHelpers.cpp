/*
 * Small helpers without shared mutable state, for paths, text, local time, process commands,
 * semaphores and octagon drawing. Most stand alone. GetNextDay goes through both time conversions,
 * the two process command functions read one table in opposite directions, and OctagonSector
 * expects the point order that OctagonPoints produces.
 */
#include "ClientHelpers.h"

#include "AppPaths.h"
#include "FixedText.h"
#include "TaskRecord.h"

#include <QDateTime>
#include <QDir>
#include <QSemaphore>
#include <QTimeZone>

#include <cmath>
#include <cstring>

bool CreateDirectoryPath(const QByteArray &path)
{
    constexpr int kMaxPath = 499;
    if (path.isEmpty() || path.size() > kMaxPath)
        return false;
    QByteArray buffer = path;
    // The closing separator makes the loop treat the last folder like the others: "/a/b" creates
    // "/a", then "/a/b". On a failure the folders made so far remain.
    if (!buffer.endsWith('/') && !buffer.endsWith('\\'))
        buffer.append('/');
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        if (buffer[i] != '/' && buffer[i] != '\\')
            continue;
        if (i == 0)
            continue; // the root of an absolute path
        const QString prefix = QString::fromLocal8Bit(buffer.left(i));
        if (!QDir(prefix).exists() && !QDir().mkdir(prefix))
            return false;
    }
    return true;
}

QString GetDrivePart(const QString &path)
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    // "D:/x" gives "D"; a path without a colon gives an empty string.
    return colon < 0 ? QString() : path.left(colon);
}

void SplitFileName(const QString &path, QString &folder, QString &fileName)
{
    // The folder keeps its slash: "a/b.txt" splits into "a/" and "b.txt". Without a slash the
    // index is -1, so the folder is empty and the whole text is the name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    folder = path.left(slash + 1);
    fileName = path.mid(slash + 1);
}

int SplitAtColon(const QString &text, QString &left, QString &right)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Only the first colon splits: "a:b:c" gives "a" and "b:c". With no colon, or nothing before
    // it, the outputs stay untouched; "a:" succeeds with an empty right part.
    if (text.isEmpty() || colon <= 0)
        return -1;
    left = text.left(colon);
    right = text.mid(colon + 1);
    return 0;
}

QString MakeRelativeToParent(const QString &absolutePath)
{
    QDir app(AppPaths::appDir());
    app.cdUp();
    const QString parent = app.absolutePath();
    // The added slash keeps "/opt/app2" from passing as a child of "/opt/app". With that parent,
    // "/opt/app/log" becomes "../log" and the parent itself "..".
    if (absolutePath != parent && !absolutePath.startsWith(parent + QLatin1Char('/')))
        return absolutePath;
    return QStringLiteral("..") + absolutePath.mid(parent.size());
}

int CopyToLocal8Bit(const QString &text, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    return int(FixedText::write(buffer, size, text.toLocal8Bit()));
}

TimeFields TimeToFields(int64_t secondsSince1970)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secondsSince1970, QTimeZone::systemTimeZone());
    return TimeFields{t.date().year(), t.date().month(),  t.date().day(),   0,
                      t.time().hour(), t.time().minute(), t.time().second()};
}

int64_t FieldsToTime(const TimeFields &f)
{
    const QDateTime t(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute, f.second), QTimeZone::systemTimeZone());
    return t.toSecsSinceEpoch();
}

int GetNextDay(const TimeFields &in, TimeFields &out)
{
    // Going through seconds carries month and year ends: 31 January 10:00 plus 86400 becomes 1
    // February 10:00. The input is read before out is written, so both may be the same object.
    out = TimeToFields(FieldsToTime(in) + 86400);
    return 0;
}

QString GetPlaybackErrorTip(int taskCode, int result)
{
    // Code 7 has one text whatever the result; only 403 looks at the result, and other codes give
    // an empty string.
    if (taskCode == 7)
        return QStringLiteral("Tip.Playback or download error!");
    if (taskCode != 403)
        return QString();
    switch (result) {
    case 2:
        return QStringLiteral("Tip.The channel is opened!");
    case 3:
        return QStringLiteral("Tip.Open file failed!");
    case 4:
        return QStringLiteral("Tip.No power!");
    case 5:
        return QStringLiteral("Tip.The device is removed!");
    default:
        return QStringLiteral("Tip.Unknown error!");
    }
}

QString GetPlaybackErrorTip(const TaskRecord &task)
{
    return GetPlaybackErrorTip(task.Code, task.Result);
}

namespace {
// The position in the table is the command code, so the order must stay. Texts are compared whole,
// so one without its newline gives -1.
const char *const kProcessCommands[] = {"qprocess::start\n", "qprocess::pause\n", "qprocess::resum\n",
                                        "qprocess::quite\n", "qprocess::restart\n"};
}

void ProcessCommandText(int code, QString &text)
{
    // A code outside the table leaves the text unchanged.
    if (code >= 0 && code < int(std::size(kProcessCommands)))
        text = QString::fromLatin1(kProcessCommands[code]);
}

int ProcessCommandCode(const QString &text)
{
    for (int i = 0; i < int(std::size(kProcessCommands)); ++i) {
        if (text == QLatin1String(kProcessCommands[i]))
            return i;
    }
    return -1;
}

void DrainSemaphore(QSemaphore &semaphore)
{
    const int available = semaphore.available();
    // Another thread may take permits after the count was read; the call then waits at most 100 ms
    // and, if still short, takes none.
    if (available > 0)
        semaphore.tryAcquire(available, 100);
}

// Copies well-formed sequences byte for byte and drops the rest; no character is converted. It
// returns the number of bytes copied.
size_t Utf8ToAnsi(const char *utf8, char *buffer, size_t size)
{
    if (!utf8 || !buffer || size == 0)
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    const size_t length = std::strlen(utf8);
    size_t in = 0, out = 0;
    while (in < length) {
        const unsigned char lead = p[in];
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one. In "A",
        // 0xE2, 0x82, "B" the lead asks for three bytes but "B" is no continuation byte, so 0xE2
        // and then 0x82 are skipped and "AB" remains.
        const size_t n = lead < 0x80                    ? 1
                         : lead >= 0xC0 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF7 ? 4
                                                        : 0;
        bool valid = n > 0 && in + n <= length;
        for (size_t k = 1; valid && k < n; ++k)
            valid = (p[in + k] & 0xC0) == 0x80;
        if (!valid) {
            ++in; // stray, cut-off or over-long form: skip one byte
            continue;
        }
        // Stops before a character that does not fit whole: with size 4 and two bytes written, a
        // two-byte character would need 4 > 3.
        if (out + n > size - 1)
            break;
        std::memcpy(buffer + out, p + in, n);
        out += n;
        in += n;
    }
    return out;
}

QString AnsiToUtf8Text(const QByteArray &local8Bit)
{
    return QString::fromLocal8Bit(local8Bit);
}

void OctagonPoints(int r, QPoint points[8])
{
    // The corners lie on a circle of radius r, apart from rounding down: r = 30 gives b = 20 and f
    // = sqrt(900 - 400), cut to 22. f uses the unrounded value so that the error does not add up.
    const double bReal = r / 1.5;
    const int b = int(bReal);
    const int f = int(std::sqrt(double(r) * r - bReal * bReal));
    const QPoint ring[8] = {{-b, -f}, {0, -r}, {b, -f}, {r, 0}, {b, f}, {0, r}, {-b, f}, {-r, 0}};
    std::copy(ring, ring + 8, points);
}

void OctagonSector(int sector, int d, QPoint out[4], const QPoint points[8])
{
    // The mask keeps the sector in 0 to 3, so 5 means 1. Each sector takes three points in a row
    // and shares its last with the next one; sector 3 uses 6, 7 and, through the remainder, 0.
    const int first = (sector & 3) * 2;
    const QPoint shift(d, d);
    // The ring is centred on the origin, so the shift itself is the centre, the tip of the sector.
    out[0] = shift;
    for (int i = 0; i < 3; ++i)
        out[i + 1] = points[(first + i) % 8] + shift;
}
