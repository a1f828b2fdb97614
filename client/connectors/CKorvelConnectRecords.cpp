// Record query, playback and download of the maker's connector.
#include "CKorvelConnect.h"

#include "CMyThread.h"
#include "ConnectorsLog.h"
#include "FixedText.h"
#include "Pardix.h"

#include <QDebug>

#include <cstring>
#include <vector>

namespace {

constexpr size_t EntrySize = PARDIX_FILE_ENTRY_SIZE;
constexpr size_t BlockSize = PARDIX_TIME_BLOCK_SIZE;
// Room of one page; the playback module asks for 512 entries.
constexpr int MaxPageEntries = 512;

// The tags are tried in table order and the first one found anywhere in the name decides, so a
// name with both "[M]" and "[A]" gives 2. A name without a tag gives 3, the same as "[R]".
int recordKindOf(const char *name, size_t size)
{
    const QByteArray text = FixedText::bytes(name, size);
    static const struct
    {
        const char *tag;
        int kind;
    } tags[] = {{"[R]", 3}, {"[M]", 2}, {"[H]", 4}, {"[A]", 1}};
    for (const auto &t : tags)
        if (text.contains(t.tag))
            return t.kind;
    return 3;
}

DeviceDateTime readDateTime(const uint8_t *p, size_t size, size_t offset)
{
    // The eight words are read through a pointer to Year, so DeviceDateTime must stay eight
    // adjacent int32_t fields that begin with Year. One date takes 32 bytes: at offset 116 it ends
    // just before 148, where the second date of a file entry starts.
    DeviceDateTime t;
    int32_t *w = &t.Year;
    for (size_t i = 0; i < 8; ++i)
        w[i] = RecordField::getInt32(p, size, offset + 4 * i);
    return t;
}

void writeDateTime(uint8_t *p, size_t size, size_t offset, const DeviceDateTime &t)
{
    const int32_t *w = &t.Year;
    for (size_t i = 0; i < 8; ++i)
        RecordField::setInt32(p, size, offset + 4 * i, w[i]);
}

void writeSixWords(uint8_t *block, size_t offset, int64_t seconds)
{
    // Six words take 24 bytes, so a begin at 8 and an end at 32 lie side by side and finish at 56,
    // where DownLoadByTime reads the file name.
    int32_t w[6];
    SecondsToSixWords(seconds, w);
    for (size_t i = 0; i < 6; ++i)
        RecordField::setInt32(block, BlockSize, offset + 4 * i, w[i]);
}

void timeBlock(uint8_t *block, int channel, int type, int64_t begin, int64_t end)
{
    // Zeroing the whole block first also clears the name area behind the two dates, so no stack
    // bytes reach the SDK or come back as a name.
    std::memset(block, 0, BlockSize);
    RecordField::setInt32(block, BlockSize, 0, channel);
    RecordField::setInt32(block, BlockSize, 4, type);
    writeSixWords(block, 8, begin);
    writeSixWords(block, 32, end);
}

// The SDK's file entry of a playback module's file descriptor.
void fileEntry(uint8_t *entry, const void *descriptor)
{
    const size_t n = PlaybackFileDescriptorSize;
    std::memset(entry, 0, EntrySize);
    // The channel is a single byte in the descriptor but a whole word in the entry, hence the
    // different getters.
    RecordField::setInt32(entry, EntrySize, 0, RecordField::getUInt8(descriptor, n, 7));
    RecordField::setInt32(entry, EntrySize, 4, RecordField::getInt32(descriptor, n, 128));
    // The name field is 108 bytes wide on both sides: 20 to 127 in the descriptor, with the size
    // following at 128, and 8 to 115 in the entry, with the first date following at 116.
    FixedText::write(reinterpret_cast<char *>(entry) + 8, 108,
                     FixedText::bytes(static_cast<const char *>(descriptor) + 20, 108));
    // The descriptor holds its times as 32-bit seconds, while the entry wants them split into the
    // eight words of a date.
    writeDateTime(entry, EntrySize, 116, SecondsToDeviceTime(RecordField::getInt32(descriptor, n, 12)));
    writeDateTime(entry, EntrySize, 148, SecondsToDeviceTime(RecordField::getInt32(descriptor, n, 16)));
}

RecordFileItem itemOf(const uint8_t *e)
{
    // Reads the layout that fileEntry writes, so an offset changed in one has to change in the
    // other. The record kind is not a field of its own; it comes from the tag inside the file
    // name.
    RecordFileItem item;
    item.Channel = RecordField::getInt32(e, EntrySize, 0);
    item.Size = RecordField::getInt32(e, EntrySize, 4);
    FixedText::write(item.FileName, FixedText::bytes(reinterpret_cast<const char *>(e) + 8, 108));
    item.Begin = readDateTime(e, EntrySize, 116);
    item.End = readDateTime(e, EntrySize, 148);
    item.Extra = RecordField::getInt32(e, EntrySize, 180);
    item.RecordKind = recordKindOf(reinterpret_cast<const char *>(e) + 8, 108);
    return item;
}

} // namespace

