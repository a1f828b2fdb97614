// The SOAP layer of the ONVIF client: digests, envelopes, and how recorded-
// style camera answers (good, odd, hostile or missing) come out as codes.
#include "CannedHttpServer.h"
#include "FixedText.h"
#include "OnvifClient.h"
#include "OnvifHttp.h"
#include "OnvifSession.h"
#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <thread>

namespace {

// Wraps a body in a SOAP 1.2 envelope. The prefix is a parameter because a camera may choose its
// own: the parser has to recognise the envelope by its namespace, so the same body is also sent
// under SOAP-ENV.
QByteArray envelopeOf(const QByteArray &body, const char *soapPrefix = "s")
{
    const QByteArray p(soapPrefix);
    return "<?xml version=\"1.0\"?><" + p + ":Envelope xmlns:" + p + "=\"http://www.w3.org/2003/05/soap-envelope\"><" +
           p + ":Body>" + body + "</" + p + ":Body></" + p + ":Envelope>";
}

// Builds on envelopeOf() with its default prefix: the fault's own elements are written with s:,
// which only that envelope declares. The outer code is Sender for every fault, so the subcode and
// the HTTP status are what tell the fault cases apart.
QByteArray faultOf(const char *subcode)
{
    return envelopeOf(QByteArray("<s:Fault><s:Code><s:Value>s:Sender</s:Value><s:Subcode><s:Value "
                                 "xmlns:ter=\"http://www.onvif.org/ver10/error\">ter:") +
                      subcode + "</s:Value></s:Subcode></s:Code><s:Reason><s:Text>no</s:Text></s:Reason></s:Fault>");
}

// Declares its tds prefix on its own element, so it can be put into an envelope with any soap
// prefix. The model M1 is the value the answer table looks for.
const QByteArray DeviceInfo = "<tds:GetDeviceInformationResponse xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\">"
                              "<tds:Manufacturer>Maker</tds:Manufacturer><tds:Model>M1</tds:Model>"
                              "<tds:FirmwareVersion>1.0</tds:FirmwareVersion><tds:SerialNumber>S42</tds:SerialNumber>"
                              "<tds:HardwareId>H7</tds:HardwareId></tds:GetDeviceInformationResponse>";

} // namespace

// Vectors computed with Python's hashlib and base64, not with this code.
TEST(OnvifSoap, PasswordDigestMatchesAnIndependentComputation)
{
    // Besides two ordinary passwords, the cases cover a non-ASCII one and an empty one. The
    // password goes in as UTF-8 bytes: the third has 8 characters but 10 bytes, and hashing it in
    // another encoding would give another digest.
    struct Case
    {
        QByteArray nonceBase64, created, password, digest;
    } cases[] = {
        {"AAECAwQFBgcICQoLDA0ODw==", "2026-12-27T06:00:00.000Z", "pw", "dHPqv5wFDHvVKQ0akfOc1YTTYM8="},
        {"TEllDIJEP3Hvd5eYHWTUIZgvUuWsEz83", "2010-09-16T07:50:45Z", "userpassword", "YBDLBlhPYfdXgrFXr7FdtsS8VJN="},
        {"YWJj", "2026-01-01T00:00:00Z", QString::fromUtf8("pässwörd").toUtf8(), "6V7g5TLuwM0OeExcgRlWMKwPO1Q="},
        {"bm9uY2U=", "2026-01-01T00:00:00Z", "", "Z+hZKWjYOFFEH89nL6tJEw/vmWA="},
    };
    // The nonce is decoded first because the digest is taken over its raw bytes, not over the
    // Base64 text that travels in the envelope.
    for (const auto &c : cases)
        EXPECT_EQ(OnvifSoapRequest::passwordDigest(QByteArray::fromBase64(c.nonceBase64), c.created, c.password),
                  c.digest)
            << c.created.constData();
}

