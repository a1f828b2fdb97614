#pragma once

#include "CPlaybackSearchPanel.h"

// Finds the client's own recordings of the checked channels; the tree
// names the channels one by one. GUI thread.
class CPlaybackSearchLocal : public CPlaybackSearchPanel
{
    Q_OBJECT
public:
    explicit CPlaybackSearchLocal(QWidget *parent = nullptr);

signals:
    void getSelectedChannels();
    void preSearchRecord();
    void noticeHasSelectedChannels(bool has);
    void queryRecord(long device, int channel, const QDateTime &begin, const QDateTime &end, int type);

public slots:
    void onSearch();
    void onGetedSearchedChannel(long device, int channel);
};