// One query with its own callback, so that queries running side by side each
// answer to the caller that started them.
struct CKorvelConnect::QueryBlock
{
    CKorvelConnect *self = nullptr;
    RecordQuery query;
    RecordCallback callback = nullptr;
    void *user = nullptr;
};

int CKorvelConnect::QueryRecordFile(RecordQuery query, RecordCallback callback, void *user)
{
    // The block passes to the worker, which frees it. The 0 returned below only says that a worker
    // was started; files and failures reach the caller through the callback, on the worker's
    // thread.
    auto *block = new QueryBlock{this, query, callback, user};
    std::lock_guard<std::mutex> lk(m_ringMutex);
    // A worker still busy with an earlier query is passed over; when all are
    // busy the query waits for the next one in turn.
    int chosen = -1;
    for (int i = 0; i < RingSize; ++i) {
        // The scan begins at the next worker in turn and wraps round: with four workers and
        // m_nextWorker at 3 the order is 3, 0, 1, 2.
        const int at = (m_nextWorker + i) % RingSize;
        if (!m_ring[size_t(at)]->isRunning()) {
            chosen = at;
            break;
        }
    }
    if (chosen < 0) {
        // This wait happens with m_ringMutex held, so further queries and LastQueryWorker wait as
        // well until the chosen worker is free.
        chosen = m_nextWorker;
        m_ring[size_t(chosen)]->waitFinished();
    }
    m_ring[size_t(chosen)]->waitFinished(); // a worker that just returned has fully ended
    // The callback and its block must be in place before start, since the thread may run them at
    // once.
    m_ring[size_t(chosen)]->setCallback(&CKorvelConnect::RecordQueryWorker, block);
    m_ring[size_t(chosen)]->start(QThread::InheritPriority);
    m_lastWorker = chosen;
    m_nextWorker = (chosen + 1) % RingSize;
    return 0;
}

int CKorvelConnect::LastQueryWorker() const
{
    // Shares the lock of QueryRecordFile, so the number read belongs to a query whose worker has
    // been started. The cast is there because the method is const and the mutex is locked through
    // it.
    std::lock_guard<std::mutex> lk(const_cast<std::mutex &>(m_ringMutex));
    return m_lastWorker;
}

