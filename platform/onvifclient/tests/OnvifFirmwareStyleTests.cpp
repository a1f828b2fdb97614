// The ONVIF client against camera servers written the way camera firmware
// answers, not the way the simulated camera does: an RTSP server that wants
// the account by digest, canned SOAP answers in firmware's own shapes.
#include "CannedHttpServer.h"
#include "DigestRtspServer.h"
#include "FixedText.h"
#include "OnvifAlarmSubscription.h"
#include "OnvifClient.h"
#include "OnvifDateTime.h"
#include "OnvifDiscovery.h"
#include "OnvifHttpDigest.h"
#include "OnvifLiveStream.h"
#include "OnvifLogins.h"
#include "OnvifSession.h"
#include "OnvifXmlNode.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QUrl>

#include <condition_variable>
#include <cstdarg>
#include <future>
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
QByteArray inputMessage(const QByteArray &token, bool active, const QByteArray &operation = "Changed")
{
    return "<wsnt:NotificationMessage><wsnt:Topic Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/"
           "ConcreteSet\">tns1:Device/Trigger/DigitalInput</wsnt:Topic><wsnt:Message><tt:Message "
           "UtcTime=\"2026-12-27T06:00:01Z\" PropertyOperation=\"" +
           operation +
           "\"><tt:Source><tt:SimpleItem "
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

// A motion alarm as firmware writes it: the source names the video source configuration.
QByteArray motionMessage(const QByteArray &configuration, bool active, const QByteArray &operation = "Changed")
{
    return "<wsnt:NotificationMessage><wsnt:Topic Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/"
           "ConcreteSet\">tns1:RuleEngine/CellMotionDetector/Motion</wsnt:Topic><wsnt:Message><tt:Message "
           "UtcTime=\"2026-12-27T06:00:01Z\" PropertyOperation=\"" +
           operation +
           "\"><tt:Source><tt:SimpleItem "
           "Name=\"VideoSourceConfigurationToken\" Value=\"" +
           configuration +
           "\"/><tt:SimpleItem Name=\"Rule\" Value=\"MyMotionDetectorRule\"/></tt:Source><tt:Data>"
           "<tt:SimpleItem Name=\"IsMotion\" Value=\"" +
           (active ? "true" : "false") + "\"/></tt:Data></tt:Message></wsnt:Message></wsnt:NotificationMessage>";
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

// Logs in to a canned camera: the handle, or the library's code.
int32_t loginTo(const CannedHttpServer &camera, const char *password = "pw")
{
    int32_t error = 0;
    const int32_t login = Onvif_Login("127.0.0.1", camera.port(), "admin", password, 0, 0, 0, &error);
    return login > 0 ? login : error;
}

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
        const int32_t login = loginTo(camera, c.loginPassword.toUtf8().constData());
        ASSERT_GT(login, 0) << c.name << " " << login;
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

// The account goes into the URI's user-info, escaped so that reserved
// characters stay inside it; user-info the camera put there is replaced.
TEST(OnvifLiveStreamAccount, AccountGoesIntoTheUserInfoOnly)
{
    struct Case
    {
        const char *uri, *user, *password, *withAccount;
    } cases[] = {
        {"rtsp://10.0.0.5:554/Streaming/101", "admin", "pw", "rtsp://admin:pw@10.0.0.5:554/Streaming/101"},
        {"rtsp://10.0.0.5/live?channel=1&subtype=0", "ad min", "a:b@c/d%e",
         "rtsp://ad%20min:a%3Ab%40c%2Fd%25e@10.0.0.5/live?channel=1&subtype=0"},
        {"rtsp://old:secret@10.0.0.5/s", "admin", "pw", "rtsp://admin:pw@10.0.0.5/s"},
        {"rtsp://[fe80::1]:8554/s", "u", "p", "rtsp://u:p@[fe80::1]:8554/s"},
        {"rtsp://10.0.0.5/s", "", "", "rtsp://10.0.0.5/s"},
    };
    for (const auto &c : cases) {
        const OnvifLiveStream::Account a{QString::fromUtf8(c.user), QString::fromUtf8(c.password)};
        EXPECT_EQ(OnvifLiveStream::withAccount(QLatin1String(c.uri), a), QByteArray(c.withAccount)) << c.uri;
    }
}

// A subscription reference with reference parameters, as firmware gives it:
// pulls, renews and the unsubscribe at logout all carry it whole, and the
// renew comes at half the life the camera granted, not the life asked for.
namespace {

// A login to a canned camera whose every pull answers these messages, its
// alarms subscribed into *alarms: the handle, or the library's code.
int32_t subscribedLogin(CannedHttpServer *camera, const QByteArray &messages, Alarms *alarms)
{
    camera->setAnswers(firmwareEvents(camera->port(), pullAnswerWith(messages)) +
                       firmwareCamera(QStringLiteral("rtsp://127.0.0.1/none")));
    if (Onvif_SetAlarmCallback(&Alarms::onAlarm, alarms) != 1)
        return 0;
    const int32_t login = loginTo(*camera);
    return login > 0 && Onvif_StartAlarmSubscribe(login) != 1 ? 0 : login;
}

} // namespace

TEST_F(FirmwareStyleTest, PullPointSubscriptionFollowsItsEndpointReference)
{
    CannedHttpServer camera(QByteArray{});
    camera.setAnswers(firmwareEvents(camera.port(), pullAnswerWith(inputMessage("DI_0", true))) +
                      firmwareCamera(QStringLiteral("rtsp://127.0.0.1/none")));
    Alarms alarms;
    ASSERT_EQ(Onvif_SetAlarmCallback(&Alarms::onAlarm, &alarms), 1);
    const int32_t login = loginTo(camera);
    ASSERT_GT(login, 0) << login;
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

// The published examples of RFC 7616 and RFC 2617, and two computed with
// Python's hashlib (MD5-sess, and no qop as RFC 2069 has it).
TEST(OnvifHttpDigestResponse, MatchesPublishedVectors)
{
    struct Case
    {
        const char *algorithm, *user, *realm, *password, *method, *uri, *nonce, *nc, *cnonce, *qop, *response;
    } cases[] = {
        {"MD5", "Mufasa", "http-auth@example.org", "Circle of Life", "GET", "/dir/index.html",
         "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", "00000001", "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ",
         "auth", "8ca523f5e9506fed4657c9700eebdbec"},
        {"SHA-256", "Mufasa", "http-auth@example.org", "Circle of Life", "GET", "/dir/index.html",
         "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", "00000001", "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ",
         "auth", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
        {"", "Mufasa", "testrealm@host.com", "Circle Of Life", "GET", "/dir/index.html",
         "dcd98b7102dd2f0e8b11d0f600bfb0c093", "00000001", "0a4f113b", "auth", "6629fae49393a05397450978507c4ef1"},
        {"MD5-sess", "admin", "cam", "pw", "POST", "/onvif/device_service", "n1", "00000002", "c1", "auth",
         "ac66b53d92ed9de1af5fa25af8eaf715"},
        {"MD5", "admin", "cam", "pw", "POST", "/onvif/device_service", "n1", "", "", "",
         "fb978ab2c8762695c54b74b9258770ed"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OnvifHttpDigest::response(c.algorithm, c.user, c.realm, c.password, c.method, c.uri, c.nonce, c.nc,
                                            c.cnonce, c.qop),
                  QByteArray(c.response))
            << c.algorithm << " " << c.realm;
}

namespace {

// A SOAP endpoint that wants HTTP digest and nothing else (it ignores the
// WS-Security token), checking each answer the way a server does. Every
// nonce serves staleAfter answers, then it is called stale.
class DigestGate
{
public:
    DigestGate(QByteArray password, int staleAfter) : m_password(std::move(password)), m_staleAfter(staleAfter) {}

    QByteArray operator()(const QByteArray &request)
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        const qsizetype at = request.indexOf("\r\nAuthorization: ");
        if (at < 0)
            return challenge(false);
        const QByteArray line = request.mid(at + 17, request.indexOf("\r\n", at + 2) - at - 17);
        QByteArray scheme;
        QMap<QByteArray, QByteArray> p;
        for (const auto &kv : OnvifHttpDigest::parameters(line, &scheme))
            p[kv.first] = kv.second;
        const QByteArray path = request.mid(5, request.indexOf(' ', 5) - 5);
        auto md5 = [](const QByteArray &t) { return QCryptographicHash::hash(t, QCryptographicHash::Md5).toHex(); };
        const QByteArray expected = md5(md5(p["username"] + ":cam@example:" + m_password) + ':' + p["nonce"] + ':' +
                                        p["nc"] + ':' + p["cnonce"] + ":auth:" + md5("POST:" + path));
        m_answers << p;
        if (scheme != "digest" || p["uri"] != path || p["qop"] != "auth" || p["opaque"] != "op-42" ||
            p["response"] != expected)
            return challenge(false);
        if (p["nonce"] != nonce())
            return challenge(true);
        if (++m_uses >= m_staleAfter) {
            ++m_generation;
            m_uses = 0;
        }
        return QByteArray(); // the canned answer
    }
    QList<QMap<QByteArray, QByteArray>> answers()
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        return m_answers;
    }
    int challenges()
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        return m_challenges;
    }

private:
    QByteArray nonce() const { return "dcd98b7102dd2f0e8b11d0f6" + QByteArray::number(m_generation); }
    QByteArray challenge(bool stale)
    {
        ++m_challenges;
        return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam@example\"\r\n"
               "WWW-Authenticate: Digest realm=\"cam@example\", qop=\"auth,auth-int\", nonce=\"" +
               nonce() + "\", opaque=\"op-42\"" + (stale ? ", stale=TRUE" : "") + "\r\nContent-Length: 0\r\n\r\n";
    }

    std::mutex m_mutex;
    QByteArray m_password;
    int m_staleAfter;
    int m_generation = 0, m_uses = 0, m_challenges = 0;
    QList<QMap<QByteArray, QByteArray>> m_answers;
};

} // namespace

// A camera that checks HTTP digest only: the login answers its challenge
// once and then answers every request at once with the nonce count rising,
// follows a stale nonce, refuses a wrong password with the password code,
// and never sends the password, nor a Basic answer.
TEST_F(FirmwareStyleTest, DigestOnlyEndpointIsLoggedInWithDigest)
{
    struct Case
    {
        const char *name;
        const char *password;
        int staleAfter;
        bool ok;
    } cases[] = {
        {"right password", "Cam-pw-1", 100, true},
        {"stale nonces", "Cam-pw-1", 2, true},
        {"wrong password", "Wrong-pw", 100, false},
    };
    for (const auto &c : cases) {
        CannedHttpServer camera(firmwareCamera(QStringLiteral("rtsp://127.0.0.1/none")));
        auto gate = std::make_shared<DigestGate>("Cam-pw-1", c.staleAfter);
        camera.setGate([gate](const QByteArray &r) { return (*gate)(r); });
        const int32_t login = loginTo(camera, c.password);
        for (const QByteArray &r : camera.requests()) {
            EXPECT_FALSE(r.contains(c.password)) << c.name;
            EXPECT_FALSE(r.contains("Authorization: Basic")) << c.name;
        }
        if (!c.ok) {
            EXPECT_EQ(login, ONVIF_E_PASSWORD) << c.name;
            EXPECT_LE(camera.requests().size(), 4) << c.name << ": one answer to the challenge, not a loop";
            continue;
        }
        ASSERT_GT(login, 0) << c.name << " " << login;
        std::vector<uint8_t> text(64);
        EXPECT_GT(Onvif_GetText(login, ONVIF_READ_IDENTITY, -1, text.data(), 64), 0);
        EXPECT_STREQ(reinterpret_cast<const char *>(text.data()), "HW1") << c.name;
        const auto answers = gate->answers();
        ASSERT_GE(answers.size(), 4) << c.name;
        const int nonces = c.staleAfter < 100 ? int(answers.size()) / c.staleAfter + 1 : 1;
        EXPECT_LE(gate->challenges(), nonces) << c.name << ": a known challenge answers the next requests at once";
        for (qsizetype i = 1; i < answers.size(); ++i)
            if (answers[i]["nonce"] == answers[i - 1]["nonce"]) {
                EXPECT_EQ(answers[i]["nc"].toInt(nullptr, 16), answers[i - 1]["nc"].toInt(nullptr, 16) + 1)
                    << c.name << ": the nonce count rises";
            }
        EXPECT_EQ(Onvif_Logout(login), 1);
    }
}

namespace {

// A ProbeMatches datagram as firmware writes it: lists apart by new lines
// and tabs as well as spaces.
QByteArray probeMatch(const QString &relatesTo, const QByteArray &xaddrs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\" "
           "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\"><SOAP-ENV:Header><wsa:MessageID>uuid:"
           "1f2e3d4c-0000-0000-0000-000000000001</wsa:MessageID><wsa:RelatesTo>" +
           relatesTo.toUtf8() +
           "</wsa:RelatesTo><wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>"
           "</SOAP-ENV:Header><SOAP-ENV:Body><d:ProbeMatches><d:ProbeMatch><wsa:EndpointReference><wsa:Address>"
           "urn:uuid:5f5a69c2-e0ae-504f-829b-00123f010203</wsa:Address></wsa:EndpointReference><d:Types>"
           "dn:NetworkVideoTransmitter\ttds:Device</d:Types><d:Scopes>onvif://www.onvif.org/type/video_encoder\n"
           "onvif://www.onvif.org/name/Yard%20Cam\r\n\tonvif://www.onvif.org/MAC/00:12:3f:01:02:03\n"
           "onvif://www.onvif.org/hardware/FW1</d:Scopes><d:XAddrs>" +
           xaddrs +
           "</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches>"
           "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

} // namespace

// Of several service addresses the one on the sender's address is taken,
// else the first IPv4 one that is not link-local, else the first; addresses
// that cannot be used (port 0, not http) are skipped, and a match with none
// left is not listed.
TEST(OnvifDiscoveryAnswers, ServiceAddressIsChosenFromFirmwareLists)
{
    struct Case
    {
        const char *name;
        const char *sender;
        QByteArray xaddrs;
        const char *address; // null: not listed
        int port;
    } cases[] = {
        {"the sender's own", "192.168.1.64",
         "http://169.254.10.2/onvif/device_service\r\nhttp://192.168.1.9/onvif/device_service\n"
         "\thttp://192.168.1.64:8000/onvif/device_service http://[fe80::1]/onvif/device_service",
         "192.168.1.64", 8000},
        {"the first routable IPv4", "10.0.0.9",
         "http://[2001:db8::5]/onvif/device_service\nhttp://169.254.1.1/onvif/device_service\n"
         "http://192.168.1.65/onvif/device_service",
         "192.168.1.65", 80},
        {"the first when nothing better", "", "http://169.254.1.1:81/x\n\nhttp://[2001:db8::5]:82/x", "169.254.1.1",
         81},
        {"port 0 skipped", "",
         "http://192.168.1.66:0/onvif/device_service http://192.168.1.66:8080/onvif/device_service", "192.168.1.66",
         8080},
        {"the sender's own with port 0 skipped", "192.168.1.68", "http://192.168.1.68:0/x\thttp://192.168.1.69/x",
         "192.168.1.69", 80},
        {"nothing usable", "192.168.1.67", "https://192.168.1.67/x http://192.168.1.67:0/x ftp://192.168.1.67/",
         nullptr, 0},
    };
    for (const auto &c : cases) {
        QList<OnvifDiscovery::Match> out;
        ASSERT_TRUE(OnvifDiscovery::parse(probeMatch(QStringLiteral("uuid:p1"), c.xaddrs), QStringLiteral("uuid:p1"),
                                          &out, QHostAddress(QLatin1String(c.sender))))
            << c.name;
        if (!c.address) {
            EXPECT_TRUE(out.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(out.size(), 1) << c.name;
        EXPECT_EQ(out[0].address, QLatin1String(c.address)) << c.name;
        EXPECT_EQ(out[0].port, c.port) << c.name;
        EXPECT_EQ(out[0].name, QStringLiteral("Yard Cam")) << c.name;
        EXPECT_EQ(out[0].mac, QStringLiteral("00:12:3f:01:02:03")) << c.name;
        EXPECT_EQ(out[0].hardware, QStringLiteral("FW1")) << c.name;
    }
}

// The whole search over loopback: a firmware-style responder lists an
// address elsewhere first; the one on the address the answer came from is taken.
TEST(OnvifDiscoveryAnswers, SearchTakesTheAddressTheAnswerCameFrom)
{
    std::atomic<bool> stop{false};
    std::promise<int> bound;
    std::thread responder([&] {
        QUdpSocket camera; // made on the thread that uses it
        bound.set_value(camera.bind(QHostAddress::LocalHost, 0) ? camera.localPort() : 0);
        while (!stop.load()) {
            if (!camera.waitForReadyRead(20))
                continue;
            while (camera.hasPendingDatagrams()) {
                const QNetworkDatagram d = camera.receiveDatagram();
                OnvifXmlNode probe;
                if (!OnvifXmlNode::parse(d.data(), &probe))
                    continue;
                const QString id = probe.textAt({QStringLiteral("Header"), QStringLiteral("MessageID")});
                camera.writeDatagram(probeMatch(id, "http://10.9.8.7/onvif/device_service\n"
                                                    "http://127.0.0.1:8899/onvif/device_service"),
                                     d.senderAddress(), quint16(d.senderPort()));
            }
        }
    });
    const int port = bound.get_future().get();
    const auto found =
        port ? OnvifDiscovery::search(QStringLiteral("127.0.0.1"), port, 600, 4) : QList<OnvifDiscovery::Match>();
    stop = true;
    responder.join();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(found[0].port, 8899);
    EXPECT_EQ(found[0].name, QStringLiteral("Yard Cam"));
}

// A one-channel camera with four digital inputs: an input numbered at or
// above the channel count reaches the callback as that input, while motion
// stays on the video channels.
TEST_F(FirmwareStyleTest, EveryDigitalInputReachesTheAlarmCallback)
{
    CannedHttpServer camera(QByteArray{});
    Alarms alarms;
    const int32_t login = subscribedLogin(&camera,
                                          inputMessage("DI_3", true) + motionMessage("VSC9", true) +
                                              inputMessage("DI_1", false) + motionMessage("VSC0", true),
                                          &alarms);
    ASSERT_GT(login, 0) << login;
    ASSERT_TRUE(waitFor([&] { return alarms.count() >= 3; }, 5000));
    EXPECT_EQ(Onvif_Logout(login), 1);
    std::lock_guard<std::mutex> lk(alarms.m);
    const QList<QList<int>> first = alarms.got.mid(0, 3);
    EXPECT_EQ(first, (QList<QList<int>>{{login, 3, ONVIF_ALARM_INPUT, 1},
                                        {login, 1, ONVIF_ALARM_INPUT, 0},
                                        {login, 0, ONVIF_ALARM_MOTION, 1}}))
        << "motion on a source the camera does not have is dropped";
}

// Initialized messages tell each source's state, not a change: the idle
// input and the idle motion raise nothing, the input that is on is raised
// once although every pull tells it again, and the change beside them is
// delivered with each pull.
TEST_F(FirmwareStyleTest, InitializedStatesAreReadAsTheSourcesCurrentState)
{
    CannedHttpServer camera(QByteArray{});
    Alarms alarms;
    const int32_t login =
        subscribedLogin(&camera,
                        inputMessage("DI_0", false, "Initialized") + inputMessage("DI_2", true, "Initialized") +
                            motionMessage("VSC0", false, "Initialized") + inputMessage("DI_1", true),
                        &alarms);
    ASSERT_GT(login, 0) << login;
    const QList<int> changed{login, 1, ONVIF_ALARM_INPUT, 1};
    ASSERT_TRUE(waitFor(
        [&] {
            std::lock_guard<std::mutex> lk(alarms.m);
            return alarms.got.count(changed) >= 3;
        },
        8000));
    EXPECT_EQ(Onvif_Logout(login), 1);
    std::lock_guard<std::mutex> lk(alarms.m);
    EXPECT_EQ(alarms.got.first(), (QList<int>{login, 2, ONVIF_ALARM_INPUT, 1}));
    QList<QList<int>> others = alarms.got;
    others.removeAll(changed);
    EXPECT_EQ(others, (QList<QList<int>>{{login, 2, ONVIF_ALARM_INPUT, 1}}));
}

// A stream whose session description names no frame rate: the rate each
// picture reports is the stream's own, measured from its timestamps, not
// the profile's limit nor a fixed 25.
TEST_F(FirmwareStyleTest, FrameRateIsTheStreamsOwn)
{
    struct Case
    {
        int fpsNum, fpsDen, profileLimit;
    } cases[] = {{10, 1, 25}, {15, 1, 30}, {30000, 1001, 25}};
    for (const auto &c : cases) {
        DigestRtspServer rtsp(QStringLiteral("admin"), QStringLiteral("pw"), c.fpsNum, c.fpsDen);
        CannedHttpServer camera(firmwareCamera(rtsp.uri(), c.profileLimit));
        const int32_t login = loginTo(camera);
        ASSERT_GT(login, 0) << login;
        Frames frames;
        OnvifPreview preview = {};
        const int32_t play = Onvif_StartRealPlay(login, preview, &Frames::onData, &frames);
        ASSERT_GT(play, 0);
        EXPECT_TRUE(frames.wait(12)) << c.fpsNum;
        EXPECT_EQ(Onvif_StopRealPlay(play), 1);
        std::lock_guard<std::mutex> lk(frames.m);
        for (qsizetype i = 2; i < frames.infos.size(); ++i) {
            const auto *info = reinterpret_cast<const uint8_t *>(frames.infos[i].constData());
            const int num = RecordField::getInt32(info, ONVIF_FRAME_INFO_SIZE, 48);
            const int den = RecordField::getInt32(info, ONVIF_FRAME_INFO_SIZE, 52);
            EXPECT_EQ(qint64(num) * c.fpsDen, qint64(c.fpsNum) * den)
                << "picture " << i << " of the " << c.fpsNum << "/" << c.fpsDen << " fps stream";
        }
        EXPECT_EQ(Onvif_Logout(login), 1);
    }
}

namespace {

QByteArray media2Answer(const char *action, const QByteArray &inside)
{
    const QByteArray a(action);
    return CannedHttpServer::soap(envelopeOf("<tr2:" + a +
                                             "Response xmlns:tr2=\"http://www.onvif.org/ver20/media/wsdl\" "
                                             "xmlns:tt=\"http://www.onvif.org/ver10/schema\">" +
                                             inside + "</tr2:" + a + "Response>"));
}

// GetServices as firmware writes it; Media2 listed or not.
QByteArray servicesAnswer(int port, bool media2)
{
    const QByteArray at = "http://127.0.0.1:" + QByteArray::number(port) + "/onvif/";
    QByteArray list;
    for (const auto &s : {std::pair<const char *, const char *>{"http://www.onvif.org/ver10/device/wsdl", "device"},
                          {"http://www.onvif.org/ver10/media/wsdl", "media"},
                          {"http://www.onvif.org/ver20/media/wsdl", "Media2"}})
        if (media2 || qstrcmp(s.second, "Media2"))
            list += "<tds:Service><tds:Namespace>" + QByteArray(s.first) + "</tds:Namespace><tds:XAddr>" + at +
                    s.second +
                    "</tds:XAddr><tds:Version><tt:Major>2</tt:Major><tt:Minor>0</tt:Minor></tds:Version>"
                    "</tds:Service>";
    return answer("GetServices", list);
}

} // namespace

// Media1 has no H.265: a camera that offers Media2 (told in GetServices or
// in its capabilities' extension) is read through it: codec, size, rate and
// bit rate, and its stream URI. A camera with Media1 only, or whose Media2
// does not answer, is read through Media1 as before.
TEST_F(FirmwareStyleTest, ProfilesAreReadThroughMedia2WhereTheCameraOffersIt)
{
    enum Listing
    {
        NoGetServices,
        ServicesMedia1Only,
        ServicesWithMedia2,
        CapabilitiesWithMedia2
    };
    struct Case
    {
        const char *name;
        Listing listing;
        bool media2Works;
        bool media1Encoder; // the Media1 profile tells its encoder
        bool h265;
        int width, fps, bitrate;
        const char *uri;
        bool media2Asked;
        const char *media2Fps = "20.000000";
    } cases[] = {
        {"Media1 only, no GetServices", NoGetServices, false, true, false, 640, 25, 0, "one", false},
        {"Media1 only in GetServices", ServicesMedia1Only, false, true, false, 640, 25, 0, "one", false},
        {"Media2 in GetServices", ServicesWithMedia2, true, false, true, 1920, 20, 4096, "two", true},
        {"Media2 in the capabilities", CapabilitiesWithMedia2, true, false, true, 1920, 20, 4096, "two", true},
        {"Media2 rate out of bounds", ServicesWithMedia2, true, false, true, 1920, 240, 4096, "two", true, "1e300"},
        {"Media2 listed, not answering", ServicesWithMedia2, false, true, false, 640, 25, 0, "one", true},
        // An encoder neither service tells: the stream itself says its codec.
        {"Media2 listed, not answering, no encoder", ServicesWithMedia2, false, false, false, 0, 0, 0, "one", true},
    };
    const QByteArray notSupported = CannedHttpServer::soap(
        envelopeOf(
            "<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Receiver</SOAP-ENV:Value><SOAP-ENV:Subcode>"
            "<SOAP-ENV:Value xmlns:ter=\"http://www.onvif.org/ver10/error\">ter:ActionNotSupported"
            "</SOAP-ENV:Value></SOAP-ENV:Subcode></SOAP-ENV:Code><SOAP-ENV:Reason><SOAP-ENV:Text "
            "xml:lang=\"en\">Optional action not implemented</SOAP-ENV:Text></SOAP-ENV:Reason></SOAP-ENV:Fault>"),
        500);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CannedHttpServer camera(QByteArray{});
        const QByteArray at = "http://127.0.0.1:" + QByteArray::number(camera.port()) + "/onvif/";
        QList<QPair<QByteArray, QByteArray>> answers = firmwareCamera(QStringLiteral("rtsp://127.0.0.1:554/one"));
        answers.prepend(
            {"GetCapabilities",
             answer(
                 "GetCapabilities",
                 "<tds:Capabilities><tt:Device><tt:XAddr>" + at + "device</tt:XAddr></tt:Device><tt:Media><tt:XAddr>" +
                     at + "media</tt:XAddr></tt:Media>" +
                     (c.listing == CapabilitiesWithMedia2
                          ? "<tt:Extension><tr2:Media2 xmlns:tr2=\"http://www.onvif.org/ver20/media/wsdl\"><tt:XAddr>" +
                                at + "Media2</tt:XAddr></tr2:Media2></tt:Extension>"
                          : QByteArray()) +
                     "</tds:Capabilities>")});
        if (c.listing != NoGetServices)
            answers.prepend({"GetServices", servicesAnswer(camera.port(), c.listing != ServicesMedia1Only)});
        if (!c.media1Encoder)
            answers.prepend({"GetProfiles",
                             answer("GetProfiles", "<trt:Profiles token=\"P0\" fixed=\"true\"><tt:Name>main</tt:Name>"
                                                   "<tt:VideoSourceConfiguration token=\"VSC0\"><tt:Name>vs</tt:Name>"
                                                   "<tt:UseCount>1</tt:UseCount><tt:SourceToken>VS0</tt:SourceToken>"
                                                   "</tt:VideoSourceConfiguration></trt:Profiles>")});
        camera.setAnswers(answers);
        camera.setGate([&](const QByteArray &request) -> QByteArray {
            if (!request.startsWith("POST /onvif/Media2 "))
                return {};
            if (!c.media2Works)
                return notSupported;
            if (request.contains("GetProfiles") && request.contains(">All<"))
                return media2Answer(
                    "GetProfiles",
                    "<tr2:Profiles token=\"P0\" fixed=\"true\"><tr2:Name>main</tr2:Name><tr2:Configurations>"
                    "<tr2:VideoSource token=\"VSC0\"><tt:Name>vs</tt:Name><tt:UseCount>1</tt:UseCount>"
                    "<tt:SourceToken>VS0</tt:SourceToken><tt:Bounds x=\"0\" y=\"0\" width=\"1920\" height=\"1080\"/>"
                    "</tr2:VideoSource><tr2:VideoEncoder token=\"VEC0\" GovLength=\"40\" Profile=\"Main\">"
                    "<tt:Name>ve</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>H265</tt:Encoding>"
                    "<tt:Resolution><tt:Width>1920</tt:Width><tt:Height>1080</tt:Height></tt:Resolution>"
                    "<tt:RateControl ConstantBitRate=\"false\"><tt:FrameRateLimit>" +
                        QByteArray(c.media2Fps) +
                        "</tt:FrameRateLimit>"
                        "<tt:BitrateLimit>4096</tt:BitrateLimit></tt:RateControl><tt:Quality>4.000000</tt:Quality>"
                        "</tr2:VideoEncoder></tr2:Configurations></tr2:Profiles>");
            if (request.contains("GetStreamUri") && request.contains(">RTSP<"))
                return media2Answer("GetStreamUri", "<tr2:Uri>rtsp://127.0.0.1:554/two</tr2:Uri>");
            return notSupported;
        });
        OnvifSession s(QStringLiteral("127.0.0.1"), camera.port(), QStringLiteral("admin"), QStringLiteral("pw"));
        ASSERT_EQ(s.readClock(), ONVIF_OK);
        ASSERT_EQ(s.readServices(), ONVIF_OK);
        QList<OnvifSession::Profile> profiles;
        ASSERT_EQ(s.profiles(&profiles), ONVIF_OK);
        ASSERT_EQ(profiles.size(), 1);
        EXPECT_EQ(profiles[0].token, QStringLiteral("P0"));
        EXPECT_EQ(profiles[0].source, QStringLiteral("VS0"));
        EXPECT_EQ(profiles[0].h265, c.h265);
        EXPECT_EQ(profiles[0].width, c.width);
        EXPECT_EQ(profiles[0].fps, c.fps);
        EXPECT_EQ(profiles[0].bitrate, c.bitrate);
        QString uri;
        ASSERT_EQ(s.streamUri(profiles[0].token, &uri), ONVIF_OK);
        EXPECT_EQ(uri, QStringLiteral("rtsp://127.0.0.1:554/") + QLatin1String(c.uri));
        EXPECT_EQ(!requestsFor(camera, "POST /onvif/Media2 ").isEmpty(), c.media2Asked);
        // Media2 told in the capabilities needs no GetServices.
        if (c.listing == CapabilitiesWithMedia2) {
            EXPECT_TRUE(requestsFor(camera, "GetServices").isEmpty());
        }
    }
}
