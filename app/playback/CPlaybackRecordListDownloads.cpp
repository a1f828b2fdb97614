// Downloads of the record file list: by file and by time, their progress
// and ends, and opening the folder of a file.
#include "CPlaybackRecordList.h"

#include "CDownloadByTimeDialog.h"
#include "CDownloadByTimeFinishedDialog.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "DesktopOpener.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "PlaybackDialogs.h"
#include "PlaybackLog.h"
#include "RecordKinds.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

namespace {

CGlobalLogic *facade()
{
    return CGlobalLogic::Instance();
}

// Progress counts in thousandths, so a position of 1000 or more means the download is complete.
constexpr int Done = 1000;
// The time download button has this many progress pictures, numbered from 1 to 16 in their file
// names.
constexpr int ProgressIcons = 16;

} // namespace

// Download reports carry no row number, so every report is matched to its row here by device,
// channel and file name. The first match wins; -1 means that the row is no longer listed, for
// example after the list was cleared.
int CPlaybackRecordList::findRow(long device, int channel, const QString &name) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *item = cell(row);
        if (item->data(DeviceRole).toLongLong() == device && item->data(ChannelRole).toInt() == channel &&
            item->data(FileNameRole).toString() == name)
            return row;
    }
    return -1;
}

// Buttons are registered in their group under the row number. The result is null when the row has
// no such button.
QToolButton *CPlaybackRecordList::fileButton(int row) const
{
    return qobject_cast<QToolButton *>(m_fileButtons->button(row));
}

QToolButton *CPlaybackRecordList::timeButton(int row) const
{
    return qobject_cast<QToolButton *>(m_timeButtons->button(row));
}

void CPlaybackRecordList::startBusy(long device, int channel, const QString &name)
{
    m_busy = {true, device, channel, name};
}

// Clears the busy mark only when device, channel and name all match the running download. A late
// report about another file therefore cannot free the list while its own download still runs.
void CPlaybackRecordList::endBusy(long device, int channel, const QString &name)
{
    if (m_busy.active && m_busy.device == device && m_busy.channel == channel && m_busy.name == name)
        m_busy = Busy{};
}

// The value goes into two cells: onOpenFile decides by the copy in the first cell, and the length
// column carries its own. The viewport is then repainted as a whole.
void CPlaybackRecordList::setFileProgress(int row, int pos)
{
    cell(row)->setData(pos, ProgressRole);
    cell(row, LengthColumn)->setData(pos, ProgressRole);
    m_view->viewport()->update();
}

void CPlaybackRecordList::openFolderOf(const QString &path)
{
    DesktopOpener::open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// One button serves several purposes, chosen by the row's state. A local file opens its folder at
// once. For a device file the progress decides: 1000 opens the folder, 1 to 999 offers to cancel,
// and 0 starts a download unless one is already running.
void CPlaybackRecordList::onOpenFile(int row)
{
    if (!cell(row))
        return;
    const QString name = cell(row)->data(FileNameRole).toString();
    Halvo_RecordInfo record = recordOf(row);
    if (record.IsDeviceFile == 0) {
        openFolderOf(facade()->localRecordPath(name));
        return;
    }
    if (record.Source[3] == 7)
        return;
    const int p = cell(row)->data(ProgressRole).toInt();
    if (p >= Done) {
        openFolderOf(cell(row)->data(LocalPathRole).toString());
    } else if (p > 0) {
        const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                                 tr("Sure to cancel download?"), tr("Yes"), tr("No"), QString(), 0, -1);
        // This only asks for the stop. The row keeps its progress and button until
        // onUpdateDownloadFileState reports the end with -2.
        if (answer == 0)
            facade()->stopDownloadRecordFile(cell(row)->data(HandleRole).toInt());
    } else if (m_busy.active) {
        FancyMessageBox::showMessage(tr("the record is downloading, please wait a moment"));
    } else if (facade()->startDownloadRecordFile(&record) > 0) {
        // State 1 marks the row as downloading. Without it onUpdateDownloadFilesPos would ignore
        // the positions that follow.
        cell(row)->setData(1, FileStateRole);
        setButton(fileButton(row), "/icons/delete.png", tr("Cancel Download"));
        startBusy(record.DeviceID, record.Channel, name);
    }
}

