/*
 * Tests the simulated devices from the fleet's rules down to the bytes they stream. The tests that
 * use the shared Fleet::instance() each install their own devices first, so none depends on what
 * another left there. The clip tests fix the picture layout, 100 pictures with a key frame each
 * 25, on which the streamer tests base their expected counts and times. Streamers and fleet
 * listeners call back into objects on the test's stack, so these must outlive the streamer or the
 * registration, and what they share is atomic or under a mutex.
 */
#include "DevSimClip.h"
#include "DevSimFisheye.h"
#include "DevSimFleet.h"
#include "DevSimStreamer.h"
#include "PrivateFrame.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTime>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>

using namespace devsim;

namespace {

// Two analog channels make 0 and 1 the valid channel numbers. The port is left at its default,
// 34567, which the login and reboot tests use. The second user is locked from the start.
Device testDevice(const char *address)
{
    Device d;
    d.name = QStringLiteral("cam");
    d.address = QString::fromLatin1(address);
    d.analog = 2;
    d.users = {{QStringLiteral("admin"), QStringLiteral("pw"), false, 0},
               {QStringLiteral("old"), QStringLiteral("x"), true, 0}};
    return d;
}

} // namespace

TEST(DevSimFleet, DefaultFleetServesEveryVendorOnLoopback)
{
    const auto fleet = Fleet::defaultFleet();
    QSet<int> vendors;
    bool fisheye = false, decoder = false;
    for (const auto &d : fleet) {
        vendors.insert(d.vendor);
        fisheye |= d.fisheye;
        decoder |= d.kind == KindDecoder;
        EXPECT_TRUE(d.address.startsWith(QLatin1String("127."))) << qPrintable(d.name);
    }
    // Only presence is checked, so the default fleet may gain further vendors without breaking
    // this test.
    for (int v : {0, 1, 2, 3, 8, 9, 10})
        EXPECT_TRUE(vendors.contains(v)) << "vendor " << v;
    EXPECT_TRUE(fisheye);
    EXPECT_TRUE(decoder);
}

// A fresh client adds devices with its preset user name and an empty
// password, and finds a device's search entry by the serial its login
// reported: every device of the default fleet answers to both factory
// accounts and announces one serial.
TEST(DevSimFleet, DefaultFleetDevicesShipWithTheFactoryAccounts)
{
    auto &fleet = Fleet::instance();
    fleet.setDevices(Fleet::defaultFleet());
    for (const auto &d : fleet.devices()) {
        for (const char *user : {"admin", "tirbo"}) {
            // The outcomes are compared as int so that a failure prints readable numbers.
            EXPECT_EQ(int(fleet.loginByAddress(d.address, d.port, user, QString()).outcome), int(LoginOutcome::Ok))
                << qPrintable(d.name) << " as " << user;
            // The login is given back before the next account tries, so the result does not hang
            // on how many logins a device allows.
            fleet.logout(d.id);
        }
        EXPECT_FALSE(d.serial.isEmpty()) << qPrintable(d.name);
        EXPECT_EQ(d.serial, d.cloudSerial) << qPrintable(d.name);
    }
}

