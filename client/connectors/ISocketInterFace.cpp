/*
 * Holds what the device connectors share: default answers for optional operations, the map from
 * play handle to data callback, and the conversion of SDK results and times to the client's form.
 * Stream data enters through DispatchPlayData, which finds a callback only if SetPlayCallback has
 * registered the handle before. m_mapMutex guards that map. The conversions are free functions
 * without shared state; TranslateSdkError picks a code table by kind.
 */
#include "ISocketInterFace.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>

// The optional operations report failure here, -1 or false, so a connector without one need not
// override it.
int ISocketInterFace::DownLoadByTime(int, int, int64_t, int64_t, char *, const char *, PosCallback, intptr_t, void *)
{
    return -1;
}

bool ISocketInterFace::SlowPlayback(int, int, int)
{
    return false;
}
bool ISocketInterFace::FastPlayback(int, int, int)
{
    return false;
}
bool ISocketInterFace::SearchDeviceCallback(Halvo_LanDeviceInfo *, int, int *, int, int)
{
    return false;
}

int ISocketInterFace::SetPlayCallback(int handle, RealDataCallback callback, void *user)
{
    std::lock_guard<std::mutex> lk(m_mapMutex);
    // Setting a handle again replaces its entry, so a reused handle does not keep the earlier
    // callback.
    m_playCallbacks[handle] = PlayCallbackEntry{callback, user};
    return 0;
}

int ISocketInterFace::GetPlayCallback(int handle, PlayCallbackEntry *out)
{
    std::lock_guard<std::mutex> lk(m_mapMutex);
    auto it = m_playCallbacks.find(handle);
    if (it == m_playCallbacks.end())
        return -1;
    if (out)
        *out = it->second;
    return 0;
}

int ISocketInterFace::RemovePlayCallback(int handle)
{
    std::lock_guard<std::mutex> lk(m_mapMutex);
    return m_playCallbacks.erase(handle) ? 0 : -1;
}

bool ISocketInterFace::DispatchPlayData(int handle, int dataType, const uint8_t *buffer, int length)
{
    PlayCallbackEntry e;
    if (GetPlayCallback(handle, &e) != 0 || !e.Callback || !e.User)
        return false;
    // Runs on a copy of the entry with m_mapMutex already released, so the callback may itself set
    // or remove play callbacks; a thread must not lock a std::mutex it already holds.
    e.Callback(handle, dataType, buffer, length, e.User);
    return true;
}

namespace {

struct Pair
{
    int64_t from;
    int to;
};

// Scans in table order, so the rows need no sorting. A missing code returns 0 and clears found,
// which lets the caller report it.
int lookup(const Pair *table, size_t n, int64_t code, bool *found)
{
    for (size_t i = 0; i < n; ++i)
        if (table[i].from == code) {
            *found = true;
            return table[i].to;
        }
    *found = false;
    return 0;
}

// The last seven are refusals of account changes, in the codes the device
// users dialogs name.
const Pair kMaker[] = {
    {-11700, -42},   {-11613, -4},    {-11405, -41},   {-11404, -40},   {-11401, -100},  {-11400, -100},
    {-11318, -7},    {-11315, -7},    {-11314, -7},    {-11301, -7},    {-11307, -3},    {-11304, -28},
    {-11303, -27},   {-11302, -8},    {-11300, -15},   {-11202, -10},   {-11200, -10},   {-11201, -21},
    {-11001, -25},   {-11000, -25},   {-10007, -2},    {-10005, -4},    {-10002, -1},    {-10001, -11},
    {-10000, -25},   {-11801, -1006}, {-11802, -1007}, {-11803, -1008}, {-11804, -1009}, {-11805, -1010},
    {-11806, -1011}, {-11807, -1013},
};

// Kept apart from kMaker because the same number can mean something else: -10000 gives -11 here
// and -25 there.
const Pair kOnvif[] = {
    {-11405, -40}, {-11404, -41}, {-11402, -100}, {-11401, -100}, {-11315, -7},  {-11314, -7},  {-11301, -7},
    {-11304, -28}, {-11303, -27}, {-11302, -8},   {-11300, -15},  {-10016, -18}, {-10015, -18}, {-10013, -10},
    {-10012, -3},  {-10006, -17}, {-10005, -4},   {-10002, -1},   {-10000, -11},
};

const Pair kHik[] = {{1, -7}, {2, -15}, {3, -11}, {7, -5}, {14, -4}, {17, -1}, {47, -8}};

// The keys are positive 64-bit values. A code that arrives as the negative int -2147483647 is
// first narrowed to unsigned 32 bits, becomes 0x80000001 and so finds its row.
const Pair kDahua[] = {
    {0, 1},
    {0x80000001, 1},
    {0x80000003, -25},
    {0x8000004F, -25},
    {0x80000004, -1},
    {0x80000007, -1},
    {0x80000005, -10},
    {0x80000008, -11},
    {0x8000001D, -11},
    {0x80000019, -15},
    {0x80000094, -15},
    {0x8000017B, -15},
    {0x80000064, -7},
    {0x80000096, -7},
    {0x80000097, -7},
    {0x80000065, -8},
    {0x80000093, -8},
    {0x80000068, -27},
    {0x80000069, -28},
    {0x8000006B, -3},
    {0x8000006C, -3},
};

} // namespace

