// The maker's connector against the simulated fleet, through ISocketInterFace.
#include "DevSimFleet.h"
#include "FixedText.h"
#include "PrivateFrame.h"
#include "TestEnvironment.h"
#include "connectors/CKorvelConnect.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTimeZone>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

devsim::Device simDevice(const char *name, const char *address, int vendor, int channels)
{
    devsim::Device d;
    d.name = name;
    d.hostName = name;
    d.vendor = vendor;
    d.kind = devsim::KindNvr;
    d.address = address;
    d.analog = channels;
    d.alarmIn = 4;
    d.alarmOut = 2;
    // The second account is the one the login table expects to be refused as locked, although its
    // password is right.
    d.users = {{"admin", "pw", false, 0}, {"old", "x", true, 0}};
    const QString last = QString(address).section('.', 3, 3);
    d.serial = "SN" + last;
    d.cloudSerial = "CLOUD" + last;
    d.uuid = "UUID-" + last;
    d.mac = "00:12:41:00:00:" + last;
    d.deviceText = QString("%1 text").arg(name);
    return d;
}

// Clears the whole record first, so every field not set here is zero. The text fields have a fixed
// size and are filled through FixedText.
Halvo_DeviceInfo deviceInfo(int loginType, const char *address, int port, const char *user, const char *password,
                            const char *cloud = "")
{
    Halvo_DeviceInfo d;
    std::memset(&d, 0, sizeof d);
    d.LoginType = loginType;
    FixedText::write(d.Address, address);
    d.Port = port;
    FixedText::write(d.UserName, user);
    FixedText::write(d.Password, password);
    FixedText::write(d.CloudID, cloud);
    d.DeviceType = 2;
    return d;
}

// Waits for a condition that callbacks on other threads make true.
struct Waiter
{
    std::mutex m;
    std::condition_variable cv;
    // The predicate runs with m held. Callbacks must therefore change the state it reads under the
    // same mutex, or the wait would race with them. The result is false if the condition still
    // does not hold at the time-out.
    template <typename Pred> bool waitFor(std::chrono::milliseconds t, Pred p)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, p);
    }
    void notify() { cv.notify_all(); }
};

// Takes the entries to print, because counting frames matters for the downloads but not for the
// live streams. Line breaks become spaces, so a result reads like "h264 1280 720"; on failure the
// error text is returned and shows up in the comparison.
QString ffprobe(const QString &file, const QString &entries)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries", entries, "-of",
                        "default=nw=1:nk=1", file});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QString("ffprobe failed: ") + p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().replace('\n', ' ');
}

// Puts a fleet of nine devices in place before every test, most of them with one special trait
// that some test depends on. Tests change faults, addresses and clocks, so the fleet is set anew
// each time.
class KorvelConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto nvr = simDevice("NVR", "127.0.0.80", 0, 2);
        auto hevc = simDevice("Tamrel", "127.0.0.81", 8, 1);
        hevc.mainH265 = hevc.subH265 = true;
        // Without a serial of its own, this device has to be reported by the search with one
        // derived from its MAC address.
        hevc.serial.clear();
        hevc.cloudSerial.clear();
        hevc.mac = "00:11:22:33:44:55";
        auto black = simDevice("Black", "127.0.0.82", 0, 1);
        black.blacklisted = true;
        auto off = simDevice("Off", "127.0.0.83", 9, 1);
        off.faults.online = false;
        auto full = simDevice("Full", "127.0.0.84", 10, 1);
        full.maxLogins = 0;
        auto forced = simDevice("Forced", "127.0.0.85", 0, 1);
        forced.faults.refuseLogin = -11613;
        auto v6 = simDevice("V6", "::1", 0, 1);
        v6.port = 34590;
        auto slow = simDevice("Slow", "127.0.0.86", 0, 1);
        auto hik = simDevice("Hik", "127.0.0.87", 2, 1);
        fleet().setDevices({nvr, hevc, black, off, full, forced, v6, slow, hik});
        // Shortens the simulator's waiting times to a twentieth: a latency of 3000 ms takes 150
        // ms.
        fleet().setTimeScale(0.05);
        QSettings ini(torvin::test::dataRoot() + "/config.ini", QSettings::IniFormat);
        // Written before the connector is requested and before any login, because the login tells
        // the device this language.
        ini.setValue("Local/Language", "Suomi");
        ini.sync();
        // Replaces the name lookup, so no test depends on a real name server. An empty result
        // stands for a name that cannot be resolved.
        CKorvelConnect::SetResolver(
            [](const QString &name) { return name == "nvr.test" ? QString("127.0.0.80") : QString(); });
        c = GetSocketInterFace(0, 0);
        ASSERT_NE(c, nullptr);
    }
    // Empties the factory's slot, so the next test gets a new connector without old callbacks or
    // logins.
    void TearDown() override { ReleaseSocketInterFace(0, 0); }

    static devsim::Fleet &fleet() { return devsim::Fleet::instance(); }
    int deviceId(const char *address, int port = 34567) { return fleet().findByAddress(address, port); }
    // Uses one record for both input and answer, which ConnectDevice must allow. The check is an
    // EXPECT because a gtest ASSERT cannot be used in a function that returns a value; a failed
    // login therefore hands its code on to the caller.
    int login(const char *address = "127.0.0.80")
    {
        Halvo_DeviceInfo d = deviceInfo(0, address, 34567, "admin", "pw");
        const int h = c->ConnectDevice(d, &d);
        EXPECT_GT(h, 0) << address;
        return h;
    }

    ISocketInterFace *c = nullptr;
};

} // namespace

