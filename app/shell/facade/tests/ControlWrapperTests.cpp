// The facade's configuration and device-control requests against the
// scripted library: what reaches the library, and how its answers come back
// as signals.
#include "FacadeTestSupport.h"
#include "ResultText.h"

#include <cstring>

using namespace facadetest;

namespace {

// Turns a pointer into the number that recorded calls are compared with, so a match means the very
// same memory and not merely equal contents.
QVariant address(const void *p)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(p));
}

using ControlWrapperTest = FacadeFixture;

// Runs one request per row on a clean script. The scripted number has to come back unchanged, and
// since the rows use both 1 and -1, a wrapper that returned a fixed value would fail.
TEST_F(ControlWrapperTest, RequestsPassDeviceArgumentsAndResults)
{
    // Static storage lets the lambdas in the table use the buffer without capturing it.
    static char buffer[HALVO_VOLUME_BUFFER_SIZE];
    struct Case
    {
        const char *name;
        std::function<int(CGlobalLogic *)> call;
        QByteArray exportName;
        QVariantList args;
        int scripted;
    };
    const QList<Case> cases = {
        {"config read",
         [](CGlobalLogic *f) { return f->getDeviceConfig(7, 2, 504, buffer, sizeof buffer, -1); },
         "GetDeviceConfig",
         {7, 2, 504, address(buffer), int(sizeof buffer), -1},
         1},
        {"config read refused",
         [](CGlobalLogic *f) { return f->getDeviceConfig(9, 0, 500, buffer, 88220, -1); },
         "GetDeviceConfig",
         {9, 0, 500, address(buffer), 88220, -1},
         -1},
        {"reboot", [](CGlobalLogic *f) { return f->rebootDevice(7); }, "RebootDevice", {7}, 1},
        {"reboot refused", [](CGlobalLogic *f) { return f->rebootDevice(8); }, "RebootDevice", {8}, -1},
        {"time sync", [](CGlobalLogic *f) { return f->sycDeviceTime(5); }, "SycDeviceTime", {5}, 1},
        {"talk on", [](CGlobalLogic *f) { return f->startTalk(4); }, "StartTalk", {4}, 1},
        {"talk off", [](CGlobalLogic *f) { return f->stopTalk(4); }, "StopTalk", {4}, -1},
        {"status query",
         [](CGlobalLogic *f) { return f->getOemDeviceStatusInfo(6); },
         "GetOemDeviceStatusInfo",
         {6},
         1},
    };
    for (const Case &c : cases) {
        // GetDeviceConfig and RebootDevice appear in two rows, so the count of 1 below holds only
        // once the calls of the previous row are gone.
        script().reset();
        script().setResult(c.exportName, c.scripted);
        EXPECT_EQ(c.call(facade()), c.scripted) << c.name;
        const auto calls = script().callsTo(c.exportName);
        // Stops the test here on a wrong count, because the next line reads calls[0] and an empty
        // list has none.
        ASSERT_EQ(calls.size(), 1) << c.name;
        EXPECT_EQ(calls[0].args, c.args) << c.name;
        EXPECT_EQ(script().calls().size(), 1) << c.name << ": no other export is called";
    }
}

// The status block comes back as the library's copy of it, and as nothing
// when the library has none to give.
TEST_F(ControlWrapperTest, StatusBlockIsACopyOrNothing)
{
    struct Case
    {
        const char *name;
        int result;
        bool filled;
    };
    const Case cases[] = {{"copied", 1, true}, {"no block", 0, false}, {"unknown device", -2, false}};
    for (const Case &c : cases) {
        script().reset();
        int room = 0;
        // Fills the block whatever it returns. In the rows with 0 and -2 the bytes are therefore
        // written too, and the facade has to go by the result to hand back nothing.
        script().handlers.GetDeviceStatusBlock = [&](int device, void *block, int size) {
            room = size;
            // The device number doubles as the fill byte: device 9 gives a block made of 0x09,
            // which is what the check expects.
            std::memset(block, device, size_t(size));
            return c.result;
        };
        const QByteArray block = facade()->getDeviceStatusBlock(9);
        EXPECT_EQ(room, HALVO_DEVICE_STATUS_BLOCK_SIZE) << c.name;
        // A null and an empty QByteArray compare equal, so both pass as "nothing".
        EXPECT_EQ(block, c.filled ? QByteArray(HALVO_DEVICE_STATUS_BLOCK_SIZE, '\x09') : QByteArray()) << c.name;
    }
}

