/*
 * Speaks SOAP over HTTP to one camera and turns its answers into plain structures and the
 * library's codes. The request methods pass through callAt, which hands the sending and checking
 * to exchange and repeats a refused request once if the camera's clock has moved. readClock
 * supplies the offset used in the account's token, and readServices the addresses that later calls
 * go to; without them, requests go to the default device address. Addresses named by the camera
 * are used only if they are on its own host. The time-out, the digest state and the clock offset
 * are shared by the calls of a session.
 */
#include "OnvifSession.h"

#include "OnvifClient.h"
#include "OnvifDateTime.h"
#include "OnvifHttp.h"

#include <QDateTime>
#include <QHostAddress>
#include <QTimeZone>
#include <QUrl>
#include <QXmlStreamWriter>

namespace {

// Fault codes are qualified names whose prefix the camera chooses, so only the part after the last
// colon is compared: "ter:NotAuthorized" becomes "NotAuthorized". A name without a colon is just
// trimmed.
QString localPart(const QString &qname)
{
    const qsizetype colon = qname.lastIndexOf(QLatin1Char(':'));
    return (colon < 0 ? qname : qname.mid(colon + 1)).trimmed();
}

// A cancelled request is told as a time-out, and outcomes without a case of their own as a bad
// reply.
int codeOf(OnvifHttp::Outcome o)
{
    switch (o) {
    case OnvifHttp::Ok:
        return ONVIF_OK;
    case OnvifHttp::Refused:
        return ONVIF_E_OFFLINE;
    case OnvifHttp::TimedOut:
    case OnvifHttp::Cancelled:
        return ONVIF_E_TIMEOUT;
    default:
        return ONVIF_E_BADREPLY;
    }
}

} // namespace

// Sends nothing. The account is kept in two places because a request can carry it in two ways: as
// a token in the SOAP header and as an HTTP digest answer.
OnvifSession::OnvifSession(const QString &host, int port, const QString &user, const QString &password)
    : m_host(host), m_port(port)
{
    m_credentials.user = user;
    m_credentials.password = password;
    m_digest.setAccount(user, password);
}

// Tells whether an address has the wanted scheme and names the camera's host. Requests carry the
// account, so this check decides where it may go. An empty or malformed address fails, and the
// port is not compared, since services may sit on other ports.
bool OnvifSession::onHost(const QString &address, const QString &host, const char *scheme)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) != 0)
        return false;
    const QHostAddress a(url.host()), b(host);
    // Compared as addresses when both sides are numeric, so that two spellings of one IPv6 address
    // match. A name against a number falls to the text comparison and fails: no name is looked up.
    if (!a.isNull() && !b.isNull())
        return a.isEqual(b);
    return url.host().compare(host, Qt::CaseInsensitive) == 0;
}

// Gives the address found by readServices, or the device service on the login port when there is
// none. This lets the first requests go out before the services are known.
QString OnvifSession::serviceAddress(Service s) const
{
    if (!m_services[s].isEmpty())
        return m_services[s];
    // An IPv6 host needs brackets in a URL, or its colons would be taken for the port separator.
    const QString host = m_host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(m_host) : m_host;
    return QStringLiteral("http://%1:%2/onvif/device_service").arg(host).arg(m_port);
}

// Translates a SOAP fault into the library's code. The general code stands outermost and the
// telling ones are nested in Subcode elements, so the whole chain is gathered and the first name
// known here decides. For example, Sender is passed over and the NotAuthorized below it gives
// ONVIF_E_PASSWORD. A chain with no known name is a bad reply.
int OnvifSession::faultCode(const OnvifXmlNode &fault)
{
    QStringList codes;
    for (const OnvifXmlNode *c = fault.child(QStringLiteral("Code")); c; c = c->child(QStringLiteral("Subcode")))
        codes << localPart(c->textAt({QStringLiteral("Value")}));
    for (const QString &c : codes) {
        if (c == QLatin1String("NotAuthorized") || c == QLatin1String("FailedAuthentication") ||
            c == QLatin1String("InvalidSecurityToken") || c == QLatin1String("FailedCheck") ||
            c == QLatin1String("SenderNotAuthorized"))
            return ONVIF_E_PASSWORD;
        if (c == QLatin1String("ActionNotSupported") || c == QLatin1String("ActionNotSupportedFault") ||
            c == QLatin1String("NoPTZProfile") || c == QLatin1String("NotSupported"))
            return ONVIF_E_NOTSUPPORT;
        if (c == QLatin1String("InvalidArgVal") || c == QLatin1String("InvalidArgs") ||
            c == QLatin1String("InvalidArg") || c == QLatin1String("NoToken") || c == QLatin1String("NoEntity") ||
            c == QLatin1String("NoProfile"))
            return ONVIF_E_PARAM;
    }
    return ONVIF_E_BADREPLY;
}

