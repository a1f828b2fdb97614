/*
 * Raises library events on a worker thread and checks which facade signals reach the GUI thread,
 * in what order and with what arguments. A table holds the fixed mappings: a row gives the event's
 * numbers, the memory lent with it and the signals expected. The fixture raises the event,
 * overwrites the lent memory and collects signals until a marker event has come through, so even a
 * dropped event has a clear end. Separate tests cover outcomes that hang on state: a touring page
 * for the window mode, a settings switch for alarms, and warning boxes for prompts.
 */
#include "FacadeTestSupport.h"

#include <cstring>

using namespace facadetest;

namespace {

// One signal a row waits for. Lists of these are compared index by index, so their order is part
// of the expectation.
struct Expected
{
    QByteArray signal;
    QVariantList args;
};

// Numbers of every width and bools compare as qlonglong.
QVariant normal(const QVariant &v)
{
    // Brings both sides of a comparison to one type: an int 7 from a signal equals a qlonglong 7
    // from the table, and true equals 1. The price is that the table cannot tell a bool from a
    // number.
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QVariant(v.toLongLong());
    // Strings, byte arrays and other types are compared as they are, so a QString and a QByteArray
    // stay different kinds of argument in the table.
    default:
        return v;
    }
}

// Text for failure messages, in the form name(arg,arg). The arguments go through normal() first,
// so the message shows the values that were actually compared.
QString describe(const QByteArray &name, const QVariantList &args)
{
    QStringList parts;
    for (const QVariant &a : args) {
        const QVariant n = normal(a);
        // Byte arrays are printed as hex because the records and blocks hold zero bytes and other
        // values that do not print.
        parts << (n.metaType().id() == QMetaType::QByteArray ? QString::fromLatin1(n.toByteArray().toHex())
                                                             : n.toString());
    }
    return QString::fromLatin1(name) + "(" + parts.join(",") + ")";
}

// This overload and the next give expected and received signals the same shape, so the two halves
// of a failure message can be read against each other.
QString describe(const QList<Expected> &list)
{
    QStringList out;
    for (const Expected &e : list)
        out << describe(e.signal, e.args);
    return out.join(" ");
}

QString describe(const QList<SignalRecorder::Signal> &list)
{
    QStringList out;
    for (const SignalRecorder::Signal &s : list)
        out << describe(s.name, s.args);
    return out.join(" ");
}

// Memory the library lends for one call: the dispatcher must copy what it
// keeps, so the test overwrites all of it right after the call returns.
struct Lent
{
    char path[64] = "/tmp/cap 1.bmp";
    char second[64] = "second.h264";
    char block[128] = {};
    // The text is 12 letters long and the picture row passes 12 as the size, so the terminator and
    // the padding after it must not show up in the signal.
    char picture[16] = "PICTUREBYTES";
    Halvo_LogInfo log{};
    Halvo_RecordInfo record{};

    // Gives the same contents each time. The table relies on this: it builds expected bytes from a
    // fresh Lent() while the event points into another instance.
    Lent()
    {
        // Bytes run from 0 to 127 and no two are alike, so a copy that is too short, shifted or
        // reordered cannot match.
        for (int i = 0; i < 128; ++i)
            block[i] = char(i);
        log.LogType = 0;
        log.SubLogType = 3;
        log.DeviceID = 7;
        std::strcpy(log.Info, "device log entry");
        record.DeviceID = 7;
        record.Channel = 2;
        record.IsDeviceFile = 1;
        std::strcpy(record.FileName, "[A]0001.h264");
        record.StartTime = 1700000000;
    }
    // Overwrites the whole object, terminators included. After this its arrays must not be read as
    // strings, and a new Lent is needed for another event that reads them.
    void clobber() { std::memset(static_cast<void *>(this), 0xEE, sizeof *this); }
};

// One event and its outcome. The fields follow the argument order of raiseFromWorker, with data
// standing between p3 and p4, so a row can be read as the call it makes.
struct EventCase
{
    const char *name;
    int category, code, p1, p2, p3;
    // A function and not a value, because an address inside the lent memory exists only once the
    // test has created that memory for the row.
    intptr_t (*data)(Lent &);
    intptr_t p4, p5;
    // Also a function, so the expected arguments are built when the row runs. An empty list means
    // that the event has to be dropped without a signal.
    QList<Expected> (*expected)(const Lent &);
};

