// Record search, playback and downloads: thin calls of the library's exports.
#include "CGlobalLogic.h"

#include <algorithm>
#include <climits>
#include <vector>

// Passes record searches, playback control, downloads and conversion on to the library, mostly
// argument for argument and with its result unchanged. Some methods do more: they turn Qt dates,
// lists and strings into the library's plain types, and report by signals what a search found or
// how a pause ended. Windows identify a playback and download handles a download, and no state is
// kept here between calls. Texts cross the border as UTF-8 in both directions.
int CGlobalLogic::queryDeviceRecord(int device, int channel, int64_t begin, int64_t end, int recordType, int serial)
{
    return m_env.api.QueryDeviceRecord(device, channel, begin, end, recordType, serial);
}

int CGlobalLogic::queryLocalRecord(int device, int channel, int64_t begin, int64_t end, int recordType,
                                   Halvo_RecordInfo *records, int *count)
{
    return m_env.api.QureyLocalRecordByChannel(device, channel, begin, end, recordType, records, count);
}

int CGlobalLogic::playbackByFile(int window, const Halvo_RecordInfo *records, int count,
                                 Halvo_PlaybackProgressCallback progress, void *user)
{
    return m_env.api.PlaybackByFile(window, records, count, 0, 0, progress, user);
}

// Plays a list of records from a given moment. An empty list gives -1 without a library call.
int CGlobalLogic::playbackByFile(int window, const QList<Halvo_RecordInfo> &records, const QDateTime &start)
{
    if (records.isEmpty())
        return -1;
    const qint64 from = start.isValid() ? start.toSecsSinceEpoch() : 0;
    // The library takes the start in a 32-bit word, as the devices count.
    const int startWord = from > 0 && from <= INT32_MAX ? int(from) : 0;
    // The object itself goes along as the user pointer, since a static callback has no other way
    // to reach it. It therefore has to outlive the playback's callbacks.
    return m_env.api.PlaybackByFile(window, records.constData(), int(records.size()), startWord, 0,
                                    &CGlobalLogic::playbackProgressCallback, this);
}

// Searches synchronously and delivers the result through recordSearched, one signal per record
// with 0 as last argument. When nothing is found or the search fails, a single signal with an
// empty record and -1 goes out, so a listener hears something in either case.
int CGlobalLogic::queryLocalRecordByChannel(long device, int channel, const QDateTime &from, const QDateTime &to,
                                            int recordType)
{
    constexpr int Room = 1024;
    std::vector<Halvo_RecordInfo> found(Room);
    // Goes in as the room in the array and comes back as the number found. Left at 0, it would
    // tell the library that there is no room.
    int count = Room;
    const int result = m_env.api.QureyLocalRecordByChannel(int(device), channel, from.toSecsSinceEpoch(),
                                                           to.toSecsSinceEpoch(), recordType, found.data(), &count);
    // A successful result with a count of 0 is treated as nothing found as well, yet the caller
    // still gets that positive result.
    if (result <= 0 || count <= 0) {
        emit recordSearched(device, channel, Halvo_RecordInfo{}, -1);
        return result;
    }
    // The count comes from the library, so it is held to the array's size: an answer of 1500 would
    // still read only 1024 records.
    for (int i = 0; i < std::min(count, Room); ++i)
        emit recordSearched(device, channel, found[size_t(i)], 0);
    return result;
}

// Asks the library for the full path of a record file. Any result but 1 gives the name back
// unchanged, so the caller always has a text to work with.
QString CGlobalLogic::localRecordPath(const QString &fileName)
{
    // A path as long as Linux allows one (PATH_MAX, its NUL included).
    std::vector<char> path(4096);
    return m_env.api.GetLocalRecordPath(fileName.toUtf8().constData(), path.data(), int(path.size())) == 1
               ? QString::fromUtf8(path.data())
               : fileName;
}

int CGlobalLogic::stopPlayback(int window)
{
    return m_env.api.StopPlayback(window);
}

int CGlobalLogic::stopAllPlayback()
{
    return m_env.api.StopAllPlayback();
}

// After a successful call the status is read back from the library and not assumed, and the paused
// signal carries true only for status 1. A result of 0 or less sends the stopped signal in its
// place.
int CGlobalLogic::pausePlayback(int window)
{
    const int result = m_env.api.PasuePlayback(window);
    if (result > 0) {
        // The status export also reports a type through this pointer; it isn't needed here.
        int type = 0;
        emit emitChangedPausedStyle(m_env.api.GetPlaybackStatus(window, &type) == 1);
    } else {
        emit emitChangedStopedStyle(true);
    }
    return result;
}

int CGlobalLogic::fastPlayback(int window)
{
    return m_env.api.FastPlayback(window);
}

int CGlobalLogic::slowPlayback(int window)
{
    return m_env.api.SlowPlayback(window);
}

int CGlobalLogic::seekPlayback(int window, int position)
{
    return m_env.api.SeekPlayback(window, position);
}

int CGlobalLogic::playbackNextFrame(int window)
{
    return m_env.api.PlaybackNextFrame(window);
}

int CGlobalLogic::playbackPreFrame(int window)
{
    return m_env.api.PlaybackPreFrame(window);
}

int CGlobalLogic::getPlaySpeed(int window)
{
    return m_env.api.GetPlaySpeed(window);
}

int CGlobalLogic::getPlaybackStatus(int window, int *playType)
{
    return m_env.api.GetPlaybackStatus(window, playType);
}

int CGlobalLogic::startDownloadRecordFile(const Halvo_RecordInfo *record)
{
    return m_env.api.StartDownloadRecordFile(record, nullptr, nullptr);
}

int CGlobalLogic::downloadByTime(const Halvo_DownloadByTimeInfo *span)
{
    return m_env.api.DownloadByTime(span, 0, 0);
}

int CGlobalLogic::stopDownloadRecordFile(int download)
{
    return m_env.api.StopDownloadRecordFile(download);
}

int CGlobalLogic::stopDownloadRecordByTime(int download)
{
    return m_env.api.StopDownloadRecordByTime(download);
}

int CGlobalLogic::setDownloadPath(const QString &folder)
{
    return m_env.api.SetDownloadPath(folder.toUtf8().constData());
}

// Gives a null string unless the library answers 1, so a buffer it didn't fill is never taken for
// a path.
QString CGlobalLogic::downloadPath()
{
    char buffer[256] = {};
    if (m_env.api.GetDownloadPath(buffer, int(sizeof buffer)) != 1)
        return QString();
    return QString::fromUtf8(buffer);
}

int CGlobalLogic::convertRecordToAvi(const QString &source, const QString &target, bool keep)
{
    return m_env.api.ChangedRecordFormatFromH264ToAVI(source.toUtf8().constData(), target.toUtf8().constData(),
                                                      keep ? 1 : 0);
}
