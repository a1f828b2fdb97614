// The network search wrapper: what it asks of the library and what it
// reports, in which order.
#include "FacadeTestSupport.h"

#include "FixedText.h"

#include <cstring>

using namespace facadetest;

namespace {

using SearchWrapperTest = FacadeFixture;

// The scripted handler plays the library: it reads the room offered in count, fills up to three
// records and then overwrites count with the number the case reports. The wrapper must turn that
// number into signals.
TEST_F(SearchWrapperTest, SearchReportsEveryFoundDeviceBetweenStartAndEnd)
{
    struct Case
    {
        const char *name;
        int timeoutMs;
        bool showAdded;
        int ipv6;
        int reported; // the count the library writes back
        int result;
        int expectedDevices;
    };
    // The expected devices are the reported count held between 0 and the room of 1024: 5000
    // becomes 1024 and -4 becomes 0.
    const Case cases[] = {
        {"maker and others, known devices left out", 5000, false, 0, 3, 0, 3},
        {"maker only over IPv6, known devices shown", 3000, true, 1, 1, 0, 1},
        {"nothing found", 1000, false, 0, 0, 0, 0},
        {"a count beyond the room is read only as far as the room", 1000, true, 0, 5000, 0, 1024},
        {"a negative count reports nothing", 1000, true, 0, -4, 0, 0},
    };
    for (const Case &c : cases) {
        script().reset();
        // Stays -1 if the handler never runs, which cannot be mistaken for a real room.
        int roomSeen = -1;
        script().handlers.SearchDevice = [&](Halvo_LanDeviceInfo *records, int *count, uint8_t, int, int) {
            roomSeen = *count;
            for (int i = 0; i < std::min(*count, 3); ++i) {
                EXPECT_EQ(records[i].TcpPort, 0) << c.name << ": the records start zeroed";
                FixedText::write(records[i].IP, QString("127.0.9.%1").arg(i + 1));
            }
            *count = c.reported;
            return c.result;
        };
        SignalRecorder recorder;
        // Recording has to begin before the search, or the start signal would be missed.
        recorder.watchAll(facade());
        facade()->searchDevice(c.timeoutMs, c.showAdded, c.ipv6);

        EXPECT_EQ(roomSeen, 1024) << c.name;
        // Arguments 0 and 1 are the record array and the count pointer, so the plain values are
        // checked from index 2 on.
        const auto calls = script().callsTo("SearchDevice");
        ASSERT_EQ(calls.size(), 1) << c.name;
        EXPECT_EQ(calls[0].args[2].toLongLong(), c.showAdded ? 1 : 0) << c.name;
        EXPECT_EQ(calls[0].args[3].toLongLong(), c.timeoutMs) << c.name;
        EXPECT_EQ(calls[0].args[4].toLongLong(), c.ipv6) << c.name;

        const auto got = recorder.take();
        // The two extra signals are the start and the end, so a search that finds nothing still
        // gives 2 and the clamped one gives 1026.
        ASSERT_EQ(got.size(), c.expectedDevices + 2) << c.name;
        EXPECT_EQ(got.first().name, "searchDeviceStarted") << c.name;
        EXPECT_EQ(got.last().name, "searchDeviceEnded") << c.name;
        for (int i = 1; i <= c.expectedDevices; ++i) {
            const auto &s = got[i];
            ASSERT_EQ(s.name, "searchedOneDevice") << c.name << " signal " << i;
            EXPECT_EQ(s.thread, QThread::currentThread()) << c.name << ": reported on the searching thread";
            Halvo_LanDeviceInfo record;
            // The signal carries the record as raw bytes; copying them into a real record avoids
            // reading through a pointer that may not be aligned for it.
            std::memcpy(&record, s.args[0].toByteArray().constData(), sizeof record);
            // The handler fills only three records, so later ones have no address to compare.
            // Index 0 holds the start signal, which is why signal 1 matches 127.0.9.1.
            if (i <= 3) {
                EXPECT_EQ(FixedText::read(record.IP), QString("127.0.9.%1").arg(i)) << c.name << " signal " << i;
            }
            EXPECT_EQ(s.args[1].toLongLong(), c.ipv6) << c.name << " signal " << i;
        }
    }
}

} // namespace