int32_t CKorvelConnect::RecordQueryWorker(void *arg)
{
    // From here the block has an owner, so each return below frees it, the early one included.
    std::unique_ptr<QueryBlock> block(static_cast<QueryBlock *>(arg));
    if (!block || !block->self || !block->callback)
        return 0;
    const RecordQuery &q = block->query;
    RecordFileItem empty;
    empty.Channel = q.Channel;
    // A capacity of 600 becomes 512 and one of -3 becomes 0. With 0 the SDK is not asked and the
    // caller gets the -1 answer.
    const int capacity = qBound(0, q.Capacity, MaxPageEntries);
    uint8_t tb[BlockSize];
    timeBlock(tb, q.Channel, q.Type, q.Begin, q.End);
    int64_t pageBegin = q.Begin;
    for (;;) {
        std::vector<uint8_t> page(size_t(capacity) * EntrySize, 0);
        int count = 0;
        const int r = capacity > 0 ? Pardix_FindFile(q.Login, tb, page.data(), int(page.size()), &count, 5000) : 0;
        if (r < 1) {
            // -1 marks a failed query and comes with one item that carries only the channel. It
            // can also follow pages already delivered, when a later page fails.
            block->callback(q.Key, &empty, -1, block->user);
            break;
        }
        // The device's count is only trusted as far as the page has room.
        count = qBound(0, count, capacity);
        bool more = false;
        // Only a full page can have a successor. The next query keeps the end time and begins
        // where the last file of this page ended. A capacity below PARDIX_FILES_PER_PAGE never
        // fills a page, so such a caller gets a single page.
        if (count == PARDIX_FILES_PER_PAGE) {
            const uint8_t *last = page.data() + size_t(count - 1) * EntrySize;
            const DeviceDateTime end = readDateTime(last, EntrySize, 148);
            // A date in the time block has six words while one in an entry has eight, so WeekDay
            // and Dst are left out here.
            const int32_t six[6] = {end.Year, end.Month, end.Day, end.Hour, end.Minute, end.Second};
            for (size_t i = 0; i < 6; ++i)
                RecordField::setInt32(tb, BlockSize, 8 + 4 * i, six[i]);
            // A device that answers the same page again would keep this loop
            // going for ever: only a later start continues.
            const int64_t next = DeviceTimeToSeconds(end);
            // If the first query began at 1000 and the last file ends at 1600, the loop goes on.
            // If the same page comes back, 1600 is not above 1600: that page is still delivered,
            // then the loop ends.
            more = next > pageBegin;
            pageBegin = next;
        }
        if (count > 0) {
            std::vector<RecordFileItem> items(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                items[size_t(i)] = itemOf(page.data() + size_t(i) * EntrySize);
            // The items live only until the callback returns, so a receiver that needs them longer
            // has to copy them.
            block->callback(q.Key, items.data(), count, block->user);
        } else {
            // An empty page is reported with count 0 and not as an error, which keeps "nothing
            // recorded" apart from the -1 of a failure.
            block->callback(q.Key, &empty, 0, block->user);
        }
        if (!more)
            break;
    }
    return 0;
}

int CKorvelConnect::PlaybackByRecordFile(int login, int channel, const void *descriptor, PosCallback pos,
                                         RealDataCallback data, void *user, intptr_t)
{
    // 0 stands for "no playback"; StopPlayback turns the same value away before it reaches the
    // SDK.
    if (!descriptor)
        return 0;
    uint8_t entry[EntrySize];
    fileEntry(entry, descriptor);
    const int h = Pardix_PlayBackByFile(login, entry, pos, data, user);
    qCDebug(lcConnectors) << "CKorvelConnect::PlaybackByRecordFile" << h << login << channel
                          << FixedText::read(reinterpret_cast<const char *>(entry) + 8, 108);
    return h;
}

int CKorvelConnect::DownLoadByRecordFile(int login, int, const void *descriptor, const char *savePath, PosCallback pos,
                                         void *user)
{
    if (!descriptor)
        return 0;
    uint8_t entry[EntrySize];
    fileEntry(entry, descriptor);
    return Pardix_DownloadByFile(login, entry, savePath, pos, user, 0);
}

int CKorvelConnect::PlaybackByTime(int login, int channel, int64_t begin, int64_t end, PosCallback pos,
                                   RealDataCallback data, void *user)
{
    uint8_t tb[BlockSize];
    timeBlock(tb, channel, 0, begin, end);
    // The user pointer goes in twice, once behind the data callback and once behind the position
    // callback.
    const int h = Pardix_PlayBackByTime(login, tb, data, user, pos, user);
    qCDebug(lcConnectors) << "CKorvelConnect::PlaybackByTime" << h << login << channel;
    return h;
}

int CKorvelConnect::DownLoadByTime(int login, int channel, int64_t begin, int64_t end, char *nameBuffer,
                                   const char *savePath, PosCallback pos, intptr_t, void *user)
{
    uint8_t tb[BlockSize];
    timeBlock(tb, channel, 0, begin, end);
    const int h = Pardix_DownloadByTime(login, tb, savePath, 1, pos, user, 0);
    if (nameBuffer) {
        // The name is read from the time block after the call, at 56, right behind the two dates.
        // As timeBlock zeroed that area, a call that writes no name copies nothing. The caller's
        // buffer must hold up to 32 bytes.
        const char *name = reinterpret_cast<const char *>(tb) + 56;
        std::memcpy(nameBuffer, name, FixedText::length(name, 32));
    }
    return h;
}

bool CKorvelConnect::PausePlayback(int handle, int, int, bool pause)
{
    // Pause and resume are two commands of the same SDK call, and its nonzero result becomes true,
    // as for seek, slow and fast below.
    return Pardix_PlayBackControl(handle, pause ? PARDIX_PLAY_PAUSE : PARDIX_PLAY_RESUME, 0, 0) != 0;
}

bool CKorvelConnect::StopPlayback(int handle, int, int)
{
    // Handle 0 comes from a start that did not succeed, so it gives false without an SDK call.
    return handle != 0 && Pardix_StopPlayBack(handle) != 0;
}
bool CKorvelConnect::StopDownload(int handle, int, int)
{
    return handle != 0 && Pardix_StopDownload(handle) != 0;
}

bool CKorvelConnect::SeekPlayback(int handle, int position, int, int, int)
{
    return Pardix_PlayBackControl(handle, PARDIX_PLAY_SEEK, position, 0) != 0;
}

bool CKorvelConnect::SlowPlayback(int handle, int, int level)
{
    return Pardix_PlayBackControl(handle, PARDIX_PLAY_SLOW, level, 0) != 0;
}

bool CKorvelConnect::FastPlayback(int handle, int, int level)
{
    return Pardix_PlayBackControl(handle, PARDIX_PLAY_FAST, level, 0) != 0;
}
