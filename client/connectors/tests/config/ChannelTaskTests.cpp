// The configure module's channel, status and decoder tasks through the
// exports and the configure front against the simulated fleet: fisheye
// mode, channel names, decoder states and commands, configuration by
// function code, bit rates and the synchronous digital-channel calls, each
// with unknown, offline and other makers' devices and refused buffers.
#include "ConfigTestSupport.h"

#include "connectors/CConfigureHandle.h"
#include "connectors/CConfigureMdl.h"

#include <future>

using namespace configtest;

namespace {

// The simulated device keeps its fisheye record under this command with channel -1. Mount is the
// int at offset 0 and view the int at 4.
constexpr int kFishEyeCommand = 224;

// Bit-rate records live only during their event: the callback copies them.
class BitRateEvents
{
public:
    struct Event
    {
        int code, device, a2, a3;
        intptr_t a4, a5;
        QByteArray values;
    };
    // Stands in for EventLog::Callback as the client callback and passes every event on to it, so
    // waiting through the log keeps working. It keeps category 4 codes 0 to 3 for itself. all has
    // to be set before this is registered, since the first event already uses it.
    static void Callback(int category, int code, int a1, int a2, int a3, intptr_t data, intptr_t a4, intptr_t a5,
                         void *user)
    {
        auto *self = static_cast<BitRateEvents *>(user);
        // Kept before the event log hears of it, so a waiter on the log
        // finds it here too.
        if (category == 4 && code >= 0 && code <= 3) {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            // Codes 2 and 3 bring a block of 128 bytes, which is copied here. For codes 0 and 1,
            // or when data is null, values stays empty.
            self->m_events.push_back({code, a1, a2, a3, a4, a5,
                                      (code == 2 || code == 3) && data
                                          ? QByteArray(reinterpret_cast<const char *>(data), 128)
                                          : QByteArray()});
        }
        EventLog::Callback(category, code, a1, a2, a3, data, a4, a5, self->all);
    }
    // Returns a copy in order of arrival, so a test can compare the sequence while further events
    // come in.
    std::vector<Event> Of(int device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Event> out;
        for (const Event &e : m_events)
            if (e.device == device)
                out.push_back(e);
        return out;
    }
    EventLog *all = nullptr;

private:
    std::mutex m_mutex;
    std::vector<Event> m_events;
};

// Sets up one device for each way a task can go: a fisheye camera, a plain camera, a decoder, a
// device of another maker and one that is offline. Tests plant and inspect the records of the
// simulated side with SetSim and SimConfig, and wait for the answers through Events or bitRates.
class ChannelTasks : public ConfigFixture
{
protected:
    void SetUp() override
    {
        devsim::Device fish = logintest::SimDevice(QStringLiteral("127.0.7.31"));
        fish.fisheye = true;
        fish.analog = 1;
        devsim::Device plain = logintest::SimDevice(QStringLiteral("127.0.7.32"));
        devsim::Device decoder = logintest::SimDevice(QStringLiteral("127.0.7.33"));
        decoder.kind = devsim::KindDecoder;
        decoder.analog = 0;
        decoder.digital = 16;
        devsim::Device dahua = logintest::SimDevice(QStringLiteral("127.0.7.34"));
        dahua.vendor = HalvoVendor_Dahua;
        dahua.port = 37777;
        devsim::Device off = logintest::SimDevice(QStringLiteral("127.0.7.35"));
        off.faults.online = false;
        Start({fish, plain, decoder, dahua, off});
        // Start comes first and the callback is replaced before the first device is added, so
        // bitRates sees the events of all of them.
        bitRates.all = &events;
        CMessageCenter::Instance()->SetClientCallback(&BitRateEvents::Callback, &bitRates);
        fishEye = AddLoggedIn(QStringLiteral("127.0.7.31"));
        camera = AddLoggedIn(QStringLiteral("127.0.7.32"));
        wall = AddLoggedIn(QStringLiteral("127.0.7.33"));
        other = AddLoggedIn(QStringLiteral("127.0.7.34"), HalvoVendor_Dahua, 37777);
        // Added through the export itself, as a device that does not answer cannot be waited on
        // for a login.
        offline = Halvo_Client_AddDeviceByIP("127.0.7.35", 34567, "admin", "pw", HalvoVendor_Korvel, "offline", 0, 0,
                                             HalvoDevice_IPC, 0);
    }
    EventLog &Events() { return events; }
    // The record is keyed by command and channel together. Records that belong to the whole device
    // go under channel -1.
    void SetSim(const QString &address, int command, int channel, const QByteArray &record)
    {
        ASSERT_TRUE(devsim::Fleet::instance().update(Sim(address), [&](devsim::Device &d) {
            d.configs.insert({command, channel}, record);
        }));
    }
    QByteArray SimConfig(const QString &address, int command, int channel)
    {
        return SimRecord(Sim(address)).configs.value({command, channel});
    }
    // The (4,6) event of a channel-name read: mode, ability result, supported.
    bool FishEyeState(int device, int &mode, int &ability, int &supported)
    {
        // The fisheye state comes along with a read of the channel names, so a full-size names
        // buffer has to be lent although its content is not looked at here.
        GuardedBuffer names(HALVO_CHANNEL_NAMES_SIZE);
        if (Halvo_Client_GetChannelName(device, names.data(), int(names.size())) != 1)
            return false;
        EventLog::Event e{};
        // On a timeout, as on a refused post, the three outputs keep the caller's values.
        if (!Events().Next(4, 6, device, e))
            return false;
        mode = e.a2;
        ability = e.a3;
        supported = int(e.a5);
        return true;
    }