// Sends to the address serviceAddress gives for the service, with no extra header blocks.
int OnvifSession::call(Service s, const char *ns, const QString &action, const OnvifSoapRequest::BodyWriter &body,
                       OnvifXmlNode *answer, bool authenticate)
{
    return callAt(serviceAddress(s), ns, action, body, answer, authenticate);
}

int OnvifSession::callAt(const QString &address, const char *ns, const QString &action,
                         const OnvifSoapRequest::BodyWriter &body, OnvifXmlNode *answer, bool authenticate,
                         const OnvifSoapRequest::BodyWriter &headers)
{
    const int rc = exchange(address, ns, action, body, answer, authenticate, headers);
    // This return also ends the recursion: readClock below comes back through callAt without
    // authentication, so it cannot start another clock reading.
    if (rc != ONVIF_E_PASSWORD || !authenticate)
        return rc;
    // The camera's clock may have moved since the offset was taken (set by
    // someone, or a reboot): a refused token is tried once more with the new offset.
    const qint64 before = m_credentials.clockOffset;
    // With less than a minute of change the clock does not explain the refusal, and the first code
    // stands. If the offset went from 0 to -3600, the difference is 3600 and the request is sent
    // again. The new offset is kept in either case.
    if (readClock() != ONVIF_OK || qAbs(m_credentials.clockOffset - before) < 60)
        return rc;
    return exchange(address, ns, action, body, answer, authenticate, headers);
}

// Does one request and answer. The checks run from the outside in: transport, HTTP status, XML,
// envelope, fault, body. The answer is written only when they have passed, so on failure the
// caller's node is unchanged.
int OnvifSession::exchange(const QString &address, const char *ns, const QString &action,
                           const OnvifSoapRequest::BodyWriter &body, OnvifXmlNode *answer, bool authenticate,
                           const OnvifSoapRequest::BodyWriter &headers)
{
    // Checked at each send and not just when an address is stored, because subscription addresses
    // also arrive here through callAt.
    if (!onHost(address, m_host))
        return ONVIF_E_BADREPLY;
    const QUrl url(address);
    // A fresh envelope per send: a token's nonce is never sent twice.
    const auto request = [&] {
        // Without authentication the envelope gets no credentials, which readClock relies on: it
        // has to work before the offset for the token is known.
        return OnvifSoapRequest::envelope(QLatin1String(ns), action, body, authenticate ? &m_credentials : nullptr,
                                          address, headers);
    };
    // The path stays percent-encoded and takes the query with it. The digest is computed over this
    // same text, so it has to equal what stands in the request line.
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    // The port comes from the service address, with 80 when it names none, while the connection
    // goes to m_host.
    const int port = url.port(80);
    // A camera that wants HTTP digest says so with a 401 and its challenge;
    // once known, the challenge answers every later request at once.
    const QByteArray uri = path.toUtf8();
    OnvifHttp::Reply reply =
        OnvifHttp::post(m_host, port, path, request(), m_timeoutMs, &cancel, m_digest.authorization("POST", uri));
    // Sent a second time only when the challenge in the 401 could be taken up. There is no loop:
    // if the second answer is a 401 too, the account is wrong and the test further down returns
    // ONVIF_E_PASSWORD.
    if (reply.outcome == OnvifHttp::Ok && reply.status == 401 && m_digest.challenge(reply.authenticate))
        reply =
            OnvifHttp::post(m_host, port, path, request(), m_timeoutMs, &cancel, m_digest.authorization("POST", uri));
    if (reply.outcome != OnvifHttp::Ok)
        return codeOf(reply.outcome);
    if (reply.status == 401)
        return ONVIF_E_PASSWORD;
    if (reply.status >= 300 && reply.status < 400)
        return ONVIF_E_BADREPLY; // a redirect is not followed
    OnvifXmlNode root;
    if (!OnvifXmlNode::parse(reply.body, &root))
        return ONVIF_E_BADREPLY;
    const QLatin1String soap(OnvifSoapRequest::SoapNs);
    const OnvifXmlNode *b = root.child(QStringLiteral("Body"));
    // Names are compared together with their namespace, so an HTML page or a SOAP 1.1 envelope
    // ends here as a bad reply.
    if (root.name != QLatin1String("Envelope") || root.ns != soap || !b || b->ns != soap)
        return ONVIF_E_BADREPLY;
    // Looked at before the HTTP status, because SOAP faults normally come with status 400 or 500.
    // Testing the status first would turn a refused account into a plain bad reply.
    if (const OnvifXmlNode *fault = b->child(QStringLiteral("Fault")))
        return faultCode(*fault);
    if (reply.status != 200 || b->children.empty())
        return ONVIF_E_BADREPLY;
    // The first element in the body is the answer. It is copied because root ends with this
    // method.
    if (answer)
        *answer = b->children.front();
    return ONVIF_OK;
}