void CPlaybackRecordList::onUpdateDownloadFilesPos(long device, int channel, int handle, QByteArray fileName,
                                                   QByteArray localPath, long pos)
{
    const int row = findRow(device, channel, QString::fromUtf8(fileName));
    if (row < 0)
        return;
    QStandardItem *item = cell(row);
    const QString local = QString::fromUtf8(localPath);
    // State 0 means finished, and the stored path may by then name the converted AVI file. A late
    // position must not put the old path back.
    if (item->data(FileStateRole).toInt() != 0)
        item->setData(local, LocalPathRole);
    // The handle is what onOpenFile needs to cancel this download.
    item->setData(handle, HandleRole);
    // Positions that arrive after a cancel or a refusal find state -1 and stop here, so they
    // cannot bring the progress back.
    if (item->data(FileStateRole).toInt() != 1)
        return;
    setFileProgress(row, int(pos));
    if (pos < Done)
        return;
    // Leaving state 1 here makes the completion steps run once, even if position 1000 is reported
    // again. The busy mark stays set until the end report arrives in onUpdateDownloadFileState.
    item->setData(0, FileStateRole);
    if (CMainIni::getPlaybackDownFormat() != 0 && local.endsWith(".h264")) {
        // The suffix ".h264" has five characters, so "a.h264" loses five, leaving "a", and becomes
        // "a.avi".
        const QString avi = local.left(local.size() - 5) + ".avi";
        facade()->convertRecordToAvi(local, avi, true);
        item->setData(avi, LocalPathRole);
    }
    setButton(fileButton(row), "/icons/flag.png", tr("Go to File"));
}

// Acts only on the two ending states: -1, the channel is already being downloaded, and -2, the
// download ended, either finished or cancelled. The row's own state tells the last two apart.
void CPlaybackRecordList::onUpdateDownloadFileState(long device, int channel, QByteArray fileName, int state)
{
    const QString name = QString::fromUtf8(fileName);
    qCDebug(lcPlayback) << "CPlaybackRecordList::onUpdateDownloadFileState" << device << name << state;
    if (state != -1 && state != -2)
        return;
    // The busy mark is released before the row is looked up. If the list was cleared meanwhile
    // there is no row, yet the next download must still be able to start.
    endBusy(device, channel, name);
    const int row = findRow(device, channel, name);
    if (row < 0)
        return;
    QStandardItem *item = cell(row);
    if (state == -1) {
        item->setData(-1, FileStateRole);
        setButton(fileButton(row), "/icons/download.png", tr("Download"));
        FancyMessageBox::showMessage(tr("The current channel is being downloaded, please waiting!"));
        return;
    }
    // A finished download keeps its look; a cancelled one starts over.
    if (item->data(FileStateRole).toInt() == 0)
        return;
    item->setData(-1, FileStateRole);
    setFileProgress(row, 0);
    setButton(fileButton(row), "/icons/download.png", tr("Download"));
}

// The time state drives the click: 0 is ready for a request, 1 is running, and 2 is finished,
// where the user may open the folder or download again.
void CPlaybackRecordList::onTimeDownloadBtnClicked(int row)
{
    if (!cell(row))
        return;
    switch (cell(row)->data(TimeStateRole).toInt()) {
    case 0:
        if (m_busy.active)
            FancyMessageBox::showMessage(tr("the record is downloading, please wait a moment"));
        else
            requestTimeDownload(row);
        break;
    case 1:
        FancyMessageBox::showMessage(tr("the record is downloading, please wait a moment"));
        break;
    case 2: {
        CDownloadByTimeFinishedDialog finished(nullptr);
        playbackDialogs().exec(finished);
        if (finished.choice() == 1)
            openFolderOf(facade()->downloadPath() + "/" + cell(row)->data(TimeNameRole).toString());
        else if (finished.choice() == 2)
            requestTimeDownload(row);
        break;
    }
    default:
        break;
    }
}