// Runs the login types and refusals through one table. An expected value of 1 stands for any
// positive handle; other values are the exact code, which must come back both as the return value
// and in LoginResult.
TEST_F(KorvelConnectTest, EveryLoginTypeAndEachFailureCode)
{
    struct Case
    {
        const char *name;
        int loginType;
        const char *address;
        int port;
        const char *cloud;
        const char *user;
        const char *password;
        int expected; // 1: a login handle
        const char *cloudAfter;
    } cases[] = {
        {"IPv4 address", 0, "127.0.0.80", 34567, "", "admin", "pw", 1, "CLOUD80"},
        {"known from a search", -1, "127.0.0.80", 34567, "", "admin", "pw", 1, "CLOUD80"},
        {"host name", 0, "nvr.test", 34567, "", "admin", "pw", 1, "CLOUD80"},
        {"domain name", 6, "nvr.test", 34567, "", "admin", "pw", 1, "CLOUD80"},
        {"IPv6", 5, "::1", 34590, "", "admin", "pw", 1, "CLOUD"},
        {"cloud serial", 2, "", 0, "CLOUD80", "admin", "pw", 1, "CLOUD80"},
        {"UUID keeps the id given", 4, "", 0, "UUID-80", "admin", "pw", 1, "UUID-80"},
        {"wrong password", 0, "127.0.0.80", 34567, "", "admin", "bad", -7, nullptr},
        {"unknown user", 0, "127.0.0.80", 34567, "", "nobody", "pw", -8, nullptr},
        {"locked user", 0, "127.0.0.80", 34567, "", "old", "x", -27, nullptr},
        {"black-listed", 0, "127.0.0.82", 34567, "", "admin", "pw", -28, nullptr},
        {"device offline", 0, "127.0.0.83", 34567, "", "admin", "pw", -3, nullptr},
        {"nothing at the address", 0, "127.0.0.99", 34567, "", "admin", "pw", -4, nullptr},
        {"unknown cloud serial", 2, "", 0, "NOPE", "admin", "pw", -4, nullptr},
        {"too many logins", 0, "127.0.0.84", 34567, "", "admin", "pw", -100, nullptr},
        {"device answers -11613", 0, "127.0.0.85", 34567, "", "admin", "pw", -4, nullptr},
        {"reserved user default", 0, "127.0.0.80", 34567, "", "default", "pw", -7, nullptr},
        {"reserved user guest", 0, "127.0.0.80", 34567, "", "guest", "", -7, nullptr},
    };
    for (const auto &k : cases) {
        Halvo_DeviceInfo in = deviceInfo(k.loginType, k.address, k.port, k.user, k.password, k.cloud);
        Halvo_DeviceInfo out = in;
        const int r = c->ConnectDevice(in, &out);
        if (k.expected == 1) {
            ASSERT_GT(r, 0) << k.name;
            EXPECT_EQ(out.LoginResult, 1) << k.name;
            EXPECT_EQ(out.DeviceType, devsim::KindNvr) << k.name;
            EXPECT_EQ(out.AlarmInputChan, 4) << k.name;
            EXPECT_EQ(out.AlarmChan, 2) << k.name;
            EXPECT_STREQ(out.CloudID, k.cloudAfter) << k.name;
            EXPECT_TRUE(QByteArray(out.DeviceText).endsWith(" text")) << k.name;
            // Closed inside the loop, so each case starts without logins left over from the one
            // before.
            EXPECT_TRUE(c->DisconnectDevice(r)) << k.name;
        } else {
            EXPECT_EQ(r, k.expected) << k.name;
            EXPECT_EQ(out.LoginResult, k.expected) << k.name;
        }
    }

    // Only a login handle is a login: a refusal with a code of zero or above
    // is still a refusal.
    for (const auto &[code, expected] : {std::pair{5, 0}, std::pair{100000, 0}, std::pair{-11301, -7}}) {
        // The init-capture copies the code, because C++17 does not allow a lambda to capture a
        // structured binding directly. A refusal code of 5 or 100000 must come out as 0: passed on
        // as it is, the caller would take it for a handle.
        fleet().update(deviceId("127.0.0.85"), [code = code](devsim::Device &d) { d.faults.refuseLogin = code; });
        Halvo_DeviceInfo refused = deviceInfo(0, "127.0.0.85", 34567, "admin", "pw");
        Halvo_DeviceInfo answer = refused;
        EXPECT_EQ(c->ConnectDevice(refused, &answer), expected) << "refusal code " << code;
        EXPECT_EQ(answer.LoginResult, expected) << "refusal code " << code;
    }

    // A name that cannot be resolved leaves the caller's record untouched.
    Halvo_DeviceInfo in = deviceInfo(0, "nosuch.test", 34567, "admin", "pw");
    Halvo_DeviceInfo out = in;
    // A marker value the connector would not leave by chance; finding 77 afterwards shows that the
    // record was not written.
    out.LoginResult = 77;
    EXPECT_EQ(c->ConnectDevice(in, &out), 0);
    EXPECT_EQ(out.LoginResult, 77);

    // After a login the device has been told the client's language.
    const int h = login();
    int32_t language = -1;
    int got = 0;
    // Asks the device itself, so the check covers the whole way from the ini file through the
    // login to the device.
    EXPECT_EQ(c->GetDevConfig(h, 0, 164, -1, &language, sizeof language, &got, true), 1);
    EXPECT_EQ(language, 14) << "Suomi";
}

namespace {

// Filled by collect on the stream's thread and read by the test, with w.m guarding all the fields
// while the stream runs.
struct StreamCollector
{
    Waiter w;
    QByteArray payload; // video payloads, headers stripped
    std::vector<std::chrono::steady_clock::time_point> videoAt;
    int audio = 0;
    int badFrames = 0;
    // The header of the latest key frame, used to check picture size, frame rate and codec.
    PrivateFrame::Parsed key;
};

void collect(int32_t, int32_t, const uint8_t *buffer, int32_t length, void *user)
{
    auto *s = static_cast<StreamCollector *>(user);
    PrivateFrame::Parsed p;
    std::lock_guard<std::mutex> lk(s->w.m);
    // A block has to hold exactly one frame: header size plus payload length must equal the block
    // length. Anything else is counted as bad and not appended, because it would spoil the stream
    // written to the file.
    if (!PrivateFrame::parseHeader(buffer, size_t(length), p) || p.headerSize + p.payloadLength != size_t(length)) {
        ++s->badFrames;
        return;
    }
    // Returns without a notification, since the tests wait for pictures and not for audio.
    if (p.kind == PrivateFrame::AudioFrame) {
        ++s->audio;
        return;
    }
    // No return here: a key frame is also a picture and goes on to be timed and appended.
    if (p.kind == PrivateFrame::KeyFrame)
        s->key = p;
    s->videoAt.push_back(std::chrono::steady_clock::now());
    s->payload.append(reinterpret_cast<const char *>(buffer) + p.headerSize, int(p.payloadLength));
    s->w.notify();
}

} // namespace

