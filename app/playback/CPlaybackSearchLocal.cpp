/*
 * Runs a search of local recordings: the Search button leads to a time check, a clean-up signal
 * and a request to the tree, and the channels the tree sends back each become one queryRecord.
 */
#include "CPlaybackSearchLocal.h"

#include "CDeviceTreeWidget.h"
#include "ui_CPlaybackSearchPanel.h"

CPlaybackSearchLocal::CPlaybackSearchLocal(QWidget *parent) : CPlaybackSearchPanel(parent, 2, "PlaybackSearchLocal")
{
    connect(form()->searchButton, &QToolButton::clicked, this, &CPlaybackSearchLocal::onSearch);
    connect(this, &CPlaybackSearchLocal::getSelectedChannels, tree(), &CDeviceTreeWidget::onGetSelectedChannels);
    connect(tree(), &CDeviceTreeWidget::channelSelected, this, &CPlaybackSearchLocal::onGetedSearchedChannel);
    connect(tree(), &CDeviceTreeWidget::noticeHasSelectedChannels, this,
            &CPlaybackSearchLocal::noticeHasSelectedChannels);
}

void CPlaybackSearchLocal::onSearch()
{
    if (!checkTimes())
        return;
    // Must go before the channel request: the page stops playback and clears both record views on
    // it, which would otherwise wipe fresh results.
    emit preSearchRecord();
    emit getSelectedChannels();
}

void CPlaybackSearchLocal::onGetedSearchedChannel(long device, int channel)
{
    emit queryRecord(device, channel, beginTime(), endTime(), recordType());
}
