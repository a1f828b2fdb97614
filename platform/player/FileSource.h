#pragma once

#include "MediaUnit.h"

#include <QFile>
#include <QString>
#include <vector>

namespace torvin::player {

// A record file opened for playback: an elementary stream (bare Annex-B or
// the maker's private frames) or an AVI file. The file is mapped and indexed
// once, so seeking and single steps are exact.
class FileSource
{
public:
    struct Entry
    {
        qint64 offset = 0;
        qint32 length = 0;
        MediaUnit::Type type = MediaUnit::Video;
        bool key = false;
        bool pcm = false;
        int codec = 0;
        int videoOrdinal = -1; // index among the video frames
        qint64 timeMs = 0;     // play time from the file's start
        qint64 stamp = -1;     // frame time in seconds since 1970, -1 unknown
    };

    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_data != nullptr; }

    const std::vector<Entry> &entries() const { return m_entries; }
    int videoCount() const { return int(m_videoEntries.size()); }
    // Entry index of the n-th video frame.
    int videoEntry(int ordinal) const { return m_videoEntries[size_t(ordinal)]; }
    // Entry index of the key frame at or before the n-th video frame.
    int keyEntryBefore(int ordinal) const;
    int frameRate() const { return m_frameRate; }
    qint64 durationMs() const;
    MediaUnit unit(int entry) const;

private:
    bool indexStream(const uint8_t *p, size_t n);
    bool indexAvi(const uint8_t *p, size_t n);
    void addEntry(Entry e);
    void finishTimes();

    QFile m_file;
    const uint8_t *m_data = nullptr;
    size_t m_size = 0;
    std::vector<Entry> m_entries;
    std::vector<int> m_videoEntries;
    int m_frameRate = 0;
};

} // namespace torvin::player
