// The simulated ONVIF camera on the wire: logins as cameras check them,
// HTTP as clients send it, events, discovery matching, and its servers
// beside the fleet's lock and at the process's exit.
#include "DevSimFleet.h"
#include "OnvifCameraFleet.h"
#include "OnvifCameraServer.h"
#include "OnvifDiscoveryResponder.h"
#include "OnvifEventService.h"
#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QUrl>
#include <QXmlStreamWriter>

#include <atomic>
#include <future>

using namespace devsim;

namespace {

const char *const Address = "127.0.47.3";

// One HTTP answer split into its parts. The status stays 0 when the connection fails or the answer
// is empty, so a check for 200 or 400 then fails as an ordinary test failure and nothing has to be
// tested for null.
struct Reply
{
    int status = 0;
    QByteArray headers;
    QByteArray body;
};

// One raw HTTP request to the camera; the answer read to its end.
Reply exchange(int port, const QByteArray &request)
{
    QTcpSocket s;
    // The host is fixed and only the port varies, so a path taken from a URI the camera returned
    // is still sent to this address.
    s.connectToHost(QString::fromLatin1(Address), quint16(port));
    Reply r;
    if (!s.waitForConnected(3000))
        return r;
    s.write(request);
    QByteArray in;
    // The answer's Content-Length is not read: the loop runs until the camera closes the
    // connection or stays silent for 5 seconds. The bytesAvailable check takes data that is
    // already buffered when the wait reports false. An answer that left the connection open would
    // still be read whole, but would cost that silent wait.
    while (s.waitForReadyRead(5000) || s.bytesAvailable())
        in += s.readAll();
    in += s.readAll();
    const qsizetype end = in.indexOf("\r\n\r\n");
    r.headers = in.left(end);
    r.body = in.mid(end + 4);
    // A status line such as "HTTP/1.1 200 OK" has nine characters before the code, so three
    // characters from offset 9 give 200. An empty answer gives an empty slice, which toInt turns
    // into 0.
    r.status = in.mid(9, 3).toInt();
    return r;
}

// Builds the request as raw bytes. extraHeaders is put in just before Content-Length, so whatever
// is passed must be whole header lines, each with its own CRLF; a missing one would run into the
// length line. The length counts the body's bytes as they are sent.
QByteArray post(const QByteArray &body, const QByteArray &extraHeaders = QByteArray(),
                const QByteArray &path = "/onvif/device_service")
{
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/soap+xml\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Puts the writer last so that requests without parameters can leave it out; a null c makes an
// envelope without a login. Tests that log in several times build a new envelope for each request,
// because the camera refuses the same token bytes when they come a second time.
QByteArray envelope(const char *ns, const char *action, const OnvifSoapRequest::Credentials *c,
                    const OnvifSoapRequest::BodyWriter &body = {})
{
    return OnvifSoapRequest::envelope(QLatin1String(ns), QLatin1String(action), body, c);
}

// Walks from the envelope's root down to the SOAP fault's inner code, such as "ter:NotAuthorized".
// A body that does not parse as XML gives an empty string.
QString faultSubcode(const QByteArray &body)
{
    OnvifXmlNode root;
    if (!OnvifXmlNode::parse(body, &root))
        return QString();
    return root.textAt({QStringLiteral("Body"), QStringLiteral("Fault"), QStringLiteral("Code"),
                        QStringLiteral("Subcode"), QStringLiteral("Value")});
}

// Serves one camera anew for each test. The fleet and the camera fleet are process-wide
// singletons, so state such as a locked user or an H.265 main stream would carry over if SetUp did
// not put a new device in place. Tests reach the camera over real sockets through call, and change
// or inspect the device through the fleet.
class OnvifCameraSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Device d;
        d.name = QStringLiteral("sim-cam");
        d.vendor = 1;
        d.kind = KindIpc;
        d.address = QString::fromLatin1(Address);
        d.port = 8080;
        // These two channels become VideoSource_0 and VideoSource_1. With a main and a second
        // stream for each, the media tests expect four profiles, Profile_0_0 to Profile_1_1. The
        // single alarm input becomes DigitalInput_0.
        d.analog = 2;
        d.alarmIn = 1;
        // The login test sends exactly three wrong passwords to reach this limit, so the two
        // numbers must change together.
        d.maxFailures = 3;
        // The second user is there to show that locking admin leaves another account alone.
        d.users = {{QStringLiteral("admin"), QStringLiteral("pw"), false, 0},
                   {QStringLiteral("other"), QStringLiteral("pw2"), false, 0}};
        // The device must be in the fleet before serveFleet runs, since that call starts servers
        // for the cameras the fleet holds. The id is then read back from the fleet's copy, not
        // from the local d.
        Fleet::instance().setDevices({d});
        OnvifCameraFleet::instance().serveFleet();
        m_id = Fleet::instance().devices().value(0).id;
        // A fatal failure in SetUp makes gtest skip the test's body, and it also returns here,
        // before the next line would use a null server.
        ASSERT_NE(server(), nullptr);
        // The tests connect to the port the server reports and do not repeat the 8080 asked for
        // above.
        m_port = server()->port();
    }
    // Runs after a failed test too, so the next SetUp does not start while this test's camera is
    // still being served.
    void TearDown() override { OnvifCameraFleet::instance().stopAll(); }
    // Looks the server up at each use. stopAll and serveFleet can take the camera's server away or
    // replace it, so a pointer kept across them could dangle.
    OnvifCameraServer *server() { return OnvifCameraFleet::instance().server(m_id); }
    Reply call(const QByteArray &soap, const QByteArray &headers = QByteArray(),
               const QByteArray &path = "/onvif/device_service")
    {
        return exchange(m_port, post(soap, headers, path));
    }
    static OnvifSoapRequest::Credentials admin(const char *password = "pw")
    {
        return {QStringLiteral("admin"), QLatin1String(password), 0};
    }

