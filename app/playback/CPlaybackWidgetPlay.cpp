// The playback page's play, search and state slots.
#include "CPlaybackWidget.h"

#include "CDisplayWidget.h"
#include "CGlobalLogic.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordTime.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "PlaybackDialogs.h"
#include "PlaybackLog.h"
#include "RecordKinds.h"

#include <QSlider>

namespace {

// Matches no case in the tool panel's speed slots, so sending it clears the suffix in both
// tooltips.
constexpr int NormalSpeed = 1024;
constexpr int NotPlaying = -23;
constexpr int LocalFile = 3;

CGlobalLogic *facade()
{
    return CGlobalLogic::Instance();
}

} // namespace

void CPlaybackWidget::onActiveWnd(int index)
{
    // The index counts from this page's first window, and a negative one falls back to it: with
    // first window 64, index 3 gives 67 and -1 gives 64.
    m_currentWnd = std::max(m_firstWnd, m_firstWnd + index);
    int type = 0;
    const int state = facade()->getPlaybackStatus(m_currentWnd, &type);
    if (type == LocalFile) {
        if (state == 0 || state == NotPlaying) {
            slider()->setValue(0);
            emit playbackFastedSpeed(NormalSpeed);
            emit playbackSlowedSpeed(NormalSpeed);
        } else if (state == 1) {
            const int speed = facade()->getPlaySpeed(m_currentWnd);
            if (speed > 0) {
                // The speed goes to both tooltips and each picks out its own values: 2048 shows X2
                // on Fast and clears the suffix on Slow.
                emit playbackFastedSpeed(speed);
                emit playbackSlowedSpeed(speed);
            }
        }
    } else {
        emit playbackFastedSpeed(NormalSpeed);
        emit playbackSlowedSpeed(NormalSpeed);
    }
    m_display->onActiveWnd(index);
}

void CPlaybackWidget::onPlayOrPause()
{
    int type = 0;
    const int state = facade()->getPlaybackStatus(m_currentWnd, &type);
    // In states 0 and 3 the current view is told to play its record; in other states the running
    // playback is toggled, with the speed display reset first.
    if (state != 0 && state != 3) {
        emit playbackSlowedSpeed(NormalSpeed);
        emit playbackFastedSpeed(NormalSpeed);
        m_current->onPlayOrPause(row());
    } else {
        m_current->onPlayRecord(row());
    }
}

void CPlaybackWidget::onStopBtnClicked()
{
    // StopPlayback() takes the global window number, while the play, slow and fast calls take
    // row(); mixing them up would hit the wrong window.
    m_current->StopPlayback(m_currentWnd);
}

void CPlaybackWidget::onNextFrame()
{
    // Sets the button to its Play look before the step; onPreFrame() does the same.
    emit emitChangedPausedStyleFrame(false);
    m_current->onNextFrame(m_currentWnd);
}

void CPlaybackWidget::onPreFrame()
{
    emit emitChangedPausedStyleFrame(false);
    facade()->playbackPreFrame(m_currentWnd);
}

void CPlaybackWidget::onSlowBtnClicked()
{
    m_current->onPlaybackSlowed(row());
}

void CPlaybackWidget::onFastBtnClicked()
{
    m_current->onPlaybackFasted(row());
}

void CPlaybackWidget::onSeek(int position)
{
    facade()->seekPlayback(m_currentWnd, position);
}

void CPlaybackWidget::onPlayByTime(QDateTime) {}

void CPlaybackWidget::onPlayTimeChanged(long window, long position, long time)
{
    // Position -1 is an end mark and not a place on the slider, so the window is closed and the
    // method returns before the time view gets a time.
    if (position == -1) {
        emit emitclosePlayWnd(int(window));
        emit emitChangedStopedStyle(true);
        emit emitChangedPausedStyle(!slider()->isVisible());
        slider()->setValue(0);
        return;
    }
    // The time view is updated for whichever window reports, but the slider follows just the
    // current one, or several playing windows would pull it back and forth.
    m_time->setItemCurrentTime(int(window) - m_firstWnd, QDateTime::fromSecsSinceEpoch(time));
    if (slider()->isVisible() && window == m_currentWnd)
        slider()->setValue(int(position));
}

void CPlaybackWidget::onStoped(bool stopped, long device, int channel, int window)
{
    if (stopped) {
        m_display->onCloseVideo(window);
        emit playbackSlowedSpeed(NormalSpeed);
        emit playbackFastedSpeed(NormalSpeed);
        return;
    }
    // The window the library names: a play by file has moved the active
    // window on by the time the event arrives.
    m_display->onOpenVideo(window, WindowBinding::pack(device, channel));
}