// Reads the camera's time without the account. The token in other requests carries a time that the
// camera compares with its own clock, so asking for the time with a token could fail for the very
// reason this call is to cure.
int OnvifSession::readClock(qint64 *cameraUtc)
{
    OnvifXmlNode a;
    const int rc = call(Device, OnvifSoapRequest::DeviceNs, QStringLiteral("GetSystemDateAndTime"), {}, &a, false);
    if (rc != ONVIF_OK)
        return rc;
    const qint64 camera =
        OnvifDateTime::read(a.path({QStringLiteral("SystemDateAndTime"), QStringLiteral("UTCDateTime")}));
    if (camera < 0)
        return ONVIF_E_BADREPLY;
    // Positive when the camera is ahead: camera 1000 and this machine 940 give 60. A time that
    // could not be read has returned above and left the old offset in place.
    m_credentials.clockOffset = camera - QDateTime::currentSecsSinceEpoch();
    if (cameraUtc)
        *cameraUtc = camera;
    return ONVIF_OK;
}

// Goes out with the account, so the code also tells whether the camera accepts it; out may be null
// when nothing else is wanted.
int OnvifSession::deviceInformation(DeviceInformation *out)
{
    OnvifXmlNode a;
    const int rc = call(Device, OnvifSoapRequest::DeviceNs, QStringLiteral("GetDeviceInformation"), {}, &a);
    if (rc != ONVIF_OK)
        return rc;
    if (out) {
        out->manufacturer = a.textAt({QStringLiteral("Manufacturer")});
        out->model = a.textAt({QStringLiteral("Model")});
        out->firmware = a.textAt({QStringLiteral("FirmwareVersion")});
        out->serial = a.textAt({QStringLiteral("SerialNumber")});
        out->hardwareId = a.textAt({QStringLiteral("HardwareId")});
    }
    return ONVIF_OK;
}

// Finds the service addresses: GetCapabilities first, and GetServices when the camera does not
// support that or does not name Media2. Addresses are gathered in a local array and stored at the
// end, so an early return leaves the known ones as they were and the calls in between keep using
// them.
int OnvifSession::readServices()
{
    OnvifXmlNode a;
    int rc = call(
        Device, OnvifSoapRequest::DeviceNs, QStringLiteral("GetCapabilities"),
        [](QXmlStreamWriter &w) {
            w.writeTextElement(QLatin1String(OnvifSoapRequest::DeviceNs), QStringLiteral("Category"),
                               QStringLiteral("All"));
        },
        &a);
    QString found[ServiceCount];
    // GetServices by namespace; only the services in `wanted` are taken from it.
    const auto services = [&](std::initializer_list<Service> wanted) {
        OnvifXmlNode list;
        const int got = call(
            Device, OnvifSoapRequest::DeviceNs, QStringLiteral("GetServices"),
            [](QXmlStreamWriter &w) {
                w.writeTextElement(QLatin1String(OnvifSoapRequest::DeviceNs), QStringLiteral("IncludeCapability"),
                                   QStringLiteral("false"));
            },
            &list);
        // Indexed by Service, so the order has to follow that enumeration; a swapped pair would
        // store one service's address under another.
        const char *spaces[ServiceCount] = {OnvifSoapRequest::DeviceNs, OnvifSoapRequest::MediaNs,
                                            OnvifSoapRequest::PtzNs, OnvifSoapRequest::EventsNs,
                                            OnvifSoapRequest::Media2Ns};
        if (got == ONVIF_OK)
            for (const OnvifXmlNode *svc : list.all(QStringLiteral("Service")))
                for (const Service i : wanted)
                    if (svc->textAt({QStringLiteral("Namespace")}) == QLatin1String(spaces[i]))
                        found[i] = svc->textAt({QStringLiteral("XAddr")});
        return got;
    };
    if (rc == ONVIF_OK) {
        const OnvifXmlNode *caps = a.child(QStringLiteral("Capabilities"));
        if (!caps)
            return ONVIF_E_BADREPLY;
        // The first four values of Service, in their order, under the names the capabilities use.
        // Media2 has no such place and is handled on its own below.
        const char *names[4] = {"Device", "Media", "PTZ", "Events"};
        for (int i = 0; i < 4; ++i)
            found[i] = caps->textAt({QLatin1String(names[i]), QStringLiteral("XAddr")});
        // These capabilities have no place for Media2: some cameras tell it
        // in their extension, the others only in GetServices, which older
        // cameras may not know (they have no Media2 either).
        found[Media2] = caps->textAt({QStringLiteral("Extension"), QStringLiteral("Media2"), QStringLiteral("XAddr")});
        // The code is ignored on purpose: a camera that fails GetServices has already told its
        // other services and simply goes on without Media2.
        if (found[Media2].isEmpty())
            services({Media2});
        // Text that is not a number counts as 0, and a count outside the range is cut to it.
        m_alarmInputs = qBound(
            0,
            caps->textAt({QStringLiteral("Device"), QStringLiteral("IO"), QStringLiteral("InputConnectors")}).toInt(),
            MaxAlarmInputs);
    } else if (rc == ONVIF_E_NOTSUPPORT) {
        // Nothing is known yet in this case, so all five services are asked for and a failure ends
        // the method.
        if ((rc = services({Device, Media, Ptz, Events, Media2})) != ONVIF_OK)
            return rc;
    } else {
        return rc;
    }
    // A camera that names an address on another host is not followed there.
    for (int i = 0; i < ServiceCount; ++i)
        m_services[i] = onHost(found[i], m_host) ? found[i] : QString();
    return ONVIF_OK;
}