// For events that bring no pointer or value: the data argument is 0.
intptr_t none(Lent &)
{
    return 0;
}

QList<Expected> nothing(const Lent &)
{
    return {};
}

// Puts a plain number into the data argument, for events that carry a state or result there, such
// as VALUE(-3) for a failed alarm output write. It captures nothing, so it converts to the
// function pointer in EventCase.
#define VALUE(v) [](Lent &) -> intptr_t { return intptr_t(v); }
// Passes the address of one field of the lent memory, the way the library would hand over its own
// buffer.
#define LENT(field) [](Lent &l) -> intptr_t { return reinterpret_cast<intptr_t>(&l.field); }
// Takes a variable number of arguments because the commas inside the braces of a signal list would
// otherwise split it into several macro arguments. The cast to void keeps rows that ignore the
// parameter free of an unused warning.
#define EXPECT_SIGNALS(...)                                                                                            \
    [](const Lent &l) -> QList<Expected> {                                                                             \
        (void)l;                                                                                                       \
        return {__VA_ARGS__};                                                                                          \
    }

// What recordSearched has to carry when a query fails and the event brings no record: a zeroed
// one, with the error number beside it.
QByteArray zeroRecord()
{
    return recordBytes(Halvo_RecordInfo{});
}

// Device and channel in one number, the channel above the low 24 bits: channel 2 and device 7 give
// 33554432 + 7 = 33554439.
const qlonglong Packed_7_2 = (2LL << 24) + 7;