TEST_F(KorvelConnectTest, LiveStreamsArriveAtTheClipRateAndDecode)
{
    const int h264 = login("127.0.0.80");
    const int h265 = login("127.0.0.81");
    struct Case
    {
        const char *name;
        int login;
        int stream;
        const char *codec;
        int width;
        int height;
        uint8_t codecNibble;
    } cases[] = {
        {"H.264 main", h264, 0, "h264", 1280, 720, PrivateFrame::CodecH264},
        {"H.264 sub", h264, 1, "h264", 640, 360, PrivateFrame::CodecH264},
        {"H.265 main", h265, 0, "hevc", 1280, 720, PrivateFrame::CodecH265},
    };
    StreamCollector got[3];
    int plays[3];
    // All three streams are started before the first wait, so they run side by side and have to
    // keep their rate while sharing the connector.
    for (int i = 0; i < 3; ++i) {
        plays[i] = c->ConnectChanel(cases[i].login, 0, cases[i].stream, 0, collect, &got[i]);
        ASSERT_GT(plays[i], 0) << cases[i].name;
    }
    for (auto &g : got)
        ASSERT_TRUE(g.w.waitFor(5s, [&] { return g.videoAt.size() >= 36; }));
    // From here on the collectors are read without their lock. That relies on a disconnected
    // channel delivering nothing more.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(c->DisconnectChanel(plays[i], 0, 0)) << cases[i].name;
    // The recorder was set up with two channels, so index 5 must give 0 and no play handle.
    EXPECT_EQ(c->ConnectChanel(h264, 5, 0, 0, collect, &got[0]), 0) << "no such channel";

    for (int i = 0; i < 3; ++i) {
        const auto &g = got[i];
        const double secs = std::chrono::duration<double>(g.videoAt.back() - g.videoAt.front()).count();
        // N pictures have N - 1 gaps between them: 36 pictures spread over 1.4 s give 35 / 1.4 =
        // 25 a second. The rate is measured on the real clock, so the fleet's time scale must not
        // speed up live video.
        EXPECT_NEAR((g.videoAt.size() - 1) / secs, 25.0, 2.5) << cases[i].name;
        EXPECT_EQ(g.badFrames, 0) << cases[i].name;
        // The two frames of tolerance allow for a stream that is stopped between a picture and its
        // audio.
        EXPECT_GE(g.audio, int(g.videoAt.size()) - 2) << cases[i].name << ": audio with every picture";
        EXPECT_EQ(g.key.width, cases[i].width) << cases[i].name;
        EXPECT_EQ(g.key.height, cases[i].height) << cases[i].name;
        EXPECT_EQ(g.key.frameRate, 25) << cases[i].name;
        EXPECT_EQ(g.key.codec, cases[i].codecNibble) << cases[i].name;
        // The payloads without their private headers form a plain elementary stream, which ffprobe
        // can identify without a container.
        const QString file = torvin::test::dataRoot() + QString("/live%1.es").arg(i);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(g.payload);
        f.close();
        EXPECT_EQ(ffprobe(file, "stream=codec_name,width,height"),
                  QString("%1 %2 %3").arg(cases[i].codec).arg(cases[i].width).arg(cases[i].height))
            << cases[i].name;
    }
}

TEST_F(KorvelConnectTest, ConfigurationByCommandRoundTrips)
{
    const int h = login();
    // Command 50 appears for channels 0, 1 and -1 with different fill values, so a connector that
    // mixed up the channels would return the wrong bytes.
    struct Case
    {
        int command;
        int channel;
        int size;
        uint8_t fill;
    } cases[] = {
        {50, 0, 100, 0x11}, {50, 1, 100, 0x22}, {50, -1, 100, 0x33}, {1042, -1, 4, 0x44}, {160, 0, 2000, 0x55}};
    for (const auto &k : cases) {
        std::vector<uint8_t> out(size_t(k.size));
        // Byte i holds fill + i modulo 256; with fill 0x11, byte 2 is 0x13. The rising pattern
        // also exposes shifted data, which a constant fill would hide.
        for (int i = 0; i < k.size; ++i)
            out[size_t(i)] = uint8_t(k.fill + i);
        EXPECT_EQ(c->SetDevConfig(h, 0, k.command, k.channel, out.data(), k.size, false), 1) << k.command;
    }
    // A second loop, so all blocks are stored before the first is read and a later write that
    // overwrote an earlier block is noticed.
    for (const auto &k : cases) {
        // Eight bytes more than were stored, so the reported length must be that of the data and
        // not of the buffer.
        std::vector<uint8_t> in(size_t(k.size) + 8, 0);
        int got = -1;
        EXPECT_EQ(c->GetDevConfig(h, 0, k.command, k.channel, in.data(), int(in.size()), &got, false), 1);
        ASSERT_EQ(got, k.size) << k.command << "/" << k.channel;
        for (int i = 0; i < k.size; ++i)
            ASSERT_EQ(in[size_t(i)], uint8_t(k.fill + i)) << k.command << "/" << k.channel << " byte " << i;
    }
    uint8_t buf[64];
    int got = 0;
    EXPECT_EQ(c->GetDevConfig(h, 0, 50, 7, buf, sizeof buf, &got, false), -1) << "no such channel";
    // This command succeeds without returning data, so the length must be set to 0 and not keep
    // its old value.
    EXPECT_EQ(c->GetDevConfig(h, 0, 65535, -1, buf, sizeof buf, &got, true), 1);
    EXPECT_EQ(got, 0);

    fleet().update(deviceId("127.0.0.80"),
                   [](devsim::Device &d) { d.faults.forcedErrors.insert("getconfig", -11307); });
    // The last argument decides how an error comes back: with false the SDK's -11307 is translated
    // to -3, with true it is returned as it is.
    EXPECT_EQ(c->GetDevConfig(h, 0, 50, 0, buf, sizeof buf, &got, false), -3);
    EXPECT_EQ(c->GetDevConfig(h, 0, 50, 0, buf, sizeof buf, &got, true), -11307);
}

namespace {

// Holds one entry per callback in each of the three lists, so index i describes the same answer in
// all of them.
struct RecordPages
{
    Waiter w;
    std::vector<int> counts;
    std::vector<std::vector<RecordFileItem>> pages;
    std::vector<int> keys;
};

void onRecords(int32_t key, RecordFileItem *items, int32_t count, void *user)
{
    auto *r = static_cast<RecordPages *>(user);
    std::lock_guard<std::mutex> lk(r->w.m);
    r->keys.push_back(key);
    r->counts.push_back(count);
    // Copies at least one item even when the count is 0 or -1, because an empty answer names its
    // channel in the first item. The connector must therefore always pass a readable item.
    r->pages.emplace_back(items, items + (count > 0 ? count : 1));
    r->w.notify();
}

// Covers one day in local time, from midnight to 23:59:59. The capacity of 512 is more than a
// device of the fleet lists for a day, so it does not cut the result short.
RecordQuery dayQuery(int login, int key, int channel, const QDate &day)
{
    RecordQuery q;
    q.Login = login;
    q.Key = key;
    q.Channel = channel;
    q.Begin = int32_t(QDateTime(day, QTime(0, 0)).toSecsSinceEpoch());
    q.End = int32_t(QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch());
    q.Capacity = 512;
    return q;
}

} // namespace