// The envelope carries the token's digest of its own nonce and time, and the
// password nowhere; Python recomputes the digest from what was sent.
TEST(OnvifSoap, EnvelopeCarriesOnlyTheDigestOfThePassword)
{
    OnvifSoapRequest::Credentials c{QStringLiteral("admin"), QStringLiteral("Secret-123"), 0};
    const QByteArray env = OnvifSoapRequest::envelope(QLatin1String(OnvifSoapRequest::DeviceNs),
                                                      QStringLiteral("GetDeviceInformation"), {}, &c);
    // Searches the serialised bytes before any parsing, so the password would be found in an
    // attribute or a comment as well as in an element.
    EXPECT_FALSE(env.contains("Secret-123"));
    OnvifXmlNode root;
    ASSERT_TRUE(OnvifXmlNode::parse(env, &root));
    // The path starts below the root, so Envelope is not named, and it uses local names without
    // prefixes.
    const OnvifXmlNode *token =
        root.path({QStringLiteral("Header"), QStringLiteral("Security"), QStringLiteral("UsernameToken")});
    // Fatal on failure, since the checks below dereference the token.
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->textAt({QStringLiteral("Username")}), QStringLiteral("admin"));
    // Nonce, time and digest are read back from the envelope because the test does not supply the
    // first two; the expected digest can only be worked out from what was sent.
    const QString nonce = token->textAt({QStringLiteral("Nonce")});
    const QString created = token->textAt({QStringLiteral("Created")});
    const QString digest = token->textAt({QStringLiteral("Password")});
    // Counts the decoded bytes; 16 of them take 24 characters as Base64.
    EXPECT_EQ(QByteArray::fromBase64(nonce.toLatin1()).size(), 16);
    EXPECT_TRUE(token->child(QStringLiteral("Password"))->attribute(QStringLiteral("Type")).endsWith("PasswordDigest"));
    ASSERT_NE(root.path({QStringLiteral("Body"), QStringLiteral("GetDeviceInformation")}), nullptr);

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without Python only the independent recomputation is skipped; the checks above have already
    // run.
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not found";
    QProcess p;
    // The script reads three lines from standard input: nonce, time and password. It hashes the
    // decoded nonce, then the time, then the password, and prints the Base64 of the SHA-1. The
    // slice to three drops the empty piece after the last newline.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys,hashlib,base64;n,c,pw=sys.stdin.read().split('\\n')[:3];"
                                    "print(base64.b64encode(hashlib.sha1(base64.b64decode(n)+c.encode()+pw.encode())"
                                    ".digest()).decode())")});
    p.write((nonce + '\n' + created + "\nSecret-123\n").toUtf8());
    // The script reads until end of input, so without this close it would keep waiting and
    // waitForFinished() would run out its ten seconds.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), digest);
}

TEST(OnvifSoap, ParserIsBoundedAndNamespaceAware)
{
    // Only the first document is to be accepted. The size cases are built from the parser's own
    // limits plus one, so they follow if a limit changes. The entities would expand to just 120
    // characters (10 x 6 x 2), so that case is about refusing declarations, not about size.
    struct Case
    {
        const char *name;
        QByteArray xml;
        bool ok;
    } cases[] = {
        {"default namespace", envelopeOf("<GetX xmlns=\"urn:x\"><A>1</A></GetX>"), true},
        {"unclosed", "<a><b></a>", false},
        {"empty", "", false},
        {"two roots", "<a/><b/>", false},
        {"entity declarations",
         "<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;\">]><a>&y;&y;</a>", false},
        {"too deep", QByteArray("<a>").repeated(OnvifXmlNode::MaxDepth + 1), false},
        {"too many elements", "<a>" + QByteArray("<b/>").repeated(OnvifXmlNode::MaxNodes + 1) + "</a>", false},
        {"text too long", "<a>" + QByteArray(OnvifXmlNode::MaxText + 1, 'x') + "</a>", false},
    };
    for (const auto &c : cases) {
        OnvifXmlNode root;
        EXPECT_EQ(OnvifXmlNode::parse(c.xml, &root), c.ok) << c.name;
    }
    OnvifXmlNode root;
    // The prefix differs from the default and the value has spaces around it: the namespace must
    // come from the declaration, and " 1 " must be read as "1".
    ASSERT_TRUE(OnvifXmlNode::parse(envelopeOf("<GetX xmlns=\"urn:x\"><A> 1 </A></GetX>", "SOAP-ENV"), &root));
    EXPECT_EQ(root.ns, QLatin1String(OnvifSoapRequest::SoapNs));
    const OnvifXmlNode *x = root.path({QStringLiteral("Body"), QStringLiteral("GetX")});
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->ns, QStringLiteral("urn:x"));
    EXPECT_EQ(x->textAt({QStringLiteral("A")}), QStringLiteral("1"));
}

