// The Dahua, Hikvision and ONVIF connectors against the simulated fleet,
// through ISocketInterFace.
#include "DevSimClip.h"
#include "DhNetSdk.h"
#include "Dhplay.h"
#include "FixedText.h"
#include "HCPardix.h"
#include "OnvifClient.h"
#include "PlayCtrl.h"
#include "PlayerTestSupport.h"
#include "VendorTestFleet.h"
#include "connectors/COnvifConnect.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QThread>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

using namespace vendortest;
using namespace std::chrono_literals;

namespace {

// Shared fixture: each test starts on a newly installed fleet and leaves the ONVIF and Dahua
// connectors released. The Hikvision connector outlives a release, so what a test leaves in it,
// such as a login or a callback, is still there for the next test in the process.
class VendorConnectorTest : public ::testing::Test
{
protected:
    void SetUp() override { installFleet(); }
    // Hikvision is left out because releasing it does not replace the connector, as the first test
    // below shows.
    void TearDown() override
    {
        ReleaseSocketInterFace(0, Onvif);
        ReleaseSocketInterFace(0, Dahua);
    }
    // EXPECT is used because gtest's ASSERT macros work only in functions returning void. After a
    // failure the null pointer still goes back to the caller.
    static ISocketInterFace *connector(int vendor)
    {
        ISocketInterFace *c = GetSocketInterFace(0, vendor);
        EXPECT_NE(c, nullptr) << "vendor " << vendor;
        return c;
    }
    // Any value other than Onvif and Hik is reported as Dahua, so a further vendor needs a branch
    // of its own here.
    static const char *nameOf(int vendor) { return vendor == Onvif ? "ONVIF" : vendor == Hik ? "Hikvision" : "Dahua"; }
};

// Keeps a count of the record callbacks and the arguments of the last one. The fields have no lock
// and are read as soon as the query returns, so this suits only an answer delivered on the calling
// thread.
struct RecordCalls
{
    int calls = 0;
    int key = 0;
    int count = 0;
    // The user pointer must be the RecordCalls itself. The item array is ignored, since the tests
    // look only at the key and the count.
    static void onRecords(int32_t key, RecordFileItem *, int32_t count, void *user)
    {
        auto *r = static_cast<RecordCalls *>(user);
        r->calls++;
        r->key = key;
        r->count = count;
    }
};

// Collects disconnect reports that may come from another thread while the test waits on the
// condition variable. The object must outlive its registration, so a test clears the callback
// before the object goes out of scope.
struct Disconnects
{
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<int, int>> calls;
    static void onDisconnect(int32_t zero, int32_t login, void *user)
    {
        auto *d = static_cast<Disconnects *>(user);
        {
            // The lock ends before the notification, so a woken waiter does not run straight into
            // a mutex that is still held.
            std::lock_guard<std::mutex> lk(d->m);
            d->calls.push_back({zero, login});
        }
        d->cv.notify_all();
    }
};

} // namespace

// Pointer equality is used to prove that a connector was kept, but not that one was renewed: the
// allocator may give the new object the old address. Renewal is judged by behaviour instead, with
// an empty play map and a login that works.
TEST_F(VendorConnectorTest, FactoryKeepsTheHikvisionConnectorAndRenewsTheOthers)
{
    ISocketInterFace *onvif = connector(Onvif), *hik = connector(Hik), *dahua = connector(Dahua);
    EXPECT_NE(onvif, hik);
    EXPECT_NE(hik, dahua);
    EXPECT_EQ(GetSocketInterFace(5, Dahua), dahua) << "the first argument is ignored";
    ReleaseSocketInterFace(0, Hik);
    EXPECT_EQ(GetSocketInterFace(0, Hik), hik) << "Hikvision's connector lives until the process ends";
    ReleaseSocketInterFace(0, Dahua);
    ReleaseSocketInterFace(0, Onvif);
    // A fresh connector starts with an empty play map and a working SDK.
    ISocketInterFace *fresh = connector(Dahua);
    PlayCallbackEntry e;
    // -1 is the answer for a play handle that is not in the map.
    EXPECT_EQ(fresh->GetPlayCallback(1, &e), -1);
    const int h = login(fresh, DahuaDvr);
    // The bound is 1 and not 0 because this connector treats handle 1 as a refused login.
    EXPECT_GT(h, 1);
    EXPECT_TRUE(fresh->DisconnectDevice(h));
}