// Gives the hardware address of the first interface that tells one. When none does, the call still
// succeeds and mac is empty, so the caller has to test for that.
int OnvifSession::networkMac(QString *mac)
{
    OnvifXmlNode a;
    const int rc = call(Device, OnvifSoapRequest::DeviceNs, QStringLiteral("GetNetworkInterfaces"), {}, &a);
    if (rc != ONVIF_OK)
        return rc;
    if (mac) {
        mac->clear();
        for (const OnvifXmlNode *nic : a.all(QStringLiteral("NetworkInterfaces"))) {
            const QString m = nic->textAt({QStringLiteral("Info"), QStringLiteral("HwAddress")});
            if (!m.isEmpty()) {
                *mac = m;
                break;
            }
        }
    }
    return ONVIF_OK;
}

// Sets the camera's clock by hand to the given UTC time.
int OnvifSession::setClock(qint64 utcSeconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc());
    const int rc = call(
        Device, OnvifSoapRequest::DeviceNs, QStringLiteral("SetSystemDateAndTime"),
        [&](QXmlStreamWriter &w) {
            const QLatin1String d(OnvifSoapRequest::DeviceNs);
            w.writeTextElement(d, QStringLiteral("DateTimeType"), QStringLiteral("Manual"));
            w.writeTextElement(d, QStringLiteral("DaylightSavings"), QStringLiteral("false"));
            OnvifDateTime::write(w, d, QStringLiteral("UTCDateTime"), t);
        },
        nullptr);
    // The camera's clock has just jumped, so the offset is moved with it. Otherwise the next token
    // would carry the old time and might be refused until callAt had read the clock again.
    if (rc == ONVIF_OK)
        m_credentials.clockOffset = utcSeconds - QDateTime::currentSecsSinceEpoch();
    return rc;
}

// Success means that the camera took the request, not that it is back up.
int OnvifSession::reboot()
{
    return call(Device, OnvifSoapRequest::DeviceNs, QStringLiteral("SystemReboot"), {}, nullptr);
}

// Asks the camera for a synchronization point, which for video is a key frame. The request goes to
// the Media service even when the profiles were read through Media2.
int OnvifSession::synchronizationPoint(const QString &profileToken)
{
    return call(
        Media, OnvifSoapRequest::MediaNs, QStringLiteral("SetSynchronizationPoint"),
        [&](QXmlStreamWriter &w) {
            w.writeTextElement(QLatin1String(OnvifSoapRequest::MediaNs), QStringLiteral("ProfileToken"), profileToken);
        },
        nullptr);
}

int OnvifSession::profiles(QList<Profile> *out)
{
    if (hasMedia2()) {
        const int rc = profilesOf(Media2, out);
        // A refused account, a time-out or an unreachable camera says nothing about Media2 itself,
        // so these go back to the caller and Media2 is kept. Other failures fall through to Media.
        // streamUri asks hasMedia2 as well, so it then changes over together with this method.
        if (rc == ONVIF_OK || rc == ONVIF_E_PASSWORD || rc == ONVIF_E_TIMEOUT || rc == ONVIF_E_OFFLINE)
            return rc;
        // Media2 offered but not working (firmware that lists more than it
        // has): the camera is spoken to as a Media1 camera from now on.
        m_services[Media2].clear();
    }
    return profilesOf(Media, out);
}

