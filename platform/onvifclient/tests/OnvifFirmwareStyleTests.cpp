// The ONVIF client against camera servers written the way camera firmware
// answers, not the way the simulated camera does: an RTSP server that wants
// the account by digest, canned SOAP answers in firmware's own shapes.
#include "CannedHttpServer.h"
#include "DigestRtspServer.h"
#include "OnvifAlarmSubscription.h"
#include "OnvifClient.h"
#include "OnvifDateTime.h"
#include "OnvifLiveStream.h"
#include "OnvifLogins.h"
#include "OnvifXmlNode.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QUrl>

#include <condition_variable>
#include <cstdarg>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

namespace {

const QByteArray Ns = " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
                      "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
                      "xmlns:tt=\"http://www.onvif.org/ver10/schema\"";

QByteArray envelopeOf(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\">\n<SOAP-ENV:Body>" +
           body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

QByteArray answer(const char *action, const QByteArray &inside)
{
    const QByteArray a(action);
    const QByteArray prefix = a.startsWith("GetProfiles") || a.startsWith("GetStreamUri") ? "trt:" : "tds:";
    return CannedHttpServer::soap(
        envelopeOf("<" + prefix + a + "Response" + Ns + ">" + inside + "</" + prefix + a + "Response>"));
}

// A one-channel camera's device and media answers; its stream is at streamUri.
QList<QPair<QByteArray, QByteArray>> firmwareCamera(const QString &streamUri, int fpsLimit = 25)
{
    return {
        {"GetSystemDateAndTime",
         answer("GetSystemDateAndTime",
                "<tds:SystemDateAndTime><tt:DateTimeType>NTP</tt:DateTimeType><tt:UTCDateTime><tt:Date><tt:Year>2026"
                "</tt:Year><tt:Month>12</tt:Month><tt:Day>27</tt:Day></tt:Date><tt:Time><tt:Hour>6</tt:Hour>"
                "<tt:Minute>0</tt:Minute><tt:Second>0</tt:Second></tt:Time></tt:UTCDateTime></tds:SystemDateAndTime>")},
        {"GetDeviceInformation",
         answer("GetDeviceInformation", "<tds:Manufacturer>Maker</tds:Manufacturer>"
                                        "<tds:Model>FW1</tds:Model><tds:SerialNumber>S1"
                                        "</tds:SerialNumber><tds:HardwareId>HW1</tds:HardwareId>")},
        {"GetCapabilities",
         answer("GetCapabilities", "<tds:Capabilities><tt:Device><tt:IO><tt:InputConnectors>1</tt:InputConnectors>"
                                   "</tt:IO></tt:Device></tds:Capabilities>")},
        {"GetProfiles",
         answer("GetProfiles",
                "<trt:Profiles token=\"P0\" fixed=\"true\"><tt:Name>main</tt:Name><tt:VideoSourceConfiguration "
                "token=\"VSC0\"><tt:Name>vs</tt:Name><tt:UseCount>1</tt:UseCount><tt:SourceToken>VS0</tt:SourceToken>"
                "</tt:VideoSourceConfiguration><tt:VideoEncoderConfiguration token=\"VEC0\"><tt:Encoding>H264"
                "</tt:Encoding><tt:Resolution><tt:Width>640</tt:Width><tt:Height>360</tt:Height></tt:Resolution>"
                "<tt:RateControl><tt:FrameRateLimit>" +
                    QByteArray::number(fpsLimit) +
                    "</tt:FrameRateLimit></tt:RateControl></tt:VideoEncoderConfiguration></trt:Profiles>")},
        {"GetStreamUri", answer("GetStreamUri", "<trt:MediaUri><tt:Uri>" + streamUri.toUtf8() +
                                                    "</tt:Uri><tt:InvalidAfterConnect>false</tt:InvalidAfterConnect>"
                                                    "</trt:MediaUri>")},
    };
}

const QByteArray EventNs = " xmlns:tev=\"http://www.onvif.org/ver10/events/wsdl\" "
                           "xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\" "
                           "xmlns:wsa5=\"http://www.w3.org/2005/08/addressing\" "
                           "xmlns:tt=\"http://www.onvif.org/ver10/schema\" "
                           "xmlns:tns1=\"http://www.onvif.org/ver10/topics\"";
const char *const MakerEventsNs = "http://www.maker.example/ver10/events";

QByteArray eventAnswer(const QByteArray &element, const QByteArray &inside)
{
    return CannedHttpServer::soap(envelopeOf("<" + element + EventNs + ">" + inside + "</" + element + ">"));
}

// A digital input's change as firmware writes it.
QByteArray inputMessage(const QByteArray &token, bool active)
{
    return "<wsnt:NotificationMessage><wsnt:Topic Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/"
           "ConcreteSet\">tns1:Device/Trigger/DigitalInput</wsnt:Topic><wsnt:Message><tt:Message "
           "UtcTime=\"2026-12-27T06:00:01Z\" PropertyOperation=\"Changed\"><tt:Source><tt:SimpleItem "
           "Name=\"InputToken\" Value=\"" +
           token + "\"/></tt:Source><tt:Data><tt:SimpleItem Name=\"LogicalState\" Value=\"" +
           (active ? "true" : "false") + "\"/></tt:Data></tt:Message></wsnt:Message></wsnt:NotificationMessage>";
}

// The event answers of a camera whose subscriptions live at a path with a
// query, carry two reference parameters and are granted two seconds at a time.
QList<QPair<QByteArray, QByteArray>> firmwareEvents(int port, const QByteArray &pullAnswer)
{
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(port) + "/onvif/Subscription?Idx=7";
    return {
        {"CreatePullPointSubscription",
         eventAnswer("tev:CreatePullPointSubscriptionResponse",
                     "<tev:SubscriptionReference><wsa5:Address>" + address +
                         "</wsa5:Address><wsa5:ReferenceParameters><dom0:SubscriptionId xmlns:dom0=\"" + MakerEventsNs +
                         "\">7</dom0:SubscriptionId><ns9:Token xmlns:ns9=\"urn:maker:token\" kind=\"a\">abc"
                         "</ns9:Token></wsa5:ReferenceParameters></tev:SubscriptionReference>"
                         "<wsnt:CurrentTime>2026-12-27T06:00:00Z</wsnt:CurrentTime>"
                         "<wsnt:TerminationTime>2026-12-27T06:00:02Z</wsnt:TerminationTime>")},
        {"PullMessages", pullAnswer},
        {"Renew", eventAnswer("wsnt:RenewResponse", "<wsnt:TerminationTime>2026-12-27T06:00:04Z</wsnt:TerminationTime>"
                                                    "<wsnt:CurrentTime>2026-12-27T06:00:02Z</wsnt:CurrentTime>")},
        {"Unsubscribe", eventAnswer("wsnt:UnsubscribeResponse", "")},
    };
}

QByteArray pullAnswerWith(const QByteArray &messages)
{
    return eventAnswer("tev:PullMessagesResponse", "<tev:CurrentTime>2026-12-27T06:00:01Z</tev:CurrentTime>"
                                                   "<tev:TerminationTime>2026-12-27T06:00:02Z</tev:TerminationTime>" +
                                                       messages);
}

// The requests that contain this action.
QList<QByteArray> requestsFor(const CannedHttpServer &server, const QByteArray &action)
{
    QList<QByteArray> out;
    for (const QByteArray &r : server.requests())
        if (r.contains(action))
            out << r;
    return out;
}

// Waits until the condition holds; false when ms pass first.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A request to the subscription goes to its own address and sends back
// every reference parameter as a header block marked as one.
void expectEndpointReference(const QByteArray &request, const char *action)
{
    SCOPED_TRACE(action);
    EXPECT_TRUE(request.startsWith("POST /onvif/Subscription?Idx=7 HTTP/1.1")) << request.left(60).constData();
    OnvifXmlNode root;
    ASSERT_TRUE(OnvifXmlNode::parse(request.mid(request.indexOf("\r\n\r\n") + 4), &root));
    const OnvifXmlNode *header = root.child(QStringLiteral("Header"));
    ASSERT_NE(header, nullptr);
    const OnvifXmlNode *id = header->child(QStringLiteral("SubscriptionId"));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->ns, QLatin1String(MakerEventsNs));
    EXPECT_EQ(id->text, QStringLiteral("7"));
    EXPECT_EQ(id->attribute(QStringLiteral("IsReferenceParameter")), QStringLiteral("true"));
    const OnvifXmlNode *token = header->child(QStringLiteral("Token"));
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->ns, QStringLiteral("urn:maker:token"));
    EXPECT_EQ(token->text, QStringLiteral("abc"));
    EXPECT_EQ(token->attribute(QStringLiteral("kind")), QStringLiteral("a"));
    EXPECT_EQ(token->attribute(QStringLiteral("IsReferenceParameter")), QStringLiteral("true"));
    EXPECT_TRUE(header->textAt({QStringLiteral("Action")}).endsWith(QLatin1String(action)));
    EXPECT_TRUE(header->textAt({QStringLiteral("To")}).endsWith(QLatin1String("/onvif/Subscription?Idx=7")));
}