// The library copies a written record before the call returns; a volume
// record is then released by the facade, any other stays the caller's.
TEST_F(ControlWrapperTest, WriteAnnouncesTheDeviceAndHandsOverTheRecord)
{
    struct Case
    {
        const char *name;
        int type;
        int length;
    };
    const Case cases[] = {{"volume of page 1", 504, HALVO_VOLUME_BUFFER_SIZE},
                          {"volume of page 4", 507, HALVO_VOLUME_BUFFER_SIZE},
                          {"another type", 47, 64}};
    for (const Case &c : cases) {
        script().reset();
        SignalRecorder recorder;
        recorder.watch(facade(), &CGlobalLogic::deviceConnected, "deviceConnected");
        QByteArray seen;
        bool announcedFirst = false;
        // Looks at the recorder from inside the write. A deviceConnected emitted after the library
        // call would not be there yet, so this proves the order and not just that the signal came.
        script().handlers.SetDeviceConfig = [&](int, int, int, const void *b, int length) {
            // Lets a signal that is still queued for this thread arrive before the recorder is
            // read.
            QCoreApplication::processEvents();
            announcedFirst = !recorder.take().isEmpty();
            // The bytes are copied during the call, because a volume record may be gone as soon as
            // setDeviceConfig returns.
            seen = QByteArray(static_cast<const char *>(b), length);
            return 1;
        };
        // Allocated with new char[] because the facade takes over volume records and frees them.
        // The trailing parentheses zero the memory, so the comparison has no undefined bytes.
        char *record = new char[size_t(c.length)]();
        // Two nonzero bytes make a cleared or shifted record differ from the one sent. Both
        // offsets fit the shortest record, 64 bytes.
        record[36] = 35;
        record[40] = 40;
        // Taken before the call, since the record itself must not be read afterwards for types 504
        // and 507.
        QByteArray sent(record, c.length);
        EXPECT_EQ(facade()->setDeviceConfig(11, 3, c.type, record, c.length), 1) << c.name;
        EXPECT_TRUE(announcedFirst) << c.name << ": deviceConnected comes before the write";
        EXPECT_EQ(seen, sent) << c.name;
        const auto calls = script().callsTo("SetDeviceConfig");
        ASSERT_EQ(calls.size(), 1) << c.name;
        // Compares device, channel and type; the content and length are already covered by the
        // comparison of seen with sent.
        EXPECT_EQ(calls[0].args.mid(0, 3), (QVariantList{11, 3, c.type})) << c.name;
        // Type 47 is still owned here and has to be freed. Deleting a record of type 504 or 507
        // would free it a second time.
        if (c.type < 504)
            delete[] record;
    }
}

// The state is the single value the caller gives; the test rebuilds the whole record by hand, so
// stray bytes outside the state field fail as well.
TEST_F(ControlWrapperTest, ManualAlarmOutWritesTheStateIntoAClearedRecord)
{
    // State 3 doubles as the refused write: the handler answers it with -25, which has to come
    // back through setManualAlarmOut.
    for (const int state : {1, 0, 3}) {
        script().reset();
        QByteArray seen;
        script().handlers.SetDeviceConfig = [&](int device, int channel, int type, const void *b, int length) {
            EXPECT_EQ(device, 12);
            EXPECT_EQ(channel, -1);
            EXPECT_EQ(type, 343);
            seen = QByteArray(static_cast<const char *>(b), length);
            return state == 3 ? -25 : 1;
        };
        EXPECT_EQ(facade()->setManualAlarmOut(12, state), state == 3 ? -25 : 1) << "state " << state;
        QByteArray expected(CGlobalLogic::AlarmOutBufferSize, '\0');
        // A fixed four-byte integer at offset 12, so state 1 fills bytes 12 to 15 and the rest of
        // the record stays zero.
        const int32_t value = state;
        std::memcpy(expected.data() + 12, &value, sizeof value);
        EXPECT_EQ(seen, expected) << "state " << state;
    }
}