// The fleet file is outside input: each number is held to a range a device
// can have, so a count cannot overflow the client's sums and a record span
// cannot stall a search.
TEST(DevSimFleet, FleetFileNumbersAreHeldToTheirRanges)
{
    struct Case
    {
        const char *member;
        // Raw JSON text, not a number, so that a row can hold values beyond an int and values of
        // the wrong type.
        const char *value;
        // Reads the field the member ends up in, which may have another name: "type" is read into
        // kind, and "latencyMs" into faults.
        std::function<int(const Device &)> field;
        // The value after loading: out of range goes to the nearest limit (70000 becomes port
        // 65535, -4 digital channels become 0), in range stays (5), and a wrong type gives the
        // default. 1e300 and 5000000000 do not fit an int, so the limit has to be applied before
        // the conversion.
        int expected;
    } cases[] = {
        {"analog", "2147483647", [](const Device &d) { return d.analog; }, 256},
        {"digital", "-4", [](const Device &d) { return d.digital; }, 0},
        {"alarmIn", "1e300", [](const Device &d) { return d.alarmIn; }, 64},
        {"recordDays", "100000000", [](const Device &d) { return d.recordDays; }, 366},
        {"port", "70000", [](const Device &d) { return d.port; }, 65535},
        {"vendor", "99", [](const Device &d) { return d.vendor; }, 10},
        {"type", "-7", [](const Device &d) { return d.kind; }, int(KindDvr)},
        {"maxLogins", "5000000000", [](const Device &d) { return d.maxLogins; }, 1024},
        {"latencyMs", "86400000", [](const Device &d) { return d.faults.latencyMs; }, 30000},
        {"refuseLogin", "-99999999999", [](const Device &d) { return d.faults.refuseLogin; }, -100000},
        {"refuseLogin", "5", [](const Device &d) { return d.faults.refuseLogin; }, 5},
        {"analog", "\"4\"", [](const Device &d) { return d.analog; }, 1}, // not a number: the default
        {"fisheyeLens", "0", [](const Device &d) { return d.fisheyeLens; }, 0},
        {"fisheyeLens", "9", [](const Device &d) { return d.fisheyeLens; }, 3},
    };
    auto &fleet = Fleet::instance();
    for (const Case &c : cases) {
        const QByteArray json =
            QByteArray(R"({"devices":[{"address":"127.0.0.50",")") + c.member + "\":" + c.value + "}]}";
        ASSERT_TRUE(fleet.loadJson(json)) << c.member << " " << c.value;
        // Each load replaces the device list, so there is one device after every row. The check
        // also has to stop the test before the index below.
        ASSERT_EQ(fleet.devices().size(), 1);
        EXPECT_EQ(c.field(fleet.devices()[0]), c.expected) << c.member << " " << c.value;
    }
    ASSERT_TRUE(fleet.loadJson(R"({"devices":[{"address":"127.0.0.50","disks":[{"totalMB":-1,"freeMB":9}],)"
                               R"("alarmScript":[{"afterMs":1e15,"channel":100000,"status":3}]}]})"));
    const Device d = fleet.devices()[0];
    ASSERT_EQ(d.disks.size(), 1);
    EXPECT_EQ(d.disks[0].totalMB, 0);
    // The free space is held to the total after the total has itself been corrected: -1 becomes 0,
    // and so 9 free becomes 0 too.
    EXPECT_EQ(d.disks[0].freeMB, 0) << "never more free than total";
    ASSERT_EQ(d.alarmScript.size(), 1);
    // 1e15 ms is cut to one hour, 3600000 ms.
    EXPECT_EQ(d.alarmScript[0].afterMs, 3600 * 1000);
    EXPECT_EQ(d.alarmScript[0].channel, 255);
    EXPECT_EQ(d.alarmScript[0].status, 1);
}

TEST(DevSimFleet, FleetFileRoundTripsAndRefusesOutsideAddresses)
{
    auto &fleet = Fleet::instance();
    // The device carries a list of users, a map of forced errors and a list of alarm steps, so the
    // round trip covers nested values and not only plain members.
    Device d = testDevice("127.0.0.50");
    d.faults.forcedErrors.insert(QStringLiteral("getconfig"), -11307);
    d.alarmScript = {{100, 4, 1, 1}};
    fleet.setDevices({d});
    const QByteArray json = fleet.toJson();
    ASSERT_TRUE(fleet.loadJson(json));
    const auto list = fleet.devices();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].address, QStringLiteral("127.0.0.50"));
    EXPECT_EQ(list[0].users.size(), 2);
    EXPECT_TRUE(list[0].users[1].locked);
    EXPECT_EQ(list[0].faults.forcedErrors.value("getconfig"), -11307);
    EXPECT_EQ(list[0].alarmScript.size(), 1);

    QString error;
    // One address outside the loopback range fails the load, and the message names that address.
    EXPECT_FALSE(fleet.loadJson(R"({"devices":[{"address":"10.0.0.1"}]})", &error));
    EXPECT_TRUE(error.contains("10.0.0.1"));
    EXPECT_FALSE(fleet.loadJson("{not json"));

    // A fleet file in the data root replaces the default fleet.
    QFile f(torvin::test::dataRoot() + "/fleet.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"devices":[{"name":"only","address":"127.0.0.99","vendor":9}]})");
    // Closing writes out what QFile still buffers; reload() reads the file by its path and could
    // otherwise find it empty.
    f.close();
    fleet.reload();
    ASSERT_EQ(fleet.devices().size(), 1);
    // The file names no port, so this one follows from vendor 9 and differs from the 34567 of the
    // other test devices.
    EXPECT_EQ(fleet.devices()[0].port, 25001) << "vendor default port";
    EXPECT_GT(fleet.findByAddress("127.0.0.99", 25001), 0);
    // Left in place, the file would replace the default fleet at the next reload.
    QFile::remove(f.fileName());
}