// Every event the dispatcher maps, and a few it drops. Where the facade's
// own slot reacts to a signal, its signals come first: the facade connected
// to itself before any receiver did.
const EventCase Cases[] = {
    {"device status up", 1, 3, 7, 0, 5, none, 0, 0,
     EXPECT_SIGNALS({"deviceConnected", {7}}, {"updateDeviceDisconnectStatus", {7, 1}},
                    {"updateDeviceStatus", {7, 1}})},
    {"device status failed login", 1, 3, 7, 0, -3, none, 0, 0,
     EXPECT_SIGNALS({"deviceDisconected", {7}}, {"updateDeviceDisconnectStatus", {7, -3}},
                    {"updateDeviceStatus", {7, -3}})},
    {"device offline", 1, 4, 7, 0, 0, none, 0, 0,
     EXPECT_SIGNALS({"deviceDisconected", {7}}, {"updateDeviceDisconnectStatus", {7, 0}},
                    {"updateDeviceStatus", {7, 0}})},
    {"talk open failed", 1, 5, 7, -3, 0, none, 0, 0, EXPECT_SIGNALS({"openTalkFail", {7}})},
    {"talk opened", 1, 5, 7, 0, 0, none, 0, 0, nothing},
    {"talk closed", 1, 6, 7, 0, 0, none, 0, 0, nothing},
    {"reboot result", 1, 7, 7, 0, -3, none, 0, 0, EXPECT_SIGNALS({"notifyRebootResult", {7, -3}})},
    {"device log entry", 1, 10, 7, 0, 4, LENT(log), 0, 0,
     EXPECT_SIGNALS({"deviceLogInfoSearch", {recordBytes(Lent().log), 4}})},
    {"device log query ended", 1, 11, 7, 2, 3, none, 0, 0, EXPECT_SIGNALS({"emitLoginfoDeviceBtnState", {7, 2, 3}})},
    {"record file found", 1, 12, 7, 2, 0, LENT(record), 0, 0,
     EXPECT_SIGNALS({"recordSearched", {7, 2, recordBytes(Lent().record), 0}})},
    {"record query failed", 1, 12, 7, 0, -4, none, 0, 0, EXPECT_SIGNALS({"recordSearched", {7, 0, zeroRecord(), -4}})},
    {"scheduled recording started", 1, 13, 7, 2, 5, none, 0, 0, nothing},
    {"automatic address", 1, 15, 7, 0, 1, none, 0, 0, EXPECT_SIGNALS({"updateGetAutoGetAddressInfo", {7, 1}})},
    {"address change", 1, 16, 7, 0, -4, none, 0, 0,
     EXPECT_SIGNALS({"updateModifyDeviceIPResult", {7, -4}}, {"updateModifyDeviceIPResultOnTableView", {7, -4}})},
    {"device log cleared", 1, 17, 7, 0, 1, none, 0, 0, EXPECT_SIGNALS({"notifyClearLogResult", {7, 1}})},
    {"device code 2 dropped", 1, 2, 7, 0, 1, none, 0, 0, nothing},
    {"device code 8 dropped", 1, 8, 7, 0, 1, none, 0, 0, nothing},
    {"device code 9 dropped", 1, 9, 7, 0, 1, none, 0, 0, nothing},

    {"live opened sub stream", 2, 0, 7, 2, 1, none, 0, 1,
     EXPECT_SIGNALS({"realPlayStarted", {7, 2, 1}}, {"updateRealPlayStatus", {7, 2, 1}})},
    {"live open failed", 2, 0, 7, 2, 1, none, 0, -1, EXPECT_SIGNALS({"updateRealPlayStatus", {7, 2, -1}})},
    {"live closed", 2, 1, 7, 2, 5, none, 0, 0,
     EXPECT_SIGNALS({"realPlayStoped", {7, 2}}, {"updateRealPlayStatus", {7, 2, 2}})},
    {"closed by disconnect", 2, 3, 7, 2, 5, none, 0, 1, EXPECT_SIGNALS({"closeVideoByDeviceDisConnect", {7, 2, 5, 1}})},
    {"sub connection back", 2, 4, 7, 3, 0, none, 0, 0, EXPECT_SIGNALS({"deviceSubDisconnect", {7, 3}})},
    {"real play code 2 dropped", 2, 2, 7, 2, 0, none, 0, 0, nothing},

    {"video opened", 3, 0, 7, 2, 5, none, 0, 1,
     EXPECT_SIGNALS({"showVideoRsp", {5, Packed_7_2}}, {"showFishEyeEnable", {5, 7, 2}})},
    {"video closed", 3, 1, 7, 2, 5, none, 0, 0,
     EXPECT_SIGNALS({"closeVideoRsp", {5}}, {"showFishEyeEnable", {5, 7, 2}})},
    {"snapshot of a window", 3, 2, 7, 2, 5, LENT(path), 0, 0,
     EXPECT_SIGNALS({"capturePicture", {7, 2, 5, QString("/tmp/cap 1.bmp")}})},
    {"snapshot for device config", 3, 2, 7, 2, -1, LENT(path), 0, 0,
     EXPECT_SIGNALS({"capturePictureByDeviceConfig", {7, 2, -1, QString("/tmp/cap 1.bmp")}})},
    {"snapshot for plate function", 3, 2, 7, 2, -1, LENT(path), 0, 3,
     EXPECT_SIGNALS({"capturePictureByPlateFunction", {7, 2, -1, QString("/tmp/cap 1.bmp")}})},
    {"snapshot failed", 3, 2, 7, 2, 5, none, 0, 0, nothing},
    {"recording state", 3, 3, 7, 2, 5, VALUE(1), 0, 0, EXPECT_SIGNALS({"updateRecordStatus", {7, 2, 5, true}})},
    {"recording error", 3, 4, 7, 2, 5, VALUE(3), 0, 0, EXPECT_SIGNALS({"updateRecordStatus", {7, 2, 5, false}})},
    {"picture size", 3, 7, 5, 640, 360, none, 0, 0, EXPECT_SIGNALS({"resolutionChanged", {5, 640, 360}})},
    {"playback opened", 3, 8, 7, 2, 260, none, 0, 0, EXPECT_SIGNALS({"openPlaybackRsp", {260, Packed_7_2}})},
    {"playback closed", 3, 9, 7, 2, 260, none, 0, 0, EXPECT_SIGNALS({"closePlayBackRsp", {260}})},
    {"file download progress", 3, 10, 11, 50, 7, LENT(path), 0, 3,
     EXPECT_SIGNALS({"updateDownloadFilesPos", {11, 50, 7, QByteArray("/tmp/cap 1.bmp"), QByteArray(), 3}})},
    {"time download progress", 3, 11, 11, 50, 7, LENT(path), 0, 3,
     EXPECT_SIGNALS({"downloadByTimePosChanged", {11, 50, 7, QString(), QString("/tmp/cap 1.bmp"), 3}})},
    {"file download ended", 3, 12, 7, 2, -1, LENT(second), 0, 0,
     EXPECT_SIGNALS({"updateDownloadFileState", {7, 2, QByteArray("second.h264"), -1}})},
    {"time download ended", 3, 13, 7, 2, -1, LENT(second), 0, 0,
     EXPECT_SIGNALS({"downloadByTimeState", {7, 2, QString("second.h264"), -1}})},
    {"local playback paused", 3, 14, 7, 2, 1, none, 0, 0, nothing},
    {"playback stopped", 3, 15, 7, 2, 1, none, 260, 1,
     EXPECT_SIGNALS({"playbackStoped", {true, 7, 2, 260}}, {"emitChangedPausedStyle", {false}})},
    {"playback speed", 3, 16, 7, 2, 2048, none, 0, 260,
     EXPECT_SIGNALS({"playbackFastedSpeed", {2048}}, {"playbackSlowedSpeed", {2048}})},
    {"window mode without a tour", 3, 17, 0, 0, 4, none, 0, 0, nothing},
    {"ptz move", 3, 18, 7, 2, 1, none, 0, 0, nothing},
    {"conversion with source", 3, 26, 0, 0, 0, LENT(second), 0, 0,
     EXPECT_SIGNALS({"emitRemoveConverFile", {QString("second.h264")}}, {"emitConverSuccess", {}})},
    {"conversion without source", 3, 26, 0, 0, 0, none, 0, 0, EXPECT_SIGNALS({"emitConverSuccess", {}})},
    {"picture proportion", 3, 27, 7, 1, 5, none, 0, 0, EXPECT_SIGNALS({"changeVideoProportion", {5, true}})},
    {"picture", 3, 23, 7, 2, 3, LENT(picture), 4, 12,
     EXPECT_SIGNALS({"showVideoPicture", {7, QByteArray("PICTUREBYTES"), 12, 2, 4, 3}})},
    {"media code 5 dropped", 3, 5, 7, 2, 5, none, 0, 0, nothing},
    {"media code 25 dropped", 3, 25, 7, 2, 5, none, 0, 0, nothing},

    {"configuration read", 4, 0, 7, 2, 41, LENT(block), 128, 1,
     EXPECT_SIGNALS({"deviceConfigUpdated", {7, 2, 41, QString("@lent"), 128, 1}})},
    {"output mode saved", 4, 1, 7, 2, 42, VALUE(1), 0, 0,
     EXPECT_SIGNALS({"outputModeConfigChanged", {7, 2}}, {"deviceConfigSaved", {7, 2, 42, 1}})},
    {"alarm output saved", 4, 1, 7, -1, 343, VALUE(-3), 0, 0, EXPECT_SIGNALS({"devAlarmOutResult", {-3}})},
    {"configuration saved", 4, 1, 7, 2, 10, VALUE(-100), 0, 0, EXPECT_SIGNALS({"deviceConfigSaved", {7, 2, 10, -100}})},
    {"qualified rate", 4, 2, 7, 2, 41, LENT(block), 0, 1,
     EXPECT_SIGNALS({"getQualifiedRate", {7, 2, 1, QByteArray(Lent().block, 128)}})},
    {"bit rate value", 4, 3, 7, 2, 1, LENT(block), 0, 5,
     EXPECT_SIGNALS({"deviceConfigGetEncodeBitRateValue", {7, 2, 1, QByteArray(Lent().block, 128), 5}})},
    {"channel names", 4, 4, 7, 0, 1, LENT(block), 0, 0,
     EXPECT_SIGNALS({"updateChannelNames", {7, QString("@lent"), 1}})},
    {"decoder status", 4, 5, 7, 0, 1, LENT(block), 0, 0,
     EXPECT_SIGNALS({"updateDecoderStatus", {7, QString("@lent"), 1}})},
    {"fisheye mode", 4, 6, 7, 2, 3, none, 0, 1, EXPECT_SIGNALS({"updateFishEyeEnable", {7, true, 2, 3}})},
    {"oem status", 4, 7, 7, -1, 0, none, 0, 0, EXPECT_SIGNALS({"updateOemDeviceStatusInfo", {7}})},
    {"function read 0", 4, 8, 7, 2, 0, none, 0, 9,
     EXPECT_SIGNALS({"updateGetDeviceConfigByFunction_LPRLightControl", {7, 2, 0, 9}})},
    {"function read 7", 4, 8, 7, 2, 7, none, 0, 9,
     EXPECT_SIGNALS({"updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig", {7, 2, 7, 9}})},
    {"function read 11 has no signal", 4, 8, 7, 2, 11, none, 0, 9, nothing},
    {"function read 1 has no signal", 4, 8, 7, 2, 1, none, 0, 9, nothing},
    {"function saved 7 has no signal", 4, 9, 7, 2, 7, none, 0, 9, nothing},
    {"function saved 11", 4, 9, 7, 2, 11, none, 0, 9,
     EXPECT_SIGNALS({"updateSetDeviceConfigByFunction_LPROpenGateConfig", {7, 2, 11, 9}})},
    {"function saved 12", 4, 9, 7, 2, 12, none, 0, 9,
     EXPECT_SIGNALS({"updateSetDeviceConfigByFunction_LPRAreaSetConfig", {7, 2, 12, 9}})},
    {"upgrade progress", 4, 10, 7, 0, 40, VALUE(2), 5, 99,
     EXPECT_SIGNALS({"updateDeviceUpgradeProgress", {7, 99, 0, 40, 2, 5}})},
    {"batch upgrade progress", 4, 10, 7, 2, 100, VALUE(1), 0, 99,
     EXPECT_SIGNALS({"updateDeviceBatchUpgradeProgress", {7, 99, 2, 100, 1, 0}})},

    {"category 5 dropped", 5, 0, 7, 2, 5, none, 0, 0, nothing},
    {"category 6 dropped", 6, 1, 7, 2, 5, none, 0, 0, nothing},
    {"category 0 dropped", 0, 0, 7, 2, 5, none, 0, 0, nothing},
    {"category 9 dropped", 9, 0, 7, 2, 5, none, 0, 0, nothing},
};

