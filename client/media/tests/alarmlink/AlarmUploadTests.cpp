/*
 * Checks the alarm upload from connecting and sending to the answer, the log file and the prompt
 * shown on failure, and the exported call that builds the message from a window's device and
 * channel. A scripted TCP server plays the other side. The upload lives on the Qt event loop and
 * deletes itself, so the tests run that loop themselves. The answer time-out and the device source
 * are shared by the whole process and are set back at the end of the tests that change them.
 */
#include "ScriptedTcpServer.h"

#include "../../../store/tests/StoresTestSupport.h"

#include "AppPaths.h"
#include "FixedText.h"
#include "api/CMessageCenter.h"
#include "media/CMonitorHandle.h"
#include "media/CTcpSocket.h"
#include "media/LiveDevices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSettings>

#include <algorithm>

namespace {

// Runs the event loop until the upload object is gone.
bool runUntilGone(QPointer<CTcpSocket> upload, int timeoutMs = 5000)
{
    // The QPointer turns null when the upload is destroyed, which ends the loop. The result is
    // false if the time ran out first.
    QElapsedTimer t;
    t.start();
    while (upload && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Outside a running loop deferred deletions wait for this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return !upload;
}

QStringList logLines()
{
    QFile f(CTcpSocket::LogPath());
    // A missing file counts as an empty log, which is what a case that never sends anything leaves
    // behind.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

std::vector<QByteArray> prompts(LibrarySession &session)
{
    // Prompts arrive as events of category 7 with code 2. The list covers the whole session, so a
    // caller that wants only new ones must skip the earlier count.
    std::vector<QByteArray> out;
    for (const auto &e : session.sink->Of(7, 2))
        out.push_back(e.text);
    return out;
}

void setServer(const QString &ip, const QString &port)
{
    QSettings ini(AppPaths::inDataRoot("config.ini"), QSettings::IniFormat);
    ini.setValue("Upload/IP", ip);
    ini.setValue("Upload/Port", port);
    ini.sync();
}

int freePort()
{
    // Lets the probe server obtain a port and then gives it up, so that a connection to it should
    // find nobody listening.
    ScriptedTcpServer probe({});
    return probe.port(); // closed again when probe goes
}

} // namespace

TEST(AlarmUpload, AcknowledgementResendReconnectAndLogAgainstAScriptedServer)
{
    LibrarySession session("upload");
    // Kept short so that the case without an answer ends well within the 5 s that runUntilGone
    // allows.
    CTcpSocket::SetAnswerTimeoutMs(400);
    struct Case
    {
        const char *name;
        QList<QByteArray> answers;
        bool closeAtOnce;
        bool down;
        int connections, sends, resultLines;
        QByteArray lastResult;
        std::vector<QByteArray> prompts;
    };
    // A refused answer is followed by three resends on the same connection, 4 sends in all, and a
    // dropped connection by three reconnects, 4 connections in all. Silence is not retried: after
    // one send the time-out ends the upload with a prompt.
    const Case cases[] = {
        {"acknowledged", {"ok 1\n"}, false, false, 1, 1, 1, "Result:ok 1", {}},
        {"never acknowledged", {"0\n"}, false, false, 1, 4, 4, "Result:0", {"Upload failed"}},
        {"a lone 1 is no acknowledgement", {"1\n"}, false, false, 1, 4, 4, "Result:1", {"Upload failed"}},
        {"-1 is no acknowledgement", {"r-1\n"}, false, false, 1, 4, 4, "Result:r-1", {"Upload failed"}},
        {"acknowledged on the second send", {"0\n", "x 1\n"}, false, false, 1, 2, 2, "Result:x 1", {}},
        {"only the last line counts", {"first 1\nthen 0\n"}, false, false, 1, 4, 4, "Result:then 0", {"Upload failed"}},
        {"accepts and never answers", {}, false, false, 1, 1, 0, "", {"Upload failed"}},
        {"drops every connection", {}, true, false, 4, 0, 0, "", {"Connect failed"}},
        {"down", {}, false, true, 0, 0, 0, "", {"Connect failed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below count log lines and look at the last one, so entries of the previous
        // case must be gone.
        QFile::remove(CTcpSocket::LogPath());
        const size_t promptsBefore = prompts(session).size();
        auto server = std::make_unique<ScriptedTcpServer>(c.answers, c.closeAtOnce);
        // In the down case the scripted server still runs, but the upload gets another port, so
        // the server must count 0 connections.
        const int port = c.down ? freePort() : server->port();
        // The QPointer only watches the object. Nobody here may delete it, since it does so itself
        // when the upload ends.
        QPointer<CTcpSocket> upload = new CTcpSocket("127.0.0.1", QString::number(port), "{\"uid\":\"x\"}");
        upload->Connect();
        ASSERT_TRUE(runUntilGone(upload)) << "the upload ends and deletes itself";
        // Leaves the server time to record what arrived last before its counts are read.
        QThread::msleep(50);
        EXPECT_EQ(server->connections(), c.connections);
        const auto received = server->messages();
        EXPECT_EQ(int(received.size()), c.sends);
        for (const QByteArray &m : received)
            EXPECT_EQ(m, "{\"uid\":\"x\"}");
        const QStringList log = logLines();
        const int sendEntries =
            int(std::count_if(log.begin(), log.end(), [](const QString &l) { return l.startsWith("Msg:"); }));
        const int results =
            int(std::count_if(log.begin(), log.end(), [](const QString &l) { return l.startsWith("Result:"); }));
        // A send is logged once the socket took it; a server that drops the
        // connection never reads it.
        EXPECT_EQ(sendEntries, c.closeAtOnce ? c.connections : c.sends);
        EXPECT_EQ(results, c.resultLines);
        if (!c.lastResult.isEmpty()) {
            ASSERT_FALSE(log.isEmpty());
            EXPECT_EQ(log.last(), QString::fromUtf8(c.lastResult));
        }
        const auto got = prompts(session);
        // Compares only the prompts added by this case; an acknowledged upload must add none.
        EXPECT_EQ(std::vector<QByteArray>(got.begin() + long(promptsBefore), got.end()), c.prompts)
            << "one prompt per failed upload";
    }
    // The value is static and would carry over. The last test needs the long one, as its upload
    // must still be waiting when the library shuts down.
    CTcpSocket::SetAnswerTimeoutMs(10000);
}

TEST(AlarmUpload, AcknowledgementRule)
{
    // The table fits this rule: some 1 must have a character before it that is neither a minus
    // sign nor a digit, and no digit after it. In "a11" the first 1 fails on what follows and the
    // second on what precedes; in "1 and 1" the last one counts.
    const std::pair<const char *, bool> cases[] = {
        {"1", false},  {"x1", true},   {"ok 1", true},    {"result:1", true}, {" 1 ", true},
        {"-1", false}, {"r-1", false}, {"10", false},     {"a10", false},     {"a11", false},
        {"0", false},  {"", false},    {"1 and 1", true}, {"n=21", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CTcpSocket::IsAcknowledgement(c.first), c.second) << '"' << c.first << '"';
}

TEST(AlarmUpload, MessageKeepsTheFieldOrderAndEscapesTheCloudId)
{
    // The messages are compared as text, so field order matters as well as content. Channel 2 is
    // sent as chNo 3, as the message counts from 1. The second ID tries to add fields of its own
    // and must stay inside the uid string.
    const std::pair<QString, QString> cases[] = {
        {"SN123", R"({"uid":"SN123","chNo":3,"type":1,"alarm":7})"},
        {R"(a","type":9,"x":"b)", R"({"uid":"a\",\"type\":9,\"x\":\"b","chNo":3,"type":1,"alarm":7})"},
        {"back\\slash", R"({"uid":"back\\slash","chNo":3,"type":1,"alarm":7})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CMonitorHandle::UploadMessage(c.first, 2, 7), c.second) << c.first.toStdString();
}

TEST(AlarmUpload, TheExportSendsTheWindowsChannelOrAsksForAServer)
{
    LibrarySession session("upload export");
    Halvo_DeviceInfo record;
    std::memset(&record, 0, sizeof record);
    record.ID = 31;
    FixedText::write(record.CloudID, "CLOUD31");
    LiveDevices::SetSource({[&](int id, Halvo_DeviceInfo &out) {
                                // Returning false makes any other ID an unknown device.
                                if (id != 31)
                                    return false;
                                out = record;
                                return true;
                            },
                            {},
                            {}});
    PlayWindow *w = CMessageCenter::Instance()->GetPlayWindow(2);
    w->SetDeviceId(31);
    w->SetChannel(4);

    setServer("", "");
    EXPECT_EQ(Halvo_Client_UploadAlarm(2, 1), 0);
    EXPECT_EQ(prompts(session), std::vector<QByteArray>{"Please set ip or port !"});

    ScriptedTcpServer server({"ok 1\n"});
    setServer("127.0.0.1", QString::number(server.port()));
    // Window 3 was given no device. The server is already configured here, so the 0 comes from the
    // window and not from missing settings.
    EXPECT_EQ(Halvo_Client_UploadAlarm(3, 1), 0) << "a window without a known device sends nothing";
    EXPECT_EQ(Halvo_Client_UploadAlarm(2, 6), 1);
    QElapsedTimer t;
    t.start();
    while (server.messages().empty() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Exactly one message also shows that the call for window 3 sent nothing. Channel 4, set
    // above, appears as chNo 5.
    ASSERT_EQ(server.messages().size(), 1u);
    EXPECT_EQ(server.messages()[0], R"({"uid":"CLOUD31","chNo":5,"type":1,"alarm":6})");
    // The source refers to the local record, so it must be removed before the test returns.
    LiveDevices::SetSource({});
}

TEST(AlarmUpload, UnInitEndsAnUploadThatWaitsForItsAnswer)
{
    // Declared outside the inner block so that it outlives the session and can still see the
    // connection close.
    ScriptedTcpServer server({}); // reads and never answers
    {
        LibrarySession session("upload at uninit");
        Halvo_DeviceInfo record;
        std::memset(&record, 0, sizeof record);
        record.ID = 32;
        LiveDevices::SetSource({[&](int id, Halvo_DeviceInfo &out) {
                                    out = record;
                                    return id == 32;
                                },
                                {},
                                {}});
        PlayWindow *w = CMessageCenter::Instance()->GetPlayWindow(2);
        w->SetDeviceId(32);
        setServer("127.0.0.1", QString::number(server.port()));
        ASSERT_EQ(Halvo_Client_UploadAlarm(2, 1), 1);
        QElapsedTimer t;
        t.start();
        while (server.messages().empty() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(server.messages().size(), 1u) << "sent, and now waiting for the answer";
        LiveDevices::SetSource({});
    } // UnInit, while the upload still waits for its answer (10 s)
    // The 3 s limit lies below the 10 s answer time-out, so a connection that closes in time was
    // ended by the shutdown and not by the time-out.
    QElapsedTimer t;
    t.start();
    while (server.openConnections() > 0 && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(server.openConnections(), 0) << "the upload's connection outlived UnInit";
}