// Every slot that a vendor does not offer answers its fixed value without
// reaching the device (a value of 999 marks a slot the vendor does offer).
TEST_F(VendorConnectorTest, OperationsNotOfferedAnswerTheirFixedValue)
{
    // The marker lies outside the fixed answers in the table, which run from -25 to 7, so it
    // cannot be confused with one of them.
    constexpr int Yes = 999;
    RecordCalls rec;
    // One row per slot. Slots that return bool are cast to int in their lambda so that every row
    // fits one signature and one comparison.
    struct Case
    {
        // Besides labelling failures, this text selects the extra callback check in the loop, so
        // the QueryRecordFile row and the comparison there must be renamed together.
        const char *slot;
        std::function<int(ISocketInterFace *)> call;
        int onvif, hik, dahua;
    };
    // These locals are arguments for the lambdas, many of which capture them by reference, so they
    // must stay alive as long as the table.
    char name[32] = {};
    uint8_t descriptor[PlaybackFileDescriptorSize] = {};
    Halvo_LanDeviceInfo lan[2] = {};
    int count = 2;
    LanAddressChange change;
    Halvo_DeviceInfo dev = deviceInfo("127.0.0.1", 1);
    RecordQuery q;
    // An arbitrary key that the ONVIF callback has to hand back, which ties the report to this
    // query.
    q.Key = 77;
    // The calls use handle 1 without any login, so the fixed answers cannot depend on a session.
    // For SetCallback, kinds 0 and 1 both answer 1, while the other kinds tried give their own
    // number back: 2 answers 2 and 7 answers 7.
    const Case cases[] = {
        {"1 ConnectDeviceEx", [&](ISocketInterFace *c) { return c->ConnectDeviceEx(dev, &dev); }, 0, 0, 0},
        {"7 GetDevConfig", [](ISocketInterFace *c) { return c->GetDevConfig(1, 0, 1, 0, nullptr, 0, nullptr, true); },
         -25, -25, -25},
        {"8 SetDevConfig", [](ISocketInterFace *c) { return c->SetDevConfig(1, 0, 1, 0, nullptr, 0, false); }, -25, -25,
         -25},
        {"11 PTZControl", [](ISocketInterFace *c) { return int(c->PTZControl(1, 0, 0, nullptr, 0, 0, 0)); }, Yes, 0,
         Yes},
        {"12 StartTalk", [](ISocketInterFace *c) { return c->StartTalk(1, nullptr, nullptr, nullptr); }, -25, -25, -25},
        {"13 StopTalk", [](ISocketInterFace *c) { return int(c->StopTalk(1, 0)); }, 0, 0, 0},
        {"14 SendTalkData", [](ISocketInterFace *c) { return c->SendTalkData(1, "x", 1); }, -25, -25, -25},
        {"15 QueryRecordFile",
         [&](ISocketInterFace *c) { return c->QueryRecordFile(q, &RecordCalls::onRecords, &rec); }, -25, -25, Yes},
        {"16 PlaybackByRecordFile",
         [&](ISocketInterFace *c) { return c->PlaybackByRecordFile(1, 0, descriptor, nullptr, nullptr, nullptr, 0); },
         -25, -25, Yes},
        {"17 DownLoadByTime",
         [&](ISocketInterFace *c) { return c->DownLoadByTime(1, 0, 0, 1, name, "/tmp", nullptr, 0, nullptr); }, -1, -1,
         -1},
        {"18 DownLoadByRecordFile",
         [&](ISocketInterFace *c) { return c->DownLoadByRecordFile(1, 0, descriptor, "/tmp/x", nullptr, nullptr); },
         -25, -25, Yes},
        {"19 PlaybackByTime",
         [](ISocketInterFace *c) { return c->PlaybackByTime(1, 0, 0, 1, nullptr, nullptr, nullptr); }, -25, -25, -25},
        {"20 PausePlayback", [](ISocketInterFace *c) { return int(c->PausePlayback(1, 0, 0, true)); }, 0, 0, Yes},
        {"21 StopPlayback", [](ISocketInterFace *c) { return int(c->StopPlayback(1, 0, 0)); }, 0, 0, Yes},
        {"22 StopDownload", [](ISocketInterFace *c) { return int(c->StopDownload(1, 0, 0)); }, 0, 0, Yes},
        {"23 SeekPlayback", [](ISocketInterFace *c) { return int(c->SeekPlayback(1, 5, 0, 0, 0)); }, 0, 0, Yes},
        {"24 SlowPlayback", [](ISocketInterFace *c) { return int(c->SlowPlayback(1, 0, 1)); }, 0, 0, 0},
        {"25 FastPlayback", [](ISocketInterFace *c) { return int(c->FastPlayback(1, 0, 1)); }, 0, 0, 0},
        {"26 SearchDevice", [&](ISocketInterFace *c) { return int(c->SearchDevice(lan, 2, &count, 100)); }, Yes, 0,
         Yes},
        {"27 SearchDeviceCallback",
         [&](ISocketInterFace *c) { return int(c->SearchDeviceCallback(lan, 2, &count, 100, 0)); }, 0, 0, 0},
        {"28 SyncDeviceTime", [](ISocketInterFace *c) { return int(c->SyncDeviceTime(1)); }, Yes, 0, Yes},
        {"29 ModifyIPWithoutLogin", [&](ISocketInterFace *c) { return c->ModifyIPWithoutLogin(&change); }, 0, -25, -25},
        {"30 SetAlarmSubscribe", [](ISocketInterFace *c) { return int(c->SetAlarmSubscribe(1, true)); }, Yes, 0, Yes},
        {"31 QueryDeviceLog", [](ISocketInterFace *c) { return c->QueryDeviceLog(1, nullptr, nullptr, 0, 0); }, -25,
         -25, -25},
        {"33 ClearDeviceLog", [](ISocketInterFace *c) { return int(c->ClearDeviceLog(1)); }, Yes, 1, 0},
        {"34 SetCallback kind 0", [](ISocketInterFace *c) { return c->SetCallback(0, nullptr, nullptr); }, 1, 1, 1},
        {"34 SetCallback kind 1", [](ISocketInterFace *c) { return c->SetCallback(1, nullptr, nullptr); }, 1, 1, 1},
        {"34 SetCallback kind 2", [](ISocketInterFace *c) { return c->SetCallback(2, nullptr, nullptr); }, 2, 2, 2},
        {"34 SetCallback kind 7", [](ISocketInterFace *c) { return c->SetCallback(7, nullptr, nullptr); }, 7, 7, 7},
    };
    for (int vendor : {Onvif, Hik, Dahua}) {
        ISocketInterFace *c = connector(vendor);
        for (const Case &cs : cases) {
            // Picks the column for the vendor under test. GetDevConfig, for example, expects -25
            // in all three, while ClearDeviceLog is skipped for ONVIF and expects 1 for Hikvision
            // and 0 for Dahua.
            const int expected = vendor == Onvif ? cs.onvif : vendor == Hik ? cs.hik : cs.dahua;
            if (expected == Yes)
                continue;
            // Cleared before each call so that a report from one row is not counted in the next.
            // The lambda holds a reference to this object, so it must be assigned to and not
            // replaced by another variable.
            rec = RecordCalls();
            EXPECT_EQ(cs.call(c), expected) << nameOf(vendor) << " slot " << cs.slot;
            if (std::string(cs.slot) == "15 QueryRecordFile") {
                // ONVIF reports once with count -25; Hikvision calls nobody.
                EXPECT_EQ(rec.calls, vendor == Onvif ? 1 : 0) << nameOf(vendor);
                if (vendor == Onvif) {
                    EXPECT_EQ(rec.key, 77);
                    EXPECT_EQ(rec.count, -25);
                }
            }
        }
    }
    // A slot that logged in on the quiet and stayed connected would show up here as an open
    // session.
    for (const auto &d : devsim::Fleet::instance().devices())
        EXPECT_EQ(devsim::Fleet::instance().sessions(d.id), 0) << "no device was reached: " << qPrintable(d.name);
}