    BitRateEvents bitRates;
    int fishEye = 0, camera = 0, wall = 0, other = 0, offline = 0;
    // No test adds a device with this id, so calls with it show the answer for a device the
    // library does not know.
    static constexpr int kUnknown = 9999;
};

// The bytes after the two ints are random, so that a test can see whether a change of mode keeps
// the rest of the record.
QByteArray FishEyeParam(int mount, int view)
{
    QByteArray p = RandomBytes(64, uint32_t(mount * 16 + view));
    RecordField::setInt32(p.data(), 64, 0, mount);
    RecordField::setInt32(p.data(), 64, 4, view);
    return p;
}

} // namespace

TEST(FishEyeModes, MountAndViewWords)
{
    struct Case
    {
        int mount, view, mode;
    };
    // On mount 0 the view decides: 9, 10, 6 and 0 give modes 0 to 3, and other views such as 3 or
    // 77 fall back to 0. On mounts 1, 2 and 5 the result is 4 whatever the view, so 1/9 gives 4
    // where 0/9 gives 0.
    const Case cases[] = {{0, 9, 0},  {0, 10, 1}, {0, 6, 2}, {0, 0, 3}, {0, 3, 0},
                          {0, 77, 0}, {2, 3, 4},  {2, 2, 4}, {1, 9, 4}, {5, 0, 4}};
    for (const Case &c : cases)
        EXPECT_EQ(CConfigureMdl::FishEyeModeOf(c.mount, c.view), c.mode) << c.mount << "/" << c.view;
}

