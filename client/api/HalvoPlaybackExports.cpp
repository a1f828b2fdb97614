// Record search, playback and download exports.
#include "HalvoClient.h"

#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "FixedText.h"
#include "LibraryGuard.h"
#include "media/CNetManager.h"
#include "media/CPlaybackHandle.h"
#include "media/LocalRecordIndex.h"
#include "media/MediaLog.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace {

using LibraryGuard::WhenRunning;

// Covers a number below the playback range as well as one in the range that nobody registered.
constexpr int kWindowNotRegistered = -37;

CPlaybackHandle *Handle()
{
    return CPlaybackHandle::Instance();
}

// The entries take a file name into a field four bytes shorter than the
// record's; a local name that would be cut would open another file or none.
bool NameFitsTheEntry(const Halvo_RecordInfo &r)
{
    // The comparison is strict because the terminator needs a byte: if the entry's field holds N
    // bytes, a name of N - 1 passes and one of N is refused. Names of device files are not tested.
    if (r.IsDeviceFile != 0 || FixedText::length(r.FileName, sizeof r.FileName) < sizeof PlaybackFileEntry::FileName)
        return true;
    qCWarning(lcMedia).noquote() << "local playback of" << FixedText::bytes(r.FileName)
                                 << "refused: a file name is not shorter than" << sizeof PlaybackFileEntry::FileName
                                 << "bytes";
    return false;
}

// Packs a caller's record into the narrower entry that playback and download share. The slots of
// Source are used as Halvo_Client_QureyLocalRecordByChannel fills them: 0 holds the record type
// and 2 the file size.
PlaybackFileEntry EntryOf(const Halvo_RecordInfo &r)
{
    PlaybackFileEntry e;
    e.DeviceId = r.DeviceID;
    // The sense is reversed: the record marks device files, the entry marks local ones.
    e.Local = r.IsDeviceFile == 0 ? 1 : 0;
    e.Kind = uint8_t(r.Source[0] & 0xFF);
    // Only the low byte survives, so channel 257 would arrive as 1.
    e.Channel = uint8_t(r.Channel & 0xFF);
    // The devices count record times in 32-bit seconds.
    e.Begin = int32_t(qBound(int64_t(0), r.StartTime, int64_t(INT32_MAX)));
    // Clamping keeps an out-of-range time at the nearest end: a negative one becomes 0 and one
    // above 2147483647 stays there, where a plain cast could turn it negative.
    e.End = int32_t(qBound(int64_t(0), r.EndTime, int64_t(INT32_MAX)));
    FixedText::write(e.FileName, FixedText::bytes(r.FileName));
    e.Size = r.Source[2];
    return e;
}

// Whole: the caller's room of the getter is no limit of the library's own.
QByteArray DownloadFolder()
{
    return CDataCenter::Instance()->DownloadPath().toUtf8();
}

} // namespace