// One device-information request against a table of answers: each comes out
// as the library's code, in time, without a crash.
TEST(OnvifSoap, RecordedStyleAnswersComeOutAsCodes)
{
    // A chunk's size line is hexadecimal and counts the data only, not the line break after it.
    // The chunk of size zero ends the body.
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                               QByteArray::number(qsizetype(envelopeOf(DeviceInfo).size()), 16) + "\r\n" +
                               envelopeOf(DeviceInfo) + "\r\n0\r\n\r\n";
    // Each chunk is well formed and modest at 65536 bytes; only their sum passes the limit. The
    // division rounds down, so adding two guarantees an excess of more than one chunk. A limit of
    // 1000000, for example, would give 15 + 2 = 17 chunks, or 1114112 bytes.
    const QByteArray hugeChunks =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
        QByteArray("10000\r\n" + QByteArray(0x10000, 'x') + "\r\n").repeated(int(OnvifHttp::MaxBody / 0x10000) + 2) +
        "0\r\n\r\n";
    struct Case
    {
        const char *name;
        QByteArray answer;
        int code;
        // A null pointer means the model is not checked. An empty string is different: it expects
        // success with an empty model.
        const char *model; // expected model on success
    } cases[] = {
        {"other prefixes", CannedHttpServer::soap(envelopeOf(DeviceInfo, "SOAP-ENV")), ONVIF_OK, "M1"},
        {"default namespaces",
         CannedHttpServer::soap("<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Body>"
                                "<GetDeviceInformationResponse xmlns=\"http://www.onvif.org/ver10/device/wsdl\">"
                                "<Model>M2</Model></GetDeviceInformationResponse></Body></Envelope>"),
         ONVIF_OK, "M2"},
        {"missing optional elements",
         CannedHttpServer::soap(envelopeOf("<GetDeviceInformationResponse xmlns=\"urn:d\"/>")), ONVIF_OK, ""},
        {"chunked", chunked, ONVIF_OK, "M1"},
        {"body until close", "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\n\r\n" + envelopeOf(DeviceInfo),
         ONVIF_OK, "M1"},
        {"fault not authorised", CannedHttpServer::soap(faultOf("NotAuthorized"), 400), ONVIF_E_PASSWORD, nullptr},
        {"fault not supported", CannedHttpServer::soap(faultOf("ActionNotSupported"), 500), ONVIF_E_NOTSUPPORT,
         nullptr},
        {"fault invalid argument", CannedHttpServer::soap(faultOf("InvalidArgVal"), 400), ONVIF_E_PARAM, nullptr},
        {"fault of no known kind", CannedHttpServer::soap(faultOf("Whatever"), 500), ONVIF_E_BADREPLY, nullptr},
        {"401 without body",
         "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"x\"\r\n"
         "Content-Length: 0\r\n\r\n",
         ONVIF_E_PASSWORD, nullptr},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: http://10.1.2.3/onvif\r\nContent-Length: 0\r\n\r\n",
         ONVIF_E_BADREPLY, nullptr},
        {"malformed XML", CannedHttpServer::soap("<s:Envelope><broken"), ONVIF_E_BADREPLY, nullptr},
        {"not SOAP", CannedHttpServer::soap("<html><body>login</body></html>"), ONVIF_E_BADREPLY, nullptr},
        {"empty body", CannedHttpServer::soap(envelopeOf("")), ONVIF_E_BADREPLY, nullptr},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", ONVIF_E_BADREPLY, nullptr},
        {"oversized by length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n<a>", ONVIF_E_BADREPLY, nullptr},
        {"oversized by chunks", hugeChunks, ONVIF_E_BADREPLY, nullptr},
        {"oversized header", "HTTP/1.1 200 OK\r\nX: " + QByteArray(OnvifHttp::MaxHeader + 10, 'h') + "\r\n\r\n",
         ONVIF_E_BADREPLY, nullptr},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<s:Envelope", ONVIF_E_BADREPLY, nullptr},
    };
    // A new server and session for every case, so that the request count below belongs to this
    // answer alone.
    for (const auto &c : cases) {
        CannedHttpServer server(c.answer);
        OnvifSession s(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("admin"), QStringLiteral("pw"));
        // Longer than the 2500 ms allowed below, so an answer that is only given up at the
        // time-out fails the case.
        s.setTimeout(3000);
        OnvifSession::DeviceInformation info;
        // A marker that no answer contains. Where the model element is missing, success must still
        // overwrite it with an empty text.
        info.model = QStringLiteral("untouched");
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(s.deviceInformation(&info), c.code) << c.name;
        EXPECT_LT(t.elapsed(), 2500) << c.name;
        if (c.model) {
            EXPECT_EQ(info.model, QLatin1String(c.model)) << c.name;
        }
        // One request, and for a refused token one read of the clock before giving up.
        ASSERT_GE(server.requests().size(), 1) << c.name;
        EXPECT_LE(server.requests().size(), c.code == ONVIF_E_PASSWORD ? 2 : 1) << c.name;
        // The password is searched for as element content, with its angle brackets, because the
        // two letters alone could turn up by chance in a nonce or digest.
        for (const QByteArray &r : server.requests())
            EXPECT_FALSE(r.contains("PasswordText") || r.contains(">pw<")) << c.name;
    }
}