    // A pull-point subscription; *response: its CreatePullPointSubscriptionResponse.
    bool subscribe(OnvifXmlNode *response)
    {
        const auto c = admin();
        const Reply created =
            call(envelope(OnvifSoapRequest::EventsNs, "CreatePullPointSubscription", &c,
                          [](QXmlStreamWriter &w) {
                              // Two minutes is far longer than the subscribing tests take, so the
                              // subscription does not run out between its creation and the last
                              // pull.
                              w.writeTextElement(QLatin1String(OnvifSoapRequest::EventsNs),
                                                 QStringLiteral("InitialTerminationTime"), QStringLiteral("PT120S"));
                          }),
                 QByteArray(), "/onvif/events_service");
        // The status is checked first, and bodyElement writes the response only when it finds the
        // element, so *response keeps its old content on failure.
        return created.status == 200 && bodyElement(created, "CreatePullPointSubscriptionResponse", response);
    }
    // One pull of the subscription; *response: its PullMessagesResponse.
    bool pull(const OnvifXmlNode &subscription, OnvifXmlNode *response)
    {
        const auto c = admin();
        // The camera chooses the subscription's address and the client must pull from there; the
        // fixed events path serves only to create the subscription.
        const QString address =
            subscription.textAt({QStringLiteral("SubscriptionReference"), QStringLiteral("Address")});
        const Reply pulled =
            call(envelope(OnvifSoapRequest::EventsNs, "PullMessages", &c,
                          [](QXmlStreamWriter &w) {
                              const QLatin1String tev(OnvifSoapRequest::EventsNs);
                              // The pull may wait one second for a message. That must stay below
                              // the 5 seconds exchange waits for data, or a pull with nothing to
                              // tell would look like a missing answer. The limit of 10 leaves room
                              // for the three initial states to arrive in one pull.
                              w.writeTextElement(tev, QStringLiteral("Timeout"), QStringLiteral("PT1S"));
                              w.writeTextElement(tev, QStringLiteral("MessageLimit"), QStringLiteral("10"));
                          }),
                 QByteArray(), QUrl(address).path().toLatin1());
        return pulled.status == 200 && bodyElement(pulled, "PullMessagesResponse", response);
    }
    // Finds a direct child of the SOAP Body by its name without prefix. A fault has another
    // element there, so it gives false. The found node lives inside the local root, which is why
    // it is copied into *out before returning; on failure *out is left as it was.
    static bool bodyElement(const Reply &r, const char *name, OnvifXmlNode *out)
    {
        OnvifXmlNode root;
        if (!OnvifXmlNode::parse(r.body, &root))
            return false;
        const OnvifXmlNode *e = root.path({QStringLiteral("Body"), QLatin1String(name)});
        if (e)
            *out = *e;
        return e != nullptr;
    }
    // The pulled messages as "operation topic source state".
    static QStringList messages(const OnvifXmlNode &pulled)
    {
        QStringList out;
        // Each notification has two nested elements called Message: the outer one is the wrapper
        // and the inner one carries the operation, source and data. The topic stands beside the
        // wrapper, so it is read from n and not from m.
        for (const OnvifXmlNode *n : pulled.all(QStringLiteral("NotificationMessage"))) {
            const OnvifXmlNode *m = n->path({QStringLiteral("Message"), QStringLiteral("Message")});
            const OnvifXmlNode *source =
                m ? m->path({QStringLiteral("Source"), QStringLiteral("SimpleItem")}) : nullptr;
            const OnvifXmlNode *data = m ? m->path({QStringLiteral("Data"), QStringLiteral("SimpleItem")}) : nullptr;
            // A notification without a source or data item is left out of the list. The tests
            // compare whole lists, so a missing entry still shows up as a difference.
            if (!source || !data)
                continue;
            out << QStringList{m->attribute(QStringLiteral("PropertyOperation")), n->textAt({QStringLiteral("Topic")}),
                               source->attribute(QStringLiteral("Value")), data->attribute(QStringLiteral("Value"))}
                       .join(QLatin1Char(' '));
        }
        return out;
    }

    int m_id = 0;
    int m_port = 0;
};

