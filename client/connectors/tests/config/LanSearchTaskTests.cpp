// The configure module's LAN search, raised by a notification: the maker's
// connector searches into a hundred entries, what it found reaches the data
// center's search results and one notification says whether it succeeded.
#include "FixedText.h"
#include "api/CDataCenter.h"
#include "api/CProcessBase.h"
#include "connectors/CConfigureMdl.h"
#include "connectors/CKorvelConnect.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <vector>

namespace {

// The maker's connector with its search answered from a list; the count it
// reports may overstate what it wrote, as a faulty SDK's may.
class SearchingConnect : public CKorvelConnect
{
public:
    // Writes no more than the capacity allows, but reports the configured count and result
    // whatever was written. The caller's arguments are kept so that the test can check them.
    bool SearchDevice(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs) override
    {
        askedCapacity = capacity;
        askedTimeout = timeoutMs;
        const int n = std::min(capacity, found);
        for (int i = 0; i < n; ++i) {
            std::memset(&entries[i], 0, sizeof entries[i]);
            FixedText::write(entries[i].SerialNo, QByteArray("SN") + QByteArray::number(i));
            FixedText::write(entries[i].MAC,
                             QByteArray("00:11:22:33:44:") + QByteArray::number(i % 100).rightJustified(2, '0'));
            FixedText::write(entries[i].IP, QByteArray("127.0.9.") + QByteArray::number(i + 1));
            entries[i].TcpPort = 34567;
        }
        *count = reported;
        return succeeds;
    }
    int found = 0;
    int reported = 0;
    bool succeeds = true;
    int askedCapacity = 0;
    int askedTimeout = 0;
};

// Builds the key under which the data center stores an entry, serial number and MAC joined by an
// underscore: 7 gives "SN7_00:11:22:33:44:07". It must follow the texts SearchDevice writes, or
// nothing would be found.
QByteArray KeyOf(int i)
{
    return "SN" + QByteArray::number(i) + "_00:11:22:33:44:" + QByteArray::number(i % 100).rightJustified(2, '0');
}

TEST(LanSearchTask, FoundDevicesReachTheSearchResults)
{
    struct Case
    {
        const char *name;
        int found, reported;
        bool succeeds, connector;
        int result, stored;
    };
    // The third case reports 250 entries with 100 written, and just those 100 may be stored. The
    // fourth finds two devices but fails, so none of them may be kept.
    const Case cases[] = {
        {"three devices", 3, 3, true, true, 0, 3},
        {"nothing found", 0, 0, true, true, 0, 0},
        {"a count beyond the entries", 100, 250, true, true, 0, 100},
        {"a failed search", 2, 2, false, true, -1, 0},
        {"no connector", 0, 0, true, false, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CDataCenter *dc = CDataCenter::Instance();
        SearchingConnect connector;
        connector.found = c.found;
        connector.reported = c.reported;
        connector.succeeds = c.succeeds;
        // The lookup is shared by all modules and captures this round's locals by reference, so it
        // has to be cleared below before they go out of scope.
        CConfigureMdl::SetConnectorLookup(
            [&](int vendor) -> ISocketInterFace * { return c.connector && vendor == 0 ? &connector : nullptr; });
        CProcessBase router(nullptr, true);
        {
            // The router is declared outside this block because the module holds a pointer to it
            // and must be gone first. The notification stays in the router's queue and is read
            // after the block.
            CConfigureMdl module(&router);
            TaskEnvelope raise = TaskEnvelope::zeroed();
            raise.Task.Code = CConfigureMdl::kLanSearchRequest;
            raise.Task.Kind = TaskKind_Notify;
            raise.Source = Module_Logic;
            raise.Target = Module_Configure;
            module.Enqueue(raise);
            ASSERT_TRUE(module.ProcessOne());
        }
        CConfigureMdl::SetConnectorLookup({});
        std::vector<TaskEnvelope> out;
        TaskEnvelope e;
        while (router.TakeFront(e))
            out.push_back(e);
        ASSERT_EQ(out.size(), 1u) << "one notification, no answer";
        EXPECT_EQ(out[0].Task.Code, CConfigureMdl::kLanSearchNotify);
        EXPECT_EQ(out[0].Task.Kind, TaskKind_Notify);
        EXPECT_EQ(out[0].Task.Result, c.result);
        if (c.connector) {
            EXPECT_EQ(connector.askedCapacity, 100);
            EXPECT_EQ(connector.askedTimeout, 3000);
        }
        int stored = 0;
        // Probes 260 keys, beyond both the 100 entries written and the 250 reported, so entries
        // stored under later keys of the list would be counted too.
        for (int i = 0; i < 260; ++i) {
            Halvo_LanDeviceInfo info;
            if (dc->GetLanDeviceInfo(KeyOf(i).constData(), &info) == 1) {
                ++stored;
                EXPECT_EQ(FixedText::bytes(info.IP), "127.0.9." + QByteArray::number(i + 1));
            }
        }
        EXPECT_EQ(stored, c.stored);
        // Drops the search results with the data center. Otherwise the devices of the first case
        // would still be found in the second, which expects none.
        CDataCenter::UnInstance();
    }
}

} // namespace