// Each row makes one login and compares both the return value and the record. The vendors refuse
// differently: with a wrong password Dahua and ONVIF return -7 and store it, while Hikvision
// returns 0 and puts -7 only in the record.
TEST_F(VendorConnectorTest, LoginsFillTheDeviceRecordOrExplainTheRefusal)
{
    struct Case
    {
        const char *name;
        int vendor;
        const char *address;
        int port;
        const char *user;
        const char *password;
        int loginType;
        // Values other than 1 are compared exactly. For 1 the test asks only for a positive
        // handle, because handle numbers vary.
        int result; // 1: a login handle
        int status; // 99: the record is not touched
        // A count of -1 means the connector left the field as it was. For the device type, -1
        // means that the value is not compared at all.
        int deviceType, analog, digital, alarm;
        // Expected CloudID text. It is compared after refusals too, where it must be empty.
        const char *cloud;
    } cases[] = {
        {"Dahua DVR", Dahua, DahuaDvr.address, DahuaDvr.port, "admin", "pw", 0, 1, 1, 0, 4, 0, 3, ""},
        {"Dahua camera", Dahua, DahuaIpc.address, DahuaIpc.port, "admin", "pw", 0, 1, 1, 2, 1, 0, 3, ""},
        {"Dahua by host name", Dahua, "dvr.test", DahuaDvr.port, "admin", "pw", 0, 1, 1, 0, 4, 0, 3, ""},
        {"Dahua unresolvable name", Dahua, "nowhere.test", DahuaDvr.port, "admin", "pw", 0, 0, 99, -1, -1, -1, -1, ""},
        {"Dahua cloud serial", Dahua, DahuaDvr.address, DahuaDvr.port, "admin", "pw", 2, -25, 99, -1, -1, -1, -1, ""},
        {"Dahua wrong password", Dahua, DahuaDvr.address, DahuaDvr.port, "admin", "bad", 0, -7, -7, -1, -1, -1, -1, ""},
        {"Dahua unknown user", Dahua, DahuaDvr.address, DahuaDvr.port, "who", "pw", 0, -8, -8, -1, -1, -1, -1, ""},
        {"Dahua locked user", Dahua, DahuaDvr.address, DahuaDvr.port, "old", "x", 0, -27, -27, -1, -1, -1, -1, ""},
        {"Dahua nobody there", Dahua, "127.0.0.99", 37777, "admin", "pw", 0, -10, -10, -1, -1, -1, -1, ""},
        {"Hikvision NVR", Hik, HikNvr.address, HikNvr.port, "admin", "pw", 0, 1, 1, 1, 0, 4, 3, ""},
        {"Hikvision camera", Hik, HikIpc.address, HikIpc.port, "admin", "pw", 0, 1, 1, 2, 1, 0, 3, ""},
        {"Hikvision wrong password", Hik, HikNvr.address, HikNvr.port, "admin", "bad", 0, 0, -7, -1, -1, -1, -1, ""},
        {"Hikvision unknown user", Hik, HikNvr.address, HikNvr.port, "who", "pw", 0, 0, -8, -1, -1, -1, -1, ""},
        {"Hikvision offline", Hik, OffHik.address, OffHik.port, "admin", "pw", 0, 0, -5, -1, -1, -1, -1, ""},
        {"Hikvision unresolvable name", Hik, "nowhere.test", 8000, "admin", "pw", 0, 0, 99, -1, -1, -1, -1, ""},
        {"ONVIF camera", Onvif, OnvifCam.address, OnvifCam.port, "admin", "pw", 0, 1, 1, -1, 1, 0, 3,
         "urn:uuid:5a1e0000-0000-4000-8000-000000000090"},
        {"ONVIF recorder with a channel table", Onvif, OnvifNvr.address, OnvifNvr.port, "admin", "pw", 0, 1, 1, -1, 4,
         8, 3, "urn:uuid:5a1e0000-0000-4000-8000-000000000091"},
        {"ONVIF domain name passed as given", Onvif, "cam.test", 80, "admin", "pw", 6, 1, 1, -1, 1, 0, 3,
         "urn:uuid:5a1e0000-0000-4000-8000-0000000000"},
        {"ONVIF address login of a name", Onvif, "cam.test", 80, "admin", "pw", 0, 0, 99, -1, -1, -1, -1, ""},
        {"ONVIF offline", Onvif, OffOnvif.address, OffOnvif.port, "admin", "pw", 0, -3, -3, -1, -1, -1, -1, ""},
        {"ONVIF wrong password", Onvif, OnvifCam.address, OnvifCam.port, "admin", "bad", 0, -7, -7, -1, -1, -1, -1, ""},
        {"ONVIF locked user", Onvif, OnvifCam.address, OnvifCam.port, "old", "x", 0, -27, -27, -1, -1, -1, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ISocketInterFace *conn = connector(c.vendor);
        Halvo_DeviceInfo in = deviceInfo(c.address, c.port, c.user, c.password, c.loginType);
        // The request carries 1 while the output is preset to -1, so a refused login that merely
        // copied the request back would be noticed.
        in.AnalogChan = 1;
        Halvo_DeviceInfo out = in;
        // No row expects a connector to write 99, so finding it afterwards proves that the status
        // was left alone, as when a host name does not resolve.
        out.LoginResult = 99;
        out.DeviceType = out.DigitalChan = out.AlarmChan = -1;
        out.AnalogChan = -1;
        const int r = conn->ConnectDevice(in, &out);
        if (c.result == 1) {
            // ASSERT ends the test here, since the logout checks below would have no handle to
            // work with.
            ASSERT_GT(r, 0);
            if (c.vendor == Dahua) {
                EXPECT_GT(r, 1) << "Dahua's handle 1 is no login";
            }
        } else {
            EXPECT_EQ(r, c.result);
        }
        EXPECT_EQ(out.LoginResult, c.status);
        // The successful ONVIF rows carry -1 here, as do the refusals, so their device type stays
        // unchecked.
        if (c.deviceType != -1) {
            EXPECT_EQ(out.DeviceType, c.deviceType);
        }
        EXPECT_EQ(out.AnalogChan, c.analog);
        EXPECT_EQ(out.DigitalChan, c.digital);
        EXPECT_EQ(out.AlarmChan, c.alarm);
        EXPECT_EQ(FixedText::read(out.CloudID), QString(c.cloud));
        // Logging out in every successful row keeps the sessions from adding up and makes the zero
        // count after the loop meaningful.
        if (r > 0) {
            EXPECT_TRUE(conn->DisconnectDevice(r));
            EXPECT_FALSE(conn->DisconnectDevice(r)) << "a second logout finds no session";
        }
    }
    // After all the rows no device may hold a session, which also covers refused logins that
    // opened one and failed to close it.
    for (const auto &d : devsim::Fleet::instance().devices())
        EXPECT_EQ(devsim::Fleet::instance().sessions(d.id), 0) << qPrintable(d.name);
}

// The recorder reports which table entry holds its channel counts. Indexes 0 and 31 are accepted
// and 32 is not, so the room is 32 entries. An index outside it leaves the counts unwritten but
// does not fail the login.
TEST_F(VendorConnectorTest, OnvifChannelTableIsReadOnlyInsideItsRoom)
{
    struct Case
    {
        const char *name;
        int index;
        int analog, digital; // -1: not written
    } cases[] = {
        {"first entry", 0, 4, 8},       {"last entry", 31, 4, 8},
        {"past the table", 32, -1, -1}, {"far past the table", 100000, -1, -1},
        {"negative", -1, -1, -1},
    };
    ISocketInterFace *c = connector(Onvif);
    const int id = deviceId(OnvifNvr);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The simulated device's answer becomes the four raw bytes of the index, in the byte order
        // of the machine running the test.
        devsim::Fleet::instance().update(id, [&](devsim::Device &d) {
            d.configs[qMakePair(int(ONVIF_READ_PROFILE_INDEX), -1)] =
                QByteArray(reinterpret_cast<const char *>(&k.index), 4);
        });
        Halvo_DeviceInfo in = deviceInfo(OnvifNvr.address, OnvifNvr.port);
        Halvo_DeviceInfo out = in;
        // The output starts as a copy of the input, so the counts need a value of their own to
        // show whether the connector wrote them.
        out.AnalogChan = out.DigitalChan = -1;
        const int h = c->ConnectDevice(in, &out);
        ASSERT_GT(h, 0);
        EXPECT_EQ(out.AnalogChan, k.analog);
        EXPECT_EQ(out.DigitalChan, k.digital);
        c->DisconnectDevice(h);
    }
}