TEST(OnvifSoap, SilentAbsentOrCancelledServersEndInTime)
{
    {
        CannedHttpServer silent(QByteArray(), true);
        OnvifSession s(QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("admin"), QStringLiteral("pw"));
        s.setTimeout(400);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(s.deviceInformation(nullptr), ONVIF_E_TIMEOUT);
        // The lower bound shows that the session really waited instead of failing early; it leaves
        // 50 ms of slack under the 400 ms time-out.
        EXPECT_GE(t.elapsed(), 350);
        EXPECT_LT(t.elapsed(), 1500);
    }
    {
        CannedHttpServer silent(QByteArray(), true);
        OnvifSession s(QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("admin"), QStringLiteral("pw"));
        // Far beyond the one second allowed below, so only the cancel can end the request in time.
        s.setTimeout(20000);
        // Sets the flag from a second thread, because deviceInformation() blocks this one. The
        // pause lets the request get under way first.
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            s.cancel = true;
        });
        QElapsedTimer t;
        t.start();
        // A cancelled request reports the same code as one that timed out.
        EXPECT_EQ(s.deviceInformation(nullptr), ONVIF_E_TIMEOUT);
        EXPECT_LT(t.elapsed(), 1000) << "a cancel ends the request at once, not at its time-out";
        // The thread refers to the session, so it must be joined before the session goes out of
        // scope. Destroying a thread that is still joinable would also end the whole program,
        // which is why the checks above are non-fatal.
        stopper.join();
    }
    // Declared outside the block so that the port number outlives the server. Once that is
    // destroyed nothing listens there, and the session must report offline, not a time-out.
    int freePort;
    {
        CannedHttpServer gone("x");
        freePort = gone.port();
    }
    OnvifSession s(QStringLiteral("127.0.0.1"), freePort, QStringLiteral("admin"), QStringLiteral("pw"));
    s.setTimeout(2000);
    EXPECT_EQ(s.deviceInformation(nullptr), ONVIF_E_OFFLINE);
}

