#pragma once

#include "HalvoClient.h"
#include "ScriptedHalvo.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <climits>
#include <functional>
#include <tuple>

namespace confharness {

// What an answer of the fake host reports; unset fields take the request's
// values.
struct ConfigReply
{
    int result = 1;
    int length = -1;
    int device = INT_MIN;
    int channel = INT_MIN;
    int type = INT_MIN;
};

// The library as the configuration window sees it, on the scripted
// library: device records, configuration records per device, channel and
// type, reads answered at once (queued, as the library's thread answers) or
// late on the test's word, with any result, length, device, channel or type;
// every write recorded with a copy of its record, answered with a chosen
// result. Reboots are recorded too.
class FakeConfigHost
{
public:
    struct Read
    {
        int device = 0;
        int channel = 0;
        int type = 0;
        char *buffer = nullptr;
        int length = 0;
        int extra = 0;
    };
    struct Write
    {
        int device = 0;
        int channel = 0;
        int type = 0;
        QByteArray record;
    };
    using Reply = ConfigReply;

    explicit FakeConfigHost(facadetest::ScriptedHalvo &script);

    // A device of the maker (vendor 0) with these counts; device type 2 is
    // an IPC.
    Halvo_DeviceInfo &addDevice(int id, int deviceType, int analog, int digital, int alarmIn = 0, int alarmOut = 0);
    Halvo_DeviceInfo *device(int id);
    void removeDevice(int id);

    void setRecord(int device, int channel, int type, const QByteArray &record);
    QByteArray record(int device, int channel, int type) const;
    // The answer to a read of a record never set (by default none: zeros).
    std::function<QByteArray(const Read &read)> unsetRecord;

    // Reads are answered at once unless late is set; then they wait in
    // pending() until answer().
    bool late = false;
    int readResult = 1;
    int saveResult = 1;
    bool answerWrites = true;

    QList<Read> reads() const { return m_reads; }
    QList<Read> pending() const { return m_pending; }
    QList<Write> writes() const { return m_writes; }
    QList<int> reboots() const { return m_reboots; }
    void forget();

    // Answers the pending read at index: the stored record (zeros when there
    // is none) is written into the lent buffer, never past the request's
    // length, then the answer event goes out from another thread.
    void answer(int index, const Reply &reply = Reply());
    void answerAll(const Reply &reply = Reply());
    // A write answer as the library sends it.
    void answerWrite(int device, int channel, int type, int result);

private:
    int take(const Read &read);
    void send(const Read &read, const Reply &reply);

    facadetest::ScriptedHalvo &m_script;
    QMap<int, Halvo_DeviceInfo> m_devices;
    QMap<std::tuple<int, int, int>, QByteArray> m_records;
    QList<Read> m_reads;
    QList<Read> m_pending;
    QList<Write> m_writes;
    QList<int> m_reboots;
};

} // namespace confharness
