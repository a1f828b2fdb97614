/*
 * Checks what events and requests do to the program besides the plain signal mapping: entries in
 * the operation log, toasts, the talk and window state in CGlobalData, and the library calls over
 * the facade's lifetime. Most tests raise events from a worker thread and call settle() before
 * they read the results, as the effects may still be on their way. Tables that run several cases
 * clear the records before each one, so an entry or toast cannot count for the next case.
 */
#include "FacadeTestSupport.h"

#include "ResultText.h"

#include <QSignalSpy>

using namespace facadetest;

namespace {

// The numbers of one event in raiseFromWorker order, without the data argument, which the log test
// passes as 0.
struct Raised
{
    int category, code, p1, p2, p3;
    intptr_t p4, p5;
};

// Events and the log entries they have to leave. An empty entry list is a check of its own: the
// failed and dropped events must write nothing.
struct LogCase
{
    const char *name;
    QList<Raised> events;
    // Expected entries: sub type, device, channel, remark.
    struct Entry
    {
        int subType, device, channel;
        QByteArray info;
    };
    QList<Entry> entries;
};

using FacadeLogTest = FacadeFixture;

// The outcome field decides whether an entry is written. A preview with p5 = 1 logs sub type 5,
// its remark naming the stream from p3 (0 main, 1 sub), while p5 = -1 logs nothing.
TEST_F(FacadeLogTest, EventsWriteTheirOperationLogEntries)
{
    const QList<LogCase> cases = {
        {"recording started", {{1, 13, 7, 2, 5, 0, 0}}, {{7, 7, 2, ""}}},
        {"recording stopped", {{1, 14, 7, 2, -1, 0, 0}}, {{8, 7, 2, ""}}},
        {"talk started", {{1, 5, 7, 0, 0, 0, 0}}, {{14, 7, 0, ""}}},
        {"talk stopped", {{1, 6, 7, 0, 0, 0, 0}}, {{15, 7, 0, ""}}},
        {"talk stop failed", {{1, 6, 7, -2, 0, 0, 0}}, {}},
        {"talk start failed", {{1, 5, 7, -2, 0, 0, 0}}, {}},
        {"preview main stream", {{2, 0, 7, 2, 0, 0, 1}}, {{5, 7, 2, "Stream Type:Main Stream"}}},
        {"preview sub stream", {{2, 0, 7, 2, 1, 0, 1}}, {{5, 7, 2, "Stream Type:Sub Stream"}}},
        {"preview failed", {{2, 0, 7, 2, 1, 0, -1}}, {}},
        {"preview stopped", {{2, 1, 7, 2, 5, 0, 0}}, {{6, 7, 2, ""}}},
        {"ptz", {{3, 18, 7, 2, 3, 0, 0}}, {{16, 7, 2, ""}}},
        {"sound opened", {{3, 19, 7, 2, 1, 0, 0}}, {{12, 7, 2, ""}}},
        {"sound closed", {{3, 19, 7, 2, 0, 0, 0}}, {{13, 7, 2, ""}}},
        {"sound odd state", {{3, 19, 7, 2, 4, 0, 0}}, {{0, 7, 2, ""}}},
        {"colour", {{3, 20, 7, 2, 0, 0, 0}}, {{17, 7, 2, ""}}},
        {"login", {{3, 21, -1, -1, -1, 0, 0}}, {{1, -1, -1, ""}}},
        {"device playback started", {{3, 15, 7, 2, 0, 260, 1}}, {{9, 7, 2, "Device Playback"}}},
        {"playback of device 0", {{3, 15, 0, 2, 1, 260, 1}}, {}},
        {"dropped event", {{3, 25, 7, 2, 1, 0, 0}}, {}},
    };
    for (const LogCase &c : cases) {
        clearRecords();
        for (const Raised &e : c.events)
            script().raiseFromWorker(e.category, e.code, e.p1, e.p2, e.p3, 0, e.p4, e.p5);
        settle();
        const QList<Halvo_LogInfo> got = logs();
        // Ends the test on a wrong count, since the loop reads entries of both lists by the same
        // index.
        ASSERT_EQ(got.size(), c.entries.size()) << c.name;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].LogType, 0) << c.name;
            EXPECT_EQ(got[i].SubLogType, c.entries[i].subType) << c.name;
            EXPECT_EQ(got[i].DeviceID, c.entries[i].device) << c.name;
            EXPECT_EQ(got[i].ChannelID, c.entries[i].channel) << c.name;
            EXPECT_EQ(QByteArray(got[i].Info), c.entries[i].info) << c.name;
            // Holds only under a clock fixed at a year of 2026 and a second of 7, so the entries
            // must not take the real time.
            EXPECT_EQ(got[i].Year, 2026) << c.name;
            EXPECT_EQ(got[i].Second, 7) << c.name;
        }
    }
}