// Sends every operation in the table without a login. The open ones are what a client needs before
// it can log in: the clock for the token's timestamp, and the addresses of the services.
TEST_F(OnvifCameraSim, OnlyThePreAuthenticationOperationsAnswerWithoutALogin)
{
    const struct
    {
        const char *ns, *action;
        bool open;
    } cases[] = {{OnvifSoapRequest::DeviceNs, "GetSystemDateAndTime", true},
                 {OnvifSoapRequest::DeviceNs, "GetCapabilities", true},
                 {OnvifSoapRequest::DeviceNs, "GetServices", true},
                 {OnvifSoapRequest::DeviceNs, "GetWsdlUrl", true},
                 {OnvifSoapRequest::DeviceNs, "GetDeviceInformation", false},
                 {OnvifSoapRequest::DeviceNs, "GetUsers", false},
                 {OnvifSoapRequest::MediaNs, "GetProfiles", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        const Reply r = call(envelope(c.ns, c.action, nullptr));
        if (c.open) {
            EXPECT_EQ(r.status, 200) << r.body.constData();
        } else {
            // No credentials at all: the camera offers HTTP digest.
            EXPECT_EQ(r.status, 401);
            EXPECT_TRUE(r.headers.contains("WWW-Authenticate: Digest ")) << r.headers.constData();
        }
    }
}

// Shows two separate refusals of a username token: the same bytes sent again, and a wrong
// password. Both are answered with status 400, unlike a request without credentials, which gets
// 401 and a digest challenge.
TEST_F(OnvifCameraSim, AUsernameTokenIsGoodOnceAndWrongPasswordsLockTheUser)
{
    const auto right = admin();
    const QByteArray request = envelope(OnvifSoapRequest::DeviceNs, "GetDeviceInformation", &right);
    EXPECT_EQ(call(request).status, 200);
    // Byte for byte the same request as the accepted one, so the password is right and the refusal
    // can only come from the token having been used.
    const Reply replay = call(request);
    EXPECT_EQ(replay.status, 400);
    EXPECT_EQ(faultSubcode(replay.body), QStringLiteral("ter:NotAuthorized"));

    const auto wrong = admin("nope");
    // The envelope is built inside the loop, so each attempt carries its own token and is refused
    // for its password rather than as a replay. The third attempt reaches maxFailures and locks
    // the user.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(call(envelope(OnvifSoapRequest::DeviceNs, "GetDeviceInformation", &wrong)).status, 400);
    Device d;
    // Fills d with the device's state as it is now, so it has to be asked after the failed logins;
    // the Device that SetUp built would not show the lock.
    ASSERT_TRUE(Fleet::instance().device(m_id, &d));
    EXPECT_TRUE(d.findUser(QStringLiteral("admin"))->locked);
    EXPECT_FALSE(d.findUser(QStringLiteral("other"))->locked);
    EXPECT_EQ(call(envelope(OnvifSoapRequest::DeviceNs, "GetDeviceInformation", &right)).status, 400)
        << "a locked user is refused with the right password";
}

TEST_F(OnvifCameraSim, HttpDigestLogsInAndRefusesACountSeenBefore)
{
    // The envelope has no token, so whether a request is accepted depends on the Authorization
    // header alone. The same bytes can be sent for all the rows below.
    const QByteArray soap = envelope(OnvifSoapRequest::DeviceNs, "GetDeviceInformation", nullptr);
    const Reply challenge = call(soap);
    ASSERT_EQ(challenge.status, 401);
    // Takes a quoted parameter out of the challenge's headers. If it is missing the match captures
    // nothing and the result is empty, which the assertion on the nonce catches before a useless
    // digest is computed.
    const auto field = [&](const char *name) {
        const QRegularExpression re(QLatin1String(name) + QStringLiteral("=\"([^\"]*)\""));
        return re.match(QString::fromLatin1(challenge.headers)).captured(1).toLatin1();
    };
    const QByteArray realm = field("realm"), nonce = field("nonce");
    ASSERT_FALSE(nonce.isEmpty());
    auto md5 = [](const QByteArray &x) { return QCryptographicHash::hash(x, QCryptographicHash::Md5).toHex(); };
    // Computes the response as a client does for qop=auth: the hash of user, realm and password,
    // then nonce, count, client nonce and qop, then the hash of method and URI. The uri goes into
    // both the hash and the header, so the header agrees with itself even when it names another
    // resource than the one requested.
    auto authorization = [&](const char *password, const QByteArray &nc, const QByteArray &uri) {
        const QByteArray cnonce = "0a1b2c3d";
        const QByteArray response = md5(md5("admin:" + realm + ':' + password) + ':' + nonce + ':' + nc + ':' + cnonce +
                                        ":auth:" + md5("POST:" + uri));
        return "Authorization: Digest username=\"admin\", realm=\"" + realm + "\", nonce=\"" + nonce + "\", uri=\"" +
               uri + "\", algorithm=MD5, qop=auth, nc=" + nc + ", cnonce=\"" + cnonce + "\", response=\"" + response +
               "\"\r\n";
    };
    // The order of the rows matters, because they share one nonce and the camera remembers the
    // counts seen on it. Count 1 is accepted and then refused when repeated; count 2 is accepted
    // as new. The fourth row has a correct digest for the media path but call still posts to the
    // device path, so only the mismatch of the two can refuse it.
    const struct
    {
        const char *password, *nc, *uri;
        bool ok;
    } cases[] = {{"pw", "00000001", "/onvif/device_service", true},
                 {"pw", "00000001", "/onvif/device_service", false}, // replayed count
                 {"pw", "00000002", "/onvif/device_service", true},
                 {"pw", "00000003", "/onvif/media_service", false}, // made for another resource
                 {"bad", "00000004", "/onvif/device_service", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.password) + " " + c.nc + " " + c.uri);
        const Reply r = call(soap, authorization(c.password, c.nc, c.uri));
        EXPECT_EQ(r.status == 200, c.ok) << r.status;
        if (c.ok) {
            EXPECT_TRUE(r.body.contains("GetDeviceInformationResponse"));
        }
    }
    Device d;
    ASSERT_TRUE(Fleet::instance().device(m_id, &d));
    // The last two rows are both refused after the last good login, yet one failure stands. So a
    // right password used for the wrong resource is refused without bringing the user nearer to
    // being locked.
    EXPECT_EQ(d.findUser(QStringLiteral("admin"))->failures, 1) << "the wrong digest counts as a failure";
}

TEST_F(OnvifCameraSim, AChunkedRequestBodyIsAnswered)
{
    const QByteArray soap = envelope(OnvifSoapRequest::DeviceNs, "GetSystemDateAndTime", nullptr);
    const qsizetype half = soap.size() / 2;
    // Goes straight to exchange because post would add a Content-Length. Chunk sizes are
    // hexadecimal, the first has an extension the camera must skip, and the zero chunk ends the
    // body. The second chunk takes whatever the first left: a body of 301 bytes is sent as 150
    // (96) and 151 (97). The operation needs no login.
    const QByteArray request = "POST /onvif/device_service HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
                               QByteArray::number(half, 16) + ";ext=1\r\n" + soap.left(half) + "\r\n" +
                               QByteArray::number(soap.size() - half, 16) + "\r\n" + soap.mid(half) + "\r\n0\r\n\r\n";
    const Reply r = exchange(m_port, request);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.contains("GetSystemDateAndTimeResponse")) << r.body.constData();
}

TEST_F(OnvifCameraSim, AnswersCarryWhatTheSchemaRequires)
{
    const auto c = admin();
    // An operation the camera does not offer must be told as the receiver's fault, not the
    // sender's, with a subcode that lets a client go on without it. The check on "env:Receiver"
    // compares raw text, so it also depends on the answer using the prefix env.
    const Reply unknown = call(envelope(OnvifSoapRequest::DeviceNs, "GetZeroConfiguration", &c));
    EXPECT_EQ(faultSubcode(unknown.body), QStringLiteral("ter:ActionNotSupported"));
    EXPECT_TRUE(unknown.body.contains("env:Receiver")) << unknown.body.constData();
    // Paths start below Body, with the response element itself first. They check that an element
    // is present and say nothing about its value.
    const struct
    {
        const char *ns, *action, *path;
        std::vector<QStringList> paths; // each must lead to an element
    } cases[] = {
        {OnvifSoapRequest::MediaNs,
         "GetProfiles",
         "/onvif/media_service",
         {{"GetProfilesResponse", "Profiles", "VideoSourceConfiguration", "UseCount"},
          {"GetProfilesResponse", "Profiles", "VideoSourceConfiguration", "Bounds"},
          {"GetProfilesResponse", "Profiles", "VideoEncoderConfiguration", "Name"},
          {"GetProfilesResponse", "Profiles", "VideoEncoderConfiguration", "Quality"},
          {"GetProfilesResponse", "Profiles", "VideoEncoderConfiguration", "Multicast"},
          {"GetProfilesResponse", "Profiles", "VideoEncoderConfiguration", "SessionTimeout"},
          {"GetProfilesResponse", "Profiles", "PTZConfiguration", "UseCount"}}},
        {OnvifSoapRequest::DeviceNs,
         "GetCapabilities",
         "/onvif/device_service",
         {{"GetCapabilitiesResponse", "Capabilities", "Media", "StreamingCapabilities"},
          {"GetCapabilitiesResponse", "Capabilities", "Events", "WSPullPointSupport"}}},
        {OnvifSoapRequest::DeviceNs,
         "GetServices",
         "/onvif/device_service",
         {{"GetServicesResponse", "Service", "Version", "Major"}}},
        // Last: the camera goes down after it.
        {OnvifSoapRequest::DeviceNs, "SystemReboot", "/onvif/device_service", {{"SystemRebootResponse", "Message"}}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.action);
        const Reply r = call(envelope(k.ns, k.action, &c), QByteArray(), k.path);
        // A refused request ends the test here, since no path could be found in a fault. The paths
        // themselves use EXPECT, so one run reports all that are missing from an answer.
        ASSERT_EQ(r.status, 200) << r.body.constData();
        OnvifXmlNode root;
        ASSERT_TRUE(OnvifXmlNode::parse(r.body, &root));
        const OnvifXmlNode *body = root.child(QStringLiteral("Body"));
        ASSERT_NE(body, nullptr);
        for (const QStringList &p : k.paths)
            EXPECT_NE(body->path(p), nullptr) << qPrintable(p.join(QLatin1Char('/')));
    }
}