TEST(DevSimFleet, LoginRules)
{
    auto &fleet = Fleet::instance();
    // Each condition gets a device of its own, so the lock that the wrong passwords bring about on
    // the first cannot hide the outcome of the others.
    Device locked = testDevice("127.0.0.51");
    Device black = testDevice("127.0.0.52");
    black.blacklisted = true;
    Device off = testDevice("127.0.0.53");
    // The device stays in the fleet, which is why a login gives Offline and not NoDevice.
    off.faults.online = false;
    Device refuse = testDevice("127.0.0.54");
    refuse.faults.refuseLogin = -11401;
    fleet.setDevices({locked, black, off, refuse});

    struct Case
    {
        const char *name;
        const char *address;
        const char *user;
        const char *password;
        // The rows run in order against one fleet and build on each other. The third wrong
        // password still reports WrongPassword but locks the account, so the right password in the
        // next row gets Locked. The "old" row gives the right password as well: a lock counts
        // before the password does.
        LoginOutcome expected;
    } cases[] = {
        {"good", "127.0.0.51", "admin", "pw", LoginOutcome::Ok},
        {"no device", "127.0.0.60", "admin", "pw", LoginOutcome::NoDevice},
        {"unknown user", "127.0.0.51", "nobody", "pw", LoginOutcome::UnknownUser},
        {"locked in the fleet", "127.0.0.51", "old", "x", LoginOutcome::Locked},
        {"wrong 1", "127.0.0.51", "admin", "bad", LoginOutcome::WrongPassword},
        {"wrong 2", "127.0.0.51", "admin", "bad", LoginOutcome::WrongPassword},
        {"wrong 3 locks", "127.0.0.51", "admin", "bad", LoginOutcome::WrongPassword},
        {"right password after lock", "127.0.0.51", "admin", "pw", LoginOutcome::Locked},
        {"blacklisted", "127.0.0.52", "admin", "pw", LoginOutcome::Blacklisted},
        {"offline", "127.0.0.53", "admin", "pw", LoginOutcome::Offline},
        {"refused", "127.0.0.54", "admin", "pw", LoginOutcome::Forced},
    };
    for (const auto &c : cases) {
        const auto r = fleet.loginByAddress(c.address, 34567, c.user, c.password);
        EXPECT_EQ(int(r.outcome), int(c.expected)) << c.name;
    }
    // The refusal holds for a second login too, and the number set in the faults comes back as the
    // code.
    EXPECT_EQ(fleet.loginByAddress("127.0.0.54", 34567, "admin", "pw").code, -11401);
}