// Each mode written on each mount and read back with the channel names.
TEST_F(ChannelTasks, FishEyeModeIsSetAndReadBack)
{
    struct Case
    {
        int mount, mode, view, readBack;
    };
    // Modes 0 to 3 on mount 0 write views 9, 10, 6 and 0 and read back as themselves. Mode 4
    // writes view 3, which mount 0 reads as mode 0. On mount 2 the mode reads back as 4 whichever
    // was set, and the views differ: mode 0 writes 2 there. Mode 9 is unknown and leaves view 77
    // in place.
    const Case cases[] = {{0, 0, 9, 0}, {0, 1, 10, 1}, {0, 2, 6, 2}, {0, 3, 0, 3}, {0, 4, 3, 0},
                          {2, 0, 2, 4}, {2, 1, 10, 4}, {2, 4, 3, 4}, {0, 9, 77, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mount " << c.mount << " mode " << c.mode);
        // View 77 is not among the views that modes 0 to 4 write, so another view in the record
        // afterwards shows that the write took place.
        const QByteArray before = FishEyeParam(c.mount, 77);
        SetSim(QStringLiteral("127.0.7.31"), kFishEyeCommand, -1, before);
        ASSERT_EQ(Halvo_Client_SetFishEyeMode(fishEye, 0, c.mode), 1);
        int mode = -2, ability = 0, supported = 0;
        // Setting the mode just posts a task. The names read is posted after it, and the test
        // counts on its event coming once the write is done, so the simulated record can be
        // inspected next.
        ASSERT_TRUE(FishEyeState(fishEye, mode, ability, supported));
        const QByteArray after = SimConfig(QStringLiteral("127.0.7.31"), kFishEyeCommand, -1);
        EXPECT_EQ(RecordField::getInt32(after.constData(), 64, 4), c.view);
        EXPECT_TRUE(after.mid(8) == before.mid(8)) << "the rest of the record is kept";
        EXPECT_EQ(mode, c.readBack);
        EXPECT_EQ(ability, 1);
        EXPECT_EQ(supported, 1);
    }
    // Devices without fisheye, of another maker or offline are not touched.
    for (int device : {camera, other, offline}) {
        // The post is accepted with 1 for all three devices. That they are left alone shows just
        // in the checks that follow.
        ASSERT_EQ(Halvo_Client_SetFishEyeMode(device, 0, 1), 1);
    }
    // mode and supported start at values other than the expected ones, so the checks cannot pass
    // on variables that were never filled.
    int mode = 0, ability = 0, supported = 1;
    ASSERT_TRUE(FishEyeState(camera, mode, ability, supported));
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(supported, 0);
    EXPECT_TRUE(SimConfig(QStringLiteral("127.0.7.34"), kFishEyeCommand, -1).isEmpty());
}

TEST_F(ChannelTasks, ChannelNamesReachTheLentBuffer)
{
    // The names are read as one record of 4096 bytes for the whole device. The comparison below
    // also needs HALVO_CHANNEL_NAMES_SIZE to be that number.
    const QByteArray names = RandomBytes(4096, 267);
    SetSim(QStringLiteral("127.0.7.32"), TRESSA_CMD_RECORD_BASE + 267, -1, names);
    GuardedBuffer buffer(HALVO_CHANNEL_NAMES_SIZE);
    ASSERT_EQ(Halvo_Client_GetChannelName(camera, buffer.data(), int(buffer.size())), 1);
    EventLog::Event e{};
    ASSERT_TRUE(Events().Next(4, 4, camera, e));
    EXPECT_EQ(e.a2, 0);
    EXPECT_EQ(e.a3, 1);
    // The event carries the address of the lent buffer and not of a copy, so a caller has to keep
    // the buffer alive until this event arrives.
    EXPECT_EQ(e.data, reinterpret_cast<intptr_t>(buffer.data()));
    EXPECT_TRUE(buffer.bytes() == names);
    EXPECT_TRUE(buffer.GuardsIntact());

    // A device the library does not know answers -1 and no fisheye state.
    GuardedBuffer unknown(HALVO_CHANNEL_NAMES_SIZE);
    ASSERT_EQ(Halvo_Client_GetChannelName(kUnknown, unknown.data(), int(unknown.size())), 1);
    ASSERT_TRUE(Events().Next(4, 4, kUnknown, e));
    EXPECT_EQ(e.a3, -1);
    EXPECT_TRUE(unknown.bytes() == QByteArray(HALVO_CHANNEL_NAMES_SIZE, '\x3c'));
    // An offline device's names fail and its fisheye state is unknown.
    GuardedBuffer off(HALVO_CHANNEL_NAMES_SIZE);
    ASSERT_EQ(Halvo_Client_GetChannelName(offline, off.data(), int(off.size())), 1);
    ASSERT_TRUE(Events().Next(4, 4, offline, e));
    // Just the absence of success is checked for an offline device, while an unknown device must
    // give exactly -1.
    EXPECT_LT(e.a3, 1);
    ASSERT_TRUE(Events().Next(4, 6, offline, e));
    EXPECT_EQ(e.a2, -1);
}

// A device of vendor id 7 has no channel names to read: its buffer is left
// as lent and no names event comes, but its fisheye state is still told.
TEST_F(ChannelTasks, VendorSevenSkipsTheNamesButTellsItsFishEyeState)
{
    // No simulated device has this address, and the id 7 is passed as the vendor. The post must be
    // accepted all the same.
    const int seven =
        Halvo_Client_AddDeviceByIP("127.0.7.36", 34567, "admin", "pw", 7, "seven", 0, 0, HalvoDevice_IPC, 0);
    ASSERT_GT(seven, 0);
    GuardedBuffer buffer(HALVO_CHANNEL_NAMES_SIZE);
    ASSERT_EQ(Halvo_Client_GetChannelName(seven, buffer.data(), int(buffer.size())), 1);
    EventLog::Event e{};
    // The fisheye event is awaited first, so the short wait for the absent names event starts when
    // the task has already got this far.
    ASSERT_TRUE(Events().Next(4, 6, seven, e));
    EXPECT_LT(e.a3, 1) << "the ability read reaches no device of that vendor";
    EXPECT_EQ(e.a2, -1) << "no fisheye mode";
    EXPECT_EQ(e.a5, 0) << "no fisheye";
    EXPECT_FALSE(Events().Next(4, 4, seven, e, 300ms)) << "no names event";
    EXPECT_TRUE(buffer.bytes() == QByteArray(HALVO_CHANNEL_NAMES_SIZE, '\x3c')) << "the buffer is not cleared";
    EXPECT_TRUE(buffer.GuardsIntact());
}

TEST_F(ChannelTasks, DecoderStatesAndCommands)
{
    // The states are one record for the whole decoder, which arrives in the lent buffer as it is.
    // Event (4,5) reports it with the result in a3 and the buffer's address in data.
    const QByteArray states = RandomBytes(HALVO_DECODER_STATUS_SIZE, 70);
    SetSim(QStringLiteral("127.0.7.33"), TRESSA_CMD_RECORD_BASE + 70, -1, states);
    GuardedBuffer buffer(HALVO_DECODER_STATUS_SIZE);
    ASSERT_EQ(Halvo_Client_GetDecoderStatus(wall, buffer.data(), int(buffer.size())), 1);
    EventLog::Event e{};
    ASSERT_TRUE(Events().Next(4, 5, wall, e));
    EXPECT_EQ(e.a3, 1);
    EXPECT_EQ(e.data, reinterpret_cast<intptr_t>(buffer.data()));
    EXPECT_TRUE(buffer.bytes() == states);
    ASSERT_EQ(Halvo_Client_GetDecoderStatus(kUnknown, buffer.data(), int(buffer.size())), 1);
    ASSERT_TRUE(Events().Next(4, 5, kUnknown, e));
    EXPECT_EQ(e.a3, -1);

    // The decoder commands answer through the front's emitted.
    CConfigureHandle *front = CConfigureHandle::Instance();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<QString, long>> emitted;
    // The signals are connected directly, so this runs on whichever thread emits them. The mutex
    // keeps the list whole, and the order of its entries is the order of emission.
    auto note = [&](const char *name, long value) {
        std::lock_guard<std::mutex> lock(mutex);
        emitted.push_back({QString::fromLatin1(name), value});
        changed.notify_all();
    };
    // n is the total emitted since the start, so each wait below names the number of signals
    // expected up to that point.
    auto waitFor = [&](size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return emitted.size() >= n; });
    };
    // Declared after the mutex, the condition variable and the list, so it is destroyed before
    // them. That cuts the connections while everything the lambdas refer to still exists.
    QObject context;
    QObject::connect(
        front, &CConfigureHandle::digiChTourSeted, &context, [&](bool ok) { note("seted", ok); }, Qt::DirectConnection);
    QObject::connect(
        front, &CConfigureHandle::updateDigiChTourCfg, &context, [&](bool ok) { note("cfg", ok); },
        Qt::DirectConnection);
    QObject::connect(
        front, &CConfigureHandle::refreshDecodeScreenDiv, &context, [&](ulong device) { note("screen", long(device)); },
        Qt::DirectConnection);
    QObject::connect(
        front, &CConfigureHandle::sig_RefreshChannelName, &context, [&](long device) { note("names", device); },
        Qt::DirectConnection);
    QObject::connect(
        front, &CConfigureHandle::sig_deviceLogined, &context, [&](long device) { note("logined", device); },
        Qt::DirectConnection);

    const QByteArray tour = RandomBytes(214660, 97);
    // The same entry takes buffers to read from and to write to, hence the cast. 281 writes the
    // tour of channel 3 and 280 reads it back, and the waits between the posts fix the order of
    // the signals.
    front->PostDecoderTask(281, wall, 3, const_cast<char *>(tour.constData()));
    ASSERT_TRUE(waitFor(1));
    std::vector<char> back(214660, '\0');
    front->PostDecoderTask(280, wall, 3, back.data());
    ASSERT_TRUE(waitFor(2));
    EXPECT_TRUE(SimConfig(QStringLiteral("127.0.7.33"), 97, 3) == tour);
    EXPECT_TRUE(QByteArray(back.data(), int(back.size())) == tour);
    // The plain camera has no tour to give, yet the front emits the same signal with true, as the
    // third entry of the expected list shows. The buffer can be reused because its content was
    // compared before.
    front->PostDecoderTask(280, camera, 3, back.data());
    ASSERT_TRUE(waitFor(3));

    const QByteArray screen = RandomBytes(2624, 98);
    SetSim(QStringLiteral("127.0.7.33"), 98, -1, screen);
    // The record on the device is 2624 bytes and the caller gets it without the first four, so
    // 2620 bytes are enough.
    std::vector<char> layout(2620, '\0');
    front->PostDecoderTask(283, wall, 0, layout.data());
    ASSERT_TRUE(waitFor(4));
    EXPECT_TRUE(QByteArray(layout.data(), 2620) == screen.mid(4));
    front->PostDecoderTask(278, camera, 0, nullptr);
    ASSERT_TRUE(waitFor(5));
    front->RefreshDeviceInfoBlock(wall);
    // One refresh emits two signals, the login and then the screen division, so the total goes
    // from five to seven.
    ASSERT_TRUE(waitFor(7));
    std::lock_guard<std::mutex> lock(mutex);
    // The number is the flag for seted and cfg and the device id for the other signals. Taking the
    // lock before reading the list keeps a late signal from changing it during the comparison.
    const std::vector<std::pair<QString, long>> expected = {
        {QStringLiteral("seted"), 1},     {QStringLiteral("cfg"), 1},        {QStringLiteral("cfg"), 1},
        {QStringLiteral("screen"), wall}, {QStringLiteral("names"), camera}, {QStringLiteral("logined"), wall},
        {QStringLiteral("screen"), wall}};
    ASSERT_EQ(emitted.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(emitted[i].first, expected[i].first) << i;
        EXPECT_EQ(emitted[i].second, expected[i].second) << i;
    }
}

