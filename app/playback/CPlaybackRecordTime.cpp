/*
 * Sorts found records into at most sixteen channel rows, draws them on a time panel and turns play
 * requests into record lists or facade calls. A record's device and channel pick its row, whose
 * map keeps the records ordered by start time. Playing and seeking read those maps and emit
 * playRecords, while pause, stop, frame and speed controls go straight to the facade, for window
 * first window plus row. The sync state decides whether a request reaches one row or all opened
 * ones. Rows and keys pile up from search to search until onClearRecordList resets them.
 */
#include "CPlaybackRecordTime.h"

#include "CGlobalLogic.h"
#include "CTimePanel.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "RecordKinds.h"

#include <QGridLayout>

namespace {

CGlobalLogic *facade()
{
    return CGlobalLogic::Instance();
}

// The fixed width form, year first, makes text order equal time order, so the map lists records by
// start: 5 March 2024, 08:07:09 gives "20240305080709". Two records of a row that start in the
// same second share a key, and the later one replaces the earlier.
QString storeKey(const Halvo_RecordInfo &r)
{
    return QDateTime::fromSecsSinceEpoch(r.StartTime).toString("yyyyMMddhhmmss");
}

// A segment never crosses midnight: it ends on its start's day.
QPair<QDateTime, QDateTime> segmentOf(const Halvo_RecordInfo &r)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(r.StartTime);
    QDateTime end = QDateTime::fromSecsSinceEpoch(r.EndTime);
    // A record from 22:00 to 01:30 is drawn up to 23:59:59. Only the drawing is cut; the stored
    // record keeps its real end.
    if (end.date() != start.date())
        end = QDateTime(start.date(), QTime(23, 59, 59));
    return {start, end};
}

} // namespace

CPlaybackRecordTime::CPlaybackRecordTime(int firstWindow, QWidget *parent) : CPlaybackRecordBase(firstWindow, parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panel = new CTimePanel(this);
    m_panel->setObjectName("TimePanel");
    layout->addWidget(m_panel);
    // A time chosen on the panel starts playing from there through onSeekTime, whereas a change of
    // row is just passed on to listeners.
    connect(m_panel, &CTimePanel::currentTimeChanged, this, &CPlaybackRecordTime::onSeekTime);
    connect(m_panel, &CTimePanel::currentRowChanged, this, &CPlaybackRecordTime::currentItemChanged);
}

// The dash keeps pairs apart that would otherwise read the same: device 1, channel 12 gives "1-12"
// and device 11, channel 2 gives "11-2".
QString CPlaybackRecordTime::keyOf(const Halvo_RecordInfo &record)
{
    return QString("%1-%2").arg(record.DeviceID).arg(record.Channel);
}

QList<Halvo_RecordInfo> CPlaybackRecordTime::rowRecords(int row) const
{
    return row >= 0 && row < Rows ? m_stores[size_t(row)].values() : QList<Halvo_RecordInfo>();
}

// Resets everything that assigns rows: with no keys the next channel takes row 0, a null date lets
// its first record set the day, and a counter of -1 means no row is open.
void CPlaybackRecordTime::onClearRecordList()
{
    for (auto &store : m_stores)
        store.clear();
    m_panel->clear();
    m_keys.clear();
    m_earliest = QDateTime();
    m_date = QDate();
    m_rowCounter = -1;
}

void CPlaybackRecordTime::showRecord(int row, const Halvo_RecordInfo &record, bool setsDate)
{
    const auto segment = segmentOf(record);
    // The first record after a reset sets the panel's day, and later ones leave it alone unless
    // the caller insists.
    if (setsDate || m_date.isNull()) {
        m_panel->setDate(int(segment.first.date().toJulianDay()));
        m_date = segment.first.date();
    }
    while (row >= m_panel->rowCount())
        m_panel->addRow();
    Halvo_DeviceInfo device{};
    facade()->getDeviceInfo(record.DeviceID, &device);
    // Channels count from 0 inside the program but from 1 in the title, so channel 0 shows as 1.
    m_panel->setRowTitle(row, QString("%1-%2").arg(FixedText::read(device.Name)).arg(record.Channel + 1));
    m_panel->addTime(row, segment.first, segment.second, RecordKinds::colour(record.Source[0]));
}

// The earliest start is shared by all rows, but only the given row is moved to it. If row 0 began
// at 08:00 and row 1 now gets a record from 09:00, row 1 is set to 08:00 too.
void CPlaybackRecordTime::noteEarliest(int row, const QDateTime &start)
{
    if (m_earliest.isNull() || m_earliest > start)
        m_earliest = start;
    m_panel->setCurrentTime(row, m_earliest);
}

void CPlaybackRecordTime::onRecordSearched(long, long, Halvo_RecordInfo record, int result)
{
    if (result < 0)
        return;
    // Each record goes to the row of its own channel, whatever order the
    // channels' results arrive in.
    const QString key = keyOf(record);
    int row = int(m_keys.indexOf(key));
    if (row < 0) {
        // With all rows taken, records of a further channel are dropped; channels that already
        // have a row still receive theirs.
        if (m_keys.size() >= Rows)
            return;
        m_keys.append(key);
        row = int(m_keys.size()) - 1;
        m_rowCounter = std::max(m_rowCounter, row);
    }
    m_stores[size_t(row)].insert(storeKey(record), record);
    showRecord(row, record, false);
    noteEarliest(row, segmentOf(record).first);
}

