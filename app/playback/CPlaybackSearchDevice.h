#pragma once

#include "CPlaybackSearchPanel.h"

// Finds record files on the devices: one query per checked channel (at most
// 32), numbered 0 to 9 so the library drops an older search's work; refused
// while a download of the record list runs. GUI thread.
class CPlaybackSearchDevice : public CPlaybackSearchPanel
{
    Q_OBJECT
public:
    static constexpr int MaxChannels = 32;
    static constexpr int SearchNumbers = 10;

    explicit CPlaybackSearchDevice(QWidget *parent = nullptr);

    int searchNumber() const { return m_searchNumber; }

signals:
    void isDownloading(bool &answer);
    void getSelectedChannels();
    void preSearchRecord();
    void noticeHasSelectedChannels(bool has);
    void recordTypeSearch(int type);
    void queryRecord(long device, int channel, const QDateTime &begin, const QDateTime &end, int type, int number);

public slots:
    void onSearch();
    void onGetedSearchedChannel(long device, int channel);

private:
    int m_searchNumber = -1;
};