int TranslateSdkFailure(int64_t code, int kind)
{
    // For kind 3, code 0 translates to 1 and is capped to 0, while 0x80000005 stays -10.
    return std::min(TranslateSdkError(code, kind), 0);
}

int DeviceTypeOfChannels(int analog, int digital)
{
    // One analog channel alone gives 2 and 0 with 8 digital gives 1; mixed counts, several analog
    // channels or no channels give 0.
    if (analog == 1 && digital == 0)
        return 2;
    return analog == 0 && digital > 0 ? 1 : 0;
}

int TranslateSdkError(int64_t code, int kind)
{
    bool found = false;
    switch (kind) {
    case 0: {
        // Only kind 0 takes non-negative codes for success before the lookup; the other kinds
        // depend on their tables alone.
        if (code >= 0)
            return 1;
        const int r = lookup(kMaker, std::size(kMaker), code, &found);
        if (!found)
            std::printf("sdk untreased error = %d\n", int(code));
        return r;
    }
    case 1: {
        const int r = lookup(kOnvif, std::size(kOnvif), code, &found);
        if (!found)
            std::printf("onvif sdk untreased error = %d\n", int(code));
        return r;
    }
    case 2:
        return lookup(kHik, std::size(kHik), code, &found);
    case 3:
        // The SDK's codes are unsigned 32-bit words.
        return lookup(kDahua, std::size(kDahua), int64_t(uint32_t(code)), &found);
    default:
        return 0;
    }
}

DeviceDateTime SecondsToDeviceTime(int64_t seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds);
    DeviceDateTime d;
    d.Year = t.date().year();
    d.Month = t.date().month();
    d.Day = t.date().day();
    // Qt counts Monday as 1 to Sunday as 7; the remainder makes Sunday 0 and keeps the other days.
    d.WeekDay = t.date().dayOfWeek() % 7;
    d.Hour = t.time().hour();
    d.Minute = t.time().minute();
    d.Second = t.time().second();
    d.Dst = t.isDaylightTime() ? 1 : 0;
    return d;
}

void SecondsToSixWords(int64_t seconds, int32_t out[6])
{
    const DeviceDateTime d = SecondsToDeviceTime(seconds);
    out[0] = d.Year;
    out[1] = d.Month;
    out[2] = d.Day;
    out[3] = d.Hour;
    out[4] = d.Minute;
    out[5] = d.Second;
}

int64_t DeviceTimeToSeconds(const DeviceDateTime &t)
{
    // WeekDay and Dst are not read; the fields count as local time, and the system's zone rules
    // choose the instant.
    return QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second)).toSecsSinceEpoch();
}