TEST_F(FacadeLogTest, LoginSetsTheUsersLogKeepingTime)
{
    script().raiseFromWorker(3, 21, -1, -1, -1);
    // The first login ran before this file was written and gives 30 days. The second has to read
    // the setting again and gives 12.
    writeFile(CMainIni::userSettingsPath("tirbo"), "[System]\nLogSavingdays=12\n");
    script().raiseFromWorker(3, 21, -1, -1, -1);
    EXPECT_EQ(logSavingDays(), (QList<int>{30, 12}));
}

// The end of a stream reports a window and a device, but the stop entry also names the channel and
// kind, so these have to be remembered from the start event.
TEST_F(FacadeLogTest, EndOfStreamWritesOneStopEntryOfTheOpenPlaybackKind)
{
    QSignalSpy positions(facade(), &CGlobalLogic::playbackTimePos);
    // A local file, then a device file; each ends with position -1.
    script().raiseFromWorker(3, 15, 7, 1, 0, 0, 260, 0);
    // The callback is static, so the facade travels along as its last argument. Here window 260
    // reports position 1000, which may produce a signal but no log entry.
    CGlobalLogic::playbackProgress(260, 1000, 7, 0, facade());
    CGlobalLogic::playbackProgress(260, -1, 7, 0, facade());
    // The second end still sends its position signal, hence four signals below, yet it writes no
    // entry because the first one closed the playback.
    CGlobalLogic::playbackProgress(260, -1, 7, 0, facade()); // nothing is open any more
    // The last number selects the kind: 1 here gives "Device Playback", where the 0 of the first
    // start gave "Local Playback".
    script().raiseFromWorker(3, 15, 8, 3, 0, 0, 261, 1);
    CGlobalLogic::playbackProgress(261, -1, 8, 0, facade());
    settle();

    ASSERT_EQ(positions.size(), 4);
    EXPECT_EQ(positions[0][0].toLongLong(), 260);
    EXPECT_EQ(positions[0][1].toLongLong(), 1000);
    EXPECT_EQ(positions[1][1].toLongLong(), -1);
    const QList<Halvo_LogInfo> got = logs();
    ASSERT_EQ(got.size(), 4);
    // Start entries have sub type 9 and stop entries 10. The last stop names channel 3, although
    // the progress call did not pass that number.
    const struct
    {
        int subType, device, channel;
        const char *info;
    } expected[] = {{9, 7, 1, "Local Playback"},
                    {10, 7, 1, "Local Playback"},
                    {9, 8, 3, "Device Playback"},
                    {10, 8, 3, "Device Playback"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].SubLogType, expected[i].subType) << "entry " << i;
        EXPECT_EQ(got[i].DeviceID, expected[i].device) << "entry " << i;
        EXPECT_EQ(got[i].ChannelID, expected[i].channel) << "entry " << i;
        EXPECT_STREQ(got[i].Info, expected[i].info) << "entry " << i;
    }
}

using FacadeToastTest = FacadeFixture;

// Reboot and log clearing take 1 as success. The failures 0 and -3 add the text that
// ResultText::general gives for the number.
TEST_F(FacadeToastTest, OutcomesAreShownAsToasts)
{
    // A local array is enough, because settle() runs inside the loop while the text still exists.
    char text[] = "Database users.db cannot be opened";
    const struct
    {
        const char *name;
        // The device is missing from the row because the call below passes 7 each time.
        int category, code, p2, p3;
        intptr_t data;
        QStringList toasts;
    } cases[] = {
        {"reboot ok", 1, 7, 0, 1, 0, {"Reboot device success"}},
        {"reboot failed", 1, 7, 0, -3, 0, {"Reboot error," + ResultText::general(-3)}},
        {"clear log ok", 1, 17, 0, 1, 0, {"Clear device log success"}},
        {"clear log failed", 1, 17, 0, 0, 0, {"Clear device log error," + ResultText::general(0)}},
        {"alarm output ok", 4, 1, -1, 343, 1, {"Manual alarm success"}},
        {"alarm output failed", 4, 1, -1, 343, -4, {"Manual alarm failed," + ResultText::general(-4)}},
        {"snapshot failed", 3, 2, 2, 5, 0, {"Capture Failed!"}},
        {"text message", 7, 1, 0, 0, intptr_t(text), {QString(text)}},
        {"database message", 7, 0, 0, 0, intptr_t(text), {QString(text)}},
        {"empty message", 7, 1, 0, 0, 0, {}},
        {"talk failed for an unknown device", 1, 5, -1, 0, 0, {}},
    };
    for (const auto &c : cases) {
        clearRecords();
        script().raiseFromWorker(c.category, c.code, 7, c.p2, c.p3, c.data);
        settle();
        // Compares the whole list, so a second toast for the same outcome fails as well, and an
        // empty list demands silence.
        EXPECT_EQ(toasts(), c.toasts) << c.name;
    }
}