TEST_F(OnvifCameraSim, APullTellsTheSubscriptionsOwnTermination)
{
    OnvifXmlNode created;
    ASSERT_TRUE(subscribe(&created));
    const QString termination = created.textAt({QStringLiteral("TerminationTime")});
    EXPECT_TRUE(termination.endsWith(QLatin1Char('Z'))) << qPrintable(termination);
    OnvifXmlNode pulled;
    ASSERT_TRUE(pull(created, &pulled));
    // The pull must repeat, to the letter, the end fixed at creation. An end worked out from the
    // pull's own one-second timeout would lie almost two minutes earlier and fail here.
    EXPECT_EQ(pulled.textAt({QStringLiteral("TerminationTime")}), termination);
    EXPECT_TRUE(pulled.textAt({QStringLiteral("CurrentTime")}).endsWith(QLatin1Char('Z')));
}

// A new subscription first hears every source's current state (an input left
// on by an earlier alarm, the idle motion of both video sources), once, marked
// Initialized; what happens afterwards comes marked Changed.
TEST_F(OnvifCameraSim, ASubscriptionStartsWithTheStateOfEverySource)
{
    // Raised before the subscription exists, so the first pull can learn of it only from the
    // input's current state. The last two arguments are the source's index and its state: 0 and 1
    // appear below as "DigitalInput_0 true".
    Fleet::instance().raiseAlarm(m_id, 1, 0, 1);
    OnvifXmlNode created;
    ASSERT_TRUE(subscribe(&created));
    OnvifXmlNode first;
    ASSERT_TRUE(pull(created, &first));
    // The comparison covers the order as well: the input first, then the video sources by index.
    // One pull must bring all three.
    EXPECT_EQ(messages(first),
              (QStringList{QStringLiteral("Initialized tns1:Device/Trigger/DigitalInput DigitalInput_0 true"),
                           QStringLiteral("Initialized tns1:VideoSource/MotionAlarm VideoSource_0 false"),
                           QStringLiteral("Initialized tns1:VideoSource/MotionAlarm VideoSource_1 false")}));
    // Index 1 and state 1 must come out as "VideoSource_1 true". The other source has not changed,
    // so the second pull holds this single message.
    Fleet::instance().raiseAlarm(m_id, 4, 1, 1);
    OnvifXmlNode second;
    ASSERT_TRUE(pull(created, &second));
    EXPECT_EQ(messages(second),
              (QStringList{QStringLiteral("Changed tns1:VideoSource/MotionAlarm VideoSource_1 true")}))
        << "the states are not sent again";
}

// Media1's schema knows JPEG, MPEG4 and H264 only: an H.265 stream's profile
// is told there with its source and its stream, without an encoder.
TEST_F(OnvifCameraSim, Media1TellsNoH265EncoderButKeepsTheProfileAndItsStream)
{
    // Switches only the main streams to H.265, on the camera already being served. The second
    // streams stay H.264, so each source has one profile Media1 can describe fully and one it
    // cannot.
    Fleet::instance().update(m_id, [](Device &x) { x.mainH265 = true; });
    const auto c = admin();
    const Reply profiles = call(envelope(OnvifSoapRequest::MediaNs, "GetProfiles", &c), {}, "/onvif/media_service");
    ASSERT_EQ(profiles.status, 200) << profiles.body.constData();
    EXPECT_FALSE(profiles.body.contains("H265")) << profiles.body.constData();
    OnvifXmlNode answer;
    ASSERT_TRUE(bodyElement(profiles, "GetProfilesResponse", &answer));
    // One line for each profile: token, source, encoding. Without an encoder the encoding is empty
    // and the line ends in a blank, so the trailing blank in the expected "Profile_0_0
    // VideoSource_0 " is part of the check.
    QStringList seen;
    for (const OnvifXmlNode *p : answer.all(QStringLiteral("Profiles")))
        seen << p->attribute(QStringLiteral("token")) + QLatin1Char(' ') +
                    p->textAt({QStringLiteral("VideoSourceConfiguration"), QStringLiteral("SourceToken")}) +
                    QLatin1Char(' ') +
                    p->textAt({QStringLiteral("VideoEncoderConfiguration"), QStringLiteral("Encoding")});
    EXPECT_EQ(
        seen,
        (QStringList{QStringLiteral("Profile_0_0 VideoSource_0 "), QStringLiteral("Profile_0_1 VideoSource_0 H264"),
                     QStringLiteral("Profile_1_0 VideoSource_1 "), QStringLiteral("Profile_1_1 VideoSource_1 H264")}));

    const Reply encoders =
        call(envelope(OnvifSoapRequest::MediaNs, "GetVideoEncoderConfigurations", &c), {}, "/onvif/media_service");
    ASSERT_TRUE(bodyElement(encoders, "GetVideoEncoderConfigurationsResponse", &answer));
    QStringList tokens;
    for (const OnvifXmlNode *e : answer.all(QStringLiteral("Configurations")))
        tokens << e->attribute(QStringLiteral("token"));
    // The main streams' encoders, Encoder_0_0 and Encoder_1_0, must be absent from the list as
    // well; otherwise a client would find here what the profiles leave out.
    EXPECT_EQ(tokens, (QStringList{QStringLiteral("Encoder_0_1"), QStringLiteral("Encoder_1_1")}));
    const Reply one =
        call(envelope(OnvifSoapRequest::MediaNs, "GetVideoEncoderConfiguration", &c,
                      [](QXmlStreamWriter &w) {
                          w.writeTextElement(QLatin1String(OnvifSoapRequest::MediaNs),
                                             QStringLiteral("ConfigurationToken"), QStringLiteral("Encoder_0_0"));
                      }),
             {}, "/onvif/media_service");
    // Asking for the hidden encoder by its token gets the same answer as a token that does not
    // exist, which keeps this operation in line with the list above.
    EXPECT_EQ(faultSubcode(one.body), QStringLiteral("ter:NoConfig")) << one.body.constData();

    // The profile that has no encoder here must still lead to its stream, so a client that knows
    // only Media1 can open it.
    const Reply uri =
        call(envelope(OnvifSoapRequest::MediaNs, "GetStreamUri", &c,
                      [](QXmlStreamWriter &w) {
                          w.writeTextElement(QLatin1String(OnvifSoapRequest::MediaNs), QStringLiteral("ProfileToken"),
                                             QStringLiteral("Profile_0_0"));
                      }),
             {}, "/onvif/media_service");
    ASSERT_TRUE(bodyElement(uri, "GetStreamUriResponse", &answer)) << uri.body.constData();
    EXPECT_TRUE(
        answer.textAt({QStringLiteral("MediaUri"), QStringLiteral("Uri")}).startsWith(QLatin1String("rtsp://")));
}

