// The network search of the configure handle: how it divides room and time
// among the connectors, how it merges their answers, and the export against
// the simulated fleet, whose answers the data center keeps by device key.
#include "LoginTestSupport.h"

#include "connectors/CConfigureHandle.h"

#include <QStringList>

using namespace logintest;

namespace {

// Tests the search in the order its data flows: PlanSearch splits room and time into passes,
// MergeSearchResults reduces the collected answers to one per device, and the exported call does
// the whole job against a simulated fleet. The exported search fills the caller's array and also
// stores entries in the data center, from where Halvo_Client_GetLanDeviceInfo reads them by key.
// Such lookups therefore depend on a search made earlier in the same test. The first two tests
// need no library; the NetworkSearch tests start one in SetUp.
struct PlanCase
{
    const char *name;
    int capacity, timeoutMs, mode;
    // The passes in the order they are to run, each as vendor, capacity and timeout; the
    // comparison is by position, so order counts.
    std::vector<CConfigureHandle::SearchPass> expected;
};

TEST(SearchPlan, RoomAndTimeAreSharedByMode)
{
    // In mode 0 vendor 0 gets half of room and time and the two others a sixth each, rounded down:
    // 1024 gives 512 and 170, 5000 ms gives 2500 and 833. With room for 5 the sixth becomes 0, yet
    // those passes stay in the plan.
    const PlanCase cases[] = {
        {"all makers, 60 entries, 6 s", 60, 6000, 0, {{0, 30, 3000}, {3, 10, 1000}, {1, 10, 1000}}},
        {"all makers, the facade's 1024 entries, 5 s", 1024, 5000, 0, {{0, 512, 2500}, {3, 170, 833}, {1, 170, 833}}},
        {"maker only gets everything", 60, 6000, 1, {{0, 60, 6000}}},
        {"too little room for the others", 5, 600, 0, {{0, 2, 300}, {3, 0, 100}, {1, 0, 100}}},
    };
    for (const PlanCase &c : cases) {
        const auto plan = CConfigureHandle::PlanSearch(c.capacity, c.timeoutMs, c.mode);
        // Stops here on a different length, because the loop indexes both lists.
        ASSERT_EQ(plan.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].vendor, c.expected[i].vendor) << c.name << " pass " << i;
            EXPECT_EQ(plan[i].capacity, c.expected[i].capacity) << c.name << " pass " << i;
            EXPECT_EQ(plan[i].timeoutMs, c.expected[i].timeoutMs) << c.name << " pass " << i;
        }
    }
}

// Builds one answer as a connector would deliver it. Everything not set stays zero, and the host
// name serves as a label that shows which of several answers survived the merge.
Halvo_LanDeviceInfo Entry(int vendor, const char *ip, const char *serial, const char *mac, const char *host = "")
{
    Halvo_LanDeviceInfo e;
    std::memset(&e, 0, sizeof e);
    e.Vendor = vendor;
    FixedText::write(e.IP, QByteArray(ip));
    FixedText::write(e.SerialNo, QByteArray(serial));
    FixedText::write(e.MAC, QByteArray(mac));
    FixedText::write(e.HostName, QByteArray(host));
    return e;
}

// "key host" per kept result, in result order.
QStringList Described(const std::vector<CConfigureHandle::SearchResult> &results)
{
    // An entry without a key gives a text that starts with the space, as " ten" does below.
    QStringList out;
    for (const auto &r : results)
        out << QString::fromLatin1(r.key) + QLatin1Char(' ') + FixedText::read(r.entry.HostName);
    return out;
}