// The decoder's reads of a device that is no decoder fail.
TEST_F(ChannelTasks, DecoderCommandsOfOtherDevicesFail)
{
    CConfigureHandle *front = CConfigureHandle::Instance();
    // set_value may be called just once on a promise, so this test counts on a single answer to
    // its one post. As above, context comes later in the function and is destroyed first.
    std::promise<bool> answered;
    QObject context;
    QObject::connect(
        front, &CConfigureHandle::updateDigiChTourCfg, &context, [&](bool ok) { answered.set_value(ok); },
        Qt::DirectConnection);
    std::vector<char> back(214660, '\x5a');
    front->PostDecoderTask(280, camera, 0, back.data());
    // The future can be taken after the post, since the promise keeps a value that was set
    // earlier.
    auto result = answered.get_future();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    // The module answers -1, which the front reports as done: the wall page
    // tells a failure by the record it lent, which stays as it was.
    EXPECT_TRUE(result.get());
    EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](char c) { return c == '\x5a'; }));
}

TEST_F(ChannelTasks, ConfigurationByFunctionCode)
{
    struct Case
    {
        bool write;
        int device, function, channel, length;
        int eventChannel, result;
    };
    const QByteArray plate = RandomBytes(2736, 12);
    // The order matters for the first two cases: the read of function 12 gets what the write
    // before it stored. Function 13 succeeds on the decoder and fails on the camera, which shows
    // that the outcome depends on the device as well as on the function.
    const Case cases[] = {
        {true, camera, 12, 1, 2736, 1, 1},
        {false, camera, 12, 1, 2736, 1, 1},
        // The licence-plate records and lists reach the camera; this one is
        // no plate camera and refuses them. A list operation answers with
        // the operation in the channel's place.
        {false, camera, 7, 1, 33, 0, -1},
        {true, wall, 13, 0, 16, 0, 1},
        {false, camera, 0, 1, 4, 1, -1},
        {true, camera, 11, 1, 4, 1, -1},
        {true, camera, 13, 0, 16, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.write ? "write " : "read ") << c.function);
        GuardedBuffer record(size_t(c.length));
        // Shorter records take the front part of the plate bytes. The 16 bytes that function 13
        // writes are therefore the ones looked for on the decoder after the loop.
        std::memcpy(record.data(), plate.constData(), size_t(std::min(c.length, int(plate.size()))));
        const int posted = c.write
                               ? Halvo_Client_SetDeviceConfigByFunction(c.device, c.channel, c.function, record.data(),
                                                                        c.length, 0, "LPRAreaSetConfig")
                               : Halvo_Client_GetDeviceConfigByFunction(c.device, c.channel, c.function, record.data(),
                                                                        c.length, 0, nullptr);
        ASSERT_EQ(posted, 1);
        EventLog::Event e{};
        // Writes are answered with code 9 and reads with code 8. Since the cases wait one after
        // another, an event cannot be taken for that of a later case.
        ASSERT_TRUE(Events().Next(4, c.write ? 9 : 8, c.device, e));
        EXPECT_EQ(e.a2, c.eventChannel);
        EXPECT_EQ(e.a3, c.function);
        EXPECT_EQ(e.data, 0);
        // A negative result in the table stands for failure in general: 0 is accepted as well as
        // -1.
        if (c.result < 0) {
            EXPECT_LT(int(e.a5), 1) << "a refused write is no success";
        } else {
            EXPECT_EQ(e.a5, c.result);
        }
        if (!c.write && c.function == 12) {
            EXPECT_TRUE(record.bytes() == plate);
        }
        EXPECT_TRUE(record.GuardsIntact());
    }
    // The events alone do not show where a write went. Function 12 has to end up in the plate
    // record of channel 1, and function 13 in command 235 of the whole device.
    EXPECT_TRUE(SimConfig(QStringLiteral("127.0.7.32"), TRESSA_CMD_RECORD_BASE + 72, 1) == plate);
    EXPECT_TRUE(SimConfig(QStringLiteral("127.0.7.33"), 235, -1) == plate.left(16));
}