// The recorder's counts are six words each; a device's words are clamped
// before they are added, so a hostile answer cannot overflow the sums.
TEST_F(VendorConnectorTest, OnvifChannelCountsAreClampedBeforeTheyAreAdded)
{
    constexpr int Max = std::numeric_limits<int32_t>::max();
    struct Case
    {
        const char *name;
        int32_t digitalWord, analogWord; // each of the six words of a count
        int analog, digital;
    } cases[] = {
        {"six words each", 2, 3, 18, 12},
        {"words at the integer limit", Max, Max, 6 * 256, 6 * 256},
        {"negative words", -5, std::numeric_limits<int32_t>::min(), 0, 0},
    };
    ISocketInterFace *c = connector(Onvif);
    const int id = deviceId(OnvifNvr);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray entry(ONVIF_PROFILE_SIZE, '\0');
        // The digital words fill bytes 0 to 23 of the entry. The analog words start at word 38, so
        // they fill bytes 152 to 175.
        for (size_t w = 0; w < 6; ++w) {
            RecordField::setInt32(entry.data(), size_t(entry.size()), 4 * w, k.digitalWord);
            RecordField::setInt32(entry.data(), size_t(entry.size()), 4 * (38 + w), k.analogWord);
        }
        devsim::Fleet::instance().update(id, [&](devsim::Device &d) {
            // With the index answer removed, the login has to find the counts in the single entry
            // given here, as the expected sums show.
            d.configs.remove(qMakePair(int(ONVIF_READ_PROFILE_INDEX), -1));
            d.configs[qMakePair(int(ONVIF_READ_PROFILES), -1)] = entry;
        });
        Halvo_DeviceInfo in = deviceInfo(OnvifNvr.address, OnvifNvr.port);
        Halvo_DeviceInfo out = in;
        const int h = c->ConnectDevice(in, &out);
        ASSERT_GT(h, 0);
        EXPECT_EQ(out.AnalogChan, k.analog);
        EXPECT_EQ(out.DigitalChan, k.digital);
        c->DisconnectDevice(h);
    }
}

// Streams 0 and 1 map to the main and sub play types. The unlisted number 7 is not refused: it
// falls back to the default type, which delivers the main clip.
TEST_F(VendorConnectorTest, DahuaPlayTypeFollowsTheStream)
{
    struct Case
    {
        int stream;
        int playType;
        int clip; // the clip that arrives: 0 main, 1 sub
    } cases[] = {{0, DHNET_PLAY_MAIN, 0}, {1, DHNET_PLAY_SUB, 1}, {7, DHNET_PLAY_DEFAULT, 0}};
    ISocketInterFace *c = connector(Dahua);
    const int h = login(c, DahuaDvr);
    ASSERT_GT(h, 1);
    for (const Case &k : cases) {
        SCOPED_TRACE("stream " + std::to_string(k.stream));
        Capture cap;
        const int play = c->ConnectChanel(h, 2, k.stream, 0, &Capture::onData, &cap);
        ASSERT_GT(play, 0);
        // The SDK is asked directly, because the connector's return value does not tell which play
        // type was requested.
        EXPECT_EQ(DhNet_PlayTypeOf(play), k.playType);
        ASSERT_TRUE(cap.waitCount(1));
        const auto clip = devsim::Clip::load(devsim::clipPath(false, k.clip), false);
        ASSERT_TRUE(clip);
        // Frames sent before the data callback was set are gone; the first one
        // that arrives is still a frame of the stream's clip.
        const QByteArray first = cap.take()[0].data;
        bool ofClip = false;
        // The frame may be any one of the clip, so the scan compares length and bytes with each in
        // turn and stops at the first match.
        for (size_t i = 0; i < clip->frames().size() && !ofClip; ++i)
            ofClip = first == QByteArray(clip->frameData(i), clip->frames()[i].length);
        EXPECT_TRUE(ofClip) << "a frame of the " << (k.clip ? "sub" : "main") << " stream's clip";
        EXPECT_TRUE(c->DisconnectChanel(play, 0, 0));
    }
    // The channel number starts at 0, so 4 is the first one out of range. No user object is needed
    // because no data should arrive.
    EXPECT_EQ(c->ConnectChanel(h, 4, 0, 0, &Capture::onData, nullptr), 0) << "the DVR has channels 0-3";
    c->DisconnectDevice(h);
}

// The SDK is made to hand out 1 as its next login handle, and the connector must turn that into a
// failure in both the return value and the record.
TEST_F(VendorConnectorTest, DahuaLoginHandleOneIsARefusal)
{
    ISocketInterFace *c = connector(Dahua);
    DhNet_SetNextLoginHandle(1);
    Halvo_DeviceInfo d = deviceInfo(DahuaDvr.address, DahuaDvr.port);
    d.LoginResult = 99;
    // The same record serves as input and output, so the connector has to cope with the two being
    // one object.
    EXPECT_LE(c->ConnectDevice(d, &d), 0);
    EXPECT_LE(d.LoginResult, 0) << "never reported as logged in";
    // The caller received no handle to log out with, so the SDK is told directly to drop login 1.
    DhNet_Logout(1);
}

// The SDK counts its handles from 0, while a refused Hikvision login answers 0. Adding one keeps
// the first real login apart from a refusal: SDK handle 0 reaches the client as 1, and a logout of
// 1 goes back to the SDK as 0.
TEST_F(VendorConnectorTest, HikvisionHandlesAreTheSdksPlusOne)
{
    ISocketInterFace *c = connector(Hik);
    // The connector survives from test to test, so earlier logins may have used up the low
    // numbers. Restarting the SDK makes the exact handle below predictable.
    NET_DVR_Cleanup(); // as after start-up: the SDK's first handle is 0
    NET_DVR_Init();
    const int id = deviceId(HikNvr);
    const int h = login(c, HikNvr);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(devsim::Fleet::instance().sessions(id), 1);
    Capture cap;
    const int play = c->ConnectChanel(h, 0, 1, 0, &Capture::onData, &cap);
    // A play handle above 1 also cannot be mistaken for the login handle, which is 1 here.
    ASSERT_GT(play, 1) << "client channel 0 is the SDK's channel 1";
    ASSERT_TRUE(cap.waitCount(3));
    EXPECT_EQ(cap.take()[0].handle, play) << "data carries the client's handle";
    // A refused channel answers -1 for this vendor, where the Dahua connector answers 0.
    EXPECT_EQ(c->ConnectChanel(h, 4, 0, 0, &Capture::onData, &cap), -1) << "the NVR has channels 0-3";
    EXPECT_TRUE(c->DisconnectChanel(play, 0, 0));
    EXPECT_TRUE(c->DisconnectDevice(1)) << "logs out the SDK's handle 0";
    EXPECT_EQ(devsim::Fleet::instance().sessions(id), 0);
}