TEST_F(OnvifCameraSim, Media2TellsEachProfilesEncoderAsItsSchemaWritesIt)
{
    Fleet::instance().update(m_id, [](Device &x) { x.mainH265 = true; });
    const auto c = admin();
    // Sends one Media2 request and returns an empty string when the expected response element is
    // found, else the fault's subcode. As bodyElement writes only on success, out still holds the
    // previous answer after a fault.
    const auto media2 = [&](const char *action, const OnvifSoapRequest::BodyWriter &body, OnvifXmlNode *out) {
        const Reply r = call(envelope(OnvifSoapRequest::Media2Ns, action, &c, body), {}, "/onvif/media2_service");
        return bodyElement(r, (QByteArray(action) + "Response").constData(), out) ? QString() : faultSubcode(r.body);
    };
    // Returns a writer for a body with one element. The writer runs after this lambda has
    // returned, so it captures the two pointers by value; references to the parameters would
    // dangle by then.
    const auto text = [](const char *element, const char *value) {
        return [=](QXmlStreamWriter &w) {
            w.writeTextElement(QLatin1String(OnvifSoapRequest::Media2Ns), QLatin1String(element), QLatin1String(value));
        };
    };
    OnvifXmlNode answer;
    ASSERT_EQ(media2("GetProfiles", text("Type", "All"), &answer), QString());
    // These pointers, and encoder taken from them below, lead into answer. They may be used only
    // until the next successful media2 call replaces its content.
    const auto profiles = answer.all(QStringLiteral("Profiles"));
    ASSERT_EQ(profiles.size(), 4u);
    QStringList encodings;
    for (const OnvifXmlNode *p : profiles) {
        EXPECT_EQ(p->ns, QLatin1String(OnvifSoapRequest::Media2Ns));
        encodings << p->textAt(
            {QStringLiteral("Configurations"), QStringLiteral("VideoEncoder"), QStringLiteral("Encoding")});
        EXPECT_FALSE(
            p->textAt({QStringLiteral("Configurations"), QStringLiteral("VideoSource"), QStringLiteral("SourceToken")})
                .isEmpty());
        EXPECT_NE(p->path({QStringLiteral("Configurations"), QStringLiteral("PTZ"), QStringLiteral("NodeToken")}),
                  nullptr);
    }
    EXPECT_EQ(encodings, (QStringList{QStringLiteral("H265"), QStringLiteral("H264"), QStringLiteral("H265"),
                                      QStringLiteral("H264")}));
    // tt:VideoEncoder2Configuration's sequence, in its order.
    const OnvifXmlNode *encoder = profiles[0]->path({QStringLiteral("Configurations"), QStringLiteral("VideoEncoder")});
    ASSERT_NE(encoder, nullptr);
    // Collects the children's names as they stand in the answer, since looking each one up by name
    // would not notice a wrong order.
    QStringList order;
    for (const OnvifXmlNode &child : encoder->children)
        order << child.name;
    EXPECT_EQ(order, (QStringList{QStringLiteral("Name"), QStringLiteral("UseCount"), QStringLiteral("Encoding"),
                                  QStringLiteral("Resolution"), QStringLiteral("RateControl"),
                                  QStringLiteral("Multicast"), QStringLiteral("Quality")}));
    // In Media2 the group length, profile and constant-bit-rate flag are attributes, while the
    // frame rate and bitrate limits are child elements. The checks read each value from the form
    // it must have.
    EXPECT_EQ(encoder->attribute(QStringLiteral("token")), QStringLiteral("Encoder_0_0"));
    EXPECT_EQ(encoder->attribute(QStringLiteral("GovLength")), QStringLiteral("25"));
    EXPECT_EQ(encoder->attribute(QStringLiteral("Profile")), QStringLiteral("Main"));
    const OnvifXmlNode *rate = encoder->child(QStringLiteral("RateControl"));
    EXPECT_EQ(rate->attribute(QStringLiteral("ConstantBitRate")), QStringLiteral("false"));
    EXPECT_EQ(rate->textAt({QStringLiteral("FrameRateLimit")}), QStringLiteral("25"));
    EXPECT_EQ(rate->textAt({QStringLiteral("BitrateLimit")}), QStringLiteral("2048"));
    EXPECT_EQ(encoder->textAt({QStringLiteral("Resolution"), QStringLiteral("Width")}), QStringLiteral("1280"));

    // Without a Type only names and tokens; a Token narrows to one profile.
    ASSERT_EQ(media2("GetProfiles", {}, &answer), QString());
    EXPECT_EQ(answer.all(QStringLiteral("Profiles")).size(), 4u);
    EXPECT_EQ(answer.find(QStringLiteral("Configurations")), nullptr);
    ASSERT_EQ(media2("GetProfiles", text("Token", "Profile_1_1"), &answer), QString());
    ASSERT_EQ(answer.all(QStringLiteral("Profiles")).size(), 1u);
    EXPECT_EQ(answer.child(QStringLiteral("Profiles"))->attribute(QStringLiteral("token")),
              QStringLiteral("Profile_1_1"));

    // A row without an element sends an empty body and expects the whole list: two sources, or two
    // sources with two streams each, which makes 4. A token that exists narrows it to 1, and an
    // unknown profile or configuration token is refused instead of giving an empty list.
    const struct
    {
        const char *action, *element, *value;
        const char *fault; // empty: answered
        int configurations;
    } cases[] = {{"GetVideoSourceConfigurations", nullptr, nullptr, "", 2},
                 {"GetVideoSourceConfigurations", "ProfileToken", "Profile_1_0", "", 1},
                 {"GetVideoSourceConfigurations", "ConfigurationToken", "VideoSourceConfig_9", "ter:NoConfig", 0},
                 {"GetVideoEncoderConfigurations", nullptr, nullptr, "", 4},
                 {"GetVideoEncoderConfigurations", "ConfigurationToken", "Encoder_1_0", "", 1},
                 {"GetVideoEncoderConfigurations", "ProfileToken", "Profile_7_0", "ter:NoConfig", 0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.action) + " " + (k.value ? k.value : ""));
        const QString fault =
            media2(k.action, k.element ? text(k.element, k.value) : OnvifSoapRequest::BodyWriter(), &answer);
        EXPECT_EQ(fault, QLatin1String(k.fault));
        // After a fault answer still holds an earlier row's reply, so its configurations are
        // counted only when this row was answered.
        if (fault.isEmpty()) {
            EXPECT_EQ(int(answer.all(QStringLiteral("Configurations")).size()), k.configurations);
        }
    }
    ASSERT_EQ(media2("GetVideoEncoderConfigurations", text("ConfigurationToken", "Encoder_1_0"), &answer), QString());
    // Encoder_1_0 is a main stream's encoder and so H.265. Media2 tells it under the same token
    // that Media1 leaves out.
    EXPECT_EQ(answer.textAt({QStringLiteral("Configurations"), QStringLiteral("Encoding")}), QStringLiteral("H265"));

    // Options of one configuration tell its encoding; without a token, one per encoding the camera has.
    ASSERT_EQ(media2("GetVideoEncoderConfigurationOptions", text("ProfileToken", "Profile_0_0"), &answer), QString());
    QStringList options;
    for (const OnvifXmlNode *o : answer.all(QStringLiteral("Options")))
        options << o->textAt({QStringLiteral("Encoding")}) + QLatin1Char(' ') +
                       o->textAt({QStringLiteral("ResolutionsAvailable"), QStringLiteral("Width")});
    // Profile_0_0 is an H.265 main stream, so just one set of options comes back, although the
    // camera also has H.264 streams.
    EXPECT_EQ(options, QStringList{QStringLiteral("H265 1280")});
    ASSERT_EQ(media2("GetVideoEncoderConfigurationOptions", {}, &answer), QString());
    options.clear();
    for (const OnvifXmlNode *o : answer.all(QStringLiteral("Options")))
        options << o->textAt({QStringLiteral("Encoding")});
    EXPECT_EQ(options, (QStringList{QStringLiteral("H264"), QStringLiteral("H265")}));
}