extern "C" {

HALVO_API int Halvo_Client_QueryDeviceRecord(int deviceId, int channel, int64_t begin, int64_t end, int recordType,
                                             int serial)
{
    return WhenRunning([&] {
        // No records come back through this call, and the 0 says nothing about whether the query
        // succeeded.
        CNetManager::Instance()->QueryRecordFiles(deviceId, channel, begin, end, recordType, serial);
        return 0;
    });
}

// The result is the number of matches, while count returns how many were copied. With 10 matches
// and room for 4, four records are filled, count becomes 4 and the result is 10, so the caller can
// ask again with more room. Without a match the result is 0 and count is left as it was, so the
// result has to be looked at first.
HALVO_API int Halvo_Client_QureyLocalRecordByChannel(int deviceId, int channel, int64_t begin, int64_t end,
                                                     int recordType, Halvo_RecordInfo *records, int *count)
{
    if (!records || !count)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    const auto rows = LocalRecordIndex::Find(deviceId, channel, begin, end, recordType);
    if (rows.empty())
        return 0;
    // A negative count is treated as no room, which still yields the total; the records pointer
    // must not be null even then.
    const int room = qMax(0, *count);
    const int copied = qMin(room, int(rows.size()));
    for (int i = 0; i < copied; ++i) {
        const auto &row = rows[size_t(i)];
        Halvo_RecordInfo &r = records[i];
        // Clears what the row does not supply, such as Source[1].
        std::memset(&r, 0, sizeof r);
        r.DeviceID = row.deviceId;
        r.Channel = row.channel;
        r.Window = row.window;
        r.IsDeviceFile = 0;
        r.Source[0] = row.recordType;
        r.Source[2] = row.fileSize;
        // Playback and download read this slot back as the player type, so it has to survive in
        // the caller's copy of the record.
        r.Source[3] = row.provider;
        // The playback and download entries take the name into a shorter field
        // than the record's own.
        FixedText::write(r.FileName, LocalRecordIndex::NameOf(row, int(sizeof PlaybackFileEntry::FileName)));
        r.StartTime = row.begin;
        r.EndTime = row.end;
    }
    *count = copied;
    return int(rows.size());
}

// Returns 1 with the path, 0 if the name has no known path, and the invalid-parameter code if the
// buffer is too small.
HALVO_API int Halvo_Client_GetLocalRecordPath(const char *fileName, char *buffer, int length)
{
    if (!fileName || !buffer || length <= 0)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    // Set first, so that both failures below leave an empty string and not old contents.
    buffer[0] = '\0';
    const QByteArray path = LocalRecordIndex::PathOf(QByteArray(fileName));
    if (path.isEmpty())
        return 0;
    // Equal length is refused as well, because of the terminator: a path of 20 bytes needs a
    // buffer of 21. A cut path would name another file, so none is given.
    if (path.size() >= length)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    FixedText::write(buffer, size_t(length), path);
    return 1;
}

HALVO_API int Halvo_Client_QureyLocalRecordByWnd(int, int, int, int, int, int, int, int)
{
    return 0;
}

HALVO_API int Halvo_Client_QureyDeviceRecordByWnd(int, int, int, int, int, int, int, int)
{
    return 0;
}

HALVO_API int Halvo_Client_QureyDeviceRecordByChannel(int, int, int, int, int, int, int, int h, int i)
{
    return h != 0 && i != 0 ? 0 : -1;
}

// Plays a list of records in one registered playback window. Everything is checked before the
// window is touched, and one unfit local file name refuses the whole list. The start time joins
// two ints through unsigned types, so a negative low half does not spread into the high one: value
// B 0 with value A -1 gives 4294967295.
HALVO_API int Halvo_Client_PlaybackByFile(int window, const Halvo_RecordInfo *records, int count, int valueA,
                                          int valueB, Halvo_PlaybackProgressCallback progress, void *user)
{
    return WhenRunning([&] {
        // A count of at least 1 is also what makes the reads of the first and last record below
        // valid.
        if (!records || count < 1 || !std::all_of(records, records + count, NameFitsTheEntry))
            return HALVO_CLIENT_ERROR_INVALID_PARAM;
        CMessageCenter *center = CMessageCenter::Instance();
        // The range test comes first, so a live window's number cannot start a playback.
        PlayWindow *w = window >= CPlaybackHandle::kFirstWindow ? center->GetPlaybackWindow(window) : nullptr;
        if (!w)
            return kWindowNotRegistered;
        PlaybackFileList list;
        list.RequestId = window;
        // The list's device and channel come from the first record and its player type from the
        // last, while each entry carries the device and channel of its own record.
        list.DeviceId = records[0].DeviceID;
        list.Channel = records[0].Channel;
        list.Window = window;
        list.NativeWindow = w->GetDisplayHandle();
        list.Callback = progress;
        list.User = user;
        list.PlayerType = records[count - 1].Source[3];
        // Value A and value B are the low and high words of the second at
        // which the first file starts playing (0: from its beginning).
        list.StartTime = int64_t(uint64_t(uint32_t(valueB)) << 32 | uint32_t(valueA));
        list.Entries.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            list.Entries.push_back(EntryOf(records[i]));
        w->SetPlaybackValueA(valueA);
        w->SetPlaybackValueB(valueB);
        // The first record decides for the whole list whether it is played from the device or from
        // local files, so a list should not mix the two.
        if (records[0].IsDeviceFile)
            Handle()->PlaybackDeviceFiles(list);
        else
            Handle()->PlaybackLocalFiles(list, true);
        return 1;
    });
}

HALVO_API int Halvo_Client_StopPlayback(int window)
{
    return WhenRunning([&] {
        Handle()->StopPlayback(window);
        return 1;
    });
}

HALVO_API int Halvo_Client_StopAllPlayback(void)
{
    return WhenRunning([&] {
        Handle()->StopAllPlayback();
        return 1;
    });
}

HALVO_API int Halvo_Client_PasuePlayback(int window)
{
    // This call and the other playback controls fold the handle's answer into 1 or 0, while the
    // speed and status queries return the handle's value unchanged.
    return WhenRunning([&] { return Handle()->PausePlayback(window) ? 1 : 0; });
}

HALVO_API int Halvo_Client_FastPlayback(int window)
{
    return WhenRunning([&] { return Handle()->FastPlayback(window) ? 1 : 0; });
}

HALVO_API int Halvo_Client_SlowPlayback(int window)
{
    return WhenRunning([&] { return Handle()->SlowPlayback(window) ? 1 : 0; });
}

HALVO_API int Halvo_Client_SeekPlayback(int window, int position)
{
    return WhenRunning([&] { return Handle()->SeekPlayback(window, position) ? 1 : 0; });
}

HALVO_API int Halvo_Client_PlaybackNextFrame(int window)
{
    return WhenRunning([&] { return Handle()->PlaybackNextFrame(window) ? 1 : 0; });
}

HALVO_API int Halvo_Client_PlaybackPreFrame(int window)
{
    return WhenRunning([&] { return Handle()->PlaybackPreFrame(window) ? 1 : 0; });
}

HALVO_API int Halvo_Client_GetPlaySpeed(int window)
{
    return WhenRunning([&] { return Handle()->GetPlaySpeed(window); });
}

HALVO_API int Halvo_Client_GetPlaybackStatus(int window, int *playType)
{
    return WhenRunning([&] { return Handle()->GetPlaybackStatus(window, playType); });
}

HALVO_API int Halvo_Client_StartDownloadRecordFile(const Halvo_RecordInfo *record,
                                                   Halvo_PlaybackProgressCallback progress, void *user)
{
    return WhenRunning([&] {
        if (!record)
            return 1;
        PlaybackFileList list;
        list.DeviceId = record->DeviceID;
        list.Channel = record->Channel;
        // A download shows no picture, so the list names no window.
        list.Window = -1;
        list.Callback = progress;
        list.User = user;
        list.PlayerType = record->Source[3];
        list.Entries.push_back(EntryOf(*record));
        // The folder is read when the download starts; a later Halvo_Client_SetDownloadPath
        // affects only downloads started after it.
        Handle()->StartDownloadRecordFile(list, DownloadFolder());
        return 1;
    });
}

HALVO_API int Halvo_Client_DownloadByTime(const Halvo_DownloadByTimeInfo *span, int, int)
{
    return WhenRunning([&] {
        if (!span)
            return HALVO_CLIENT_ERROR_INVALID_PARAM;
        PlaybackTimeSpan s;
        s.DeviceId = span->DeviceID;
        s.Channel = span->Channel;
        // The times are handed over without the clamping that EntryOf applies to file records.
        s.Begin = span->BeginTime;
        s.End = span->EndTime;
        Handle()->DownloadByTime(s, DownloadFolder(), FixedText::bytes(span->FileName));
        return 1;
    });
}

HALVO_API int Halvo_Client_StopDownloadRecordFile(int download)
{
    return WhenRunning([&] {
        // The result is 1 whatever the number refers to, so it does not prove that a download was
        // stopped.
        Handle()->StopDownloadRecordFile(download);
        return 1;
    });
}

HALVO_API int Halvo_Client_StopDownloadRecordByTime(int download)
{
    return WhenRunning([&] {
        Handle()->StopDownloadRecordByTime(download);
        return 1;
    });
}

HALVO_API int Halvo_Client_SetDownloadPath(const char *folder)
{
    if (!folder)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    CDataCenter *dc = CDataCenter::Instance();
    dc->SetDownloadPath(QString::fromUtf8(folder));
    // Writes out the folder just set, so it has to come after the setter.
    dc->SavePaths();
    return 1;
}

HALVO_API int Halvo_Client_GetDownloadPath(char *buffer, int length)
{
    if (!buffer || length <= 0)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    // The text is limited to the caller's room and the result is still 1; the library's own
    // downloads use the whole path from DownloadFolder.
    FixedText::write(buffer, size_t(length), CDataCenter::Instance()->DownloadPath());
    return 1;
}

HALVO_API int Halvo_Client_ChangedRecordFormatFromH264ToAVI(const char *source, const char *target, int keep)
{
    return WhenRunning([&] {
        // QString::fromUtf8 gets an empty text in place of null, so the handle sees an empty path.
        // The 1 below does not tell whether the conversion worked.
        Handle()->ChangedRecordFormatFromH264ToAVI(QString::fromUtf8(source ? source : ""),
                                                   QString::fromUtf8(target ? target : ""), keep != 0);
        return 1;
    });
}

} // extern "C"