TEST_F(KorvelConnectTest, RecordSearchInPagesOf64)
{
    const int h = login();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    RecordPages r;
    // The return value 0 says nothing about the files: the pages arrive later through the
    // callback, so the test has to wait for them.
    EXPECT_EQ(c->QueryRecordFile(dayQuery(h, 42, 1, yesterday), onRecords, &r), 0);
    ASSERT_TRUE(r.w.waitFor(5s, [&] { return r.counts.size() >= 2; }));
    // The day's 96 files do not fit one page of 64, so a second query has to fetch the other 32.
    ASSERT_EQ(r.counts, (std::vector<int>{64, 32}));
    const RecordFileItem &last = r.pages[0][63];
    const RecordFileItem &next = r.pages[1][0];
    EXPECT_EQ(DeviceTimeToSeconds(next.Begin), DeviceTimeToSeconds(last.End)) << "the follow-up starts at the end";
    std::map<int, int> kinds;
    for (const auto &page : r.pages)
        for (const auto &item : page) {
            EXPECT_EQ(item.Channel, 1);
            EXPECT_GT(item.Size, 0);
            kinds[item.RecordKind]++;
            const QByteArray name(item.FileName);
            // The letter in the file name tells the kind: M gives 2, H gives 4, A gives 1, and any
            // other name gives 3. The count of four after the loop makes sure that each branch has
            // been met.
            const int expected = name.contains("[M]") ? 2 : name.contains("[H]") ? 4 : name.contains("[A]") ? 1 : 3;
            EXPECT_EQ(item.RecordKind, expected) << name.constData();
        }
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_EQ(r.keys, (std::vector<int>{42, 42}));

    // A day without recordings: one answer with count 0 that names the channel.
    RecordPages none;
    c->QueryRecordFile(dayQuery(h, 43, 1, yesterday.addDays(-30)), onRecords, &none);
    ASSERT_TRUE(none.w.waitFor(5s, [&] { return !none.counts.empty(); }));
    EXPECT_EQ(none.counts, std::vector<int>{0});
    EXPECT_EQ(none.pages[0][0].Channel, 1);

    // A login the device does not know: the query fails with -1.
    RecordPages failed;
    c->QueryRecordFile(dayQuery(9999, 44, 0, yesterday), onRecords, &failed);
    ASSERT_TRUE(failed.w.waitFor(5s, [&] { return !failed.counts.empty(); }));
    EXPECT_EQ(failed.counts, std::vector<int>{-1});
}

// Queries run on a ring of workers. The test brings the ring round to a worker that is still busy
// and checks that it is skipped, and that every answer reaches the callback data of its own query.
TEST_F(KorvelConnectTest, ConcurrentQueriesKeepTheirOwnCallbackAndWorkers)
{
    const int fast = login("127.0.0.80");
    const int slow = login("127.0.0.86");
    // 3 s of latency, scaled to 150 ms: longer than 63 quick queries, which
    // take about ten times as long under ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)
    constexpr int slowMs = 30000;
#else
    constexpr int slowMs = 3000;
#endif
    fleet().update(deviceId("127.0.0.86"), [](devsim::Device &d) { d.faults.latencyMs = slowMs; });
    const QDate yesterday = QDate::currentDate().addDays(-1);

    RecordPages slowPages, fastPages;
    c->QueryRecordFile(dayQuery(slow, 1, 0, yesterday), onRecords, &slowPages);
    // Has to be read before the next query, which would replace the number.
    const int busy = static_cast<CKorvelConnect *>(c)->LastQueryWorker();
    // The slow query took one worker, so RingSize - 1 quick ones use up the rest of the ring, and
    // the query after them would be due on the busy worker.
    for (int i = 0; i < CKorvelConnect::RingSize - 1; ++i) {
        // Each quick query is awaited before the next starts, so no quick one is still running
        // when its turn comes round and the slow worker is the only busy one.
        const size_t before = fastPages.counts.size();
        c->QueryRecordFile(dayQuery(fast, 2, 0, yesterday.addDays(-30)), onRecords, &fastPages);
        ASSERT_TRUE(fastPages.w.waitFor(5s, [&] { return fastPages.counts.size() > before; }));
    }
    // The ring has come round to the worker that still runs the slow query.
    RecordPages third;
    c->QueryRecordFile(dayQuery(fast, 3, 0, yesterday.addDays(-30)), onRecords, &third);
    EXPECT_NE(static_cast<CKorvelConnect *>(c)->LastQueryWorker(), busy);
    ASSERT_TRUE(third.w.waitFor(5s, [&] { return !third.counts.empty(); }));
    // The slow query covers a day with recordings, so it answers in two pages; both must arrive
    // although the ring has moved on.
    ASSERT_TRUE(slowPages.w.waitFor(5s, [&] { return slowPages.counts.size() >= 2; }));
    for (int k : slowPages.keys)
        EXPECT_EQ(k, 1) << "the slow query answered its own caller";
    for (int k : fastPages.keys)
        EXPECT_EQ(k, 2);
    EXPECT_EQ(third.keys, std::vector<int>{3});

    // Sixty-five queries in a row, each finished before the next: the last
    // runs on the worker where the first ran.
    std::vector<int> workers;
    RecordPages row;
    // Runs RingSize + 1 times, so the first and last index are exactly one round apart.
    for (int i = 0; i <= CKorvelConnect::RingSize; ++i) {
        const size_t before = row.counts.size();
        c->QueryRecordFile(dayQuery(fast, 4, 0, yesterday.addDays(-30)), onRecords, &row);
        workers.push_back(static_cast<CKorvelConnect *>(c)->LastQueryWorker());
        ASSERT_TRUE(row.w.waitFor(5s, [&] { return row.counts.size() > before; }));
    }
    EXPECT_EQ(workers.front(), workers.back());
}