// Reads the profiles from either media service into one structure. The two differ in namespace, in
// the names of the configurations and in where these stand; the fields inside are read alike.
int OnvifSession::profilesOf(Service media, QList<Profile> *out)
{
    const bool two = media == Media2;
    OnvifXmlNode a;
    const int rc = call(
        media, two ? OnvifSoapRequest::Media2Ns : OnvifSoapRequest::MediaNs, QStringLiteral("GetProfiles"),
        [&](QXmlStreamWriter &w) {
            // Media2 tells the configurations only when asked for them.
            if (two)
                w.writeTextElement(QLatin1String(OnvifSoapRequest::Media2Ns), QStringLiteral("Type"),
                                   QStringLiteral("All"));
        },
        &a);
    if (rc != ONVIF_OK)
        return rc;
    // Without a list the call just tells whether the service answers. A given list is cleared only
    // after success, so a failed call leaves its old contents.
    if (!out)
        return ONVIF_OK;
    out->clear();
    for (const OnvifXmlNode *p : a.all(QStringLiteral("Profiles"))) {
        // The camera decides how many profiles it sends; the cap keeps the list bounded.
        if (out->size() >= MaxProfiles)
            break;
        Profile f;
        f.token = p->attribute(QStringLiteral("token"));
        // Later requests name a profile by its token, so one without a token could not be used.
        if (f.token.isEmpty())
            continue;
        f.name = p->textAt({QStringLiteral("Name")});
        // Media1 writes the configurations in the profile, Media2 in its Configurations.
        const OnvifXmlNode *set = two ? p->child(QStringLiteral("Configurations")) : p;
        // set is null when a Media2 profile has no Configurations. Each lookup tests it, and the
        // profile is still listed with its token and name.
        const OnvifXmlNode *source =
            set ? set->child(two ? QStringLiteral("VideoSource") : QStringLiteral("VideoSourceConfiguration"))
                : nullptr;
        if (source)
            f.source = source->textAt({QStringLiteral("SourceToken")});
        // An encoder the profile does not tell (Media1's answer for an
        // H.265 stream): the codec is read from the stream itself.
        if (const OnvifXmlNode *e =
                set ? set->child(two ? QStringLiteral("VideoEncoder") : QStringLiteral("VideoEncoderConfiguration"))
                    : nullptr) {
            const QString encoding = e->textAt({QStringLiteral("Encoding")});
            f.h265 = encoding.startsWith(QLatin1String("H265")) || encoding == QLatin1String("HEVC");
            // Numbers come as text from the camera: what cannot be read becomes 0 and the rest is
            // cut to a range. A frame rate of 29.97 becomes 30 below, and a huge one is cut to 240
            // before rounding could overflow.
            f.width = qBound(0, e->textAt({QStringLiteral("Resolution"), QStringLiteral("Width")}).toInt(), 16384);
            f.height = qBound(0, e->textAt({QStringLiteral("Resolution"), QStringLiteral("Height")}).toInt(), 16384);
            // Media2 writes the limit as a float; bounded before it is rounded.
            f.fps = qRound(qBound(
                0.0, e->textAt({QStringLiteral("RateControl"), QStringLiteral("FrameRateLimit")}).toDouble(), 240.0));
            f.bitrate = qBound(0, e->textAt({QStringLiteral("RateControl"), QStringLiteral("BitrateLimit")}).toInt(),
                               1000 * 1000);
        }
        // The token of the PTZ configuration; it is left empty for a profile without one, which
        // marks a view that cannot be moved.
        if (const OnvifXmlNode *z =
                set ? set->child(two ? QStringLiteral("PTZ") : QStringLiteral("PTZConfiguration")) : nullptr)
            f.ptz = z->attribute(QStringLiteral("token"));
        out->append(f);
    }
    return ONVIF_OK;
}

// Asks for the RTSP address of a profile, through Media2 if the camera has it and through Media
// otherwise.
int OnvifSession::streamUri(const QString &profileToken, QString *uri)
{
    OnvifXmlNode a;
    const bool two = hasMedia2();
    const int rc = two ? call(
                             Media2, OnvifSoapRequest::Media2Ns, QStringLiteral("GetStreamUri"),
                             [&](QXmlStreamWriter &w) {
                                 // RTSP: RTP interleaved in the RTSP connection, as Media1's RTSP transport.
                                 const QLatin1String m(OnvifSoapRequest::Media2Ns);
                                 w.writeTextElement(m, QStringLiteral("Protocol"), QStringLiteral("RTSP"));
                                 w.writeTextElement(m, QStringLiteral("ProfileToken"), profileToken);
                             },
                             &a)
                       : call(
                             Media, OnvifSoapRequest::MediaNs, QStringLiteral("GetStreamUri"),
                             [&](QXmlStreamWriter &w) {
                                 // Two namespaces are needed: StreamSetup and ProfileToken belong
                                 // to the Media service, while the elements inside StreamSetup
                                 // come from the shared ONVIF schema.
                                 const QLatin1String m(OnvifSoapRequest::MediaNs), tt(OnvifSoapRequest::SchemaNs);
                                 w.writeStartElement(m, QStringLiteral("StreamSetup"));
                                 w.writeTextElement(tt, QStringLiteral("Stream"), QStringLiteral("RTP-Unicast"));
                                 // Transport has to be closed before StreamSetup, and ProfileToken
                                 // follows as its neighbour, not inside it.
                                 w.writeStartElement(tt, QStringLiteral("Transport"));
                                 w.writeTextElement(tt, QStringLiteral("Protocol"), QStringLiteral("RTSP"));
                                 w.writeEndElement();
                                 w.writeEndElement();
                                 w.writeTextElement(m, QStringLiteral("ProfileToken"), profileToken);
                             },
                             &a);
    if (rc != ONVIF_OK)
        return rc;
    // Media2 puts Uri directly in the answer, Media wraps it in MediaUri. An empty result fails
    // the host test below.
    const QString u =
        two ? a.textAt({QStringLiteral("Uri")}) : a.textAt({QStringLiteral("MediaUri"), QStringLiteral("Uri")});
    // The stream must come from the camera itself.
    if (!onHost(u, m_host, "rtsp"))
        return ONVIF_E_BADREPLY;
    if (uri)
        *uri = u;
    return ONVIF_OK;
}

