/*
 * Lists found records in a table and turns actions on a row into play signals or calls on the
 * shared CGlobalLogic. A search result becomes a row, with the record's fields stored as roles on
 * the row's first cell, and recordOf() builds the record again from there when it is played. The
 * operation buttons carry their row number as id, so rows are appended at the end and cleared all
 * together with the button groups.
 */
#include "CPlaybackRecordList.h"

#include "CGlobalLogic.h"
#include "CItemOperationWidget.h"
#include "CItemProcessbarDelegate.h"
#include "CModelManager.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "PlaybackLog.h"
#include "RecordKinds.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

CGlobalLogic *facade()
{
    return CGlobalLogic::Instance();
}

struct ColumnShare
{
    const char *header;
    // Used until the first resize, which replaces it with the column's share of the view's width.
    int width;
    int share; // of 30
};

constexpr ColumnShare ColumnsOf[] = {{"Device Name", 120, 4}, {"Channel Name", 120, 4}, {"Record Type", 120, 4},
                                     {"Begin Time", 150, 5},  {"End Time", 150, 5},     {"Record Length", 120, 4},
                                     {"Operation", 25, 3}};

// Shows the time in the local time zone of the machine.
QString timeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString("yyyy-MM-dd,hh:mm:ss");
}

} // namespace

CPlaybackRecordList::CPlaybackRecordList(int firstWindow, QWidget *parent) : CPlaybackRecordBase(firstWindow, parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_model = new QStandardItemModel(this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalScrollBar()->setObjectName("VerticalScrollBar");
    m_view->horizontalScrollBar()->setObjectName("HorizontalScrollBar");
    // The view does not take ownership of a delegate, so the view is made its parent to have it
    // deleted in time.
    m_view->setItemDelegateForColumn(LengthColumn, new CItemProcessbarDelegate(m_view));
    layout->addWidget(m_view);
    QStringList headers;
    for (const ColumnShare &c : ColumnsOf)
        headers << tr(c.header);
    m_model->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < Columns; ++i)
        m_view->setColumnWidth(i, ColumnsOf[i].width);
    // Two groups let both buttons of a row use the row number as id, while the group that signals
    // tells which action was meant.
    m_fileButtons = new QButtonGroup(this);
    m_timeButtons = new QButtonGroup(this);

    connect(m_view, &QTableView::doubleClicked, this, &CPlaybackRecordList::onDoubleClickedRow);
    connect(m_fileButtons, &QButtonGroup::idClicked, this, &CPlaybackRecordList::onOpenFile);
    connect(m_timeButtons, &QButtonGroup::idClicked, this, &CPlaybackRecordList::onTimeDownloadBtnClicked);
    CGlobalLogic *f = facade();
    connect(f, &CGlobalLogic::updateDownloadFilesPos, this, &CPlaybackRecordList::onUpdateDownloadFilesPos);
    connect(f, &CGlobalLogic::downloadByTimePosChanged, this, &CPlaybackRecordList::onDownloadByTimePosChanged);
    connect(f, &CGlobalLogic::updateDownloadFileState, this, &CPlaybackRecordList::onUpdateDownloadFileState);
    connect(f, &CGlobalLogic::downloadByTimeState, this, &CPlaybackRecordList::onDownloadByTimeState);
}

void CPlaybackRecordList::resizeEvent(QResizeEvent *event)
{
    CPlaybackRecordBase::resizeEvent(event);
    const int w = m_view->width();
    // The shares add up to 29 of 30, and the stretched last column takes what is left. At a width
    // of 600 a share of 4 gives 80 pixels and a share of 5 gives 100.
    for (int i = 0; i < Columns; ++i)
        m_view->setColumnWidth(i, w * ColumnsOf[i].share / 30);
}

QStandardItem *CPlaybackRecordList::cell(int row, int column) const
{
    return m_model->item(row, column);
}