// Keeps one recorder on the facade for the whole test. Since deliver() takes out what was
// recorded, the next event starts from an empty list.
class DispatcherTest : public FacadeFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the recorder is then attached to the facade.
        FacadeFixture::SetUp();
        recorder.watchAll(facade());
    }

    // Raises the event on a worker thread, lets the lent memory go, and
    // collects what reached the GUI thread, up to a marker event raised
    // after it from the same thread.
    QList<SignalRecorder::Signal> deliver(const EventCase &c, Lent &lent)
    {
        // Worked out before the memory is overwritten; clobber() changes the contents but not the
        // addresses.
        const intptr_t data = c.data(lent);
        script().raiseFromWorker(c.category, c.code, c.p1, c.p2, c.p3, data, c.p4, c.p5);
        // Comes before this thread runs its event loop again. A queued signal that still pointed
        // into the lent memory would therefore show 0xEE bytes and not the expected ones.
        lent.clobber();
        // An ordinary "playback closed" event for a window that the table does not use. It comes
        // back as closePlayBackRsp(-999), and as it was raised last, its arrival shows that the
        // signals of the tested event are in.
        script().raiseFromWorker(3, 9, 0, 0, MarkerWindow);
        QList<SignalRecorder::Signal> got;
        QDeadlineTimer deadline(3000);
        while (!deadline.hasExpired()) {
            // Works in short slices of at most about 10 ms of event handling, so the deadline of 3
            // seconds is looked at regularly.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const QList<SignalRecorder::Signal> more = recorder.take();
            got += more;
            // Looking at the last signal is enough, because nothing is raised after the marker.
            // The window number has to match too: the row "playback closed" produces the same
            // signal with window 260. Reading through value(0) gives an invalid variant, not an
            // out-of-range access, if there are no arguments.
            if (!got.isEmpty() && got.last().name == "closePlayBackRsp" &&
                normal(got.last().args.value(0)).toLongLong() == MarkerWindow) {
                // The marker is not part of the outcome; with it removed, a dropped event yields
                // an empty list.
                got.removeLast();
                return got;
            }
        }
        // Reports the timeout without ending the test; the caller still gets what had arrived and
        // can print it.
        ADD_FAILURE() << c.name << ": the marker event never arrived";
        return got;
    }

    // Must differ from the window numbers in the table, such as 5, 260 and -1, or a row's own
    // signal would end the collection early.
    static constexpr int MarkerWindow = -999;
    SignalRecorder recorder;
};