namespace {

// Written first in the PTZ requests below, because the schema fixes the order of elements and
// ProfileToken leads.
void writeProfile(QXmlStreamWriter &w, const QString &profile)
{
    w.writeTextElement(QLatin1String(OnvifSoapRequest::PtzNs), QStringLiteral("ProfileToken"), profile);
}

} // namespace

// Starts a move with speeds from -1 to 1 and cuts values beyond that. No Timeout element is sent,
// so the caller should end the move with stopMove.
int OnvifSession::continuousMove(const QString &profile, double pan, double tilt, double zoom)
{
    return call(
        Ptz, OnvifSoapRequest::PtzNs, QStringLiteral("ContinuousMove"),
        [&](QXmlStreamWriter &w) {
            const QLatin1String p(OnvifSoapRequest::PtzNs), tt(OnvifSoapRequest::SchemaNs);
            writeProfile(w, profile);
            w.writeStartElement(p, QStringLiteral("Velocity"));
            // An attribute goes to the element written last, so x and y have to follow PanTilt
            // before Zoom is begun. An axis that does not move is sent as 0 and not left out.
            w.writeEmptyElement(tt, QStringLiteral("PanTilt"));
            w.writeAttribute(QStringLiteral("x"), QString::number(qBound(-1.0, pan, 1.0)));
            w.writeAttribute(QStringLiteral("y"), QString::number(qBound(-1.0, tilt, 1.0)));
            w.writeEmptyElement(tt, QStringLiteral("Zoom"));
            w.writeAttribute(QStringLiteral("x"), QString::number(qBound(-1.0, zoom, 1.0)));
            w.writeEndElement();
        },
        nullptr);
}

// Names both pan/tilt and zoom, so one call ends a move whichever of them was running.
int OnvifSession::stopMove(const QString &profile)
{
    return call(
        Ptz, OnvifSoapRequest::PtzNs, QStringLiteral("Stop"),
        [&](QXmlStreamWriter &w) {
            writeProfile(w, profile);
            w.writeTextElement(QLatin1String(OnvifSoapRequest::PtzNs), QStringLiteral("PanTilt"),
                               QStringLiteral("true"));
            w.writeTextElement(QLatin1String(OnvifSoapRequest::PtzNs), QStringLiteral("Zoom"), QStringLiteral("true"));
        },
        nullptr);
}

// Lists the camera's presets as pairs of token and name. OnvifPtzCommand searches the names for
// its number and then acts by the token.
int OnvifSession::presets(const QString &profile, QList<Preset> *out)
{
    OnvifXmlNode a;
    const int rc = call(
        Ptz, OnvifSoapRequest::PtzNs, QStringLiteral("GetPresets"),
        [&](QXmlStreamWriter &w) { writeProfile(w, profile); }, &a);
    // On failure the list is not touched.
    if (rc != ONVIF_OK || !out)
        return rc;
    out->clear();
    for (const OnvifXmlNode *p : a.all(QStringLiteral("Preset"))) {
        // Presets beyond the cap are dropped, so a search by name does not find them.
        if (out->size() >= MaxPresets)
            break;
        out->append({p->attribute(QStringLiteral("token")), p->textAt({QStringLiteral("Name")})});
    }
    return ONVIF_OK;
}

int OnvifSession::setPreset(const QString &profile, const QString &name, const QString &token, QString *made)
{
    OnvifXmlNode a;
    const int rc = call(
        Ptz, OnvifSoapRequest::PtzNs, QStringLiteral("SetPreset"),
        [&](QXmlStreamWriter &w) {
            writeProfile(w, profile);
            w.writeTextElement(QLatin1String(OnvifSoapRequest::PtzNs), QStringLiteral("PresetName"), name);
            // With a token the camera overwrites that preset; without the element it makes a new
            // one and chooses the token itself.
            if (!token.isEmpty())
                w.writeTextElement(QLatin1String(OnvifSoapRequest::PtzNs), QStringLiteral("PresetToken"), token);
        },
        &a);
    // The token from the answer is what a later goto or remove needs, as the name alone does not
    // address a preset.
    if (rc == ONVIF_OK && made)
        *made = a.textAt({QStringLiteral("PresetToken")});
    return rc;
}