// Follows one play handle from opening to closing for each vendor: it enters the play map, data
// arrives under that handle, and after the close the map entry is gone, the data has stopped and a
// second close fails.
TEST_F(VendorConnectorTest, LiveStreamsArriveInEachVendorsFraming)
{
    for (int vendor : {Onvif, Hik, Dahua}) {
        SCOPED_TRACE(nameOf(vendor));
        ISocketInterFace *c = connector(vendor);
        const int h = login(c, firstOf(vendor));
        ASSERT_GT(h, 0);
        Capture cap;
        const int play = c->ConnectChanel(h, 0, 1, 0, &Capture::onData, &cap);
        ASSERT_GT(play, 0);
        PlayCallbackEntry e;
        ASSERT_EQ(c->GetPlayCallback(play, &e), 0) << "the play handle is in the map";
        EXPECT_EQ(e.User, &cap);
        // Eight chunks leave room for those that are not video. Hikvision spends the first on its
        // header and ONVIF mixes in sound, which is why only four video units are demanded below.
        ASSERT_TRUE(cap.waitCount(8));
        const auto chunks = cap.take();
        size_t first = 0;
        if (vendor == Hik) {
            // The stream header first, then the frames.
            EXPECT_EQ(chunks[0].type, NET_DVR_SYSHEAD);
            EXPECT_EQ(chunks[0].data.size(), 40);
            EXPECT_TRUE(chunks[0].data.startsWith("IMKH"));
            first = 1;
        }
        int video = 0;
        for (size_t i = first; i < chunks.size(); ++i) {
            const auto &ch = chunks[i];
            EXPECT_EQ(ch.handle, play);
            // For ONVIF a type of 0 marks sound, and such data has no start code to check.
            if (vendor == Onvif && ch.type == 0)
                continue; // sound
            ++video;
            // The ONVIF type carries the frame rate times 10000, so 25 frames a second arrive as
            // 250000.
            EXPECT_EQ(ch.type, vendor == Hik ? NET_DVR_STREAMDATA : vendor == Onvif ? 250000 : DHNET_DATA_PLAIN);
            // The lengths are given because QByteArray would otherwise stop at the first zero byte
            // and compare with an empty prefix, which matches anything.
            EXPECT_TRUE(ch.data.startsWith(QByteArray("\0\0\0\1", 4)) || ch.data.startsWith(QByteArray("\0\0\1", 3)))
                << "frame " << i << " is a plain elementary-stream unit";
        }
        EXPECT_GE(video, 4);
        EXPECT_TRUE(c->DisconnectChanel(play, 0, 0));
        EXPECT_EQ(c->GetPlayCallback(play, &e), -1);
        // Counted after the close has returned, so data delivered while it was closing does not
        // fail the check.
        const size_t after = cap.count();
        // At 25 frames a second a frame takes 40 ms, so a stream still running would deliver about
        // three in this time.
        std::this_thread::sleep_for(120ms);
        EXPECT_EQ(cap.count(), after) << "nothing arrives for a closed play handle";
        EXPECT_FALSE(c->DisconnectChanel(play, 0, 0));
        EXPECT_TRUE(c->DisconnectDevice(h));
    }
}

// The type is rate * 10000 / base in whole numbers: 30000 * 10000 / 1001 is 299700.29..., which
// gives 299700. A base of 0 gives 0 and is not divided by, and sound gives 0 whatever its rate.
TEST_F(VendorConnectorTest, OnvifFrameInformationGivesTheDataType)
{
    struct Case
    {
        const char *name;
        int kind, rate, base, expected;
    } cases[] = {
        {"25 fps video", 1, 25, 1, 250000},
        {"30000/1001 video", 1, 30000, 1001, 299700},
        {"no rate base", 1, 25, 0, 0},
        {"sound", 2, 25, 1, 0},
    };
    for (const Case &c : cases) {
        // Zeroed for each row, so bytes other than the three fields set below cannot influence the
        // result.
        uint8_t info[ONVIF_FRAME_INFO_SIZE] = {};
        RecordField::setInt32(info, sizeof info, 0, c.kind);
        RecordField::setInt32(info, sizeof info, 48, c.rate);
        RecordField::setInt32(info, sizeof info, 52, c.base);
        EXPECT_EQ(COnvifConnect::FrameDataType(info), c.expected) << c.name;
    }
}

// The request needs a running stream, so each row opens the stream first and asks for a key frame
// on the same channel and stream number.
TEST_F(VendorConnectorTest, KeyFrameOnRequestOfThePlayedStream)
{
    struct Case
    {
        int vendor;
        int stream;
    } cases[] = {{Onvif, 0}, {Onvif, 1}, {Hik, 0}, {Hik, 1}, {Dahua, 0}, {Dahua, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(nameOf(k.vendor)) + " stream " + std::to_string(k.stream));
        ISocketInterFace *c = connector(k.vendor);
        const int h = login(c, firstOf(k.vendor));
        ASSERT_GT(h, 0);
        Capture cap;
        const int play = c->ConnectChanel(h, 0, k.stream, 0, &Capture::onData, &cap);
        ASSERT_GT(play, 0);
        // Past the clip's first key frame: the next one is 24 frames away.
        ASSERT_TRUE(cap.waitCount(6));
        // Marks where to start looking. With 6 chunks received, chunks 6 to 13 are searched, well
        // before the clip's own next key frame, so a key frame found there comes from the request.
        const size_t asked = cap.count();
        EXPECT_EQ(c->MakeKeyFrame(h, 0, k.stream), 1);
        ASSERT_TRUE(cap.waitCount(asked + 8));
        const auto chunks = cap.take();
        bool key = false;
        // Only chunks from the mark on are examined. The clip opens with a key frame, which would
        // otherwise satisfy the check without any request.
        for (size_t i = asked; i < asked + 8; ++i)
            key = key || hasKeyUnit(chunks[i].data);
        EXPECT_TRUE(key) << "a key frame follows the request within a few frames";
        c->DisconnectChanel(play, 0, 0);
        c->DisconnectDevice(h);
    }
}