TEST_F(DispatcherTest, EveryMappedEventReachesTheGuiThreadAsItsSignal)
{
    for (const EventCase &c : Cases) {
        // A new block for each row, because deliver() leaves the previous one overwritten.
        auto lent = std::make_unique<Lent>();
        // Built before deliver(), while the lent memory still has its contents.
        QList<Expected> expected = c.expected(*lent);
        // Buffers that belong to the requester are handed on as they are.
        const quintptr lentAddress = quintptr(c.data(*lent));
        // Swaps the text "@lent" in the expected arguments for the real address, which the table
        // cannot know. The row "configuration read", for example, then expects the address of
        // block itself and not a copy of its bytes.
        for (Expected &e : expected)
            for (QVariant &a : e.args)
                if (a == QVariant(QString("@lent")))
                    a = QVariant::fromValue(lentAddress);

        const QList<SignalRecorder::Signal> got = deliver(c, *lent);

        // The loop below indexes both lists with the same number, so a wrong count has to end the
        // test here. The message prints both lists in full.
        ASSERT_EQ(got.size(), expected.size())
            << c.name << ": expected " << qPrintable(describe(expected)) << " got " << qPrintable(describe(got));
        for (int i = 0; i < got.size(); ++i) {
            // The event came in on a worker thread, so this proves that the facade moved it over
            // to the GUI thread.
            EXPECT_EQ(got[i].thread, QCoreApplication::instance()->thread()) << c.name << ": " << got[i].name.data();
            EXPECT_EQ(got[i].name, expected[i].signal) << c.name;
            ASSERT_EQ(got[i].args.size(), expected[i].args.size()) << c.name << ": " << got[i].name.data();
            // Both sides go through normal(), so a differing integer width alone is no failure.
            for (int a = 0; a < got[i].args.size(); ++a)
                EXPECT_EQ(normal(got[i].args[a]), normal(expected[i].args[a]))
                    << c.name << ": " << got[i].name.data() << " argument " << a << ": got "
                    << qPrintable(describe(got[i].name, got[i].args));
        }
    }
}