TEST(SearchMerge, OneResultPerDeviceOrderedByAddress)
{
    const char *macA = "00:12:41:00:00:0a";
    const char *macB = "00:12:41:00:00:0b";
    struct Case
    {
        const char *name;
        std::vector<Halvo_LanDeviceInfo> work;
        // Index in work of the first ONVIF answer; it equals the size of work when there is none.
        int onvifFirst;
        QStringList expected;
    };
    // The first case gives the two answers different serials and MACs, so only the shared address
    // can tie them together. In the sixth, "00:12" and an empty MAC both lead to the key "SN1_",
    // so the later answer replaces the earlier one. In the last, ".10" sorts before ".9" because
    // text is compared, and vendor 10 is keyed by serial and MAC like vendor 0 while vendor 8 gets
    // an empty key.
    const Case cases[] = {
        {"the maker's answer wins over the ONVIF copy at its address",
         {Entry(0, "127.0.6.1", "SN1", macA, "maker"), Entry(1, "127.0.6.1", "OV1", macB, "onvif")},
         1,
         {QString("SN1_%1 maker").arg(macA)}},
        {"an ONVIF device of its own stays, keyed by its serial twice",
         {Entry(0, "127.0.6.1", "SN1", macA, "maker"), Entry(1, "127.0.6.2", "OV2", macB, "onvif")},
         1,
         {QString("SN1_%1 maker").arg(macA), "OV2_OV2 onvif"}},
        {"of two maker answers with one MAC the later is kept",
         {Entry(0, "127.0.6.1", "SN1", macA, "first"), Entry(0, "127.0.6.3", "SN1", macA, "second")},
         2,
         {QString("SN1_%1 second").arg(macA)}},
        {"Dahua never replaces the maker's answer",
         {Entry(0, "127.0.6.1", "SN1", macA, "maker"), Entry(3, "127.0.6.5", macA, macA, "dahua")},
         2,
         {QString("SN1_%1 maker").arg(macA)}},
        {"a later ONVIF answer replaces a Dahua one of the same MAC",
         {Entry(3, "127.0.6.5", macA, macA, "dahua"), Entry(1, "127.0.6.6", "OV6", macA, "onvif")},
         1,
         {"OV6_OV6 onvif"}},
        {"without a whole MAC the serial is the key; without both the answer is dropped",
         {Entry(0, "127.0.6.1", "SN1", "00:12", "short mac"), Entry(0, "127.0.6.2", "SN1", "", "same serial"),
          Entry(0, "127.0.6.3", "", "", "nothing")},
         3,
         {"SN1_ same serial"}},
        {"addresses are ordered as text; other vendors get no key",
         {Entry(0, "127.0.6.9", "SN9", macA, "nine"), Entry(8, "127.0.6.10", "SN10", macB, "ten"),
          Entry(10, "127.0.6.11", "SN11", "00:12:41:00:00:0c", "eleven")},
         3,
         {" ten", "SN11_00:12:41:00:00:0c eleven", QString("SN9_%1 nine").arg(macA)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Described(CConfigureHandle::MergeSearchResults(c.work, c.onvifFirst)), c.expected) << c.name;
}

// Works on its own copy and changes only vendor and port. Address, serial and MAC stay those of
// SimDevice, so the tests can compute the expected keys from the address alone.
devsim::Device OtherMaker(devsim::Device d, int vendor)
{
    d.vendor = vendor;
    d.port = vendor == HalvoVendor_Onvif ? 8899 : 37777;
    return d;
}

class NetworkSearch : public LibraryFixture
{
protected:
    void SetUp() override
    {
        // Shares its address with a maker device but has another port, serial and MAC, so the
        // merge can recognise it by the address only.
        devsim::Device onvifTwin = OtherMaker(SimDevice("127.0.5.41"), HalvoVendor_Onvif);
        onvifTwin.serial = "TWIN";
        onvifTwin.mac = "00:12:41:99:99:99";
        // The maker's devices have an IPv6 address too: they answer the
        // IPv6 search (mode 1), the other makers' devices do not.
        const auto withIpv6 = [](devsim::Device d) {
            d.ipv6 = "::1";
            return d;
        };
        // The fleet is deliberately not in address order: sorted results then show that the search
        // did the sorting, and a small room shows which answers came first.
        StartLibrary({withIpv6(SimDevice("127.0.5.43")), withIpv6(SimDevice("127.0.5.41")),
                      withIpv6(SimDevice("127.0.5.42")), OtherMaker(SimDevice("127.0.5.44"), HalvoVendor_Dahua),
                      OtherMaker(SimDevice("127.0.5.45"), HalvoVendor_Onvif), onvifTwin});
    }
    // The key format of the maker's devices, serial and MAC joined by an underscore, without the
    // address.
    static QByteArray MakerKey(const char *address)
    {
        const devsim::Device d = SimDevice(address);
        return (d.serial + "_" + d.mac).toLatin1();
    }
    // Reads only the first count entries, since the array is larger than the number of devices
    // found.
    static QStringList Addresses(const std::vector<Halvo_LanDeviceInfo> &found, int count)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << FixedText::read(found[size_t(i)].IP);
        return out;
    }
};

TEST_F(NetworkSearch, ExportFindsTheFleetAndKeepsEveryAnswer)
{
    struct Case
    {
        const char *name;
        int capacity;
        int mode;
        QStringList expected;
    };
    // With room for two the search takes .43 and .41, the first maker devices of the fleet, and
    // sorts them afterwards, so .42 is missing. With room for six the shares are 6 / 2 = 3 and 6 /
    // 6 = 1, so the single ONVIF place goes to .45, which precedes the twin in the fleet.
    const Case cases[] = {
        {"all makers", 60, 0, {"127.0.5.41", "127.0.5.42", "127.0.5.43", "127.0.5.44", "127.0.5.45"}},
        {"maker only", 60, 1, {"127.0.5.41", "127.0.5.42", "127.0.5.43"}},
        {"maker only, room for two", 2, 1, {"127.0.5.41", "127.0.5.43"}},
        {"all makers, room for six: three for the maker, one each for the others",
         6,
         0,
         {"127.0.5.41", "127.0.5.42", "127.0.5.43", "127.0.5.44", "127.0.5.45"}},
    };
    for (const Case &c : cases) {
        // One slot more than the room the search is given: it must stay untouched.
        std::vector<Halvo_LanDeviceInfo> found(size_t(c.capacity) + 1);
        // The pattern marks the slots as unwritten; the check of the last slot below relies on it.
        std::memset(found.data(), 0x5a, found.size() * sizeof(Halvo_LanDeviceInfo));
        // Goes in as the room available and comes back as the number of entries found.
        int count = c.capacity;
        EXPECT_EQ(Halvo_Client_SearchDevice(found.data(), &count, 1, 300, c.mode), 0) << c.name;
        // Must hold before Addresses runs, which would otherwise index past the vector.
        ASSERT_LE(count, c.capacity) << c.name;
        EXPECT_EQ(Addresses(found, count), c.expected) << c.name;
        EXPECT_EQ(static_cast<unsigned char>(found.back().IP[0]), 0x5a) << c.name << ": written past the room";
        EXPECT_TRUE(CConfigureHandle::Instance()->IsSearchIdle()) << c.name;
    }

    // Each vendor has its own key form: serial and MAC for the maker, the MAC twice for Dahua, the
    // serial twice for ONVIF.
    const struct
    {
        QByteArray key;
        const char *ip;
        int vendor;
    } stored[] = {
        {MakerKey("127.0.5.42"), "127.0.5.42", HalvoVendor_Korvel},
        {(SimDevice("127.0.5.44").mac + "_" + SimDevice("127.0.5.44").mac).toLatin1(), "127.0.5.44", HalvoVendor_Dahua},
        {(SimDevice("127.0.5.45").serial + "_" + SimDevice("127.0.5.45").serial).toLatin1(), "127.0.5.45",
         HalvoVendor_Onvif},
    };
    for (const auto &s : stored) {
        Halvo_LanDeviceInfo entry;
        ASSERT_EQ(Halvo_Client_GetLanDeviceInfo(s.key.constData(), &entry), 1) << s.key.constData();
        EXPECT_EQ(FixedText::read(entry.IP), QString(s.ip)) << s.key.constData();
        EXPECT_EQ(entry.Vendor, s.vendor) << s.key.constData();
    }
    Halvo_LanDeviceInfo twin;
    EXPECT_EQ(Halvo_Client_GetLanDeviceInfo("TWIN_TWIN", &twin), 0) << "the ONVIF copy of a maker device is dropped";
}

TEST_F(NetworkSearch, KnownDevicesAreLeftOutUnlessAskedForButStillRefreshed)
{
    std::vector<Halvo_LanDeviceInfo> found(16);
    int count = 16;
    // No device is known yet, so leaving out known ones still yields all three maker devices.
    Halvo_Client_SearchDevice(found.data(), &count, 0, 300, 1);
    ASSERT_EQ(count, 3);
    // Added by its key while the search knows it: the device takes the MAC,
    // so the key names it from now on.
    const QByteArray key = MakerKey("127.0.5.42");
    const int id = Halvo_Client_AddDeviceByID(key.constData(), "admin", "pw", HalvoVendor_Korvel, "known", 0);
    ASSERT_GT(id, 0);
    Halvo_DeviceInfo known;
    // Confirms that the key leads to the added device, which is what the search needs to recognise
    // it as known.
    ASSERT_EQ(Halvo_Client_GetDeviceByID(key.constData(), &known), 1);

    // The device moves; the next search sees it at its new address.
    devsim::Fleet::instance().update(devsim::Fleet::instance().findByAddress("127.0.5.42", 34567),
                                     [](devsim::Device &d) { d.address = "127.0.5.52"; });
    // The round that leaves the device out comes first, so the new address in the data center must
    // come from a search that did not return the device.
    const struct
    {
        const char *name;
        uint8_t includeKnown;
        QStringList expected;
    } cases[] = {
        {"known left out", 0, {"127.0.5.41", "127.0.5.43"}},
        {"known included", 1, {"127.0.5.41", "127.0.5.43", "127.0.5.52"}},
    };
    for (const auto &c : cases) {
        // The previous search has overwritten count with its result, so the room has to be set
        // again.
        count = 16;
        Halvo_Client_SearchDevice(found.data(), &count, c.includeKnown, 300, 1);
        EXPECT_EQ(Addresses(found, count), c.expected) << c.name;
        Halvo_LanDeviceInfo entry;
        // The key made before the move still fits, because serial and MAC did not change with the
        // address.
        ASSERT_EQ(Halvo_Client_GetLanDeviceInfo(key.constData(), &entry), 1) << c.name;
        EXPECT_EQ(FixedText::read(entry.IP), QString("127.0.5.52")) << c.name << ": the stored entry is refreshed";
    }
}

TEST_F(NetworkSearch, NullArgumentsSearchNothing)
{
    Halvo_LanDeviceInfo one;
    int count = 1;
    // A null argument gives the same return value as a completed search, so the untouched count
    // and the empty data center are what show that nothing ran.
    EXPECT_EQ(Halvo_Client_SearchDevice(nullptr, &count, 1, 300, 0), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Halvo_Client_SearchDevice(&one, nullptr, 1, 300, 0), 0);
    Halvo_LanDeviceInfo entry;
    EXPECT_EQ(Halvo_Client_GetLanDeviceInfo(MakerKey("127.0.5.41").constData(), &entry), 0) << "nothing was searched";
}

} // namespace