TEST_F(OnvifCameraSim, Media2AnswersTheUriOfTheProtocolAskedAndItsCapabilities)
{
    const auto c = admin();
    // The scheme follows the protocol asked for: tunnelled RTSP is given an http address.
    // Multicast must be refused, not answered with a unicast address. The snapshot row has no
    // protocol, so its request leaves that element out.
    const struct
    {
        const char *action, *protocol;
        const char *scheme; // null: refused
    } cases[] = {{"GetStreamUri", "RTSP", "rtsp://"},
                 {"GetStreamUri", "RtspUnicast", "rtsp://"},
                 {"GetStreamUri", "RtspOverHttp", "http://"},
                 {"GetStreamUri", "RtspMulticast", nullptr},
                 {"GetSnapshotUri", nullptr, "http://"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.action) + " " + (k.protocol ? k.protocol : ""));
        const Reply r =
            call(envelope(OnvifSoapRequest::Media2Ns, k.action, &c,
                          [&](QXmlStreamWriter &w) {
                              const QLatin1String tr2(OnvifSoapRequest::Media2Ns);
                              if (k.protocol)
                                  w.writeTextElement(tr2, QStringLiteral("Protocol"), QLatin1String(k.protocol));
                              w.writeTextElement(tr2, QStringLiteral("ProfileToken"), QStringLiteral("Profile_1_1"));
                          }),
                 {}, "/onvif/media2_service");
        OnvifXmlNode answer;
        if (!k.scheme) {
            EXPECT_EQ(faultSubcode(r.body), QStringLiteral("ter:InvalidArgVal")) << r.body.constData();
            continue;
        }
        ASSERT_TRUE(bodyElement(r, (QByteArray(k.action) + "Response").constData(), &answer)) << r.body.constData();
        const QString uri = answer.textAt({QStringLiteral("Uri")});
        EXPECT_TRUE(uri.startsWith(QLatin1String(k.scheme) + QLatin1String(Address))) << qPrintable(uri);
        // The URI must belong to the profile that was asked for: a stream's contains "1_1", a
        // snapshot's the file name "Profile_1_1.jpg". A camera that answered with its first
        // profile would fail here.
        EXPECT_TRUE(uri.contains(QLatin1String(k.protocol ? "1_1" : "Profile_1_1.jpg"))) << qPrintable(uri);
    }

    const Reply caps =
        call(envelope(OnvifSoapRequest::Media2Ns, "GetServiceCapabilities", &c), {}, "/onvif/media2_service");
    OnvifXmlNode answer;
    ASSERT_TRUE(bodyElement(caps, "GetServiceCapabilitiesResponse", &answer)) << caps.body.constData();
    const OnvifXmlNode *capabilities = answer.child(QStringLiteral("Capabilities"));
    ASSERT_NE(capabilities, nullptr);
    EXPECT_EQ(capabilities->ns, QLatin1String(OnvifSoapRequest::Media2Ns));
    EXPECT_EQ(capabilities->attribute(QStringLiteral("SnapshotUri")), QStringLiteral("true"));
    EXPECT_NE(capabilities->child(QStringLiteral("ProfileCapabilities")), nullptr);
    EXPECT_EQ(capabilities->child(QStringLiteral("StreamingCapabilities"))->attribute(QStringLiteral("RTSPStreaming")),
              QStringLiteral("true"));
    // An operation this service does not offer gets the same subcode as on the device service.
    const Reply unknown = call(envelope(OnvifSoapRequest::Media2Ns, "GetOSDs", &c), {}, "/onvif/media2_service");
    EXPECT_EQ(faultSubcode(unknown.body), QStringLiteral("ter:ActionNotSupported")) << unknown.body.constData();

    // The device tells Media2 both ways a client looks for it.
    const Reply services = call(envelope(OnvifSoapRequest::DeviceNs, "GetServices", nullptr, [](QXmlStreamWriter &w) {
        w.writeTextElement(QLatin1String(OnvifSoapRequest::DeviceNs), QStringLiteral("IncludeCapability"),
                           QStringLiteral("true"));
    }));
    ASSERT_TRUE(bodyElement(services, "GetServicesResponse", &answer));
    // Services are told apart by their namespace, not by their position in the list. The pointer
    // leads into answer and is good only until answer is filled again.
    const OnvifXmlNode *media2 = nullptr;
    for (const OnvifXmlNode *s : answer.all(QStringLiteral("Service")))
        if (s->textAt({QStringLiteral("Namespace")}) == QLatin1String(OnvifSoapRequest::Media2Ns))
            media2 = s;
    ASSERT_NE(media2, nullptr);
    EXPECT_TRUE(media2->textAt({QStringLiteral("XAddr")}).endsWith(QLatin1String("/onvif/media2_service")));
    // The name appears twice on purpose: the service entry's Capabilities element wraps the Media2
    // service's own element of the same name.
    EXPECT_NE(media2->path({QStringLiteral("Capabilities"), QStringLiteral("Capabilities"),
                            QStringLiteral("StreamingCapabilities")}),
              nullptr);
    EXPECT_NE(media2->path({QStringLiteral("Version"), QStringLiteral("Major")}), nullptr);
    // Kept apart: the next answer replaces the node media2 points into.
    const QString media2Address = media2->textAt({QStringLiteral("XAddr")});
    const Reply capabilitiesAll = call(envelope(OnvifSoapRequest::DeviceNs, "GetCapabilities", nullptr));
    ASSERT_TRUE(bodyElement(capabilitiesAll, "GetCapabilitiesResponse", &answer));
    // A client that asks with the older GetCapabilities finds Media2 in the Extension part, and
    // must be sent to the same address as one that asks with GetServices.
    EXPECT_EQ(answer.textAt({QStringLiteral("Capabilities"), QStringLiteral("Extension"), QStringLiteral("Media2"),
                             QStringLiteral("XAddr")}),
              media2Address);
}