TEST(DevSimFleet, RebootDisconnectsAndComesBack)
{
    auto &fleet = Fleet::instance();
    fleet.setDevices({testDevice("127.0.0.55")});
    const int id = fleet.findByAddress("127.0.0.55", 34567);
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> seen;
    // The listener may run on another thread than the test's, so it adds to the list under the
    // mutex and then wakes the test.
    const int token = fleet.addListener([&](const Event &e) {
        std::lock_guard<std::mutex> lk(m);
        seen.push_back(e.type);
        cv.notify_all();
    });
    ASSERT_TRUE(fleet.reboot(id, 100));
    // These two checks have to run within the 100 ms the device stays down, so nothing slow
    // belongs between them and the reboot.
    EXPECT_FALSE(fleet.online(id));
    EXPECT_EQ(int(fleet.login(id, "admin", "pw").outcome), int(LoginOutcome::Offline));
    // Taken only after the fleet calls above, because the listener needs the same mutex to record
    // its events.
    std::unique_lock<std::mutex> lk(m);
    // The condition looks at the list itself, so an event that came before the wait is not missed.
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(3), [&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen[0], Event::Disconnected);
    EXPECT_EQ(seen[1], Event::Reconnected);
    // Released before the fleet is called again, so that a listener call still under way can
    // finish.
    lk.unlock();
    EXPECT_TRUE(fleet.online(id));
    // The listener refers to locals of this test and must be gone before they are.
    fleet.removeListener(token);
}

TEST(DevSimDevice, RecordFilesCoverEachDayInQuarterHours)
{
    Device d = testDevice("127.0.0.56");
    // Yesterday is over, so all its files exist. Today's would stop short, as there are none for
    // the future.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const qint64 from = QDateTime(yesterday, QTime(0, 0)).toSecsSinceEpoch();
    const qint64 to = QDateTime(yesterday.addDays(1), QTime(0, 0)).toSecsSinceEpoch();
    const auto all = d.recordFiles(0, from, to, 0);
    // 24 hours of four quarter-hour files each.
    ASSERT_EQ(all.size(), 96);
    QSet<int> kinds;
    for (int i = 0; i < all.size(); ++i) {
        kinds.insert(all[i].kind);
        if (i) {
            EXPECT_EQ(all[i].begin, all[i - 1].end) << "files follow each other";
        }
        // Measured in UTF-8 bytes, since a character outside ASCII takes more than one.
        EXPECT_LT(all[i].name.toUtf8().size(), 108);
    }
    // Kind 0 in the query does not filter, so one day shows all four kinds.
    EXPECT_EQ(kinds.size(), 4);
    for (const auto &f : d.recordFiles(1, from, to, RecordMotion))
        EXPECT_TRUE(f.name.contains("[M]"));
    EXPECT_TRUE(d.recordFiles(2, from, to, 0).isEmpty()) << "no such channel";
    // "to" is the midnight today began with, so the range starts two days later and lies in the
    // future at whatever hour the test runs.
    EXPECT_TRUE(d.recordFiles(0, to + 86400 * 2, to + 86400 * 3, 0).isEmpty()) << "no future files";
}

TEST(DevSimClip, SplitsTheBuiltClipsIntoPictures)
{
    for (bool h265 : {false, true}) {
        for (int stream : {0, 1}) {
            auto clip = Clip::load(clipPath(h265, stream), h265);
            ASSERT_TRUE(clip) << qPrintable(clipPath(h265, stream));
            const auto &frames = clip->frames();
            // Four seconds at 25 pictures a second, which puts the key frames at 0, 25, 50 and 75.
            EXPECT_EQ(frames.size(), 100u) << qPrintable(clipPath(h265, stream));
            int keys = 0;
            for (size_t i = 0; i < frames.size(); ++i) {
                if (frames[i].key) {
                    ++keys;
                    EXPECT_EQ(i % 25, 0u) << "key frame at " << i;
                }
            }
            EXPECT_EQ(keys, 4);
            // The last picture ends where the data ends, so the splitting leaves no bytes over.
            EXPECT_EQ(frames.back().offset + frames.back().length, clip->data().size());
        }
    }
}