// Service addresses come from the camera: one on another host is not used,
// the request goes to the device service on the camera's own address instead.
TEST(OnvifSoap, ServiceAddressesOffTheCameraAreNotFollowed)
{
    // The port may differ from the camera's, but the host must match exactly: another loopback
    // address is refused. So are https on the right host, a file address and an empty one.
    struct Case
    {
        const char *address;
        bool onHost;
    } cases[] = {{"http://127.0.0.1:8080/onvif/media", true},
                 {"http://127.0.0.2/onvif/media", false},
                 {"http://evil.example/onvif/media", false},
                 {"https://127.0.0.1/onvif/media", false},
                 {"file:///etc/passwd", false},
                 {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(OnvifSession::onHost(QLatin1String(c.address), QStringLiteral("127.0.0.1")), c.onHost) << c.address;

    // One address of each kind: media on the camera's host but another port, which is kept, and
    // PTZ on a foreign host, which is replaced.
    const QByteArray caps =
        envelopeOf("<tds:GetCapabilitiesResponse xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
                   "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><tds:Capabilities>"
                   "<tt:Media><tt:XAddr>http://127.0.0.1:8080/onvif/media</tt:XAddr></tt:Media>"
                   "<tt:PTZ><tt:XAddr>http://192.0.2.7/onvif/ptz</tt:XAddr></tt:PTZ>"
                   "</tds:Capabilities></tds:GetCapabilitiesResponse>");
    CannedHttpServer server(CannedHttpServer::soap(caps));
    OnvifSession s(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("admin"), QStringLiteral("pw"));
    ASSERT_EQ(s.readServices(), ONVIF_OK);
    EXPECT_EQ(s.serviceAddress(OnvifSession::Media), QStringLiteral("http://127.0.0.1:8080/onvif/media"));
    // The fallback carries the port the session was opened with, not the 8080 announced for media.
    EXPECT_EQ(s.serviceAddress(OnvifSession::Ptz),
              QStringLiteral("http://127.0.0.1:%1/onvif/device_service").arg(server.port()));
}

// A camera whose texts and counts overrun every field: the library's records
// get cut texts and clamped tables, and nothing is written past the room given.
TEST(OnvifSoap, OverlongAnswersStayInsideTheRecords)
{
    const QByteArray longText(5000, 'Q');
    QByteArray profiles;
    // The index follows 5000 equal letters, so it is lost when a token is cut. Width and height
    // lie beyond opposite ends of the valid range, to test both clamps.
    for (int i = 0; i < 80; ++i)
        profiles +=
            "<trt:Profiles token=\"" + longText + QByteArray::number(i) + "\"><tt:Name>" + longText +
            "</tt:Name><tt:VideoSourceConfiguration><tt:SourceToken>S" + QByteArray::number(i) +
            "</tt:SourceToken></tt:VideoSourceConfiguration>"
            "<tt:VideoEncoderConfiguration><tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>99999999"
            "</tt:Width><tt:Height>-5</tt:Height></tt:Resolution></tt:VideoEncoderConfiguration></trt:Profiles>";
    // Begins with a space because it is pasted directly after an element name.
    const QByteArray ns =
        " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
        " xmlns:tt=\"http://www.onvif.org/ver10/schema\"";
    // Here answers are keyed by operation name, since a login and the reads after it need several
    // different ones.
    CannedHttpServer camera({
        {"GetSystemDateAndTime", CannedHttpServer::soap(envelopeOf(
                                     "<tds:GetSystemDateAndTimeResponse" + ns +
                                     "><tds:SystemDateAndTime><tt:UTCDateTime><tt:Date><tt:Year>2026</tt:Year>"
                                     "<tt:Month>12</tt:Month><tt:Day>27</tt:Day></tt:Date><tt:Time><tt:Hour>6"
                                     "</tt:Hour><tt:Minute>0</tt:Minute><tt:Second>0</tt:Second></tt:Time>"
                                     "</tt:UTCDateTime></tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>"))},
        {"GetDeviceInformation",
         CannedHttpServer::soap(envelopeOf("<tds:GetDeviceInformationResponse" + ns + "><tds:HardwareId>" + longText +
                                           "</tds:HardwareId></tds:GetDeviceInformationResponse>"))},
        {"GetCapabilities",
         CannedHttpServer::soap(envelopeOf("<tds:GetCapabilitiesResponse" + ns +
                                           "><tds:Capabilities><tt:Device><tt:IO><tt:InputConnectors>100000"
                                           "</tt:InputConnectors></tt:IO></tt:Device></tds:Capabilities>"
                                           "</tds:GetCapabilitiesResponse>"))},
        {"GetProfiles", CannedHttpServer::soap(envelopeOf("<trt:GetProfilesResponse" + ns + ">" + profiles +
                                                          "</trt:GetProfilesResponse>"))},
    });
    ASSERT_EQ(Onvif_Init(), 1);
    int32_t error = 0;
    const int login = Onvif_Login("127.0.0.1", camera.port(), "admin", "pw", 0, 0, 0, &error);
    ASSERT_GT(login, 0) << error;
    // A non-zero filler, so that a stray terminating zero or zeroed padding past the stated room
    // shows up as well as stray text.
    constexpr uint8_t Guard = 0xA5;
    std::vector<uint8_t> text(64 + 16, Guard);
    // The call is told of 64 bytes although the buffer has 80. The 5000 letters must shrink to 63
    // at most plus the terminating zero.
    ASSERT_GT(Onvif_GetText(login, ONVIF_READ_IDENTITY, -1, text.data(), 64), 0);
    EXPECT_EQ(text[63], 0) << "the text ends inside its field";
    for (size_t i = 64; i < text.size(); ++i)
        EXPECT_EQ(text[i], Guard) << "byte " << i;
    std::vector<uint8_t> device(ONVIF_PARAM_SIZE + 16, Guard);
    ASSERT_EQ(Onvif_GetParam(login, ONVIF_READ_DEVICE, -1, device.data(), ONVIF_PARAM_SIZE), ONVIF_PARAM_SIZE);
    EXPECT_EQ(RecordField::getInt32(device.data(), device.size(), 0), ONVIF_CLASS_NVR);
    // The camera claims 100000 inputs; the record's second 32-bit value, at byte 4, must hold 256.
    EXPECT_EQ(RecordField::getInt32(device.data(), device.size(), 4), 256) << "the input count is clamped";
    std::vector<uint8_t> table(ONVIF_PROFILES_SIZE + 16, Guard);
    ASSERT_EQ(Onvif_GetParam(login, ONVIF_READ_PROFILES, -1, table.data(), ONVIF_PROFILES_SIZE), ONVIF_PROFILES_SIZE);
    for (size_t i = ONVIF_PROFILES_SIZE; i < table.size(); ++i)
        EXPECT_EQ(table[i], Guard) << "byte " << i;
    // The last slot of the table is examined because it is filled only if the surplus profiles are
    // dropped at exactly the table's end.
    const uint8_t *last = table.data() + size_t(ONVIF_PROFILE_COUNT - 1) * ONVIF_PROFILE_SIZE;
    EXPECT_EQ(RecordField::getInt32(last, ONVIF_PROFILE_SIZE, 0), ONVIF_PROFILE_COUNT)
        << "the channels are clamped to the table";
    // These values are 32 bits wide, so index 45 is byte 180 of the record: 99999999 becomes
    // 16384. The height follows at byte 184, where -5 becomes 0.
    EXPECT_EQ(RecordField::getInt32(last, ONVIF_PROFILE_SIZE, 45 * 4), 16384) << "the width is clamped";
    EXPECT_EQ(RecordField::getInt32(last, ONVIF_PROFILE_SIZE, 46 * 4), 0) << "the height is clamped";
    EXPECT_EQ(RecordField::getText(last, ONVIF_PROFILE_SIZE, 24, 64).size(), 63) << "the token is cut to its field";
    // One byte too few is refused outright with a parameter error; the table is not delivered in
    // part.
    std::vector<uint8_t> small(ONVIF_PROFILES_SIZE - 1, Guard);
    EXPECT_EQ(Onvif_GetParam(login, ONVIF_READ_PROFILES, -1, small.data(), int32_t(small.size())), ONVIF_E_PARAM);
    EXPECT_EQ(Onvif_Logout(login), 1);
    Onvif_Cleanup();
}
