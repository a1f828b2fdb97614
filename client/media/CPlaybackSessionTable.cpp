/*
 * Keeps search result pages, playback file lists and time spans by number for use from several
 * threads. Each of the three maps has its own mutex, so work on one does not hold up the others.
 * Readers get copies, never references into a map; a stored list is changed in place through
 * UpdateFileList.
 */
#include "CPlaybackSessionTable.h"

CPlaybackSessionTable *CPlaybackSessionTable::Instance()
{
    static CPlaybackSessionTable *table = new CPlaybackSessionTable; // lives until the process ends
    return table;
}

namespace {

// A null out only asks whether the key exists; out is left untouched when it does not.
template <typename Map, typename Value> bool Copy(std::mutex &mutex, const Map &map, int key, Value *out)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = map.find(key);
    if (it == map.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

template <typename Map> int Remove(std::mutex &mutex, Map &map, int key)
{
    std::lock_guard<std::mutex> lock(mutex);
    return map.erase(key) ? 0 : -1;
}

} // namespace

void CPlaybackSessionTable::StorePage(int page, RecordResultPage value)
{
    std::lock_guard<std::mutex> lock(m_pageMutex);
    m_pages[page] = std::move(value);
}

int CPlaybackSessionTable::GetPage(int page, RecordResultPage *out) const
{
    return Copy(m_pageMutex, m_pages, page, out) ? 0 : -1;
}

int CPlaybackSessionTable::RemovePage(int page)
{
    return Remove(m_pageMutex, m_pages, page);
}

int CPlaybackSessionTable::FirstFreePage() const
{
    std::lock_guard<std::mutex> lock(m_pageMutex);
    // The lowest gap is taken: with pages 0, 1 and 3 the answer is 2. The number is not reserved;
    // it counts as free until StorePage uses it.
    int page = 0;
    while (m_pages.count(page))
        ++page;
    return page;
}

void CPlaybackSessionTable::StoreFileList(int id, const PlaybackFileList &list)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_lists[id] = list;
}

bool CPlaybackSessionTable::FindFileList(int id, PlaybackFileList *out) const
{
    return Copy(m_listMutex, m_lists, id, out);
}

bool CPlaybackSessionTable::UpdateFileList(int id, const std::function<void(PlaybackFileList &)> &change)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    auto it = m_lists.find(id);
    if (it == m_lists.end())
        return false;
    // Runs under the list mutex, so reading and writing back are one step for other threads. The
    // callback must not call the table's file list methods, since the mutex is not recursive.
    change(it->second);
    return true;
}

int CPlaybackSessionTable::RemoveFileList(int id)
{
    return Remove(m_listMutex, m_lists, id);
}

void CPlaybackSessionTable::StoreTimeSpan(int id, const PlaybackTimeSpan &span)
{
    std::lock_guard<std::mutex> lock(m_spanMutex);
    m_spans[id] = span;
}

bool CPlaybackSessionTable::FindTimeSpan(int id, PlaybackTimeSpan *out) const
{
    return Copy(m_spanMutex, m_spans, id, out);
}

int CPlaybackSessionTable::RemoveTimeSpan(int id)
{
    return Remove(m_spanMutex, m_spans, id);
}