struct Alarms
{
    std::mutex m;
    QList<QList<int>> got; // login, channel, kind, status
    static void onAlarm(int32_t login, int32_t channel, int32_t kind, int32_t status, void *user)
    {
        auto *self = static_cast<Alarms *>(user);
        std::lock_guard<std::mutex> lk(self->m);
        if (self->got.size() < 1000)
            self->got << QList<int>{login, channel, kind, status};
    }
    int count()
    {
        std::lock_guard<std::mutex> lk(m);
        return int(got.size());
    }
};

struct Frames
{
    std::mutex m;
    std::condition_variable cv;
    QList<QByteArray> infos;
    bool wait(int count, int ms = 8000)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return infos.size() >= count; });
    }
    static void onData(int32_t, const void *info, const uint8_t *, int32_t, void *user)
    {
        auto *self = static_cast<Frames *>(user);
        std::lock_guard<std::mutex> lk(self->m);
        self->infos << QByteArray(static_cast<const char *>(info), ONVIF_FRAME_INFO_SIZE);
        self->cv.notify_all();
    }
};

// Every line libavformat logs while a test runs, to look for the password in.
struct AvLog
{
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QByteArray &lines()
    {
        static QByteArray l;
        return l;
    }
    static void capture(void *, int, const char *format, va_list args)
    {
        char line[2048];
        vsnprintf(line, sizeof line, format, args);
        std::lock_guard<std::mutex> lk(mutex());
        lines() += line;
    }
};

class FirmwareStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Onvif_Init(), 1);
        av_log_set_callback(&AvLog::capture);
        av_log_set_level(AV_LOG_DEBUG);
    }
    void TearDown() override
    {
        Onvif_Cleanup();
        av_log_set_level(AV_LOG_INFO);
        av_log_set_callback(&av_log_default_callback);
    }
};

} // namespace

// The camera's RTSP server wants the device account by digest: the stream
// opens with it (reserved characters in the password included), and a wrong
// password fails the open at once with the password code, not with a handle
// that never delivers. The password shows in no log line.
TEST_F(FirmwareStyleTest, LiveVideoLogsInToTheRtspServer)
{
    struct Case
    {
        const char *name;
        QString rtspPassword, loginPassword;
        int code;
    } cases[] = {
        {"right account", QStringLiteral("Cam-pw-1"), QStringLiteral("Cam-pw-1"), ONVIF_OK},
        {"reserved characters", QStringLiteral("p@ss:w/rd%20#?"), QStringLiteral("p@ss:w/rd%20#?"), ONVIF_OK},
        {"wrong password", QStringLiteral("Cam-pw-1"), QStringLiteral("Wrong-pw-9"), ONVIF_E_PASSWORD},
    };
    for (const auto &c : cases) {
        DigestRtspServer rtsp(QStringLiteral("admin"), c.rtspPassword, 25);
        ASSERT_GT(rtsp.port(), 0);
        CannedHttpServer camera(firmwareCamera(rtsp.uri()));
        int32_t error = 0;
        const int32_t login =
            Onvif_Login("127.0.0.1", camera.port(), "admin", c.loginPassword.toUtf8().constData(), 0, 0, 0, &error);
        ASSERT_GT(login, 0) << c.name << " " << error;
        Frames frames;
        QElapsedTimer t;
        t.start();
        const int32_t play = OnvifLogins::instance().startLive(login, 0, 0, &Frames::onData, &frames);
        if (c.code == ONVIF_OK) {
            ASSERT_GT(play, 0) << c.name << " " << play;
            EXPECT_TRUE(frames.wait(5)) << c.name << ": pictures arrive";
            EXPECT_GE(rtsp.refused(), 1) << c.name << ": the server challenged, the client answered";
            EXPECT_TRUE(OnvifLogins::instance().stopLive(play));
        } else {
            EXPECT_EQ(play, c.code) << c.name;
            EXPECT_LT(t.elapsed(), 3000) << c.name << ": a refusal is not waited out";
            OnvifPreview preview = {};
            EXPECT_EQ(Onvif_StartRealPlay(login, preview, &Frames::onData, &frames), 0) << c.name;
            std::lock_guard<std::mutex> lk(frames.m);
            EXPECT_TRUE(frames.infos.isEmpty()) << c.name;
        }
        EXPECT_EQ(Onvif_Logout(login), 1);
        std::lock_guard<std::mutex> lk(AvLog::mutex());
        EXPECT_FALSE(AvLog::lines().contains(c.loginPassword.toUtf8())) << c.name;
        EXPECT_FALSE(AvLog::lines().contains(QUrl::toPercentEncoding(c.loginPassword))) << c.name;
        AvLog::lines().clear();
    }
}