namespace {

// Unlike a mere latest value, this keeps all the reports, because the playback test checks that
// the positions rise.
struct Progress
{
    Waiter w;
    std::vector<std::pair<int, int>> reports;
    bool ended = false;
};

void onPos(int32_t, int32_t total, int32_t current, void *user)
{
    auto *p = static_cast<Progress *>(user);
    std::lock_guard<std::mutex> lk(p->w.m);
    p->reports.emplace_back(total, current);
    // A position of -1 marks the end of a playback or download. It is also stored in the list, so
    // its last element is no real position.
    if (current == -1)
        p->ended = true;
    p->w.notify();
}

// A playback takes two callbacks but a single user pointer, so both targets sit in one struct, and
// the two functions below each pick their own member. Each member has its own lock.
struct PlaybackSink
{
    Progress progress;
    StreamCollector data;
};

void onPlayPos(int32_t h, int32_t total, int32_t current, void *user)
{
    onPos(h, total, current, &static_cast<PlaybackSink *>(user)->progress);
}

void onPlayData(int32_t h, int32_t type, const uint8_t *buffer, int32_t length, void *user)
{
    collect(h, type, buffer, length, &static_cast<PlaybackSink *>(user)->data);
}

// The playback module's descriptor of the first record file of yesterday.
std::vector<uint8_t> firstFileDescriptor(const devsim::Device &d, int channel)
{
    const QDate day = QDate::currentDate().addDays(-1);
    const auto files = d.recordFiles(channel, QDateTime(day, QTime(0, 0)).toSecsSinceEpoch(),
                                     QDateTime(day, QTime(23, 59)).toSecsSinceEpoch(), 0);
    std::vector<uint8_t> desc(PlaybackFileDescriptorSize, 0);
    // Without files the descriptor stays all zero, and the playback or download that uses it is
    // left to fail in the calling test.
    if (files.isEmpty())
        return desc;
    // The channel is one byte at offset 7; the name field of 108 bytes starts at 20 and ends where
    // the size begins, at 128.
    desc[7] = uint8_t(channel);
    RecordField::setInt32(desc.data(), desc.size(), 12, int32_t(files[0].begin));
    RecordField::setInt32(desc.data(), desc.size(), 16, int32_t(files[0].end));
    FixedText::write(reinterpret_cast<char *>(desc.data()) + 20, 108, files[0].name);
    RecordField::setInt32(desc.data(), desc.size(), 128, files[0].sizeKB);
    return desc;
}

} // namespace

TEST_F(KorvelConnectTest, PlaybackReportsPositionAndDownloadsDecode)
{
    const int h = login();
    // Files of one pass of the 4-second clip.
    fleet().update(deviceId("127.0.0.80"), [](devsim::Device &x) { x.recordFileSeconds = 4; });
    devsim::Device d;
    // The copy is taken after the file length was changed, so the descriptor names one of the
    // four-second files.
    ASSERT_TRUE(fleet().device(deviceId("127.0.0.80"), &d));
    const auto desc = firstFileDescriptor(d, 1);

    PlaybackSink play;
    const int ph = c->PlaybackByRecordFile(h, 1, desc.data(), onPlayPos, onPlayData, &play, 0);
    ASSERT_GT(ph, 0);
    ASSERT_TRUE(play.progress.w.waitFor(10s, [&] { return play.progress.ended; }));
    EXPECT_TRUE(c->StopPlayback(ph, 0, 0));
    {
        std::lock_guard<std::mutex> lk(play.progress.w.m);
        ASSERT_GE(play.progress.reports.size(), 3u);
        int previous = 0;
        // Stops one short of the end, because the last report is the -1. The others count up
        // towards 100 and must rise strictly, starting above 0.
        for (size_t i = 0; i + 1 < play.progress.reports.size(); ++i) {
            EXPECT_EQ(play.progress.reports[i].first, 100);
            EXPECT_GT(play.progress.reports[i].second, previous);
            previous = play.progress.reports[i].second;
        }
    }
    // A four-second file at 25 pictures a second gives exactly 100, so none may be lost or sent
    // twice.
    EXPECT_EQ(play.data.videoAt.size(), 100u);
    EXPECT_EQ(c->PlaybackByRecordFile(h, 1, nullptr, onPlayPos, onPlayData, &play, 0), 0);

    // Playback by time, paused, sought and sped up.
    PlaybackSink span;
    const qint64 begin = RecordField::getInt32(desc.data(), desc.size(), 12);
    // The span is one hour, which makes 1800 a position in its middle and 999999 a position far
    // past its end.
    const int th = c->PlaybackByTime(h, 1, begin, begin + 3600, onPlayPos, onPlayData, &span);
    ASSERT_GT(th, 0);
    EXPECT_TRUE(c->PausePlayback(th, 0, 0, true));
    EXPECT_TRUE(c->PausePlayback(th, 0, 0, false));
    EXPECT_TRUE(c->SeekPlayback(th, 1800, 0, 0, 0));
    EXPECT_TRUE(c->FastPlayback(th, 0, 2));
    EXPECT_TRUE(c->SlowPlayback(th, 0, 0));
    EXPECT_FALSE(c->SeekPlayback(th, 999999, 0, 0, 0)) << "past the end of the span";
    EXPECT_TRUE(c->StopPlayback(th, 0, 0));
    EXPECT_FALSE(c->StopPlayback(th, 0, 0)) << "already stopped";

    // Download of the file, and of a time span into a folder.
    const QString path = torvin::test::dataRoot() + "/NVR_2_file.h264";
    Progress dl;
    const int dh = c->DownLoadByRecordFile(h, 0, desc.data(), path.toUtf8().constData(), onPos, &dl);
    ASSERT_GT(dh, 0);
    // Filled by the connector: for a download by time it chooses the file name itself, and the
    // caller only gives the folder.
    char name[256] = {};
    Progress dt;
    const int th2 =
        c->DownLoadByTime(h, 1, begin, begin + 4, name, torvin::test::dataRoot().toUtf8().constData(), onPos, 0, &dt);
    ASSERT_GT(th2, 0);
    ASSERT_TRUE(dl.w.waitFor(10s, [&] { return dl.ended; }));
    ASSERT_TRUE(dt.w.waitFor(10s, [&] { return dt.ended; }));
    EXPECT_TRUE(c->StopDownload(dh, 0, 0));
    EXPECT_TRUE(c->StopDownload(th2, 0, 0));
    // The name counts channels from one, so channel 1 becomes ch02, followed by the begin in local
    // time.
    const QString expectedName =
        QString("ch02_%1.h264").arg(QDateTime::fromSecsSinceEpoch(begin).toString("yyyyMMddHHmmss"));
    EXPECT_EQ(QString(name), expectedName);
    // The time span is four seconds long, the same as the file, so both downloads must hold 100
    // frames.
    for (const QString &file : {path, torvin::test::dataRoot() + "/" + expectedName})
        EXPECT_EQ(ffprobe(file, "stream=codec_name,width,height,nb_read_frames"), "h264 1280 720 100")
            << qPrintable(file);
}

namespace {

// Takes 16 of the 32 hexadecimal digits, from position 8 to 23. This is the form of the serial
// expected for a device that has none.
QByteArray md5Middle(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().mid(8, 16);
}

} // namespace

