#pragma once

#include "api/TaskRecord.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class ISocketInterFace;

// The device-log search of the configure module (task 276): one search at
// a time for all devices, fetched a page of at most 128 items at a time
// from the device, the pages kept so the client can go back and forth.
// Each item goes to the client as a log entry (notification 276); whether
// a previous and a next page exist as notification 277. Configure thread.
class CDeviceLogSearch
{
public:
    static constexpr int kPageItems = 128;
    static constexpr int32_t kEntryNotify = 276;
    static constexpr int32_t kPagesNotify = 277;

    using Notify = std::function<void(const TaskRecord &)>;
    using ConnectorOf = std::function<ISocketInterFace *(int vendor)>;
    CDeviceLogSearch(Notify notify, ConnectorOf connector);

    // Runs a task 276 (Param3: 0 new search, 1 previous, 2 next page): the
    // result the request is answered with, or 0 when it stays unanswered.
    int Run(const TaskRecord &task);

private:
    struct Cached
    {
        int subType = 0;
        int subCode = 0;
        QByteArray name;
        int64_t time = 0; // seconds since 1970
        QByteArray info;
    };
    using Page = std::vector<Cached>;

    int NewSearch(const TaskRecord &task);
    int NextPage(const TaskRecord &task);
    int PreviousPage(const TaskRecord &task);
    // Fetches the next page with the kept query into items: the search's
    // result (1 success).
    int Fetch(int deviceId, std::vector<uint8_t> &answer, int &count);
    // Sends a fetched page's items and keeps them as page index.
    void Deliver(int deviceId, int index, const std::vector<uint8_t> &answer, int count);
    void Resend(int deviceId, int index);
    void Pages(int deviceId, bool previous, bool next);
    void AdvancePosition(const std::vector<uint8_t> &answer, int count);

    Notify m_notify;
    ConnectorOf m_connector;
    int m_current = -1;
    int m_last = -1;
    int m_pageCount = 0;
    int m_device = 0; // the device of the last new search
    uint8_t m_query[72] = {};
    std::map<int, Page> m_pages;
};
