#pragma once

#include "CPlaybackRecordBase.h"
#include "FacadeMetaTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

#include <array>

class CTimePanel;

// The time view of the playback page: the records of one day on the time
// bar, one row per channel (row n plays in the first window + n), coloured
// by record kind. It plays a row from its start or from a clicked time,
// follows the reported play time, and in sync mode applies every play
// control to all its rows. GUI thread.
class CPlaybackRecordTime : public CPlaybackRecordBase
{
    Q_OBJECT
public:
    static constexpr int Rows = 16;

    CPlaybackRecordTime(int firstWindow, QWidget *parent);

    CTimePanel *timePanel() const { return m_panel; }
    // The records a row holds, by start time.
    QList<Halvo_RecordInfo> rowRecords(int row) const;
    int rowCounter() const { return m_rowCounter; }
    QDate shownDate() const { return m_date; }
    bool syncPlay() const { return m_sync != 0; }

signals:
    void playRecords(int row, QList<Halvo_RecordInfo> records, QDateTime time);
    void currentItemChanged(int row);

public slots:
    void onClearRecordList();
    void onRecordSearched(long device, long channel, Halvo_RecordInfo record, int result);
    void onSeekTime(int row, QDateTime time);
    void onChangeCurrentItem(int row);
    void setItemCurrentTime(int row, QDateTime time);
    void onPlayRecord(int row) override;
    void onPlayRecordsDirect(int row, QList<Halvo_RecordInfo> records);
    void onSynPlayStateChanged(int state);
    void onRecordTypeSearch(int type);
    void onPlayOrPause(int row) override;
    void StopPlayback(int window) override;
    void onPreFrame(int window) override;
    void onNextFrame(int window) override;
    void onPlaybackFasted(int row) override;
    void onPlaybackSlowed(int row) override;

private:
    static QString keyOf(const Halvo_RecordInfo &record);
    void showRecord(int row, const Halvo_RecordInfo &record, bool setsDate);
    void noteEarliest(int row, const QDateTime &start);
    // Rows the play controls reach: all opened rows in sync mode, else the
    // given one when it is open.
    QList<int> rowsFor(int row, bool checkRange) const;

    CTimePanel *m_panel;
    std::array<QMap<QString, Halvo_RecordInfo>, Rows> m_stores;
    // The channel key of each row ("device-channel"); an empty key marks a
    // row a played list took over from its channel.
    QStringList m_keys;
    QDate m_date;
    int m_sync = 0;
    int m_rowCounter = -1;
    QDateTime m_earliest;
};