TEST_F(FacadeToastTest, FailedTalkClearsTheTalkState)
{
    CGlobalData *data = CGlobalData::Instance();
    // The device has to be known and talking first, or there would be nothing for the failure to
    // clear. In the table above, the same event without a device entry shows no toast.
    data->addDeviceItem(DeviceItemInfo{0, 7, true});
    data->setTalkDevice(7);
    script().raiseFromWorker(1, 5, 7, -3, 0);
    settle();
    EXPECT_FALSE(data->getDeviceItem(7)->talking);
    // With no device talking, the stored number is -1.
    EXPECT_EQ(data->getTalkDevice(), -1);
    EXPECT_EQ(toasts(), QStringList{"Open Talk Failed"});
}

using FacadeWindowTest = FacadeFixture;

TEST_F(FacadeWindowTest, WindowClosedByADisconnectIsRememberedAsLost)
{
    CGlobalData *data = CGlobalData::Instance();
    // Two windows of the same device are open, so the test can tell removing one window from
    // removing everything that belongs to device 7.
    data->addPlayingWindow(7, 2, 5, 1, false, false);
    data->addPlayingWindow(7, 3, 6, 0, false, false);
    script().raiseFromWorker(2, 3, 7, 2, 5, 0, 0, 1);
    settle();
    ASSERT_EQ(data->getPlayingWindows().size(), 1);
    EXPECT_EQ(data->getPlayingWindows()[0].windowIndex, 6);
    // Starts from -1 so that the 5 and 1 checked below must have been written by findLostWindow.
    int window = -1, stream = -1;
    ASSERT_TRUE(data->findLostWindow(7, 2, window, stream));
    EXPECT_EQ(window, 5);
    EXPECT_EQ(stream, 1);
}

using FacadeLifecycleTest = FacadeFixture;

TEST_F(FacadeLifecycleTest, LibraryRunsFromConstructionToDestruction)
{
    const auto init = script().callsTo("Init");
    ASSERT_EQ(init.size(), 1);
    // The facade passes its static callback together with its own address, which is how later
    // events find their way back to the object.
    EXPECT_EQ(
        init[0].args,
        (QVariantList{0LL, QVariant::fromValue(reinterpret_cast<quintptr>(&CGlobalLogic::clientCallback)),
                      QVariant::fromValue(reinterpret_cast<quintptr>(facade())), qlonglong(HalvoClientType_Torvin)}));
    EXPECT_TRUE(script().hasCallback());
    EXPECT_TRUE(script().callsTo("UnInit").isEmpty());
    // Destroys the facade, so facade() must not be used from here on. The checks on both sides pin
    // UnInit to this moment.
    CGlobalLogic::UnInstance();
    EXPECT_EQ(script().callsTo("UnInit").size(), 1);
    EXPECT_FALSE(script().hasCallback());
}

TEST_F(FacadeLifecycleTest, WrappersPassTheirArgumentsAndResults)
{
    // Merely an address to recognise in the recorded call; its value is not used.
    int drawUser = 0;
    void *callback = reinterpret_cast<void *>(&CGlobalLogic::playbackProgress);
    script().setResult("RegisterAllCallback", 1);
    EXPECT_EQ(facade()->registerAllCallback(0, callback, &drawUser, 2), 1);
    const auto calls = script().callsTo("RegisterAllCallback");
    ASSERT_EQ(calls.size(), 1);
    // The facade takes (kind, callback, user, index); the export (kind,
    // index, callback, user).
    EXPECT_EQ(calls[0].args, (QVariantList{0LL, 2LL, QVariant::fromValue(reinterpret_cast<quintptr>(callback)),
                                           QVariant::fromValue(reinterpret_cast<quintptr>(&drawUser))}));

    script().setResult("RegisterAllCallback", -1);
    EXPECT_EQ(facade()->registerAllCallback(3, nullptr, nullptr, 0), -1) << "the result comes back unchanged";
}

// Both requests emit during the call itself, so the spies are read without running the event loop.
TEST_F(FacadeLifecycleTest, RequestsWithoutALibraryCallAreSignals)
{
    QSignalSpy close(facade(), &CGlobalLogic::closeAllVideoByClose);
    QSignalSpy face(facade(), &CGlobalLogic::emitSetAiFaceInfo);
    facade()->closeAllVideo(3);
    unsigned char picture[4] = {};
    EXPECT_EQ(facade()->setAiFaceInfo(1, nullptr, picture, 4, 5), 0);
    ASSERT_EQ(close.size(), 1);
    EXPECT_EQ(close[0][0].toInt(), 3);
    ASSERT_EQ(face.size(), 1);
    // The signal carries the caller's own pointer and no copy of the picture, so a receiver has to
    // be done with it while the caller still keeps that memory.
    EXPECT_EQ(face[0][2].value<unsigned char *>(), picture);
    EXPECT_EQ(face[0][4].toInt(), 5);
}

} // namespace