TEST(OnvifLiveStreamAccount, AccountGoesIntoTheUserInfoOnly)
{
    struct Case
    {
        const char *uri, *user, *password, *withAccount, *masked;
    } cases[] = {
        {"rtsp://10.0.0.5:554/Streaming/101", "admin", "pw", "rtsp://admin:pw@10.0.0.5:554/Streaming/101",
         "rtsp://10.0.0.5:554/Streaming/101"},
        {"rtsp://10.0.0.5/live?channel=1&subtype=0", "ad min", "a:b@c/d%e",
         "rtsp://ad%20min:a%3Ab%40c%2Fd%25e@10.0.0.5/live?channel=1&subtype=0",
         "rtsp://10.0.0.5/live?channel=1&subtype=0"},
        {"rtsp://old:secret@10.0.0.5/s", "admin", "pw", "rtsp://admin:pw@10.0.0.5/s", "rtsp://10.0.0.5/s"},
        {"rtsp://[fe80::1]:8554/s", "u", "p", "rtsp://u:p@[fe80::1]:8554/s", "rtsp://[fe80::1]:8554/s"},
        {"rtsp://10.0.0.5/s", "", "", "rtsp://10.0.0.5/s", "rtsp://10.0.0.5/s"},
    };
    for (const auto &c : cases) {
        const OnvifLiveStream::Account a{QString::fromUtf8(c.user), QString::fromUtf8(c.password)};
        EXPECT_EQ(OnvifLiveStream::withAccount(QLatin1String(c.uri), a), QByteArray(c.withAccount)) << c.uri;
        EXPECT_EQ(OnvifLiveStream::masked(QString::fromLatin1(c.withAccount)), QLatin1String(c.masked)) << c.uri;
    }
}

// A subscription reference with reference parameters, as firmware gives it:
// pulls, renews and the unsubscribe at logout all carry it whole, and the
// renew comes at half the life the camera granted, not the life asked for.
TEST_F(FirmwareStyleTest, PullPointSubscriptionFollowsItsEndpointReference)
{
    CannedHttpServer camera(QByteArray{});
    camera.setAnswers(firmwareEvents(camera.port(), pullAnswerWith(inputMessage("DI_0", true))) +
                      firmwareCamera(QStringLiteral("rtsp://127.0.0.1/none")));
    Alarms alarms;
    ASSERT_EQ(Onvif_SetAlarmCallback(&Alarms::onAlarm, &alarms), 1);
    int32_t error = 0;
    const int32_t login = Onvif_Login("127.0.0.1", camera.port(), "admin", "pw", 0, 0, 0, &error);
    ASSERT_GT(login, 0) << error;
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(Onvif_StartAlarmSubscribe(login), 1);
    ASSERT_TRUE(waitFor([&] { return !requestsFor(camera, "Renew").isEmpty(); }, 5000)) << "renewed";
    EXPECT_LT(t.elapsed(), 2000) << "renewed before the two seconds granted run out";
    ASSERT_TRUE(waitFor([&] { return alarms.count() > 0; }, 3000));
    {
        std::lock_guard<std::mutex> lk(alarms.m);
        EXPECT_EQ(alarms.got.front(), (QList<int>{login, 0, ONVIF_ALARM_INPUT, 1}));
    }
    EXPECT_EQ(Onvif_Logout(login), 1);
    EXPECT_EQ(requestsFor(camera, "CreatePullPointSubscription").size(), 1) << "one subscription, kept";
    const QList<QByteArray> unsubscribes = requestsFor(camera, "Unsubscribe");
    ASSERT_EQ(unsubscribes.size(), 1) << "the logout ends the subscription";
    expectEndpointReference(unsubscribes.front(), "UnsubscribeRequest");
    expectEndpointReference(requestsFor(camera, "Renew").front(), "RenewRequest");
    const QList<QByteArray> pulls = requestsFor(camera, "PullMessages");
    ASSERT_FALSE(pulls.isEmpty());
    expectEndpointReference(pulls.front(), "PullMessagesRequest");
    expectEndpointReference(pulls.back(), "PullMessagesRequest");
}