// Sends each client command through the connector and compares it with the words the SDK last
// received. Numbers and parameter positions differ by vendor, so each has its own table.
TEST_F(VendorConnectorTest, PtzReachesTheVendorsCommands)
{
    // Parameters are shifted or cut down on the way. Command 4 with 6 arrives as command 32 with 6
    // in both p1 and p2; in command 8 the second parameter 0x1234 is cut to its low byte, 0x34; in
    // command 13 a stop value of 0x101 becomes 1. Commands 14 and 60 pass through as extended
    // commands with their parameters dropped.
    struct DahuaCase
    {
        int command;
        PtzParams params;
        int32_t expected[7]; // kind (1 basic, 2 extended), channel, command, p1, p2, p3, stop
    } dahua[] = {
        {0, {5, 0, 0, 1}, {1, 1, 0, 0, 5, 0, 1}},         {3, {7, 0, 0, 0}, {1, 1, 3, 0, 7, 0, 0}},
        {4, {6, 0, 0, 0}, {1, 1, 32, 6, 6, 0, 0}},        {5, {6, 0, 0, 0}, {1, 1, 34, 6, 6, 0, 0}},
        {6, {6, 0, 0, 0}, {1, 1, 33, 6, 6, 0, 0}},        {7, {6, 0, 0, 0}, {1, 1, 35, 6, 6, 0, 0}},
        {8, {0, 0x1234, 0, 0}, {1, 1, 5, 0, 0x34, 0, 0}}, {9, {0, 3, 0, 0}, {1, 1, 4, 0, 3, 0, 0}},
        {13, {0, 3, 0, 0x101}, {1, 1, 9, 0, 3, 0, 1}},    {17, {4, 0, 0, 0}, {2, 1, 11, 0, 4, 0, 0}},
        {19, {4, 0, 0, 0}, {2, 1, 10, 0, 4, 0, 0}},       {26, {1, 2, 3, 0}, {2, 1, 36, 1, 2, 3, 0}},
        {27, {1, 2, 3, 0}, {2, 1, 37, 1, 2, 3, 0}},       {28, {9, 0, 0, 0}, {2, 1, 13, 9, 0, 76, 0}},
        {29, {9, 0, 0, 0}, {2, 1, 13, 9, 0, 96, 0}},      {30, {9, 5, 0, 0}, {2, 1, 38, 9, 0, 0, 0}},
        {14, {9, 5, 5, 1}, {2, 1, 14, 0, 0, 0, 0}},       {60, {9, 5, 5, 1}, {2, 1, 60, 0, 0, 0, 0}},
    };
    ISocketInterFace *dh = connector(Dahua);
    const int dl = login(dh, DahuaDvr);
    ASSERT_GT(dl, 0);
    for (const auto &c : dahua) {
        ASSERT_TRUE(dh->PTZControl(dl, c.command, 1, &c.params, 0, 0, 0)) << "Dahua command " << c.command;
        int32_t got[7];
        // The SDK keeps the last command only, so it must be read after each call and before the
        // next one is sent.
        ASSERT_EQ(DhNet_LastPtz(got), 1);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << "Dahua command " << c.command << " word " << i;
    }
    EXPECT_FALSE(dh->PTZControl(dl, 0, 9, &dahua[0].params, 0, 0, 0)) << "no channel 9";

    // Most numbers listed move down by one, such as 15 to 14, but 8 and 9 change places, 30
    // becomes 27, and 0, 12, 28, 29 and 40 stay as they are.
    struct OnvifCase
    {
        int command, expected;
    } onvif[] = {{8, 9},   {9, 8},   {12, 12}, {15, 14}, {16, 15}, {17, 16}, {18, 17}, {19, 18},
                 {26, 25}, {27, 26}, {28, 28}, {29, 29}, {30, 27}, {35, 34}, {0, 0},   {40, 40}};
    ISocketInterFace *on = connector(Onvif);
    const int ol = login(on, OnvifCam);
    ASSERT_GT(ol, 0);
    for (const auto &c : onvif) {
        // The stop value 0x201 shows that its low byte alone is kept, so 1 is expected below.
        const PtzParams p{3, 4, 5, 0x201};
        ASSERT_TRUE(on->PTZControl(ol, c.command, 0, &p, 0, 0, 0)) << "ONVIF command " << c.command;
        int32_t got[5];
        ASSERT_EQ(Onvif_LastPtz(got), 1);
        // The order is channel, command, first and second parameter, stop. The third parameter, 5,
        // is not among these words.
        const int32_t expected[5] = {0, c.expected, 3, 4, 1};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(got[i], expected[i]) << "ONVIF command " << c.command << " word " << i;
    }
    EXPECT_FALSE(on->PTZControl(ol + 100, 0, 0, nullptr, 0, 0, 0)) << "no such login";

    ISocketInterFace *hik = connector(Hik);
    // A real login is made so that the refusal cannot be put down to an unknown handle.
    const int hl = login(hik, HikNvr);
    const PtzParams p{3, 0, 0, 0};
    EXPECT_FALSE(hik->PTZControl(hl, 0, 0, &p, 0, 0, 0)) << "Hikvision has no PTZ here";
    hik->DisconnectDevice(hl);
    dh->DisconnectDevice(dl);
    on->DisconnectDevice(ol);
}