TEST(DevSimStreamer, LiveStreamKeepsTheClipRate)
{
    auto clip = Clip::load(clipPath(false, 1), false);
    ASSERT_TRUE(clip);
    // The sink counts on the streamer's thread while the test owns the variables, hence the
    // atomics.
    std::atomic<int> video{0}, audio{0}, keys{0};
    Streamer::Params p;
    p.video = clip;
    p.audio = Clip::loadRaw(audioPath());
    p.width = 640;
    p.height = 360;
    p.sink = [&](const uint8_t *data, size_t len, size_t hs, int kind) {
        // A packet counts only if its header parses and header and payload together make up its
        // whole length. Anything else is dropped, and shows up below as too low a rate.
        PrivateFrame::Parsed parsed;
        if (!PrivateFrame::parseHeader(data, len, parsed) || parsed.headerSize != hs ||
            parsed.payloadLength + hs != len)
            return;
        if (kind == PrivateFrame::AudioFrame)
            ++audio;
        else
            ++video;
        // A key frame counts only when its header also carries the size set above and the clip's
        // rate.
        if (kind == PrivateFrame::KeyFrame && parsed.width == 640 && parsed.height == 360 && parsed.frameRate == 25)
            ++keys;
    };
    const auto start = std::chrono::steady_clock::now();
    {
        // The stream runs as long as this object lives; the end of the block stops it before the
        // counters are read.
        Streamer s(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    // The time really spent is measured, because a sleep may last longer than asked and would then
    // make the rate look too high.
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = video / secs;
    EXPECT_NEAR(rate, 25.0, 3.0);
    // One audio frame goes out with each video frame.
    EXPECT_EQ(audio.load(), video.load());
    EXPECT_GE(keys.load(), 1);
}

TEST(DevSimDevice, RecordFileLengthIsSetPerDevice)
{
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const qint64 from = QDateTime(yesterday, QTime(0, 0)).toSecsSinceEpoch();
    const qint64 to = QDateTime(yesterday.addDays(1), QTime(0, 0)).toSecsSinceEpoch();
    const struct
    {
        int seconds;
        int files;
        // The day's 86400 seconds give 96 files of 900 or 8640 of 10. Seven hours do not divide
        // the day: three files cover 21 hours, and the fourth is cut to the 3 hours left.
        qint64 lastLength;
    } cases[] = {{15 * 60, 96, 900}, {10, 8640, 10}, {7 * 3600, 4, 3 * 3600}};
    for (const auto &c : cases) {
        Device d = testDevice("127.0.0.56");
        d.recordFileSeconds = c.seconds;
        const auto all = d.recordFiles(0, from, to, 0);
        ASSERT_EQ(all.size(), c.files) << c.seconds;
        EXPECT_EQ(all.front().begin, from) << c.seconds;
        EXPECT_EQ(all.front().end - all.front().begin, qMin<qint64>(c.seconds, to - from)) << c.seconds;
        EXPECT_EQ(all.back().end, to) << c.seconds << ": the day's last file ends at midnight";
        EXPECT_EQ(all.back().end - all.back().begin, c.lastLength) << c.seconds;
        // Ten-second files are the hard case: a name that told the time only to the minute would
        // repeat six times.
        QSet<QString> names;
        for (const auto &f : all)
            names.insert(f.name);
        EXPECT_EQ(names.size(), all.size()) << c.seconds << ": every file has its own name";
    }
}

namespace {

// What a playback streamer sent: video frames, the seconds of its key frames
// and its progress reports.
struct PlaybackCapture
{
    // Guards the plain members below, which the streamer's callbacks write and the test reads.
    // "ended" is atomic instead, because waitEnd() polls it without the lock.
    std::mutex mutex;
    int video = 0;
    std::vector<qint64> keySeconds;
    int lastTotal = 0;
    int lastCurrent = 0;
    std::atomic<bool> ended{false};
    std::condition_variable changed; // a key frame came, or the first frame is held
    // With holdFirst the sink keeps the first frame back (for at most
    // holdLimit) until the test lets it go, as a slow receiver would.
    bool holdFirst = false;
    // The sink sets "holding" to say it has the first frame; the test answers with "letGo".
    bool holding = false;
    bool letGo = false;
    // The hold has to run out by itself. The seek test sets letGo only after setPaused() has
    // returned, and the pause waits for the held frame, so without a limit both would wait for
    // ever.
    static constexpr std::chrono::milliseconds holdLimit{300};

    // The callbacks keep a pointer to this object, so a test must declare the capture before the
    // streamer, which is then destroyed first.
    Streamer::Params params(std::shared_ptr<const Clip> clip, qint64 base, int frames)
    {
        Streamer::Params p;
        p.mode = Streamer::Playback;
        p.video = std::move(clip);
        p.width = 640;
        p.height = 360;
        p.totalFrames = frames;
        p.baseTime = base;
        // At this pace a frame's 40 ms shrink to 0.8 ms, and a 12-second span plays in about a
        // quarter of a second.
        p.pace = 0.02; // fifty times real time
        p.sink = [this](const uint8_t *data, size_t len, size_t, int kind) {
            PrivateFrame::Parsed parsed;
            if (kind == PrivateFrame::AudioFrame || !PrivateFrame::parseHeader(data, len, parsed))
                return;
            std::unique_lock<std::mutex> lk(mutex);
            // The count goes up only after the hold, so this is true for the first frame alone.
            if (holdFirst && video == 0) {
                holding = true;
                changed.notify_all();
                // Waiting releases the mutex, so the test can look at "holding" and set "letGo"
                // meanwhile.
                changed.wait_for(lk, holdLimit, [this] { return letGo; });
            }
            ++video;
            if (kind == PrivateFrame::KeyFrame) {
                // The stamp is turned back into seconds as local time, the same way the tests make
                // their base time, so the two can be compared directly.
                const auto t = PrivateFrame::unpackTime(parsed.stamp);
                keySeconds.push_back(
                    QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)).toSecsSinceEpoch());
            }
            changed.notify_all();
        };
        p.progress = [this](int total, int current) {
            std::lock_guard<std::mutex> lk(mutex);
            lastTotal = total;
            lastCurrent = current;
            // A negative position is the streamer's report that playback is over.
            if (current < 0)
                ended = true;
        };
        return p;
    }

    // Looks every 10 ms and gives up after about ms milliseconds; false then means the end was
    // never reported.
    bool waitEnd(int ms)
    {
        for (int i = 0; i < ms / 10 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ended;
    }
};

} // namespace

TEST(DevSimStreamer, PlaybackCoversTheFileSpanWithItsOwnTimes)
{
    auto clip = Clip::load(clipPath(false, 1), false);
    ASSERT_TRUE(clip);
    // Key frame 5 falls on midnight and the last one on 00:00:06, so the date in the stamps has to
    // move on as well.
    const qint64 base = QDateTime(QDate(2026, 3, 28), QTime(23, 59, 55)).toSecsSinceEpoch(); // over midnight
    const int span = 12; // three passes of the 4-second clip
    PlaybackCapture cap;
    Streamer s(cap.params(clip, base, span * 25));
    ASSERT_TRUE(cap.waitEnd(10000));
    // The streamer is still alive here, so its callbacks could still touch the capture.
    std::lock_guard<std::mutex> lk(cap.mutex);
    EXPECT_EQ(cap.video, span * 25);
    EXPECT_EQ(cap.lastTotal, span * 25);
    // 300 frames with a key frame every 25 make one for each second of the span.
    ASSERT_EQ(cap.keySeconds.size(), size_t(span));
    for (int i = 0; i < span; ++i)
        EXPECT_EQ(cap.keySeconds[size_t(i)], base + i) << "key frame " << i;
}

TEST(DevSimStreamer, SeekLandsOnTheKeyFrameAtOrBefore)
{
    auto clip = Clip::load(clipPath(false, 1), false);
    ASSERT_TRUE(clip);
    const qint64 base = QDateTime(QDate(2026, 5, 9), QTime(8, 0, 0)).toSecsSinceEpoch();
    PlaybackCapture cap;
    // The first frame (second 0's key frame) is still on its way to the
    // receiver when the test pauses and seeks: it must be out before the
    // pause returns, not come after the seek as if the seek had missed.
    cap.holdFirst = true;
    Streamer s(cap.params(clip, base, 60 * 25));
    {
        // The block gives the mutex back before the pause: the sink needs it again to finish the
        // held frame, and the pause waits for that.
        std::unique_lock<std::mutex> lk(cap.mutex);
        ASSERT_TRUE(cap.changed.wait_for(lk, std::chrono::seconds(10), [&] { return cap.holding; }));
    }
    s.setPaused(true);
    const struct
    {
        int asked;
        // Frames are counted over the whole file, not within one pass of the clip: 1234 lies in
        // the 100 frames from 1200 on, at 34, so its key frame is 1225. A negative frame lands on
        // 0.
        int lands;
    } cases[] = {{0, 0}, {24, 0}, {25, 25}, {26, 25}, {99, 75}, {100, 100}, {1234, 1225}, {-5, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(s.keyFrameAtOrBefore(c.asked), c.lands) << c.asked;
    // Frame 763 lies 13 frames past the key frame at 750, which is second 30.
    s.seekFrame(30 * 25 + 13);
    {
        std::lock_guard<std::mutex> lk(cap.mutex);
        // Drops second 0's key frame, recorded while the pause waited. Had the pause returned too
        // early, that frame would arrive after this point and be the first in the list, failing
        // the last check.
        cap.keySeconds.clear();
        cap.letGo = true;
    }
    cap.changed.notify_all();
    s.setPaused(false);
    std::unique_lock<std::mutex> lk(cap.mutex);
    ASSERT_TRUE(cap.changed.wait_for(lk, std::chrono::seconds(10), [&] { return !cap.keySeconds.empty(); }));
    EXPECT_EQ(cap.keySeconds.front(), base + 30) << "playback goes on from the key frame of second 30";
}

TEST(DevSimFisheye, InfoFramesCarryTheLensAndTheDisplayRectangles)
{
    Device d = testDevice("127.0.0.50");
    EXPECT_TRUE(fisheyeInfoFrames(d).isEmpty()) << "no fisheye, no info frames";
    d.fisheye = true;
    d.fisheyeLens = 3;
    const QByteArray frames = fisheyeInfoFrames(d);
    const auto *bytes = reinterpret_cast<const uint8_t *>(frames.constData());
    PrivateFrame::Parsed first, second;
    // nextFrame() returns the offset at which the frame begins, so 0 means that nothing precedes
    // the first one.
    ASSERT_EQ(PrivateFrame::nextFrame(bytes, size_t(frames.size()), 0, first), 0u);
    EXPECT_EQ(first.kind, int(PrivateFrame::InfoFrame));
    EXPECT_EQ(first.infoType, 4);
    // Stops the test on another length, since the payload is read through a bare pointer below.
    ASSERT_EQ(first.payloadLength, 40u);
    const uint8_t *lens = bytes + first.headerSize;
    EXPECT_EQ(lens[1], 3);
    // Two-byte values have their low byte first. Centre and radius are both half the clip's size,
    // so the circle reaches the edge of the picture.
    EXPECT_EQ(lens[2] | lens[3] << 8, FisheyeClipSize / 2) << "centre x";
    EXPECT_EQ(lens[6] | lens[7] << 8, FisheyeClipSize / 2) << "radius x";
    const size_t next = first.headerSize + first.payloadLength;
    // The second frame has to follow the first with no gap.
    ASSERT_EQ(PrivateFrame::nextFrame(bytes, size_t(frames.size()), next, second), next);
    EXPECT_EQ(second.infoType, 8);
    ASSERT_EQ(second.payloadLength, 64u);
    const uint8_t *rects = bytes + next + second.headerSize;
    ASSERT_EQ(rects[1], 2);
    for (int i = 0; i < 2; ++i) {
        // The rectangles start after four bytes and take eight each: the first is at 4 to 11, the
        // second at 12 to 19, well inside the 64 checked above.
        const uint8_t *r = rects + 4 + 8 * i;
        const int left = r[0] | r[1] << 8, top = r[2] | r[3] << 8, right = r[4] | r[5] << 8, bottom = r[6] | r[7] << 8;
        EXPECT_LT(left, right);
        EXPECT_LT(top, bottom);
        EXPECT_LE(bottom, 8192);
    }
}