TEST_F(ChannelTasks, BitRatesOfAnEncodeRecord)
{
    const QByteArray encode = RandomBytes(TRESSA_ENCODE_SIZE, 41);
    EventLog::Event e{};
    // The record is written first so that the read after it returns known bytes, from which the
    // module derives the bit rates of both streams.
    ASSERT_TRUE(Write(camera, 1, 41, encode.constData(), encode.size(), e));
    std::vector<uint8_t> read(TRESSA_ENCODE_SIZE);
    ASSERT_EQ(Halvo_Client_GetDeviceConfig(camera, 1, 41, read.data(), int(read.size()), 0), 1);
    // Bit rates of an encode record, as the module computes them.
    auto expected = [&](int stream, int int7, const void *format) {
        // The expected block is computed with the Tressa functions themselves, so the test checks
        // which record, stream and format the module passes to them and not the rates as such.
        // int7 is the int at index 7, at byte 28, and has to be set before the call.
        QByteArray v(128, '\0');
        RecordField::setInt32(v.data(), 128, 28, int7);
        if (format) {
            Tressa_VideoFormat f;
            std::memcpy(f.bytes, format, sizeof f.bytes);
            Tressa_FrameChange(v.data(), encode.constData(), 1, f, stream, camera);
        } else {
            Tressa_GetCodeStreamValue(v.data(), encode.constData(), 1, stream, camera);
        }
        return v;
    };
    QByteArray previous(128, '\0');
    // The caller's block hands its int at byte 28 on to the answer, which is why the block
    // expected for 52 is built with 1 there.
    RecordField::setInt32(previous.data(), 128, 28, 1);
    ASSERT_EQ(Halvo_Client_GetDeviceEncodeConfigBitRateValue(camera, 0, encode.constData(), 1, 1, previous.constData()),
              1);
    const QByteArray format = RandomBytes(28, 53);
    ASSERT_EQ(Halvo_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(camera, 0, encode.constData(), 1,
                                                                           format.constData(), 0, 0),
              1);
    // The event for 53 is the last one expected. The callback keeps an event before it passes it
    // to the log, so once this wait ends the earlier ones are in the list too.
    const bool ended = NextConfigEvent(0, camera, 1, 53, e);
    const auto got = bitRates.Of(camera);
    ASSERT_TRUE(ended);
    // The encode read: its read event, then the main and extra stream's bit
    // rates; then 52's alone; then 53's with its read event.
    std::vector<std::tuple<int, int, int>> order;
    for (const auto &g : got)
        order.push_back({g.code, g.a2, g.a3});
    // Each entry is the code, the channel and a3. For codes 0 to 2 a3 is the configuration index,
    // while for code 3 it is the stream, first 1 and then 0.
    const std::vector<std::tuple<int, int, int>> wanted = {{1, 1, 41}, {0, 1, 41}, {2, 1, 41}, {2, 1, 41},
                                                           {3, 1, 1},  {3, 1, 0},  {0, 1, 53}};
    ASSERT_EQ(order, wanted);
    // Both events of code 2 carry index 41 in a3, so the stream is told apart by a5: 0 is the main
    // stream and 1 the extra one.
    EXPECT_EQ(got[2].a5, 0);
    EXPECT_EQ(got[3].a5, 1);
    EXPECT_TRUE(got[2].values == expected(0, 1, nullptr));
    EXPECT_TRUE(got[3].values == expected(1, 1, nullptr));
    QByteArray fiftyTwo = expected(1, 1, nullptr);
    // The answers to 52 and 53 have the int at byte 24 set to 1 on top of the computed values.
    // Those that come with the encode read do not.
    RecordField::setInt32(fiftyTwo.data(), 128, 24, 1);
    EXPECT_TRUE(got[4].values == fiftyTwo);
    EXPECT_EQ(got[4].a5, 0) << "the module's own result, untranslated";
    QByteArray fiftyThree = expected(0, 0, format.constData());
    RecordField::setInt32(fiftyThree.data(), 128, 24, 1);
    EXPECT_TRUE(got[5].values == fiftyThree);
    EXPECT_NE(got[5].values, got[4].values);
}