TEST(OnvifDiscoveryMatch, ProbesAreMatchedOnTypesAndScopes)
{
    Device d;
    // The blank in the name is deliberate: in a scope it has to appear as "%20", which the rows
    // with name/Gate%20Cam rely on.
    d.name = QStringLiteral("Gate Cam");
    d.mac = QStringLiteral("00:11:22:33:44:55");
    const QString dn = QStringLiteral("http://www.onvif.org/ver10/network/wsdl#");
    const QString tds = QLatin1String(OnvifSoapRequest::DeviceNs) + QLatin1Char('#');
    // Types are written as namespace, '#', local name, and both parts count: the right name in a
    // foreign namespace does not match. An empty list asks for nothing in particular and matches.
    // Scopes match by whole path segments, so ".../Profile" covers the scopes below it while
    // ".../Prof" does not, and upper case in the scheme and host makes no difference.
    const struct
    {
        QStringList types, scopes;
        bool match;
    } cases[] = {
        {{}, {}, true},
        {{dn + QStringLiteral("NetworkVideoTransmitter")}, {}, true},
        {{tds + QStringLiteral("Device")}, {}, true},
        {{QStringLiteral("#NetworkVideoTransmitter")}, {}, true}, // a prefix the probe never declared
        {{QStringLiteral("http://example.org/other#NetworkVideoTransmitter")}, {}, false},
        {{dn + QStringLiteral("NetworkVideoDisplay")}, {}, false},
        {{}, {QStringLiteral("onvif://www.onvif.org/Profile")}, true}, // a whole-segment prefix
        {{}, {QStringLiteral("ONVIF://WWW.ONVIF.ORG/name/Gate%20Cam")}, true},
        {{}, {QStringLiteral("onvif://www.onvif.org/Prof")}, false}, // not a whole segment
        {{}, {QStringLiteral("onvif://www.onvif.org/name/Other")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.types.join(QLatin1Char(' ')) + QLatin1Char('|') + c.scopes.join(QLatin1Char(' '))));
        EXPECT_EQ(OnvifDiscoveryResponder::matches(c.types, c.scopes, d), c.match);
    }
}