TEST_F(KorvelConnectTest, NetworkSearchInBothForms)
{
    // Compares the plain search with the callback form. They differ in the vendor they report, and
    // the second one also has a mode that lists IPv6 devices.
    std::vector<Halvo_LanDeviceInfo> found(100);
    int count = 100;
    ASSERT_TRUE(c->SearchDevice(found.data(), 100, &count, 3000));
    // The maker's devices that are switched on: NVR, Tamrel, Black, Full,
    // Forced, V6, Slow.
    EXPECT_EQ(count, 7);
    const Halvo_LanDeviceInfo *tamrel = nullptr, *nvr = nullptr;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(found[size_t(i)].Vendor, 0) << "the plain search reports every device as vendor 0";
        if (QByteArray(found[size_t(i)].HostName) == "Tamrel")
            tamrel = &found[size_t(i)];
        if (QByteArray(found[size_t(i)].HostName) == "NVR")
            nvr = &found[size_t(i)];
    }
    ASSERT_TRUE(tamrel && nvr);
    EXPECT_STREQ(nvr->IP, "127.0.0.80");
    EXPECT_STREQ(nvr->Mask, "255.0.0.0");
    EXPECT_STREQ(nvr->SerialNo, "SN80");
    EXPECT_STREQ(nvr->MAC, "00:12:41:00:00:80");
    EXPECT_EQ(nvr->TcpPort, 34567);
    // 001122334455 + 5 = 00112233445a
    EXPECT_EQ(QByteArray(tamrel->SerialNo), md5Middle("00112233445a"));

    count = 0;
    // Without room for a single entry the search must fail and not report an empty network.
    EXPECT_FALSE(c->SearchDevice(found.data(), 0, &count, 3000));

    struct Case
    {
        const char *name;
        int capacity;
        int mode;
        int expected;
    } cases[] = {
        {"room for all", 100, 0, 7}, {"room for three", 3, 0, 3}, {"mode 1 lists the IPv6 devices only", 100, 1, 1}};
    for (const auto &k : cases) {
        // One record more than the search is told about. It is filled with 0xEE and must still
        // hold that afterwards, which shows that nothing was written past the capacity.
        std::vector<Halvo_LanDeviceInfo> list(size_t(k.capacity) + 1);
        std::memset(&list.back(), 0xEE, sizeof list.back());
        int n = -1;
        QElapsedTimer listening;
        listening.start();
        ASSERT_TRUE(c->SearchDeviceCallback(list.data(), k.capacity, &n, 300, k.mode)) << k.name;
        // The ten milliseconds of slack allow for timer rounding. The search must not return early
        // once the list is full, as the case with room for three shows.
        EXPECT_GE(listening.elapsed(), 290) << k.name << ": the search listens for its whole time-out";
        EXPECT_EQ(n, k.expected) << k.name;
        EXPECT_EQ(uint8_t(list.back().HostName[0]), 0xEE) << k.name << ": wrote past the capacity";
        for (int i = 0; i < n; ++i) {
            const auto &l = list[size_t(i)];
            const bool isTamrel = QByteArray(l.HostName) == "Tamrel";
            // This form keeps the real vendor, 8 for Tamrel, where the plain search gave 0.
            EXPECT_EQ(l.Vendor, isTamrel ? 8 : 0) << k.name;
            if (k.mode == 1) {
                // The address column of an IPv6 search shows this text: the
                // device's IPv6 address, never its serial.
                EXPECT_STREQ(l.HostName, "V6") << k.name;
                EXPECT_STREQ(l.Text2, "::1") << k.name;
                EXPECT_STREQ(l.Text1, "ffff:ffff:ffff:ffff::") << k.name;
                EXPECT_STREQ(l.Text3, "::") << k.name;
            } else {
                EXPECT_EQ(l.Text1[0], 0) << k.name;
            }
        }
    }
}

TEST_F(KorvelConnectTest, AddressChangeWithoutLoginThenLoginAtTheNewAddress)
{
    std::vector<Halvo_LanDeviceInfo> found(20);
    int count = 20;
    ASSERT_TRUE(c->SearchDevice(found.data(), 20, &count, 3000));
    const Halvo_LanDeviceInfo *nvr = nullptr;
    for (int i = 0; i < count; ++i)
        if (QByteArray(found[size_t(i)].IP) == "127.0.0.80")
            nvr = &found[size_t(i)];
    ASSERT_TRUE(nvr);

    LanAddressChange change;
    // Starts from the record the search returned, so the device is identified by its own data and
    // only the address differs.
    change.Lan = *nvr;
    FixedText::write(change.Lan.IP, "127.0.0.90");
    FixedText::write(change.UserName, "admin");
    FixedText::write(change.Password, "bad");
    change.Flag = 1;
    // The wrong password goes first: it must change nothing, or the correct request after it could
    // not be told apart.
    EXPECT_EQ(c->ModifyIPWithoutLogin(&change), -7) << "wrong password";
    FixedText::write(change.Password, "pw");
    EXPECT_EQ(c->ModifyIPWithoutLogin(&change), 1);

    Halvo_DeviceInfo moved = deviceInfo(0, "127.0.0.90", 34567, "admin", "pw");
    EXPECT_GT(c->ConnectDevice(moved, &moved), 0);
    Halvo_DeviceInfo old = deviceInfo(0, "127.0.0.80", 34567, "admin", "pw");
    // Nothing answers at the old address any more, which shows that the device has moved and was
    // not copied.
    EXPECT_EQ(c->ConnectDevice(old, &old), -4);
    // The first search overwrote the count with its result, so it is set back to the capacity.
    count = 20;
    ASSERT_TRUE(c->SearchDevice(found.data(), 20, &count, 3000));
    bool seen = false;
    for (int i = 0; i < count; ++i)
        seen |= QByteArray(found[size_t(i)].IP) == "127.0.0.90";
    EXPECT_TRUE(seen) << "the search finds the device at its new address";
}

namespace {

struct TalkSink
{
    Waiter w;
    int frames = 0;
    int bad = 0;
};

// Accepts a frame only if it is 328 bytes long, an 8-byte header and 320 bytes of audio, and its
// header says the same. Everything else counts as bad, so a wrong size cannot pass unnoticed.
void onTalk(int32_t, const char *buffer, int32_t length, int32_t, void *user)
{
    auto *t = static_cast<TalkSink *>(user);
    PrivateFrame::Parsed p;
    std::lock_guard<std::mutex> lk(t->w.m);
    if (length == 328 && PrivateFrame::parseHeader(reinterpret_cast<const uint8_t *>(buffer), size_t(length), p) &&
        p.kind == PrivateFrame::AudioFrame && p.payloadLength == 320)
        ++t->frames;
    else
        ++t->bad;
    t->w.notify();
}

} // namespace