// Restarts each vendor's device and checks that it goes down and returns. ONVIF and Dahua must
// also report the lost login through the callback; for Hikvision the test waits a short while to
// confirm that no report comes.
TEST_F(VendorConnectorTest, RebootDisconnectsWhereTheSdkTellsOfIt)
{
    for (int vendor : {Onvif, Hik, Dahua}) {
        SCOPED_TRACE(nameOf(vendor));
        ISocketInterFace *c = connector(vendor);
        Disconnects d;
        // Kind 1 is the disconnect callback. It is set before the login so that a report cannot
        // come too early to be caught. The slot takes an untyped pointer, so the compiler does not
        // check the function's signature.
        ASSERT_EQ(c->SetCallback(1, reinterpret_cast<void *>(&Disconnects::onDisconnect), &d), 1);
        const int h = login(c, firstOf(vendor));
        ASSERT_GT(h, 0);
        const int id = deviceId(firstOf(vendor));
        EXPECT_TRUE(c->RebootDevice(h));
        EXPECT_FALSE(devsim::Fleet::instance().online(id)) << "the device is down while it restarts";
        {
            // The lock is confined to this block. Held through the restart wait below, it would
            // stall a callback that still had something to report.
            std::unique_lock<std::mutex> lk(d.m);
            if (vendor == Hik) {
                // No SDK callback is registered that would report it.
                EXPECT_FALSE(d.cv.wait_for(lk, 150ms, [&] { return !d.calls.empty(); }));
            } else {
                ASSERT_TRUE(d.cv.wait_for(lk, 2s, [&] { return !d.calls.empty(); }));
                // The callback passes 0 first and then the client's login handle, the same number
                // that the login returned.
                EXPECT_EQ(d.calls[0], std::make_pair(0, h));
            }
        }
        // Polls for at most 200 * 10 ms, about two seconds, and leaves as soon as the device is
        // back.
        for (int i = 0; i < 200 && !devsim::Fleet::instance().online(id); ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(devsim::Fleet::instance().online(id)) << "the device comes back";
        EXPECT_FALSE(c->RebootDevice(h + 1000)) << "no such login";
        // The callback refers to a local of this loop pass, so it must be cleared before that
        // object is destroyed. This matters most for Hikvision, whose connector lives on after the
        // test.
        c->SetCallback(1, nullptr, nullptr);
        c->DisconnectDevice(h);
    }
}

// A device's clock offset must fall within two seconds after a sync. Dahua is set in local time
// and ONVIF in UTC, while the Hikvision connector refuses and leaves the clock alone.
TEST_F(VendorConnectorTest, ClockIsSetInEachVendorsTime)
{
    auto &fleet = devsim::Fleet::instance();
    // Reads the offset from a fresh copy of the device, so each call sees what the connector has
    // just changed.
    auto offsetOf = [&](int id) {
        devsim::Device d;
        fleet.device(id, &d);
        return d.clockOffset;
    };
    // Local time differs from UTC here, so a clock set in the wrong one is off
    // by hours.
    qputenv("TZ", "Asia/Kolkata");
    // The C library has to be told to read TZ again. India is 5.5 hours ahead of UTC, so a mix-up
    // of the two gives an error of 19800 seconds against an allowance of 2.
    tzset();
    const int dahuaId = deviceId(DahuaDvr);
    // Set before the login, because here the login itself is expected to put the clock right.
    fleet.update(dahuaId, [](devsim::Device &d) { d.clockOffset = 7200; });
    ISocketInterFace *dh = connector(Dahua);
    const int dl = login(dh, DahuaDvr);
    ASSERT_GT(dl, 0);
    EXPECT_LE(std::abs(offsetOf(dahuaId)), 2) << "a Dahua login sets the device to the PC's local time";
    // Moved off again after the login, so this time the correction can come only from
    // SyncDeviceTime.
    fleet.update(dahuaId, [](devsim::Device &d) { d.clockOffset = -5000; });
    EXPECT_TRUE(dh->SyncDeviceTime(dl));
    EXPECT_LE(std::abs(offsetOf(dahuaId)), 2);

    const int onvifId = deviceId(OnvifCam);
    ISocketInterFace *on = connector(Onvif);
    const int ol = login(on, OnvifCam);
    fleet.update(onvifId, [](devsim::Device &d) { d.clockOffset = 3600; });
    EXPECT_TRUE(on->SyncDeviceTime(ol));
    EXPECT_LE(std::abs(offsetOf(onvifId)), 2) << "the ONVIF clock is set in UTC";

    const int hikId = deviceId(HikNvr);
    // Set before the login so that the unchanged 3600 speaks for the login as well as for the
    // refused sync.
    fleet.update(hikId, [](devsim::Device &d) { d.clockOffset = 3600; });
    ISocketInterFace *hik = connector(Hik);
    const int hl = login(hik, HikNvr);
    EXPECT_FALSE(hik->SyncDeviceTime(hl));
    EXPECT_EQ(offsetOf(hikId), 3600);
    EXPECT_FALSE(dh->SyncDeviceTime(dl + 1000)) << "no such login";
    hik->DisconnectDevice(hl);
    on->DisconnectDevice(ol);
    dh->DisconnectDevice(dl);
    // The time zone belongs to the whole process, so tests that run later would otherwise inherit
    // the Indian one.
    qputenv("TZ", "UTC");
    tzset();
}

// The number of records is bounded by both the array size and the incoming count, whichever is
// smaller. The count is then overwritten with the number found.
TEST_F(VendorConnectorTest, SearchFindsEachVendorsDevicesWithinTheRoomGiven)
{
    ISocketInterFace *dh = connector(Dahua);
    Halvo_LanDeviceInfo lan[8];
    // A recognisable fill byte: a record the search did not write still begins with 0x5A.
    std::memset(lan, 0x5A, sizeof lan);
    int count = 8;
    ASSERT_TRUE(dh->SearchDevice(lan, 8, &count, 200));
    ASSERT_EQ(count, 2) << "the answer whose IP text is too short is skipped";
    EXPECT_STREQ(lan[0].IP, DahuaDvr.address);
    EXPECT_EQ(lan[0].Vendor, 3);
    EXPECT_EQ(lan[0].Extra, 0);
    EXPECT_EQ(lan[0].TcpPort, DahuaDvr.port);
    EXPECT_STREQ(lan[0].MAC, "00:12:41:00:01:94");
    EXPECT_STREQ(lan[0].SerialNo, "00:12:41:00:01:94") << "the MAC stands in for the serial";
    EXPECT_STREQ(lan[0].Mask, "255.0.0.0");
    EXPECT_STREQ(lan[0].Gateway, "127.0.0.1");
    EXPECT_STREQ(lan[1].IP, DahuaIpc.address);
    EXPECT_EQ(uint8_t(reinterpret_cast<uint8_t *>(&lan[2])[0]), 0x5A) << "no record past those found";
    // The previous call left 2 in the count, so it must be set again. Here the array has room for
    // 8 records and the count alone limits the answer to 1.
    count = 1;
    std::memset(lan, 0x5A, sizeof lan);
    ASSERT_TRUE(dh->SearchDevice(lan, 8, &count, 200));
    EXPECT_EQ(count, 1) << "never more records than the count given";
    EXPECT_EQ(uint8_t(reinterpret_cast<uint8_t *>(&lan[1])[0]), 0x5A);

    ISocketInterFace *on = connector(Onvif);
    std::memset(lan, 0x5A, sizeof lan);
    count = 100; // more than the array: the array bounds the answer
    ASSERT_TRUE(on->SearchDevice(lan, 2, &count, 200));
    ASSERT_EQ(count, 2);
    // The array really holds eight records, so a write past the two announced would land in memory
    // the test owns and can inspect.
    EXPECT_EQ(uint8_t(reinterpret_cast<uint8_t *>(&lan[2])[0]), 0x5A) << "nothing written past the array";
    EXPECT_STREQ(lan[0].IP, OnvifCam.address);
    EXPECT_STREQ(lan[0].SerialNo, "SN90");
    EXPECT_STREQ(lan[0].HostName, "Cam");
    EXPECT_EQ(lan[0].Vendor, 1);
    EXPECT_EQ(lan[0].Extra, 1);
    EXPECT_EQ(lan[0].TcpPort, 80);
    EXPECT_EQ(lan[0].NetWord2, 80);
    EXPECT_STREQ(lan[1].IP, OnvifNvr.address);
    // The expected id is computed by the connector's own function, so this checks which MAC and
    // length are used and not the id's exact text.
    EXPECT_EQ(QByteArray(lan[1].SerialNo), CKorvelConnect::DerivedSearchId("00:12:41:00:01:91", 32))
        << "a device without a serial is known by the id derived from its MAC";
    // A missing array is refused even though the room and the count are valid.
    EXPECT_FALSE(on->SearchDevice(nullptr, 2, &count, 200));

    ISocketInterFace *hik = connector(Hik);
    count = 8;
    EXPECT_FALSE(hik->SearchDevice(lan, 8, &count, 200));
}

// Switching off gives the same answer as switching on, so for Hikvision both calls report false
// even with a valid login.
TEST_F(VendorConnectorTest, AlarmSubscriptionPerVendor)
{
    struct Case
    {
        int vendor;
        bool result;
    } cases[] = {{Onvif, true}, {Hik, false}, {Dahua, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(nameOf(k.vendor));
        ISocketInterFace *c = connector(k.vendor);
        const int h = login(c, firstOf(k.vendor));
        ASSERT_GT(h, 0);
        EXPECT_EQ(c->SetAlarmSubscribe(h, true), k.result);
        EXPECT_EQ(c->SetAlarmSubscribe(h, false), k.result);
        // For Hikvision this is false as well, but there a valid login gives the same answer, so
        // the check tells something only for the other two.
        EXPECT_FALSE(c->SetAlarmSubscribe(h + 1000, true)) << "no such login";
        c->DisconnectDevice(h);
    }
}

// Takes live data from a connector and feeds it to the matching player library, then compares the
// decoded picture size: 640x360 for the sub stream and 1280x720 for the main one.
TEST_F(VendorConnectorTest, StreamsDecodeThroughEachVendorsPlayer)
{
    struct Case
    {
        int vendor;
        int stream;
        int width, height;
    } cases[] = {{Hik, 1, 640, 360}, {Hik, 0, 1280, 720}, {Dahua, 1, 640, 360}, {Dahua, 0, 1280, 720}};
    // Raised before use, so the four rows play on ports 21 to 24 and no row meets decoder state
    // left by another.
    int port = 20;
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(nameOf(k.vendor)) + " stream " + std::to_string(k.stream));
        ++port;
        ISocketInterFace *c = connector(k.vendor);
        const int h = login(c, firstOf(k.vendor));
        ASSERT_GT(h, 0);
        Capture cap;
        const int play = c->ConnectChanel(h, 0, k.stream, 0, &Capture::onData, &cap);
        ASSERT_GT(play, 0);
        // Enough pictures after the first key frame that arrived.
        ASSERT_TRUE(cap.waitCount(30));
        // Index of the first chunk holding a key frame. Decoding cannot begin before it, so
        // earlier pictures do not count. If none has arrived, this ends up as the number of chunks
        // seen.
        size_t key = 0;
        for (const auto &chunk : cap.take()) {
            if (hasKeyUnit(chunk.data))
                break;
            ++key;
        }
        // Asks for 30 chunks counted from the key frame: if it is chunk 18, the wait is for 48.
        ASSERT_TRUE(cap.waitCount(key + 30));
        // Closed before the final copy is taken, so the capture has stopped growing when it is
        // handed to the player.
        c->DisconnectChanel(play, 0, 0);
        const auto chunks = cap.take();
        int w = 0, hgt = 0;
        if (k.vendor == Hik) {
            ASSERT_EQ(chunks[0].type, NET_DVR_SYSHEAD);
            const auto *header = reinterpret_cast<const uint8_t *>(chunks[0].data.constData());
            // The 40-byte header chunk opens the stream and is not fed in as data, which is why
            // the input loop below starts at 1.
            ASSERT_EQ(PlayM4_OpenStream(port, header, 40, 4096000), 1);
            ASSERT_EQ(PlayM4_SetStreamOpenMode(port, PLAYM4_STREAM_REALTIME), 1);
            ASSERT_EQ(PlayM4_Play(port, 0), 1);
            for (size_t i = 1; i < chunks.size(); ++i)
                ASSERT_EQ(PlayM4_InputData(port, reinterpret_cast<const uint8_t *>(chunks[i].data.constData()),
                                           uint32_t(chunks[i].data.size())),
                          1);
            // Room for the largest picture expected at four bytes a pixel, 1280 * 720 * 4 =
            // 3686400 bytes, plus 1024 for the file headers.
            std::vector<uint8_t> bmp(1280 * 720 * 4 + 1024);
            uint32_t size = 0;
            // Decoding runs on its own after the input, so a picture is polled for, with a limit
            // of 8 seconds.
            ASSERT_TRUE(torvin::player::test::waitFor(
                [&] { return PlayM4_GetBMP(port, bmp.data(), uint32_t(bmp.size()), &size) == 1; }, 8000));
            // The height field read below ends at byte 26, so a shorter result must not be parsed.
            ASSERT_GT(size, 26u);
            // In a BMP file the width is at byte 18 and the height at byte 22. The height is
            // negative when rows are stored from the top down, hence the absolute value.
            w = RecordField::getInt32(bmp.data(), size, 18);
            hgt = std::abs(RecordField::getInt32(bmp.data(), size, 22));
            PlayM4_Stop(port);
            PlayM4_CloseStream(port);
        } else {
            ASSERT_EQ(Dhplay_SetStreamOpenMode(port, DHPLAY_STREAM_REALTIME), 1);
            // This vendor's stream has no header chunk, so the player is opened without one and
            // the loop below feeds every chunk from the first on.
            ASSERT_EQ(Dhplay_OpenStream(port, nullptr, 0, 4096000), 1);
            ASSERT_EQ(Dhplay_Play(port, 0), 1);
            for (const auto &ch : chunks)
                ASSERT_EQ(Dhplay_InputData(port, reinterpret_cast<const uint8_t *>(ch.data.constData()),
                                           int32_t(ch.data.size())),
                          1);
            // The size becomes available once a picture has been decoded. The call fills both
            // variables, so they are valid only after it has answered 1.
            ASSERT_TRUE(
                torvin::player::test::waitFor([&] { return Dhplay_GetPictureSize(port, &w, &hgt) == 1; }, 8000));
            Dhplay_Stop(port);
            Dhplay_CloseStream(port);
        }
        EXPECT_EQ(w, k.width);
        EXPECT_EQ(hgt, k.height);
        c->DisconnectDevice(h);
    }
}