TEST(OnvifDiscoveryMatch, AProbeOnLoopbackIsAnsweredOnlyWhenItMatches)
{
    Device d;
    d.name = QStringLiteral("cam");
    d.uuid = QStringLiteral("8f1c0e4a-0000-4000-8000-000000000001");
    d.address = QString::fromLatin1(Address);
    d.port = 8080;
    // The responder gets its cameras from this function, so the test needs neither the fleet nor a
    // running camera. The lambda keeps its own copy of d.
    OnvifDiscoveryResponder responder([d] { return QList<Device>{d}; });
    // Port 0 lets the system pick a free port, so the test does not clash with another responder
    // on the machine. The probes therefore go to the port the responder reports.
    ASSERT_TRUE(responder.start(QStringLiteral("127.0.0.1"), 0));
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    // Writes a probe whose type is a prefixed name. The prefix net is declared on the envelope, so
    // the responder has to resolve it to the namespace before it can compare the type.
    auto send = [&](const QString &types, const QString &scopes) {
        const QByteArray xml =
            "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
            "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
            "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
            "xmlns:net=\"http://www.onvif.org/ver10/network/wsdl\"><s:Header><a:MessageID>uuid:1</a:MessageID>"
            "</s:Header><s:Body><d:Probe><d:Types>" +
            types.toUtf8() + "</d:Types><d:Scopes>" + scopes.toUtf8() + "</d:Scopes></d:Probe></s:Body></s:Envelope>";
        probe.writeDatagram(xml, QHostAddress::LocalHost, quint16(responder.port()));
    };
    // A miss first: had it been answered, that answer would arrive before the hit's.
    send(QStringLiteral("net:NetworkVideoTransmitter"), QStringLiteral("onvif://www.onvif.org/name/nobody"));
    // The line breaks and tab around the type are separators in an XML list and must not become
    // part of the name.
    send(QStringLiteral("\n\tnet:NetworkVideoTransmitter\r\n"), QStringLiteral("onvif://www.onvif.org/name/cam"));
    ASSERT_TRUE(probe.waitForReadyRead(5000));
    const QByteArray answer = probe.receiveDatagram().data();
    EXPECT_TRUE(answer.contains("dn:NetworkVideoTransmitter tds:Device")) << answer.constData();
    EXPECT_TRUE(answer.contains("onvif://www.onvif.org/name/cam")) << answer.constData();
    OnvifXmlNode root;
    ASSERT_TRUE(OnvifXmlNode::parse(answer, &root));
    const OnvifXmlNode *sequence = root.path({QStringLiteral("Header"), QStringLiteral("AppSequence")});
    ASSERT_NE(sequence, nullptr);
    EXPECT_FALSE(sequence->attribute(QStringLiteral("InstanceId")).isEmpty());
    // Two probes were sent, but this is message number 1 and the count below is 1 as well: the
    // probe that did not match used up neither.
    EXPECT_EQ(sequence->attribute(QStringLiteral("MessageNumber")), QStringLiteral("1"));
    EXPECT_EQ(responder.probesAnswered(), 1);
}

// A reload holds the fleet's lock when it reaches the camera fleet; a
// search meanwhile has the discovery responder list the cameras.
TEST_F(OnvifCameraSim, TheFleetsLockBesideASearchDoesNotDeadlock)
{
    const int discovery = OnvifCameraFleet::instance().discoveryPort();
    // A responder must be running, or the probes would reach nobody and the test would pass
    // without bringing the two locks together.
    ASSERT_GT(discovery, 0);
    std::atomic<bool> done{false};
    // The async policy gives the searcher a thread of its own; under the default policy it might
    // not start until it is waited for. The socket is created inside because a Qt socket belongs
    // to the thread that makes it.
    auto searcher = std::async(std::launch::async, [&] {
        QUdpSocket probe;
        const QByteArray xml = "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                               "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
                               "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><s:Header>"
                               "<a:MessageID>uuid:2</a:MessageID></s:Header><s:Body><d:Probe/></s:Body></s:Envelope>";
        while (!done.load()) {
            probe.writeDatagram(xml, QHostAddress::LocalHost, quint16(discovery));
            // The short wait keeps probes coming even when an answer is late or lost. The answers
            // are thrown away: what matters is that the responder keeps listing the cameras while
            // the other thread holds the fleet's lock.
            probe.waitForReadyRead(5);
            while (probe.hasPendingDatagrams())
                probe.receiveDatagram();
        }
    });
    auto reloader = std::async(std::launch::async, [&] {
        // The callback runs with the fleet's lock held and from there asks the camera fleet, which
        // is the order of locks a reload uses. The many rounds make it likely that some fall
        // together with the responder's listing.
        for (int i = 0; i < 3000; ++i)
            Fleet::instance().update(
                m_id, [&](Device &) { OnvifCameraFleet::instance().serves(QString::fromLatin1(Address), m_port); });
        done = true;
    });
    // The destructor of a future from std::async waits for its thread, so returning normally would
    // hang the test run for good. _Exit ends the process without running destructors; the tests
    // after this one do not run then.
    if (reloader.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the fleet's lock and the camera fleet's deadlocked beside a search";
        std::_Exit(1); // the threads cannot be joined
    }
    searcher.wait();
}

// The fleet delivers alarms from a copy of its listeners, so a delivery can
// still be on its way while the camera's event service goes (the cameras
// stopped or replaced): it must end before the service is freed, and the wait
// for it must not deadlock.
TEST_F(OnvifCameraSim, AnAlarmOnItsWayWhileTheCameraGoesNeitherOutlivesItNorDeadlocks)
{
    std::atomic<bool> done{false};
    auto alarms = std::async(std::launch::async, [&] {
        // The last argument alternates between 0 and 1, so successive alarms are changes of state.
        // The loop has no end of its own and depends on done being set below.
        for (int i = 0; !done.load(); ++i)
            Fleet::instance().raiseAlarm(m_id, OnvifEventService::MotionEvent, 0, i & 1);
    });
    auto replacer = std::async(std::launch::async, [&] {
        for (int i = 0; i < 100; ++i) {
            // Odd rounds stop the cameras before serving them again, even rounds serve over what
            // is already running, so both ways of losing an event service meet the alarms. The
            // last round, 99, ends with serveFleet, so the camera must be there afterwards.
            if (i % 2)
                OnvifCameraFleet::instance().stopAll();
            OnvifCameraFleet::instance().serveFleet();
        }
    });
    const bool finished = replacer.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // Set whether or not the replacer finished, and before the wait for the alarms, because their
    // loop ends only on this flag.
    done = true;
    if (!finished) {
        ADD_FAILURE() << "a camera's event service going beside an alarm delivery deadlocked";
        std::_Exit(1); // the threads cannot be joined
    }
    alarms.wait();
    ASSERT_NE(server(), nullptr) << "the last reload serves the camera again";
}

// Requests in flight while the program ends as Selvane and Torvin do.
TEST(OnvifCameraExit, TheProcessEndsCleanlyWithRequestsInFlight)
{
    // The moment at which the end meets the requests differs from run to run, so one good run
    // would show little.
    for (int run = 0; run < 3; ++run) {
        QProcess child;
        // Joins the child's error output to its normal output, so whatever it printed before a bad
        // end appears in the failure message.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(DEVSIM_EXIT_PROBE), QStringList());
        // False when the child does not start or still runs after 60 seconds, so a hang at exit
        // fails here rather than blocking the run.
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray out = child.readAll();
        // Both checks are needed: a crash shows in the exit status, and the exit code means
        // something only when the process ended normally.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData();
        EXPECT_EQ(child.exitCode(), 0) << out.constData();
    }
}

} // namespace