TEST_F(KorvelConnectTest, TalkFramesBothWays)
{
    const int h = login();
    TalkSink sink;
    uint8_t format[16] = {};
    const int voice = c->StartTalk(h, format, onTalk, &sink);
    ASSERT_GT(voice, 0);
    ASSERT_TRUE(sink.w.waitFor(3s, [&] { return sink.frames >= 5; }));
    EXPECT_EQ(sink.bad, 0);

    uint8_t frame[328];
    // The header promises 320 bytes of payload. The same frame sent later with a length of 100
    // contradicts it and must be refused.
    PrivateFrame::writeHeader(frame, PrivateFrame::AudioFrame, {}, 320);
    std::memset(frame + 8, 0xD5, 320);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c->SendTalkData(voice, reinterpret_cast<const char *>(frame), sizeof frame), 1);
    EXPECT_EQ(c->SendTalkData(voice, reinterpret_cast<const char *>(frame), 100), 0) << "length disagrees with header";
    EXPECT_TRUE(c->StopTalk(voice, 0));
    EXPECT_EQ(c->SendTalkData(voice, reinterpret_cast<const char *>(frame), sizeof frame), 0) << "after the stop";
    devsim::Device d;
    ASSERT_TRUE(fleet().device(deviceId("127.0.0.80"), &d));
    // Just the three complete frames may have reached the device, not the short one or the one
    // sent after the stop. The bytes are counted without headers: 3 * 320 = 960.
    EXPECT_EQ(d.talkFramesReceived, 3);
    EXPECT_EQ(d.talkBytesReceived, 960);
}

namespace {

// Stores the events as text in one list, so a single comparison checks their order as well as
// their arguments.
struct LinkEvents
{
    Waiter w;
    std::vector<std::string> seen;
};

// The first argument is written out too, so that a value other than 0 would make the comparison
// fail.
void onDisconnect(int32_t zero, int32_t login, void *user)
{
    auto *e = static_cast<LinkEvents *>(user);
    std::lock_guard<std::mutex> lk(e->w.m);
    e->seen.push_back("disconnect " + std::to_string(zero) + " " + std::to_string(login));
    e->w.notify();
}

void onReconnect(int32_t login, int32_t type, int32_t, void *user)
{
    auto *e = static_cast<LinkEvents *>(user);
    std::lock_guard<std::mutex> lk(e->w.m);
    e->seen.push_back("reconnect " + std::to_string(login) + " " + std::to_string(type));
    e->w.notify();
}

// Has neither lock nor waiter: the test reads the list right after raiseAlarm and so relies on the
// alarm being delivered before that call returns.
struct Alarms
{
    std::vector<int> types;
};

void onAlarm(int32_t, int32_t type, const char *, int32_t length, void *user)
{
    // Reports of any other length are left out, so a wrong length shows up as a missing entry in
    // the count.
    if (length == 172)
        static_cast<Alarms *>(user)->types.push_back(type);
}

} // namespace

TEST_F(KorvelConnectTest, RebootIsADisconnectAndAReconnect)
{
    const int h = login();
    LinkEvents events;
    // SetCallback takes every kind of callback as a plain pointer, so the compiler cannot check
    // the signature. The function passed has to match the kind given beside it.
    EXPECT_EQ(c->SetCallback(CallbackDisconnect, reinterpret_cast<void *>(&onDisconnect), &events), 1);
    EXPECT_EQ(c->SetCallback(CallbackReconnect, reinterpret_cast<void *>(&onReconnect), &events), 1);
    ASSERT_TRUE(c->RebootDevice(h));
    Halvo_DeviceInfo again = deviceInfo(0, "127.0.0.80", 34567, "admin", "pw");
    // Asked at once, while the reboot is still going on, so this must come before the wait for the
    // reconnect.
    EXPECT_EQ(c->ConnectDevice(again, &again), -3) << "the device is down while it reboots";
    ASSERT_TRUE(events.w.waitFor(5s, [&] { return events.seen.size() >= 2; }));
    const std::string hs = std::to_string(h);
    // The reconnect names the handle of the original login: a reboot does not invalidate it, and
    // the log is cleared through the same handle below.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"disconnect 0 " + hs, "reconnect " + hs + " 1"}));
    EXPECT_GT(c->ConnectDevice(again, &again), 0);
    EXPECT_TRUE(c->ClearDeviceLog(h));
}

TEST_F(KorvelConnectTest, AlarmsArriveOnlyWhileSubscribed)
{
    const int h = login();
    Alarms alarms;
    c->SetCallback(CallbackAlarm, reinterpret_cast<void *>(&onAlarm), &alarms);
    const int id = deviceId("127.0.0.80");
    // Raised before subscribing, so the callback alone must not be enough to receive alarms.
    fleet().raiseAlarm(id, 4, 0, 1);
    EXPECT_TRUE(alarms.types.empty()) << "not subscribed yet";
    ASSERT_TRUE(c->SetAlarmSubscribe(h, true));
    struct Case
    {
        int event;
        int type;
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {5, 0}, {6, 4}, {25, 3}, {11, 6}, {12, 5}, {34, 7}, {39, 8}, {40, 9}, {7, 12}};
    for (const auto &k : cases)
        fleet().raiseAlarm(id, k.event, 0, 1);
    // Stops the test if an alarm is missing, since the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(alarms.types.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(alarms.types[i], cases[i].type) << "event " << cases[i].event;
    ASSERT_TRUE(c->SetAlarmSubscribe(h, false));
    fleet().raiseAlarm(id, 4, 0, 1);
    EXPECT_EQ(alarms.types.size(), std::size(cases));
}

TEST_F(KorvelConnectTest, ClockIsSetInUtc)
{
    // Tokyo is nine hours ahead of UTC, so a clock set in local time would miss the two-second
    // limit by far.
    torvin::test::setTimeZone("Asia/Tokyo");
    const int h = login();
    DeviceDateTime wrong{2001, 1, 2, 0, 3, 4, 5, 0};
    // Puts the clock years off first. Without this the device might already be right, and the
    // check after the sync would prove nothing.
    EXPECT_EQ(c->SetDevConfig(h, -1, 244, -1, &wrong, sizeof wrong, true), 1);
    DeviceDateTime t;
    int got = 0;
    ASSERT_EQ(c->GetDevConfig(h, -1, 244, -1, &t, sizeof t, &got, true), 1);
    EXPECT_EQ(t.Year, 2001);
    ASSERT_TRUE(c->SyncDeviceTime(h));
    ASSERT_EQ(c->GetDevConfig(h, -1, 244, -1, &t, sizeof t, &got, true), 1);
    const QDateTime device(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second), QTimeZone::utc());
    EXPECT_LE(qAbs(device.secsTo(QDateTime::currentDateTimeUtc())), 2) << "UTC, not Tokyo time";
    fleet().update(deviceId("127.0.0.80"),
                   [](devsim::Device &d) { d.faults.forcedErrors.insert("setconfig", -11300); });
    // When the device refuses to store the time, the sync has to report it.
    EXPECT_FALSE(c->SyncDeviceTime(h));
}

