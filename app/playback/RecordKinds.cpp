/*
 * Turns the numbers of a record into the colours and texts that the playback views show, and tests
 * whether a path fits the file-name field. The functions keep no state; a type outside the known
 * range gets a default colour but an empty text.
 */
#include "RecordKinds.h"

#include "CSkinManager.h"
#include "PlaybackLog.h"

#include <QCoreApplication>

namespace RecordKinds {

namespace {
// Translations are looked up in the context CPlaybackRecordList, so entries under another context
// are not found.
QString tr(const char *text)
{
    return QCoreApplication::translate("CPlaybackRecordList", text);
}
} // namespace

QColor colour(int recordType)
{
    switch (recordType) {
    case 1:
        return CSkinManager::getColor(18);
    case 2:
        return CSkinManager::getColor(17);
    case 3:
        return CSkinManager::getColor(16);
    default:
        return CSkinManager::getColor(15);
    }
}

QString typeText(int recordType)
{
    static const char *const texts[] = {"All", "IOAlarm", "MotionAlarm", "Regular", "Manual"};
    // Guards the index into the five texts.
    if (recordType < 0 || recordType > 4)
        return QString();
    return tr(texts[recordType]);
}

QString lengthText(uint32_t s)
{
    // The odd seconds are dropped: 3725 s gives 1Hours2Minutes, and 3600 s gives 1Hours0Minutes.
    if (s >= 3600)
        return QString("%1%2").arg(s / 3600).arg(tr("Hours")) + QString("%1%2").arg(s / 60 % 60).arg(tr("Minutes"));
    if (s >= 60)
        return QString("%1%2").arg(s / 60).arg(tr("Minutes"));
    return QString("%1%2").arg(s).arg(tr("Seconds"));
}

QString sizeText(int k)
{
    // The limits belong to the smaller unit: 1048576 KB reads 1024.0MB, and one KB more reads
    // 1.0GB.
    if (k > 1048576)
        return QString::asprintf("%0.1fGB", double(k) / 1048576.0);
    if (k > 1024)
        return QString::asprintf("%0.1fMB", double(k) / 1024.0);
    if (k == 0)
        return QString();
    return QString("%1KB").arg(k);
}

bool fitsFileName(const QString &path)
{
    const bool fits = path.toUtf8().size() < FileNameBytes;
    if (!fits)
        qCWarning(lcPlayback).noquote() << "playback of" << path << "refused: its path is not shorter than"
                                        << FileNameBytes << "bytes";
    return fits;
}

} // namespace RecordKinds