// The answers to the requests arrive on library threads and reach the GUI
// thread as the facade's signals; an alarm-output write answers as
// devAlarmOutResult only.
TEST_F(ControlWrapperTest, AnswersOfTheLibraryBecomeSignals)
{
    static char buffer[HALVO_VOLUME_BUFFER_SIZE];
    SignalRecorder recorder;
    recorder.watchAll(facade());
    // Raises the answer before the request itself has returned, so the signal must not depend on
    // the request being finished.
    script().handlers.GetDeviceConfig = [](int device, int channel, int type, void *b, int length, int) {
        // Marks one byte of the memory it was given; the last check finds it in the caller's
        // buffer.
        std::memset(b, 1, 1);
        script().raiseFromWorker(4, 0, device, channel, type, reinterpret_cast<intptr_t>(b), length, 1);
        return 1;
    };
    script().handlers.SetDeviceConfig = [](int device, int channel, int type, const void *, int) {
        // For type 343 the event carries -25 while the call returns 1, so the -25 in
        // devAlarmOutResult can come only from the event.
        script().raiseFromWorker(4, 1, device, channel, type, type == 343 ? -25 : 1);
        return 1;
    };
    script().handlers.RebootDevice = [](int device) {
        script().raiseFromWorker(1, 7, device, 0, 1);
        return 1;
    };
    facade()->getDeviceConfig(7, 1, 505, buffer, sizeof buffer, -1);
    facade()->setManualAlarmOut(7, 1);
    // Not deleted in this test: type 505 is a volume record, which the facade releases after the
    // write.
    char *volume = new char[HALVO_VOLUME_BUFFER_SIZE]();
    facade()->setDeviceConfig(7, 1, 505, volume, HALVO_VOLUME_BUFFER_SIZE);
    facade()->rebootDevice(7);
    settle();

    QList<QPair<QByteArray, QVariantList>> got;
    // Leaves two signals out so that the list holds just the answers; deviceConnected before a
    // write has its own test above.
    for (const auto &s : recorder.take())
        if (s.name != "closePlayBackRsp" && s.name != "deviceConnected")
            got.append({s.name, s.args});
    // Listed in the order the requests were made. The write of type 343 must add no
    // deviceConfigSaved, while the one of type 505 does.
    const QList<QPair<QByteArray, QVariantList>> expected = {
        {"deviceConfigUpdated", {7, 1, 505, address(buffer), int(sizeof buffer), 1}},
        {"devAlarmOutResult", {-25}},
        {"deviceConfigSaved", {7, 1, 505, 1}},
        {"notifyRebootResult", {7, 1}},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(buffer[0], 1) << "the read filled the caller's own buffer";
}

TEST_F(ControlWrapperTest, ErrorTextNamesKnownCodesAndFallsBack)
{
    EXPECT_EQ(CGlobalLogic::getErrorText(HALVO_CLIENT_ERROR_DEVICE_OFFLINE),
              ResultText::general(HALVO_CLIENT_ERROR_DEVICE_OFFLINE));
    // Without this check the comparison above would also pass if both functions gave the fallback
    // text.
    EXPECT_NE(CGlobalLogic::getErrorText(HALVO_CLIENT_ERROR_DEVICE_OFFLINE), QStringLiteral("Unknow Error"));
    EXPECT_EQ(CGlobalLogic::getErrorText(-9999), QStringLiteral("Unknow Error"));
}

} // namespace