// Replaces a row's content with the first record of the list and moves the panel to that record's
// day. Earliest time and date are reset first, so that older rows do not influence them.
void CPlaybackRecordTime::onPlayRecordsDirect(int row, QList<Halvo_RecordInfo> records)
{
    if (records.isEmpty() || row < 0 || row >= Rows)
        return;
    m_stores[size_t(row)].clear();
    m_panel->clear(row);
    m_earliest = QDateTime();
    m_date = QDate();
    const Halvo_RecordInfo &first = records.first();
    // The channel now belongs to this row; a row it held before keeps its
    // records but no longer takes new ones.
    const QString key = keyOf(first);
    const int before = int(m_keys.indexOf(key));
    // The old entry is emptied rather than removed, because a key's position is its row number and
    // removal would shift all later rows. An empty string never equals a real key, which contains
    // a dash.
    if (before >= 0)
        m_keys[before] = QString();
    // Fills the gap up to the wanted row: with one key present and row 3 requested, empty keys are
    // added until there are four.
    while (m_keys.size() <= row)
        m_keys.append(QString());
    m_keys[row] = key;
    m_stores[size_t(row)].insert(storeKey(first), first);
    showRecord(row, first, true);
    noteEarliest(row, segmentOf(first).first);
}

void CPlaybackRecordTime::onPlayRecord(int row)
{
    if (m_sync) {
        // In sync mode the given row does not matter: each opened row that has records gets its
        // own signal, and empty ones are skipped without a message.
        for (int r = 0; r <= m_rowCounter && r < Rows; ++r)
            if (!m_stores[size_t(r)].isEmpty())
                emit playRecords(r, m_stores[size_t(r)].values(), QDateTime());
        return;
    }
    if (row < 0 || row > m_rowCounter || row >= Rows)
        return;
    if (m_stores[size_t(row)].isEmpty()) {
        FancyMessageBox::showMessage(tr("This channel has not record!"));
        return;
    }
    emit playRecords(row, m_stores[size_t(row)].values(), QDateTime());
}

// Plays from a chosen time with the records that end after it. With records 08:00 to 09:00 and
// 10:00 to 11:00, 08:30 sends both and 09:30 only the second, while 07:30 and 11:30 send nothing.
void CPlaybackRecordTime::onSeekTime(int row, QDateTime time)
{
    if (time.isNull() || !time.isValid())
        return;
    for (int r : rowsFor(row, true)) {
        // The map is ordered by start, so its first record is the row's earliest.
        const auto &store = m_stores[size_t(r)];
        if (store.isEmpty() || time < QDateTime::fromSecsSinceEpoch(store.first().StartTime))
            continue;
        QList<Halvo_RecordInfo> after;
        for (const Halvo_RecordInfo &record : store)
            if (QDateTime::fromSecsSinceEpoch(record.EndTime) > time)
                after.append(record);
        if (!after.isEmpty())
            emit playRecords(r, after, time);
    }
}

void CPlaybackRecordTime::onChangeCurrentItem(int row)
{
    m_panel->setCurrentRow(row);
}

void CPlaybackRecordTime::setItemCurrentTime(int row, QDateTime time)
{
    m_panel->setCurrentTime(row, time);
}

void CPlaybackRecordTime::onSynPlayStateChanged(int state)
{
    m_sync = state;
}

void CPlaybackRecordTime::onRecordTypeSearch(int) {}

// In sync mode the row argument is ignored. Otherwise checkRange turns a row that is not open into
// an empty list, so the caller's loop does nothing; without the check the row is returned as
// given.
QList<int> CPlaybackRecordTime::rowsFor(int row, bool checkRange) const
{
    QList<int> rows;
    if (m_sync) {
        for (int r = 0; r <= m_rowCounter && r < Rows; ++r)
            rows.append(r);
    } else if (!checkRange || (row >= 0 && row <= m_rowCounter && row < Rows)) {
        rows.append(row);
    }
    return rows;
}

void CPlaybackRecordTime::onPlayOrPause(int row)
{
    for (int r : rowsFor(row, false))
        facade()->pausePlayback(firstWindow() + r);
}

// Takes a window, not a row, so outside sync mode it is used without adding the first window. In
// sync mode the 0 given to rowsFor has no effect.
void CPlaybackRecordTime::StopPlayback(int window)
{
    if (!m_sync) {
        facade()->stopPlayback(window);
        return;
    }
    for (int r : rowsFor(0, false))
        facade()->stopPlayback(firstWindow() + r);
}

void CPlaybackRecordTime::onPreFrame(int window)
{
    if (!m_sync) {
        facade()->playbackPreFrame(window);
        return;
    }
    for (int r : rowsFor(0, false))
        facade()->playbackPreFrame(firstWindow() + r);
}

void CPlaybackRecordTime::onNextFrame(int window)
{
    if (!m_sync) {
        facade()->playbackNextFrame(window);
        return;
    }
    for (int r : rowsFor(0, false))
        facade()->playbackNextFrame(firstWindow() + r);
}

// The range check makes a speed change on a row that is not open do nothing; onPlaybackSlowed
// works the same way.
void CPlaybackRecordTime::onPlaybackFasted(int row)
{
    for (int r : rowsFor(row, true))
        facade()->fastPlayback(firstWindow() + r);
}

void CPlaybackRecordTime::onPlaybackSlowed(int row)
{
    for (int r : rowsFor(row, true))
        facade()->slowPlayback(firstWindow() + r);
}
