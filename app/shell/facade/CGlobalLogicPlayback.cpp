// Record search, playback and downloads: thin calls of the library's exports.
#include "CGlobalLogic.h"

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

int CGlobalLogic::stopPlayback(int window)
{
    return m_env.api.StopPlayback(window);
}

int CGlobalLogic::stopAllPlayback()
{
    return m_env.api.StopAllPlayback();
}

int CGlobalLogic::pausePlayback(int window)
{
    return m_env.api.PasuePlayback(window);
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