// A camera whose pulls keep failing: each failed subscription is given up
// (unsubscribed) before a new one is made, and the new ones come after a
// growing wait, not in a tight loop. The loss is reported once.
TEST_F(FirmwareStyleTest, FailingSubscriptionsAreMadeAgainAfterABackOff)
{
    CannedHttpServer camera(QByteArray{});
    const QByteArray fault = CannedHttpServer::soap(
        envelopeOf("<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value></SOAP-ENV:Code>"
                   "<SOAP-ENV:Reason><SOAP-ENV:Text xml:lang=\"en\">Resource unknown</SOAP-ENV:Text>"
                   "</SOAP-ENV:Reason></SOAP-ENV:Fault>"),
        400);
    camera.setAnswers(firmwareEvents(camera.port(), fault) + firmwareCamera(QStringLiteral("rtsp://127.0.0.1/none")));
    auto session = std::make_unique<OnvifSession>(QStringLiteral("127.0.0.1"), camera.port(), QStringLiteral("admin"),
                                                  QStringLiteral("pw"));
    session->setTimeout(2000);
    std::atomic<int> lost{0};
    OnvifAlarmSubscription sub(
        std::move(session), {QStringLiteral("VS0")}, [](int, bool, bool) {}, [&] { lost++; });
    ASSERT_EQ(sub.start(), ONVIF_OK);
    QElapsedTimer t;
    t.start();
    QList<qint64> made{0};
    const auto creates = [&] { return int(requestsFor(camera, "CreatePullPointSubscription").size()); };
    while (made.size() < 3 && t.elapsed() < 8000) {
        if (creates() > made.size()) {
            made << t.elapsed();
            EXPECT_GE(requestsFor(camera, "Unsubscribe").size(), made.size() - 1)
                << "the failed subscription was given up first";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(made.size(), 3) << "made again after the back-off";
    EXPECT_GE(made[1] - made[0], 900) << "the first wait is about a second";
    EXPECT_GE(made[2] - made[1], 1800) << "the wait doubles";
    sub.stop();
    EXPECT_EQ(lost.load(), 1);
}

// Termination and current times as cameras write them: with or without a
// fraction (of any length), with an offset, or with no zone at all (UTC).
TEST(OnvifDateTimeText, SubscriptionTimesReadAsCamerasWriteThem)
{
    const qint64 six = 1798351200; // 2026-12-27T06:00:00Z
    struct Case
    {
        const char *text;
        qint64 seconds; // -1: not a time
    } cases[] = {
        {"2026-12-27T06:00:00Z", six},         {"2026-12-27T06:00:00.5Z", six},
        {"2026-12-27T06:00:00.1234567Z", six}, {"2026-12-27T07:00:00+01:00", six},
        {" 2026-12-27T06:00:00 ", six},        {"PT60S", -1},
        {"2026-13-27T06:00:00Z", -1},          {"", -1},
    };
    for (const auto &c : cases) {
        const QDateTime t = OnvifDateTime::readXs(QLatin1String(c.text));
        EXPECT_EQ(t.isValid() ? t.toSecsSinceEpoch() : -1, c.seconds) << c.text;
    }
}
