/*
 * Searches a device's log page by page and sends the entries on as notifications. Run picks the
 * operation from the task: a new search builds the query and fetches page 0, a step forward
 * fetches or resends a page, a step back resends one. The query, the cached pages and the position
 * in them are kept between tasks and belong to the last searched device, so a new search must come
 * before any step. After a fetch the query is moved past the last entry, which is how the
 * following fetch continues.
 */
#include "CDeviceLogSearch.h"

#include "DeviceLogFormat.h"
#include "FixedText.h"
#include "HalvoClient.h"
#include "ISocketInterFace.h"
#include "media/LiveDevices.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kQuerySize = 72;
constexpr size_t kItemSize = 160;
// The answer is a 4-byte count followed by 128 items of 160 bytes: 4 + 128 * 160 = 20484.
constexpr int kAnswerSize = 4 + CDeviceLogSearch::kPageItems * int(kItemSize);
static_assert(kAnswerSize == 20484, "the device's log answer");
constexpr size_t kItemType = 0, kItemTypeSize = 24;
constexpr size_t kItemData = 56, kItemDataSize = 68;
constexpr size_t kItemTime = 124;
constexpr size_t kItemPosition = 156;

// Writes 32 bytes as eight ints in local time, with the fourth and eighth left 0. The two times of
// a query therefore fill 8 to 39 and 40 to 71, up to its end at 72.
void PutTime(uint8_t *query, size_t at, int64_t seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds);
    const int words[8] = {t.date().year(), t.date().month(),  t.date().day(),    0,
                          t.time().hour(), t.time().minute(), t.time().second(), 0};
    for (size_t i = 0; i < 8; ++i)
        RecordField::setInt32(query, kQuerySize, at + 4 * i, words[i]);
}

// The 4 skips the count in front of the items; i must lie from 0 to below kPageItems, as nothing
// is checked here.
const uint8_t *Item(const std::vector<uint8_t> &answer, int i)
{
    return answer.data() + 4 + size_t(i) * kItemSize;
}

QByteArray ItemText(const uint8_t *item, size_t at, size_t width)
{
    return FixedText::bytes(reinterpret_cast<const char *>(item) + at, width);
}

int ItemWord(const uint8_t *item, size_t at)
{
    return RecordField::getInt32(item, kItemSize, at);
}

// Param1 carries the number of entries in the page, the same in each of its notes, so a receiver
// can tell when the page is complete.
TaskRecord EntryNote(int deviceId, int count, const Halvo_LogInfo &log)
{
    TaskRecord n = TaskRecord::zeroed();
    n.Code = CDeviceLogSearch::kEntryNotify;
    n.DeviceId = deviceId;
    n.Param1 = count;
    static_assert(sizeof log <= sizeof n.Payload, "a log entry travels in the payload");
    std::memcpy(n.Payload, &log, sizeof log);
    return n;
}

void Describe(Halvo_LogInfo &log, int subType, int subCode, const QByteArray &name, const QByteArray &info)
{
    log.SubLogType = subType;
    log.AlarmState = subCode; // the sub code travels in the record's last int
    FixedText::write(log.DeviceName, name);
    FixedText::write(log.Info, info);
}

} // namespace

// Both callables are used later without a test, so they must be set.
CDeviceLogSearch::CDeviceLogSearch(Notify notify, ConnectorOf connector)
    : m_notify(std::move(notify)), m_connector(std::move(connector))
{
}

int CDeviceLogSearch::Run(const TaskRecord &task)
{
    switch (task.Param3) {
    case 0:
        return NewSearch(task);
    case 1:
        return PreviousPage(task);
    case 2:
        return NextPage(task);
    default:
        return -1;
    }
}

// Sends the query as it stands and changes no paging state, so a failed fetch can be tried again.
// The answer is zeroed first, and count is set only when 1 is returned.
int CDeviceLogSearch::Fetch(int deviceId, std::vector<uint8_t> &answer, int &count)
{
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(deviceId, device) || device.LoginHandle <= 0)
        return -1;
    ISocketInterFace *socket = m_connector(device.Vendor);
    if (!socket)
        return -1;
    answer.assign(size_t(kAnswerSize), 0);
    const int result = socket->QueryDeviceLog(device.LoginHandle, m_query, answer.data(), kAnswerSize, 0);
    // Only 1 is a search that answered; any other value, whatever its sign,
    // is a failure.
    if (result != 1)
        return result == 0 ? -1 : result;
    // The device's count never reaches past the answer.
    count = std::clamp(RecordField::getInt32(answer.data(), answer.size(), 0), 0, kPageItems);
    return 1;
}

// Formats each item, sends it and caches it under the page index for Resend. Entries sent here
// have LogType 0, resent ones 1.
void CDeviceLogSearch::Deliver(int deviceId, int index, const std::vector<uint8_t> &answer, int count)
{
    Page &page = m_pages[index];
    page.clear();
    for (int i = 0; i < count; ++i) {
        const uint8_t *item = Item(answer, i);
        const DeviceLogFormat::Entry e =
            DeviceLogFormat::Format(ItemText(item, kItemType, kItemTypeSize), ItemText(item, kItemData, kItemDataSize));
        Halvo_LogInfo log;
        std::memset(&log, 0, sizeof log);
        log.LogType = 0;
        Describe(log, e.subType, e.subCode, e.name, e.info);
        log.Year = ItemWord(item, kItemTime);
        log.Month = ItemWord(item, kItemTime + 4);
        log.Day = ItemWord(item, kItemTime + 8);
        // The item's time has the query's layout, so the unused word at offset 12 is skipped
        // between day and hour.
        log.Hour = ItemWord(item, kItemTime + 16);
        log.Minute = ItemWord(item, kItemTime + 20);
        log.Second = ItemWord(item, kItemTime + 24);
        log.DeviceID = deviceId;
        m_notify(EntryNote(deviceId, count, log));
        const QDateTime when(QDate(log.Year, log.Month, log.Day), QTime(log.Hour, log.Minute, log.Second));
        // A date or time that does not exist is cached as 0 seconds, while the note above carries
        // the device's figures unchanged.
        page.push_back({e.subType, e.subCode, e.name, when.isValid() ? when.toSecsSinceEpoch() : 0, e.info});
    }
}