TEST_F(KorvelConnectTest, DeviceLogQueryFitsTheCallersBuffer)
{
    const int h = login();
    fleet().update(deviceId("127.0.0.80"), [](devsim::Device &d) {
        d.log.clear();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Three hundred entries, one second apart, all lie inside the hour that is queried, so it
        // is the buffer that limits the result and not the log.
        for (int i = 0; i < 300; ++i)
            d.log.append({now - 1000 + i, "LogIn", "admin", QString("admin,login %1").arg(i)});
    });
    uint8_t query[72] = {};
    const DeviceDateTime b = SecondsToDeviceTime(QDateTime::currentSecsSinceEpoch() - 3600);
    const DeviceDateTime e = SecondsToDeviceTime(QDateTime::currentSecsSinceEpoch() + 60);
    // The query holds two 32-byte times, the begin at offset 8 and the end at 40, which fills its
    // 72 bytes exactly.
    std::memcpy(query + 8, &b, 32);
    std::memcpy(query + 40, &e, 32);
    struct Case
    {
        int size;
        // The buffer starts with a 4-byte count, followed by entries of 160 bytes: (20484 - 4) /
        // 160 = 128. The second size has ten bytes to spare, too few for a sixth entry, and 100
        // bytes hold none, which is still a success with count 0.
        int count;
    } cases[] = {{20484, 128}, {4 + 160 * 5 + 10, 5}, {100, 0}};
    for (const auto &k : cases) {
        // Eight guard bytes follow the size that is passed on; the first of them must keep its
        // 0xEE.
        std::vector<uint8_t> out(size_t(k.size) + 8, 0xEE);
        EXPECT_EQ(c->QueryDeviceLog(h, query, out.data(), k.size, 0), 1) << k.size;
        EXPECT_EQ(RecordField::getInt32(out.data(), out.size(), 0), k.count) << k.size;
        EXPECT_EQ(out[size_t(k.size)], 0xEE) << k.size << ": wrote past the buffer";
    }
    // A failed query is a failure whatever the sign of the SDK's last error,
    // and the caller's buffer stays as it was.
    for (const auto &[code, expected] : {std::pair{-11307, -3}, std::pair{7, 0}, std::pair{1, 0}}) {
        fleet().update(deviceId("127.0.0.80"),
                       [code = code](devsim::Device &d) { d.faults.forcedErrors.insert("findlog", code); });
        std::vector<uint8_t> out(20484, 0xEE);
        EXPECT_EQ(c->QueryDeviceLog(h, query, out.data(), 20484, 0), expected) << "last error " << code;
        EXPECT_EQ(out[0], 0xEE) << "last error " << code << ": the buffer was written";
    }
}

namespace {

// Records the kind of the first picture that arrives after armed is set; -1 means none so far.
struct KeyWatch
{
    Waiter w;
    bool armed = false;
    int firstKind = -1;
};

void watchKey(int32_t, int32_t, const uint8_t *buffer, int32_t length, void *user)
{
    auto *k = static_cast<KeyWatch *>(user);
    PrivateFrame::Parsed p;
    std::lock_guard<std::mutex> lk(k->w.m);
    // Once a kind is stored, later frames are ignored, so the result is the first picture after
    // the request and not the latest. Audio does not count as one.
    if (!k->armed || k->firstKind >= 0 || !PrivateFrame::parseHeader(buffer, size_t(length), p) ||
        p.kind == PrivateFrame::AudioFrame)
        return;
    k->firstKind = p.kind;
    k->w.notify();
}

} // namespace

TEST_F(KorvelConnectTest, KeyFrameOnRequestAndPtzCommands)
{
    const int h = login();
    KeyWatch watch;
    const int play = c->ConnectChanel(h, 0, 1, 0, watchKey, &watch);
    ASSERT_GT(play, 0);
    std::this_thread::sleep_for(100ms); // past the clip's first key frame
    {
        // Arming and requesting happen under one lock. A frame arriving in between has to wait in
        // watchKey, so it cannot slip in as an ordinary picture before the request is made.
        std::lock_guard<std::mutex> lk(watch.w.m);
        watch.armed = true;
        EXPECT_GE(c->MakeKeyFrame(h, 0, 1), 1);
    }
    ASSERT_TRUE(watch.w.waitFor(2s, [&] { return watch.firstKind >= 0; }));
    EXPECT_EQ(watch.firstKind, PrivateFrame::KeyFrame);
    EXPECT_TRUE(c->DisconnectChanel(play, 0, 0));

    PtzParams p{5, 0, 0, 0};
    struct Case
    {
        int command;
        int channel;
        bool ok;
    } cases[] = {{0, 0, true}, {13, 1, true}, {31, 0, true}, {40, 1, true}, {0, 2, false}, {31, -5, false}};
    for (const auto &k : cases)
        EXPECT_EQ(c->PTZControl(h, k.command, k.channel, &p, 0, 0, 0), k.ok) << k.command << "/" << k.channel;
}

// Some settings take a device longer, so the time-out depends on the command and on the direction.
// The simulator notes the last call it received, which shows both the time-out and the command
// that really went out.
TEST_F(KorvelConnectTest, ConfigurationTimeOutsByCommand)
{
    const int h = login();
    const int id = deviceId("127.0.0.80");
    struct Case
    {
        bool get;
        int command;
        const char *op;
        // Differs from the command for 65534, 65535 and 65536, which are sent as device queries of
        // kind 1, 7 and 2 and not as configuration reads.
        int sdkCommand; // the command or query kind the device sees
        int timeoutMs;
    } cases[] = {
        {true, 9, "getconfig", 9, 3000},        {true, 51, "getconfig", 51, 10000},
        {true, 129, "getconfig", 129, 10000},   {true, 134, "getconfig", 134, 15000},
        {true, 192, "getconfig", 192, 15000},   {true, 65534, "querydevice", 1, 10000},
        {true, 65535, "querydevice", 7, 30000}, {true, 65536, "querydevice", 2, 30000},
        {false, 160, "setconfig", 160, 5000},   {false, 161, "setconfig", 161, 15000},
        {false, 52, "setconfig", 52, 15000},    {false, 134, "setconfig", 134, 15000},
    };
    for (const auto &k : cases) {
        uint8_t buf[64] = {};
        int got = 0;
        const int r = k.get ? c->GetDevConfig(h, 0, k.command, -1, buf, sizeof buf, &got, true)
                            : c->SetDevConfig(h, 0, k.command, -1, buf, sizeof buf, true);
        EXPECT_EQ(r, 1) << k.command;
        devsim::Device d;
        // Copied straight after the call, because the device remembers just the latest one.
        ASSERT_TRUE(fleet().device(id, &d));
        EXPECT_EQ(d.lastCall.op, QString(k.op)) << k.command;
        EXPECT_EQ(d.lastCall.command, k.sdkCommand) << k.command;
        EXPECT_EQ(d.lastCall.timeoutMs, k.timeoutMs) << k.command;
    }
}