// GotoPreset and RemovePreset have the same body, a profile and a preset token, so they differ
// here only in the action's name.
int OnvifSession::presetCall(const char *action, const QString &profile, const QString &token)
{
    return call(
        Ptz, OnvifSoapRequest::PtzNs, QLatin1String(action),
        [&](QXmlStreamWriter &w) {
            writeProfile(w, profile);
            w.writeTextElement(QLatin1String(OnvifSoapRequest::PtzNs), QStringLiteral("PresetToken"), token);
        },
        nullptr);
}

int OnvifSession::gotoPreset(const QString &profile, const QString &token)
{
    return presetCall("GotoPreset", profile, token);
}

int OnvifSession::removePreset(const QString &profile, const QString &token)
{
    return presetCall("RemovePreset", profile, token);
}

namespace {

const char *WsntNs = "http://docs.oasis-open.org/wsn/b-2";

// An XML Schema duration in seconds: 60 becomes "PT60S".
QString seconds(int s)
{
    return QStringLiteral("PT%1S").arg(s);
}

// The life a subscription answer grants: its termination time minus its
// current time, both in the camera's clock (0 when the answer tells neither).
int grantedLife(const OnvifXmlNode &answer)
{
    // Both times come from the camera, so a wrong clock there does not matter: 10:00:00 until
    // 10:01:00 is 60 seconds, whatever the time is here.
    const QDateTime current = OnvifDateTime::readXs(answer.textAt({QStringLiteral("CurrentTime")}));
    const QDateTime until = OnvifDateTime::readXs(answer.textAt({QStringLiteral("TerminationTime")}));
    if (!current.isValid() || !until.isValid())
        return 0;
    // An end before the start gives 0, which callers treat like an answer that tells nothing. The
    // cap of a day, 86400, also keeps the value within an int.
    return int(qBound(qint64(0), current.secsTo(until), qint64(24 * 3600)));
}

} // namespace

// Opens an event subscription that the camera keeps and pullMessages empties. Gives back the
// address to pull from, the reference parameters to send along and the life granted.
int OnvifSession::createPullPoint(int secs, Subscription *out)
{
    OnvifXmlNode a;
    const int rc = call(
        Events, OnvifSoapRequest::EventsNs, QStringLiteral("CreatePullPointSubscription"),
        [&](QXmlStreamWriter &w) {
            w.writeTextElement(QLatin1String(OnvifSoapRequest::EventsNs), QStringLiteral("InitialTerminationTime"),
                               seconds(secs));
        },
        &a);
    if (rc != ONVIF_OK)
        return rc;
    const OnvifXmlNode *ref = a.child(QStringLiteral("SubscriptionReference"));
    // With no reference the address is empty and the host test fails, so ref is not null where it
    // is used further down.
    const QString at = ref ? ref->textAt({QStringLiteral("Address")}) : QString();
    // A subscription elsewhere than on the camera is not followed.
    if (!onHost(at, m_host))
        return ONVIF_E_BADREPLY;
    if (!out)
        return ONVIF_OK;
    out->address = at;
    // Cleared first so that a Subscription used again does not carry parameters of its former
    // endpoint. The number taken over is capped, because they are sent back with each later call
    // on the subscription.
    out->parameters.clear();
    if (const OnvifXmlNode *params = ref->child(QStringLiteral("ReferenceParameters")))
        for (const auto &p : params->children)
            if (int(out->parameters.size()) < MaxReferenceParameters)
                out->parameters.push_back(p);
    const int granted = grantedLife(a);
    // The camera may grant another time than was asked: 600 granted for 60 asked is stored as 600.
    // If it tells none, the time asked for is assumed.
    out->lifeSeconds = granted > 0 ? granted : secs;
    return ONVIF_OK;
}

// Sends a request to a subscription's own address instead of a service's. It passes through
// callAt, so the host test, the account and the retry after a clock change apply here too. action
// names the element in the body, actionUri the operation in the addressing header.
int OnvifSession::subscriptionCall(const Subscription &sub, const char *ns, const QString &action,
                                   const char *actionUri, const OnvifSoapRequest::BodyWriter &body,
                                   OnvifXmlNode *answer)
{
    // WS-Addressing: the action, and each reference parameter of the
    // subscription's endpoint reference as a header block of its own, marked as one.
    return callAt(sub.address, ns, action, body, answer, true, [&](QXmlStreamWriter &w) {
        const QLatin1String wsa(OnvifSoapRequest::AddressingNs);
        w.writeTextElement(wsa, QStringLiteral("Action"), QLatin1String(actionUri));
        const QXmlStreamAttribute marked(wsa, QStringLiteral("IsReferenceParameter"), QStringLiteral("true"));
        for (const OnvifXmlNode &p : sub.parameters)
            p.write(w, &marked);
    });
}