TEST_F(ChannelTasks, BitRatesFollowTheRecordAsItWasWhenPosted)
{
    // The caller edits its record, block and format right after posting, as
    // a page does; the answers are those of what it posted.
    std::vector<char> encode(TRESSA_ENCODE_SIZE, '\0');
    std::vector<char> previous(128, '\0'), format(28, '\0');
    const size_t mainStream = 3880656 + 396;                                  // channel 1's main stream
    RecordField::setInt32(encode.data(), encode.size(), mainStream + 4, 14);  // 1080P
    RecordField::setInt32(encode.data(), encode.size(), mainStream + 12, 4);  // quality
    RecordField::setInt32(encode.data(), encode.size(), mainStream + 16, 25); // frames a second
    // The block of the extra stream begins 132 bytes after that of the main stream. Its field at 4
    // gets 3 and not 14, so an answer for the wrong stream would differ.
    RecordField::setInt32(encode.data(), encode.size(), 3880656 + 396 + 132 + 4, 3);
    RecordField::setInt32(previous.data(), 128, 28, 1);
    // This constructor copies the bytes, so the expected values still come from the record as
    // posted after the buffer is overwritten below.
    const QByteArray posted(encode.data(), int(encode.size()));
    auto expected = [&](int stream, int int7, bool frameChange) {
        QByteArray v(128, '\0');
        RecordField::setInt32(v.data(), 128, 28, int7);
        if (frameChange)
            Tressa_FrameChange(v.data(), posted.constData(), 1, Tressa_VideoFormat{}, stream, camera);
        else
            Tressa_GetCodeStreamValue(v.data(), posted.constData(), 1, stream, camera);
        RecordField::setInt32(v.data(), 128, 24, 1);
        return v;
    };
    ASSERT_EQ(Halvo_Client_GetDeviceEncodeConfigBitRateValue(camera, 0, encode.data(), 1, 1, previous.data()), 1);
    ASSERT_EQ(
        Halvo_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(camera, 0, encode.data(), 1, format.data(), 0, 0),
        1);
    // The new contents would change the answers if the module read the caller's memory late. In
    // particular the flag at byte 28 of previous goes from 1 to 0, while the first answer must
    // still be built with 1.
    std::fill(encode.begin(), encode.end(), '\x7f');
    std::fill(previous.begin(), previous.end(), '\0');
    std::fill(format.begin(), format.end(), '\x7f');
    EventLog::Event e{};
    ASSERT_TRUE(NextConfigEvent(0, camera, 1, 53, e));
    std::vector<QByteArray> answers;
    for (const auto &g : bitRates.Of(camera))
        if (g.code == 3)
            answers.push_back(g.values);
    // One answer each for 52 and 53, in the order they were posted.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0] == expected(1, 1, false)) << "the block's flag as posted";
    EXPECT_TRUE(answers[1] == expected(0, 0, true));
}