void CPlaybackWidget::onPlaybackRecordsByFile(QList<Halvo_RecordInfo> records)
{
    // A device channel already shown in the grid blocks the whole list. The check ends at the
    // first record that is not a device file, so a list starting with a local file is not checked.
    for (const Halvo_RecordInfo &r : records) {
        if (!r.IsDeviceFile)
            break;
        if (m_display->isChannelShown(r.DeviceID, r.Channel)) {
            Halvo_DeviceInfo info{};
            facade()->getDeviceInfo(r.DeviceID, &info);
            FancyMessageBox::showMessage(tr("Device %1 channel %2 is playing, close this channel first please")
                                             .arg(FixedText::read(info.Name))
                                             .arg(r.Channel + 1));
            return;
        }
    }
    // Kept before activeNext(), which moves the active window on and through onActiveWnd() can
    // change m_currentWnd; the time view needs the window that got the records.
    const int playing = m_currentWnd;
    if (facade()->playbackByFile(playing, records, QDateTime()) <= 0)
        return;
    m_display->activeNext(true);
    // The time view shows the list on the row of the window that plays it.
    m_time->onPlayRecordsDirect(playing - m_firstWnd, records);
}

void CPlaybackWidget::onPlaybackAlarmRecord(Halvo_RecordInfo record)
{
    qCDebug(lcPlayback) << "alarm record from" << record.StartTime;
    // Playback is asked to begin at the record's own start time, where a play by file passes a
    // null QDateTime. The active window does not move on.
    if (facade()->playbackByFile(m_currentWnd, {record}, QDateTime::fromSecsSinceEpoch(record.StartTime)) > 0)
        m_time->onPlayRecordsDirect(row(), {record});
}

void CPlaybackWidget::onPlaybackRecordsByTime(int rowIndex, QList<Halvo_RecordInfo> records, QDateTime time)
{
    facade()->playbackByFile(m_firstWnd + rowIndex, records, time);
}

// Wraps the path in a zeroed record so that a local file takes the same facade call as a search
// result. onOpenFile() and the tool panel check with fitsFileName() before the path gets here.
void CPlaybackWidget::onPlayLocalFile(QString path)
{
    Halvo_RecordInfo record{};
    record.IsDeviceFile = 0;
    FixedText::write(record.FileName, path);
    record.Source[2] = int(path.size());
    record.Source[3] = 0;
    facade()->playbackByFile(m_currentWnd, {record}, QDateTime());
}

void CPlaybackWidget::onOpenFile()
{
    // Asked before the dialog opens, so the user doesn't pick a file for a window that can't take
    // it.
    if (m_display->isActiveWndPlaying()) {
        FancyMessageBox::showMessage(tr("this window is playing, please close video first"));
        return;
    }
    const QString path =
        playbackDialogs().openFileName(this, tr("Open File"), QString(), tr("Record File") + "(*.h264 *h265 *.avi)");
    if (path.isEmpty())
        return;
    if (RecordKinds::fitsFileName(path))
        onPlayLocalFile(path);
    else
        FancyMessageBox::showMessage(tr("Open file failed, the record file path was too long"));
}

void CPlaybackWidget::onToggleRecordPanelType(int kind)
{
    CPlaybackRecordBase *next = kind != 0 ? static_cast<CPlaybackRecordBase *>(m_time) : m_list;
    CPlaybackRecordBase *other = kind != 0 ? static_cast<CPlaybackRecordBase *>(m_list) : m_time;
    // Tests the old current view, so this must run before m_current changes. If the record area is
    // closed, both views stay hidden and the new one appears at the next toggle.
    if (m_current->isVisible()) {
        other->hide();
        next->show();
    }
    // The slider belongs to the file view; onPlayTimeChanged() reads its visibility to tell the
    // two modes apart.
    slider()->setVisible(kind == 0);
    m_current = next;
    // Without this the old view would stay connected, and one emitPlayRecord would reach both
    // views after a switch.
    disconnect(m_playRecord);
    if (kind != 0)
        m_playRecord = connect(this, &CPlaybackWidget::emitPlayRecord, m_time, &CPlaybackRecordTime::onPlayRecord);
    else
        m_playRecord = connect(this, &CPlaybackWidget::emitPlayRecord, m_list, &CPlaybackRecordList::onPlayRecord);
}

void CPlaybackWidget::onToggleRecordPannel(bool shown)
{
    m_current->setVisible(shown);
}

void CPlaybackWidget::onToggleSearchPannelSource(int tab)
{
    // Tab 0 is sent as source 1 and the other tabs as source 0; -1, which Qt reports when no tab
    // is current, is ignored.
    if (tab >= 0)
        emit emitChangeDevicesTree(tab == 0 ? 1 : 0);
}

void CPlaybackWidget::onSearchRecord_CloseAllPlayBack()
{
    // Playback is stopped through the current view before preSearchRecord clears the record lists.
    for (int w = m_firstWnd; w < m_firstWnd + SearchStopWindows; ++w)
        m_current->StopPlayback(w);
    emit preSearchRecord();
}

void CPlaybackWidget::onQueryLocalRecord(long device, int channel, QDateTime from, QDateTime to, int type)
{
    facade()->queryLocalRecordByChannel(device, channel, from, to, type);
}

void CPlaybackWidget::onQueryDeviceRecord(long device, int channel, QDateTime from, QDateTime to, int type, int number)
{
    // The facade takes this query's times as seconds since 1970, unlike the local query, which
    // passes QDateTime.
    facade()->queryDeviceRecord(int(device), channel, from.toSecsSinceEpoch(), to.toSecsSinceEpoch(), type, number);
}