// Raises the same event three times: before a touring page is set, while one is set and after it
// has been cleared. The middle round alone may produce a signal.
TEST_F(DispatcherTest, WindowModeReachesOnlyARunningTour)
{
    // A bare QObject will do, as this test needs nothing from the page but that it is set.
    QObject page;
    Lent lent;
    // Its expected list is not read here; deliver() uses just the event numbers, the data and the
    // name.
    const EventCase event{"window mode", 3, 17, 0, 0, 9, none, 0, 0, nothing};

    EXPECT_TRUE(deliver(event, lent).isEmpty()) << "no tour runs";
    facade()->setTouringPage(&page);
    const auto got = deliver(event, lent);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].name, "tourChangeWindowMode");
    EXPECT_EQ(normal(got[0].args[0]).toLongLong(), 9);
    // Besides ending the tour, this makes the facade let go of the page before the local object is
    // destroyed at the end of the test.
    facade()->setTouringPage(nullptr);
    EXPECT_TRUE(deliver(event, lent).isEmpty()) << "the tour stopped";
}

struct AlarmCase
{
    int type;
    const SettingsKeys::BoolKey *takeUp; // null: no switch lets it through
};

TEST_F(DispatcherTest, AlarmsPassOnlyWhileTheirTypeIsSwitchedOn)
{
    using namespace SettingsKeys;
    // Types 7, 10 and -1 have no switch and must stay silent even with the other switches on. The
    // value -1 also covers a type below the known range.
    const AlarmCase cases[] = {
        {0, &VideoLoss}, {1, &IOAlarm}, {2, &MotionDetect}, {3, &VAalarm},    {4, &BlindDetect}, {5, &DiskFull},
        {6, &DiskError}, {7, nullptr},  {8, &HumanDetect},  {9, &FaceDetect}, {10, nullptr},     {-1, nullptr},
    };
    const BoolKey *allSwitches[] = {&VideoLoss, &IOAlarm,   &MotionDetect, &VAalarm,   &BlindDetect,
                                    &DiskFull,  &DiskError, &HumanDetect,  &FaceDetect};
    // The date is taken as local time and turned into seconds for the event. The check further
    // down goes back the same way, so the result does not depend on the time zone of the machine.
    const int alarmTime = int(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)).toSecsSinceEpoch());

    for (const AlarmCase &c : cases) {
        // With type 2 and on false, MotionDetect is off and the other eight are on. A type without
        // a switch matches no key, so both of its rounds run with the nine switches on.
        for (bool on : {false, true}) {
            // Only this type's switch differs; every other switch is on, so a
            // wrong lookup lets the alarm through.
            for (const BoolKey *k : allSwitches)
                CMainIni::setValue(*k, k != c.takeUp || on);
            Lent lent;
            // Here the code is the alarm type, p1 the device, p2 the channel, p3 the time in
            // seconds and data the alarm state, as the fields checked below show.
            const EventCase event{"alarm", 8, c.type, 7, 2, alarmTime, VALUE(1), 0, 0, nothing};
            const auto got = deliver(event, lent);
            // The alarm needs both a switch of its own and that switch turned on.
            const bool passes = c.takeUp && on;
            const QString name = QString("type %1 switch %2").arg(c.type).arg(on ? "on" : "off");
            ASSERT_EQ(got.size(), passes ? 1 : 0) << qPrintable(name) << ": " << qPrintable(describe(got));
            if (!passes)
                continue;
            EXPECT_EQ(got[0].name, "alarmInfo") << qPrintable(name);
            EXPECT_EQ(got[0].thread, QCoreApplication::instance()->thread()) << qPrintable(name);
            Halvo_LogInfo alarm;
            const QByteArray bytes = got[0].args[0].toByteArray();
            // The size is checked first because the copy below reads a whole Halvo_LogInfo from
            // the byte array.
            ASSERT_EQ(bytes.size(), int(sizeof alarm));
            std::memcpy(&alarm, bytes.constData(), sizeof alarm);
            EXPECT_EQ(alarm.LogType, 1) << qPrintable(name);
            EXPECT_EQ(alarm.SubLogType, c.type) << qPrintable(name);
            EXPECT_EQ(alarm.DeviceID, 7) << qPrintable(name);
            EXPECT_EQ(alarm.ChannelID, 2) << qPrintable(name);
            EXPECT_EQ(alarm.Status, -1) << qPrintable(name);
            EXPECT_EQ(alarm.AlarmState, 1) << qPrintable(name);
            // Puts the six date and time fields back together and compares seconds, so one check
            // covers the whole split of the time.
            EXPECT_EQ(
                QDateTime(QDate(alarm.Year, alarm.Month, alarm.Day), QTime(alarm.Hour, alarm.Minute, alarm.Second))
                    .toSecsSinceEpoch(),
                alarmTime)
                << qPrintable(name);
            EXPECT_EQ(QByteArray(alarm.DeviceName), QByteArray()) << qPrintable(name);
        }
    }
}

} // namespace

// Raises the prompts in a row before the event loop runs, so they must neither replace each other
// nor be merged.
TEST_F(DispatcherTest, LibraryPromptsBecomeOneWarningBoxEachOnTheGuiThread)
{
    static const char *const prompts[] = {"Upload failed", "Please set ip or port !", "Connect failed"};
    for (const char *p : prompts)
        script().raiseFromWorker(7, 2, 0, 0, 0, reinterpret_cast<intptr_t>(p));
    script().raiseFromWorker(7, 2, 0, 0, 0, 0); // no text: nothing to show
    settle();
    const auto got = warnings();
    ASSERT_EQ(got.size(), 3);
    // Matching by index also checks that the boxes keep the order in which the prompts were
    // raised.
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, QString::fromLatin1(prompts[i]));
        EXPECT_EQ(got[i].thread, QCoreApplication::instance()->thread());
    }
    EXPECT_TRUE(toasts().isEmpty()) << "a prompt is no toast";
}