TEST_F(ChannelTasks, DigitalChannelsAtOnce)
{
    // These calls return when the work is done, so the buffer is compared at once and no event is
    // awaited. A result of 0 or more is success.
    const QByteArray record = RandomBytes(HALVO_DIGITAL_CHANNELS_SIZE, 63);
    EXPECT_GE(Halvo_Client_SetDeviceConfig_V2(wall, 0, 63, record.constData(), record.size(), 0), 0);
    std::vector<char> back(HALVO_DIGITAL_CHANNELS_SIZE, '\0');
    EXPECT_GE(Halvo_Client_GetDeviceConfig_V2(wall, 0, 63, back.data(), int(back.size()), 0, 0), 0);
    EXPECT_TRUE(QByteArray(back.data(), int(back.size())) == record);
    // Index 62 is refused with -1 on a decoder that has just answered 63, with the same buffer and
    // length, so the refusal comes from the index.
    EXPECT_EQ(Halvo_Client_GetDeviceConfig_V2(wall, 0, 62, back.data(), int(back.size()), 0, 0), -1);
    EXPECT_EQ(Halvo_Client_SetDeviceConfig_V2(wall, 0, 62, back.data(), int(back.size()), 0), -1);
    EXPECT_LT(Halvo_Client_GetDeviceConfig_V2(kUnknown, 0, 63, back.data(), int(back.size()), 0, 0), 0);
    EXPECT_LT(Halvo_Client_GetDeviceConfig_V2(offline, 0, 63, back.data(), int(back.size()), 0, 0), 0);

    // Beside the module's own tasks for the same device.
    std::atomic<bool> failed{false};
    // The thread has its own buffer and reports through the atomic flag, which the test looks at
    // after the join.
    std::thread synchronous([&] {
        std::vector<char> copy(HALVO_DIGITAL_CHANNELS_SIZE, '\0');
        for (int i = 0; i < 5; ++i)
            if (Halvo_Client_GetDeviceConfig_V2(wall, 0, 63, copy.data(), int(copy.size()), 0, 0) < 0 ||
                QByteArray(copy.data(), int(copy.size())) != record)
                failed = true;
    });
    std::vector<char> posted(HALVO_DIGITAL_CHANNELS_SIZE, '\0');
    for (int i = 0; i < 5; ++i) {
        EventLog::Event e{};
        // These reads go through the module's task queue and wait for their event, while the
        // thread beside them reads the same record of the same device directly.
        ASSERT_TRUE(Read(wall, -1, 63, posted.data(), int(posted.size()), 0, e));
        EXPECT_EQ(e.a5, 1);
    }
    synchronous.join();
    EXPECT_FALSE(failed);
}