// Sends a cached page again without asking the device. The time is rebuilt from the stored
// seconds, and Status also carries the count here.
void CDeviceLogSearch::Resend(int deviceId, int index)
{
    const Page &page = m_pages[index];
    const int count = int(page.size());
    for (const Cached &c : page) {
        Halvo_LogInfo log;
        std::memset(&log, 0, sizeof log);
        log.LogType = 1;
        Describe(log, c.subType, c.subCode, c.name, c.info);
        const QDateTime when = QDateTime::fromSecsSinceEpoch(c.time);
        log.Year = when.date().year();
        log.Month = when.date().month();
        log.Day = when.date().day();
        log.Hour = when.time().hour();
        log.Minute = when.time().minute();
        log.Second = when.time().second();
        log.DeviceID = deviceId;
        log.Status = count;
        m_notify(EntryNote(deviceId, count, log));
    }
}

// Tells the receiver which steps are possible now: Param1 is 1 if there is a page before, Param2
// if there is one after.
void CDeviceLogSearch::Pages(int deviceId, bool previous, bool next)
{
    TaskRecord n = TaskRecord::zeroed();
    n.Code = kPagesNotify;
    n.DeviceId = deviceId;
    n.Param1 = previous ? 1 : 0;
    n.Param2 = next ? 1 : 0;
    m_notify(n);
}

// Needs a count of at least 1, since it reads the last item. If that item's position is 127, the
// query goes on from 128.
void CDeviceLogSearch::AdvancePosition(const std::vector<uint8_t> &answer, int count)
{
    const int last = ItemWord(Item(answer, count - 1), kItemPosition);
    RecordField::setInt32(m_query, kQuerySize, 4, last + 1);
}

int CDeviceLogSearch::NewSearch(const TaskRecord &t)
{
    // The position is reset before the fetch, so after a failed search NextPage answers -1 and
    // PreviousPage 0 instead of showing pages of an earlier one.
    m_pageCount = 0;
    m_current = -1;
    m_last = -1;
    m_device = t.DeviceId;
    std::memset(m_query, 0, sizeof m_query);
    RecordField::setInt32(m_query, kQuerySize, 0, t.Param2);
    // The span's times travel as 64-bit seconds.
    PutTime(m_query, 8, int64_t(t.Value3));
    PutTime(m_query, 40, int64_t(t.Flags));
    std::vector<uint8_t> answer;
    int count = 0;
    const int result = Fetch(t.DeviceId, answer, count);
    if (result != 1)
        return result;
    m_pages.clear();
    m_pageCount = 1;
    m_current = 0;
    Deliver(t.DeviceId, 0, answer, count);
    if (count == 0) {
        Halvo_LogInfo empty;
        std::memset(&empty, 0, sizeof empty);
        // An empty result still sends one zeroed entry with count 0, so the receiver hears that
        // the search has ended.
        m_notify(EntryNote(t.DeviceId, 0, empty));
    }
    // Only a full page of 128 suggests that more follows; a shorter one sends no page note.
    if (count >= kPageItems) {
        AdvancePosition(answer, count);
        Pages(t.DeviceId, false, true);
    }
    return result;
}

int CDeviceLogSearch::NextPage(const TaskRecord &t)
{
    // The pages are those of the last search's device.
    if (t.DeviceId != m_device || m_current < 0)
        return -1;
    // True on the newest page fetched so far: with two pages cached and the current index 1, the
    // next page must come from the device as index 2.
    if (m_pageCount == m_current + 1) {
        std::vector<uint8_t> answer;
        int count = 0;
        const int result = Fetch(t.DeviceId, answer, count);
        if (result != 1)
            return result;
        // Count and position move only after the fetch has succeeded; on failure the same step can
        // be repeated.
        const int index = m_pageCount;
        ++m_pageCount;
        ++m_current;
        Deliver(t.DeviceId, index, answer, count);
        if (count < kPageItems) {
            // m_last holds a page count, not an index: if the third page comes back short, it
            // becomes 3.
            m_last = m_pageCount;
            Pages(t.DeviceId, true, false);
        } else {
            AdvancePosition(answer, count);
            Pages(t.DeviceId, true, true);
        }
        return result;
    }
    ++m_current;
    Resend(t.DeviceId, m_current);
    if (m_current >= 0)
        Pages(t.DeviceId, true, true);
    // On the last page a second note follows the one above and takes the step forward back. With
    // m_last 3 this happens at index 2.
    if (m_last == m_current + 1)
        Pages(t.DeviceId, true, false);
    return 1;
}

int CDeviceLogSearch::PreviousPage(const TaskRecord &t)
{
    if (t.DeviceId != m_device)
        return -1;
    // On the first page, or with no page at all, nothing is sent and 0 is returned.
    if (m_current < 1)
        return 0;
    Resend(t.DeviceId, m_current - 1);
    --m_current;
    // There is a page after this one, since the step started from it. Going back from index 1
    // lands on 0 and reports no earlier page.
    Pages(t.DeviceId, m_current != 0, true);
    return 1;
}
