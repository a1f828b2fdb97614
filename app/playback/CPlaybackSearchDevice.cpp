/*
 * Starts a record search over the channels checked in the device tree. A click first makes sure
 * that no download runs and that the times are valid, then sends one query per channel, all under
 * the same search number. Channels the tree reports by itself take the same path into the query.
 */
#include "CPlaybackSearchDevice.h"

#include "CDeviceTreeWidget.h"
#include "FancyMessageBox.h"
#include "ui_CPlaybackSearchPanel.h"

CPlaybackSearchDevice::CPlaybackSearchDevice(QWidget *parent) : CPlaybackSearchPanel(parent, 1, "PlaybackSearchDevice")
{
    connect(form()->searchButton, &QToolButton::clicked, this, &CPlaybackSearchDevice::onSearch);
    connect(this, &CPlaybackSearchDevice::getSelectedChannels, tree(), &CDeviceTreeWidget::onGetSelectedChannels);
    connect(tree(), &CDeviceTreeWidget::channelSelected, this, &CPlaybackSearchDevice::onGetedSearchedChannel);
    connect(tree(), &CDeviceTreeWidget::noticeHasSelectedChannels, this,
            &CPlaybackSearchDevice::noticeHasSelectedChannels);
}

void CPlaybackSearchDevice::onSearch()
{
    bool downloading = false;
    // The listener answers by writing into the referenced variable, so it must run before emit
    // returns; with no listener the answer stays false.
    emit isDownloading(downloading);
    if (downloading) {
        FancyMessageBox::showMessage(tr("Some record is downloading, please wait"));
        return;
    }
    if (!checkTimes())
        return;
    ++m_searchNumber;
    emit recordTypeSearch(recordType());
    // Sent before the channels are counted, so listeners also get it when the search then stops
    // for too many or no channels.
    emit preSearchRecord();
    const QList<CheckedChannel> channels = tree()->getCheckedChannels();
    if (channels.size() > MaxChannels) {
        FancyMessageBox::showMessage(
            QString("%1 %2")
                .arg(tr("the selected channel is too much, the selected channel cann't more the"))
                .arg(MaxChannels));
        return;
    }
    if (channels.isEmpty()) {
        FancyMessageBox::showMessage(tr("Select Some Channels Please!"));
        return;
    }
    for (const CheckedChannel &c : channels)
        onGetedSearchedChannel(c.first, c.second);
    emit noticeHasSelectedChannels(true);
}

void CPlaybackSearchDevice::onGetedSearchedChannel(long device, int channel)
{
    // The number wraps here, not in onSearch: the first channel resets it to 0 and the others of
    // that search follow with 0.
    if (m_searchNumber >= SearchNumbers)
        m_searchNumber = 0;
    emit queryRecord(device, channel, beginTime(), endTime(), recordType(), m_searchNumber);
}