// Returns a zeroed record for a row that does not exist. Only the fields that onRecordSearched
// stores come back, so a field added here needs a matching role there.
Halvo_RecordInfo CPlaybackRecordList::recordOf(int row) const
{
    Halvo_RecordInfo r{};
    const QStandardItem *item = cell(row);
    if (!item)
        return r;
    r.DeviceID = item->data(DeviceRole).toInt();
    r.Channel = item->data(ChannelRole).toInt();
    r.Source[0] = item->data(TypeRole).toInt();
    r.StartTime = item->data(StartRole).toLongLong();
    r.EndTime = item->data(EndRole).toLongLong();
    r.Source[2] = item->data(SizeRole).toInt();
    r.IsDeviceFile = item->data(SourceRole).toInt();
    r.Window = item->data(WindowWordRole).toInt();
    r.Source[3] = item->data(ProviderRole).toInt();
    // The cut is made after the conversion to UTF-8, so it counts bytes and not characters, as the
    // fixed-size field requires.
    FixedText::write(r.FileName, sizeof r.FileName,
                     item->data(FileNameRole).toString().toUtf8().left(RecordKinds::FileNameBytes));
    return r;
}

// A negative result adds no row and only shows a message: -25 and -1 have their own texts, the
// others come from getErrorText. Channels count from 0 but are shown from 1, so channel 0 reads as
// 1 in the message.
void CPlaybackRecordList::onRecordSearched(long device, long channel, Halvo_RecordInfo record, int result)
{
    Halvo_DeviceInfo info{};
    facade()->getDeviceInfo(int(device), &info);
    const QString deviceName = FixedText::read(info.Name);
    if (result < 0) {
        if (result == -25)
            FancyMessageBox::showMessage(tr("Function does not support"));
        else if (result == -1)
            FancyMessageBox::showMessage(deviceName + tr("channel:") + QString::number(channel + 1) +
                                         tr("no record file"));
        else
            FancyMessageBox::showMessage(CGlobalLogic::getErrorText(result));
        return;
    }
    // The row count before appending is the index of the new row.
    const int row = m_model->rowCount();
    QList<QStandardItem *> items;
    const QString length = RecordKinds::lengthText(uint32_t(record.EndTime - record.StartTime)) + " " +
                           RecordKinds::sizeText(record.Source[2]);
    const QStringList texts = {deviceName,
                               CModelManager::Instance()->channelDisplayName(device, record.Channel),
                               RecordKinds::typeText(record.Source[0]),
                               timeText(record.StartTime),
                               timeText(record.EndTime),
                               length};
    for (const QString &t : texts) {
        auto *item = new QStandardItem;
        // The progress delegate reads the edit role; in a standard item this is the same value as
        // the display role.
        item->setData(t, Qt::EditRole);
        item->setTextAlignment(Qt::AlignCenter);
        items << item;
    }
    items.last()->setEditable(false);
    // Six items fill seven columns; the operation column gets a widget instead. The row must exist
    // before its height, roles and widget can be set.
    m_model->appendRow(items);
    m_view->setRowHeight(row, 20);
    QStandardItem *first = items.first();
    first->setData(record.DeviceID, DeviceRole);
    first->setData(record.Channel, ChannelRole);
    first->setData(record.Source[0], TypeRole);
    first->setData(qint64(record.StartTime), StartRole);
    first->setData(qint64(record.EndTime), EndRole);
    first->setData(record.Source[2], SizeRole);
    // Keeps the source chosen at this moment, so a later change of the tab does not affect rows
    // already listed.
    first->setData(m_source, SourceRole);
    first->setData(record.Window, WindowWordRole);
    first->setData(FixedText::read(record.FileName), FileNameRole);
    first->setData(record.Source[3], ProviderRole);
    addOperationCell(row, record);
}

// A device file gets a download button, and a second one for a time span when its size is not 0.
// Other records get "Go to File", except type 2, whose operation cell stays without a button.
void CPlaybackRecordList::addOperationCell(int row, const Halvo_RecordInfo &record)
{
    auto *cellWidget = new CItemOperationWidget(this);
    const auto button = [this](const QString &icon, const QString &tip) {
        auto *b = new QToolButton;
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setFixedSize(18, 18);
        b->setIconSize(QSize(18, 18));
        b->setObjectName("EditDeviceButton");
        setButton(b, icon, tip);
        return b;
    };
    if (record.IsDeviceFile != 0) {
        QToolButton *download = button("/icons/download.png", tr("Download"));
        m_fileButtons->addButton(download, row);
        cellWidget->addOperationWidget(download, -1);
        if (record.Source[2] != 0) {
            QToolButton *time = button("/icons/TimeDownload.png", tr("Time Download"));
            m_timeButtons->addButton(time, row);
            cellWidget->addOperationWidget(time, -1);
        }
    } else if (record.Source[0] != 2) {
        QToolButton *go = button("/icons/flag.png", tr("Go to File"));
        m_fileButtons->addButton(go, row);
        cellWidget->addOperationWidget(go, -1);
    }
    // The view takes ownership of the widget and disposes of it when the row is removed.
    m_view->setIndexWidget(m_model->index(row, OperationColumn), cellWidget);
}