// Waits up to timeoutSeconds for events and keeps those about motion and digital inputs. An empty
// list with ONVIF_OK means that nothing of interest came in that time.
int OnvifSession::pullMessages(const Subscription &sub, int timeoutSeconds, QList<Alarm> *alarms)
{
    OnvifXmlNode a;
    // The time-out belongs to the session, so it is put back right after the call and before the
    // code is looked at. With 5000 ms and a pull of 10 seconds, the request may take 15000.
    const int keep = m_timeoutMs;
    // The pull waits on the camera: give the request that much more time.
    m_timeoutMs = keep + timeoutSeconds * 1000;
    const int rc = subscriptionCall(
        sub, OnvifSoapRequest::EventsNs, QStringLiteral("PullMessages"),
        "http://www.onvif.org/ver10/events/wsdl/PullPointSubscription/PullMessagesRequest",
        [&](QXmlStreamWriter &w) {
            w.writeTextElement(QLatin1String(OnvifSoapRequest::EventsNs), QStringLiteral("Timeout"),
                               seconds(timeoutSeconds));
            w.writeTextElement(QLatin1String(OnvifSoapRequest::EventsNs), QStringLiteral("MessageLimit"),
                               QString::number(MaxMessages));
        },
        &a);
    m_timeoutMs = keep;
    if (rc != ONVIF_OK || !alarms)
        return rc;
    alarms->clear();
    for (const OnvifXmlNode *n : a.all(QStringLiteral("NotificationMessage"))) {
        // The limit was sent in the request, but it is held here as well in case the camera sends
        // more.
        if (alarms->size() >= MaxMessages)
            break;
        // Topics are matched by a part of their text, since prefixes and the levels around these
        // names differ between cameras. Topics with none of the three names are skipped.
        const QString topic = n->textAt({QStringLiteral("Topic")});
        Alarm al;
        if (topic.contains(QLatin1String("MotionAlarm")) || topic.contains(QLatin1String("MotionDetector")))
            al.motion = true;
        else if (!topic.contains(QLatin1String("DigitalInput")))
            continue;
        // Two levels of the same name: the notification's Message wraps the ONVIF Message that
        // holds the source and the data.
        const OnvifXmlNode *m = n->path({QStringLiteral("Message"), QStringLiteral("Message")});
        if (!m)
            continue;
        // Initialized marks the state sent when a subscription begins, as opposed to a change that
        // has just happened.
        al.initial = m->attribute(QStringLiteral("PropertyOperation")) == QLatin1String("Initialized");
        // Takes the first source value that is not empty, cut to 64 characters; later items do not
        // replace it.
        if (const OnvifXmlNode *src = m->child(QStringLiteral("Source")))
            for (const OnvifXmlNode *item : src->all(QStringLiteral("SimpleItem")))
                if (al.source.isEmpty())
                    al.source = item->attribute(QStringLiteral("Value")).left(64);
        // Only the first data item counts. Both spellings of a true XML boolean, "true" and "1",
        // make the alarm active, and other values make it inactive.
        if (const OnvifXmlNode *data = m->child(QStringLiteral("Data")))
            for (const OnvifXmlNode *item : data->all(QStringLiteral("SimpleItem"))) {
                const QString v = item->attribute(QStringLiteral("Value"));
                al.active = v == QLatin1String("true") || v == QLatin1String("1");
                break;
            }
        alarms->append(al);
    }
    return ONVIF_OK;
}

// Prolongs the subscription and notes its new life. On failure lifeSeconds keeps its old value.
// Renew and Unsubscribe belong to the WS-Notification namespace and not to the ONVIF events one.
int OnvifSession::renew(Subscription *sub, int secs)
{
    OnvifXmlNode a;
    const int rc = subscriptionCall(
        *sub, WsntNs, QStringLiteral("Renew"), "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/RenewRequest",
        [&](QXmlStreamWriter &w) {
            w.writeTextElement(QLatin1String(WsntNs), QStringLiteral("TerminationTime"), seconds(secs));
        },
        &a);
    if (rc == ONVIF_OK) {
        const int granted = grantedLife(a);
        sub->lifeSeconds = granted > 0 ? granted : secs;
    }
    return rc;
}

// Ends the subscription at the camera. sub itself is not changed, so the caller has to drop it.
int OnvifSession::unsubscribe(const Subscription &sub)
{
    return subscriptionCall(sub, WsntNs, QStringLiteral("Unsubscribe"),
                            "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest", {}, nullptr);
}