// Buffers the exports refuse at once, whatever the device.
TEST_F(ChannelTasks, RefusedBuffers)
{
    std::vector<char> big(HALVO_DIGITAL_CHANNELS_SIZE);
    struct Case
    {
        const char *name;
        // Leaves the buffer and its length open, so that each export can be tried with a null
        // pointer and with a length one byte short.
        std::function<int(void *, int)> call;
        int needed;
    };
    const Case cases[] = {
        {"wifi", [&](void *b, int n) { return Halvo_Client_SearchWifiDevices(camera, 0, b, n); }, HALVO_WIFI_LIST_SIZE},
        {"names", [&](void *b, int n) { return Halvo_Client_GetChannelName(camera, b, n); }, HALVO_CHANNEL_NAMES_SIZE},
        {"decoder", [&](void *b, int n) { return Halvo_Client_GetDecoderStatus(wall, b, n); },
         HALVO_DECODER_STATUS_SIZE},
        {"digital get", [&](void *b, int n) { return Halvo_Client_GetDeviceConfig_V2(wall, 0, 63, b, n, 0, 0); },
         HALVO_DIGITAL_CHANNELS_SIZE},
        {"digital set", [&](void *b, int n) { return Halvo_Client_SetDeviceConfig_V2(wall, 0, 63, b, n, 0); },
         HALVO_DIGITAL_CHANNELS_SIZE},
    };
    for (const Case &c : cases) {
        // The first call has a sufficient length but no buffer, the second a buffer but one byte
        // too few. Each must fail by itself, so both checks are needed.
        EXPECT_EQ(c.call(nullptr, c.needed), -1) << c.name;
        EXPECT_EQ(c.call(big.data(), c.needed - 1), -1) << c.name;
    }
    // The exports with several inputs refuse a missing encode record, a missing format, a null
    // buffer with a positive length and a negative length.
    EXPECT_EQ(Halvo_Client_GetDeviceEncodeConfigBitRateValue(camera, 0, nullptr, 0, 0, nullptr), -1);
    EXPECT_EQ(Halvo_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(camera, 0, big.data(), 0, nullptr, 0, 0),
              -1);
    EXPECT_EQ(Halvo_Client_GetDeviceConfigByFunction(camera, 0, 12, nullptr, 10, 0, nullptr), -1);
    EXPECT_EQ(Halvo_Client_SetDeviceConfigByFunction(camera, 0, 12, big.data(), -1, 0, nullptr), -1);
    // The Wi-Fi list of a device of another maker is still asked, and
    // answered with a failure.
    GuardedBuffer wifi(HALVO_WIFI_LIST_SIZE);
    EventLog::Event e{};
    ASSERT_EQ(Halvo_Client_SearchWifiDevices(offline, 0, wifi.data(), int(wifi.size())), 1);
    ASSERT_TRUE(NextConfigEvent(0, offline, 0, 22, e));
    // The event reports the length of the lent buffer even though the search failed. The failure
    // is in a5, and the buffer keeps its fill.
    EXPECT_EQ(e.a4, HALVO_WIFI_LIST_SIZE);
    EXPECT_EQ(e.a5, -1);
    EXPECT_TRUE(wifi.bytes() == QByteArray(HALVO_WIFI_LIST_SIZE, '\x3c'));
}

// Uses no fixture, so Start is not called and the exports have to answer without a running
// library. The device id 1 is arbitrary and the buffer is large enough, so that the refusal cannot
// come from its size.
TEST(ConfigExportsUnstarted, AnswerMinusOne)
{
    std::vector<char> big(HALVO_DIGITAL_CHANNELS_SIZE);
    EXPECT_EQ(Halvo_Client_SearchWifiDevices(1, 0, big.data(), int(big.size())), -1);
    EXPECT_EQ(Halvo_Client_GetChannelName(1, big.data(), int(big.size())), -1);
    EXPECT_EQ(Halvo_Client_GetDecoderStatus(1, big.data(), int(big.size())), -1);
    EXPECT_EQ(Halvo_Client_GetDeviceConfig_V2(1, 0, 63, big.data(), int(big.size()), 0, 0), -1);
    EXPECT_EQ(Halvo_Client_SetFishEyeMode(1, 0, 0), -1);
    EXPECT_EQ(Halvo_Client_GetDeviceConfigByFunction(1, 0, 12, big.data(), 10, 0, nullptr), -1);
    // Unlike the calls above, the alarm arming pair and the local log write answer 0 here and not
    // -1.
    EXPECT_EQ(Halvo_Client_GetAlarmArmConfig(1, 2, 3, 4), 0);
    EXPECT_EQ(Halvo_Client_SetAlarmArmConfig(1, 2, 3, 4), 0);
    Halvo_LogInfo entry{};
    EXPECT_EQ(Halvo_Client_WriteLocalLogInfo(entry), 0);
}