// Gives an empty list for a row that has no operation widget.
QList<QToolButton *> CPlaybackRecordList::rowButtons(int row) const
{
    QList<QToolButton *> out;
    if (QWidget *w = m_view->indexWidget(m_model->index(row, OperationColumn)))
        out = w->findChildren<QToolButton *>();
    return out;
}

void CPlaybackRecordList::setButton(QToolButton *button, const QString &icon, const QString &tip)
{
    if (!button)
        return;
    button->setIcon(QIcon(CSkinManager::skinPath() + icon));
    // The skin picture's name, which the look of a row is checked by.
    button->setProperty("skinIcon", icon);
    // A null tip keeps the present tooltip, while an empty but non-null string would clear it.
    if (!tip.isNull())
        button->setToolTip(tip);
}

// New rows count from 0 again, so the old buttons must leave the groups or two buttons could share
// an id. buttons() returns a copy of the list, which makes it possible to remove buttons while
// looping over it.
void CPlaybackRecordList::onClearRecordList()
{
    for (QAbstractButton *b : m_fileButtons->buttons())
        m_fileButtons->removeButton(b);
    for (QAbstractButton *b : m_timeButtons->buttons())
        m_timeButtons->removeButton(b);
    m_model->removeRows(0, m_model->rowCount());
}

void CPlaybackRecordList::onIsDownloading(bool &answer)
{
    answer = false;
    // State 1 in either role means a running download; one such row is enough to answer yes.
    for (int row = m_model->rowCount() - 1; row >= 0; --row)
        if (cell(row)->data(FileStateRole).toInt() == 1 || cell(row)->data(TimeStateRole).toInt() == 1) {
            answer = true;
            return;
        }
}

void CPlaybackRecordList::onDoubleClickedRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const Halvo_RecordInfo record = recordOf(index.row());
    qCDebug(lcPlayback) << "begin:" << record.StartTime << "end:" << record.EndTime;
    // Type 2 is played through its own signal with a single record; the other types go out as a
    // list of one.
    if (record.Source[0] == 2)
        emit playAlarmRecord(record);
    else
        emit playRecords({record});
}

void CPlaybackRecordList::onRecordTypeSearch(int type)
{
    m_typeFilter = type;
}

// Tab 0 stores source 1 and a higher tab stores 0; a negative tab leaves the source as it was.
void CPlaybackRecordList::onGetRecordSource(int tab)
{
    if (tab < 0)
        return;
    m_source = tab == 0 ? 1 : 0;
}

// The argument is ignored, because the selected table row decides what is played.
void CPlaybackRecordList::onPlayRecord(int)
{
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select a record file!"));
        emit playbackStoped(true);
        emit playbackPaused(true);
        return;
    }
    // Whole rows are selected one at a time, so the indexes all share a row and the first is
    // enough.
    emit playRecords({recordOf(selected.first().row())});
}

// The row counts from the first playback window: with a first window of 4, row 2 pauses window 6.
void CPlaybackRecordList::onPlayOrPause(int row)
{
    facade()->pausePlayback(firstWindow() + row);
}

// This window number is already absolute, so adding the first window here would address the wrong
// one.
void CPlaybackRecordList::StopPlayback(int window)
{
    facade()->stopPlayback(window);
}

void CPlaybackRecordList::onPreFrame(int window)
{
    facade()->playbackPreFrame(window);
}

void CPlaybackRecordList::onNextFrame(int window)
{
    facade()->playbackNextFrame(window);
}

void CPlaybackRecordList::onPlaybackFasted(int row)
{
    facade()->fastPlayback(firstWindow() + row);
}

void CPlaybackRecordList::onPlaybackSlowed(int row)
{
    facade()->slowPlayback(firstWindow() + row);
}
