#pragma once

#include "CPlaybackRecordBase.h"
#include "FacadeMetaTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QButtonGroup;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QToolButton;

// The list form of the playback page's record view: one row per record file
// found. A row plays (double click, the page's play button), downloads
// whole or a span of it with its progress in the row, is cancelled after a
// question, and opens the downloaded or local file's folder. At most one
// download of the list runs at a time. GUI thread.
class CPlaybackRecordList : public CPlaybackRecordBase
{
    Q_OBJECT
public:
    // Item data of a row's first cell.
    enum Role
    {
        ProgressRole = Qt::UserRole, // file download progress, thousandths
        WindowWordRole = 54,
        DeviceRole = 55,
        ChannelRole = 56,
        TypeRole = 58,
        StartRole = 59,
        EndRole = 60,
        SizeRole = 61,
        SourceRole = 62,
        FileNameRole = 68,
        LocalPathRole = 69,
        HandleRole = 70,
        FileStateRole = 71,
        TimeNameRole = 72,
        TimeStateRole = 73,
        ProviderRole = 76
    };
    enum Column
    {
        LengthColumn = 5,
        OperationColumn = 6,
        Columns = 7
    };

    CPlaybackRecordList(int firstWindow, QWidget *parent);

    QTableView *view() const { return m_view; }
    QStandardItemModel *model() const { return m_model; }
    QButtonGroup *fileButtons() const { return m_fileButtons; }
    QButtonGroup *timeButtons() const { return m_timeButtons; }
    bool isBusy() const { return m_busy.active; }
    int recordSource() const { return m_source; }
    // The record a row stands for, rebuilt from its item data.
    Halvo_RecordInfo recordOf(int row) const;
    // The buttons of a row's operation cell, in order.
    QList<QToolButton *> rowButtons(int row) const;

signals:
    void playAlarmRecord(Halvo_RecordInfo record);
    void playRecords(QList<Halvo_RecordInfo> records);
    void playbackStoped(bool stopped);
    void playbackPaused(bool paused);

public slots:
    void onRecordSearched(long device, long channel, Halvo_RecordInfo record, int result);
    void onClearRecordList();
    void onIsDownloading(bool &answer);
    void onDoubleClickedRow(const QModelIndex &index);
    void onRecordTypeSearch(int type);
    void onGetRecordSource(int tab);
    void onOpenFile(int row);
    void onTimeDownloadBtnClicked(int row);
    void onUpdateDownloadFilesPos(long device, int channel, int handle, QByteArray fileName, QByteArray localPath,
                                  long pos);
    void onUpdateDownloadFileState(long device, int channel, QByteArray fileName, int state);
    void onDownloadByTimePosChanged(long device, int channel, int handle, QString fileName, QString recordName,
                                    long pos);
    void onDownloadByTimeState(long device, int channel, QString recordName, int state);

    void onPlayOrPause(int row) override;
    void StopPlayback(int window) override;
    void onPreFrame(int window) override;
    void onNextFrame(int window) override;
    void onPlayRecord(int row) override;
    void onPlaybackFasted(int row) override;
    void onPlaybackSlowed(int row) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The download this list started and waits for; its end clears it
    // whether or not its row is still shown.
    struct Busy
    {
        bool active = false;
        long device = 0;
        int channel = 0;
        QString name;
    };

    QStandardItem *cell(int row, int column = 0) const;
    int findRow(long device, int channel, const QString &name) const;
    QToolButton *fileButton(int row) const;
    QToolButton *timeButton(int row) const;
    void setButton(QToolButton *button, const QString &icon, const QString &tip);
    void setFileProgress(int row, int pos);
    void startBusy(long device, int channel, const QString &name);
    void endBusy(long device, int channel, const QString &name);
    void requestTimeDownload(int row);
    void openFolderOf(const QString &path);
    void addOperationCell(int row, const Halvo_RecordInfo &record);

    int m_typeFilter = 0;
    int m_source = 1;
    QStandardItemModel *m_model;
    QTableView *m_view;
    QButtonGroup *m_fileButtons;
    QButtonGroup *m_timeButtons;
    Busy m_busy;
    qint64 m_recordSpan = 1000;
    qint64 m_rangeSpan = 1000;
};