// Lets the user choose a span inside the dialog, then sends it with the record's file name. Both
// lengths, in seconds, are kept in members because onDownloadByTimePosChanged needs them to scale
// its icon.
void CPlaybackRecordList::requestTimeDownload(int row)
{
    const Halvo_RecordInfo record = recordOf(row);
    CDownloadByTimeDialog dialog(&record, nullptr);
    m_recordSpan = record.EndTime - record.StartTime;
    if (playbackDialogs().exec(dialog) != QDialog::Accepted)
        return;
    Halvo_DownloadByTimeInfo span{};
    span.DeviceID = record.DeviceID;
    span.Channel = record.Channel;
    span.BeginTime = dialog.beginDateTime().toSecsSinceEpoch();
    span.EndTime = dialog.endDateTime().toSecsSinceEpoch();
    const QString name = cell(row)->data(FileNameRole).toString();
    // The name is cut to the byte limit before it goes into the fixed field.
    FixedText::write(span.FileName, sizeof span.FileName, name.toUtf8().left(RecordKinds::FileNameBytes));
    cell(row)->setData(1, TimeStateRole);
    m_rangeSpan = span.EndTime - span.BeginTime;
    // The busy name is read back from the field, so it is the name as the request carries it.
    if (facade()->downloadByTime(&span) > 0)
        startBusy(record.DeviceID, record.Channel, FixedText::read(span.FileName));
}

// Turns a position report into the row's time state and button picture. Positions of zero or less
// are ignored, and the handle is not used.
void CPlaybackRecordList::onDownloadByTimePosChanged(long device, int channel, int, QString fileName,
                                                     QString recordName, long pos)
{
    if (pos <= 0)
        return;
    const int row = findRow(device, channel, recordName);
    if (row < 0) {
        // Even without a row, completion has to free the list for the next download.
        if (pos >= Done)
            endBusy(device, channel, recordName);
        return;
    }
    QStandardItem *item = cell(row);
    if (pos < Done) {
        item->setData(1, TimeStateRole);
    } else {
        const QString folder = facade()->downloadPath();
        // The library names the written file; the row keeps it relative to
        // the download folder.
        QString name = QDir(folder).relativeFilePath(fileName);
        // The name is relative to the download folder, so the folder is put in front for the
        // conversion, while the row keeps the short form that onTimeDownloadBtnClicked joins
        // again.
        if (CMainIni::getPlaybackDownFormat() != 0 && name.endsWith(".h264")) {
            const QString avi = name.left(name.size() - 5) + ".avi";
            facade()->convertRecordToAvi(folder + "/" + name, folder + "/" + avi, true);
            name = avi;
        }
        item->setData(name, TimeNameRole);
        item->setData(2, TimeStateRole);
        endBusy(device, channel, recordName);
    }
    QToolButton *button = timeButton(row);
    if (!button)
        return;
    if (pos >= Done) {
        setButton(button, "/icons/flag.png", QString());
        return;
    }
    // A record without a span counts its whole range as the record.
    const qint64 total = m_recordSpan > 0 ? m_rangeSpan * 1000 / m_recordSpan : Done;
    // A position beyond the scaled total matches no step and keeps the last picture.
    int icon = ProgressIcons;
    // Neighbouring steps share their border value, and the lower one wins: with a total of 1000,
    // position 500 shows picture 8.
    for (int i = 0; i < ProgressIcons; ++i)
        if (total * i / ProgressIcons <= pos && pos <= (i + 1) * total / ProgressIcons) {
            icon = i + 1;
            break;
        }
    setButton(button, QString("/icons/TimeDownload%1.png").arg(icon), QString());
}

void CPlaybackRecordList::onDownloadByTimeState(long device, int channel, QString recordName, int state)
{
    // As with file downloads, the busy mark is released before the row lookup, because the row may
    // be gone.
    if (state == -1 || state == -2)
        endBusy(device, channel, recordName);
    // A row in state 2 has already completed and keeps its flag and file name when the end report
    // follows.
    const int row = findRow(device, channel, recordName);
    if (row < 0 || cell(row)->data(TimeStateRole).toInt() == 2)
        return;
    cell(row)->setData(0, TimeStateRole);
    if (state == -1) {
        setButton(timeButton(row), "/icons/TimeDownload.png", tr("Download"));
        FancyMessageBox::showMessage(tr("The current channel is being downloaded, please waiting!"));
    }
}
