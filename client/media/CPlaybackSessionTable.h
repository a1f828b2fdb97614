#pragma once

#include "PlaybackRecords.h"

#include <functional>
#include <map>
#include <mutex>

// The requests of playbacks and downloads, stored by the playback handle
// before it posts the task that names them, and the result pages of record
// queries. Every read is a copy and every change runs under the store's
// lock, so no caller holds a stored record after the lock is released.
class CPlaybackSessionTable
{
public:
    static CPlaybackSessionTable *Instance();

    void StorePage(int page, RecordResultPage value);
    // -1 when the page is missing (out untouched), else 0.
    int GetPage(int page, RecordResultPage *out) const;
    int RemovePage(int page);
    // The first page number not in use.
    int FirstFreePage() const;

    void StoreFileList(int id, const PlaybackFileList &list);
    bool FindFileList(int id, PlaybackFileList *out) const;
    // Runs change on the stored list under the lock; false when there is none.
    bool UpdateFileList(int id, const std::function<void(PlaybackFileList &)> &change);
    int RemoveFileList(int id);

    void StoreTimeSpan(int id, const PlaybackTimeSpan &span);
    bool FindTimeSpan(int id, PlaybackTimeSpan *out) const;
    int RemoveTimeSpan(int id);

private:
    CPlaybackSessionTable() = default;

    mutable std::mutex m_pageMutex;
    std::map<int, RecordResultPage> m_pages;
    mutable std::mutex m_listMutex;
    std::map<int, PlaybackFileList> m_lists;
    mutable std::mutex m_spanMutex;
    std::map<int, PlaybackTimeSpan> m_spans;
};
