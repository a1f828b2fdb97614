#include "NetworkContent.h"

#include "FixedText.h"
#include "Pardix.h"

#include <QHostAddress>

#include <cstring>

namespace pardix {

namespace {

constexpr int Record = PARDIX_CMD_MODULE_FIRST; // + configuration record number
constexpr int Service = 6000;                   // + network service number
constexpr int NetCommon = Record + 2;
constexpr int NetCommonSize = 3024;
constexpr int WifiSearch = Record + 22;
constexpr int WifiListSize = 4484;
constexpr int MailTest = PARDIX_CMD_NOTED_FIRST + 6;
constexpr int DdnsServices = Service + 1001;
constexpr int DdnsEntries = Service + 2;
constexpr int DdnsEntriesSize = 1680;
constexpr int DdnsApply = 229;
constexpr int DdnsStatus = 266;
constexpr int DdnsStatusSize = 44;
constexpr int Rtsp = Service + 19;
constexpr int RtspOffset = 2608;
constexpr int RtspSize = 412;

void setInt(QByteArray &r, size_t offset, int32_t value)
{
    RecordField::setInt32(r.data(), size_t(r.size()), offset, value);
}

void setText(QByteArray &r, size_t offset, size_t width, const QString &text)
{
    RecordField::setText(r.data(), size_t(r.size()), offset, width, text);
}

// An address as the records keep it: the first number at the lowest offset.
void setAddress(QByteArray &r, size_t offset, const QString &dotted)
{
    const quint32 host = QHostAddress(dotted).toIPv4Address();
    const char bytes[4] = {char(host >> 24), char(host >> 16), char(host >> 8), char(host)};
    r.replace(qsizetype(offset), 4, QByteArray(bytes, 4));
}

bool isCamera(const devsim::Device &d)
{
    return d.kind == devsim::KindIpc;
}

QByteArray netCommon(const devsim::Device &d)
{
    QByteArray r(NetCommonSize, '\0');
    r[0] = 1; // DHCP offered
    r[3] = char(isCamera(d));
    r[5] = char(isCamera(d));
    setAddress(r, 72, d.address);
    setAddress(r, 76, d.mask);
    setAddress(r, 80, d.gateway);
    setInt(r, 84, 80);
    setInt(r, 88, d.port);
    setText(r, 117, 35, d.mac);
    setAddress(r, 320, d.gateway);
    setAddress(r, 324, QStringLiteral("0.0.0.0"));
    setInt(r, 552, 8899);
    r[RtspOffset] = 1;
    setInt(r, RtspOffset + 72, 554);
    return r;
}

QByteArray ddnsServices()
{
    QByteArray r(324, '\0');
    setInt(r, 0, 3);
    setText(r, 4, 64, QStringLiteral("Zarvo DDNS"));
    setText(r, 68, 64, QStringLiteral("NO-IP"));
    setText(r, 132, 64, QStringLiteral("DynDNS"));
    return r;
}

// The access points around the device: a few networks of the test lab.
QByteArray wifiList()
{
    struct Ap
    {
        const char *ssid;
        int signal;
        const char *encryption;
        const char *auth;
    };
    const Ap aps[] = {
        {"lab-office", 5, "AES", "WPA2PSK"}, {"lab-legacy", 2, "WEP", "OPEN"}, {"lab-guest", 3, "NONE", "OPEN"}};
    QByteArray r(WifiListSize, '\0');
    setInt(r, 0, int(std::size(aps)));
    for (size_t i = 0; i < std::size(aps); ++i) {
        const size_t e = 4 + 140 * i;
        setText(r, e, 36, QString::fromLatin1(aps[i].ssid));
        setInt(r, e + 36, aps[i].signal);
        setText(r, e + 44, 32, QStringLiteral("Infra"));
        setText(r, e + 76, 32, QString::fromLatin1(aps[i].encryption));
        setText(r, e + 108, 32, QString::fromLatin1(aps[i].auth));
    }
    return r;
}

// The service records a device starts with, where zeros would not do.
bool serviceDefault(const devsim::Device &d, int command, int size, QByteArray *record)
{
    QByteArray r(size, '\0');
    switch (command) {
    case Service + 3: // e-mail
        setInt(r, 72, 25);
        setText(r, 273, 32, QStringLiteral("none"));
        break;
    case Service + 5: // NTP
        setText(r, 4, 68, QStringLiteral("127.0.0.1"));
        setInt(r, 72, 123);
        setInt(r, 208, 60);
        setInt(r, 212, 13);
        break;
    case Service + 10: // mobile monitor
        setInt(r, 72, 34599);
        break;
    case Service + 11: // UPnP
        setInt(r, 4, 80);
        setInt(r, 8, d.port);
        setInt(r, 12, 34599);
        break;
    case Service + 12: // FTP
        setInt(r, 72, 21);
        setInt(r, 468, 128);
        break;
    case Service + 13: // Wi-Fi
        r[0] = 1;
        r[67] = 1;
        break;
    case Service + 45: // IPv6
        setText(r, 33, 64, QStringLiteral("2001:db8::10"));
        setText(r, 97, 64, QStringLiteral("2001:db8::1"));
        setInt(r, 164, 64);
        break;
    case Service + 6:  // PPPoE
    case Service + 9:  // 3G
    case Service + 26: // VPN
    case DdnsEntries:
        break;
    default:
        return false;
    }
    *record = r;
    return true;
}

bool readNetwork(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (command == WifiSearch) {
        *record = wifiList().left(size);
        return true;
    }
    if (stored)
        return false;
    switch (command) {
    case NetCommon:
        *record = netCommon(d);
        return size >= NetCommonSize;
    case DdnsServices:
        *record = ddnsServices();
        return true;
    case DdnsStatus:
        *record = QByteArray(DdnsStatusSize, '\0');
        return true;
    default:
        return serviceDefault(d, command, size, record);
    }
}

// A domain the Zarvo DDNS server takes: 3 to 16 digits and lower-case
// letters.
bool isZarvoDomain(const QByteArray &domain)
{
    if (domain.size() < 3 || domain.size() > 16)
        return false;
    for (const char c : domain)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

// What the Zarvo DDNS server answers for the first entry's domain (in its
// negative form): taken by someone else, removed, created; the device keeps
// the entries and reports the connection. Entries without such a domain are
// kept as any record (0).
int applyDdns(devsim::Device &d, const QByteArray &entries)
{
    const QByteArray domain = FixedText::bytes(entries.constData() + 66, 64);
    if (entries.size() < DdnsEntriesSize || !isZarvoDomain(domain))
        return 0;
    d.configs.insert({DdnsEntries, -1}, entries);
    if (domain == "taken")
        return -907;
    const bool enabled = entries.at(0) != 0;
    QByteArray status(DdnsStatusSize, '\0');
    setText(status, 0, 32, enabled ? QString::fromLatin1(domain) : QString());
    setInt(status, 32, enabled ? 1 : 0);
    d.configs.insert({DdnsStatus, -1}, status);
    return enabled ? -910 : -601;
}

int writeNetwork(devsim::Device &d, int command, int, const QByteArray &record)
{
    switch (command) {
    case Rtsp: {
        // The RTSP block lives inside the common record; the service record
        // is kept as well.
        QByteArray common = d.configs.value({NetCommon, -1}, netCommon(d));
        common.replace(RtspOffset, RtspSize, record.left(RtspSize));
        d.configs.insert({NetCommon, -1}, common);
        return 0;
    }
    case DdnsApply:
        return applyDdns(d, record.left(DdnsEntriesSize));
    case MailTest:
        // A test without a server to reach fails as the device reports it.
        return FixedText::length(record.constData() + 4, size_t(std::max<qsizetype>(record.size() - 4, 0))) == 0
                   ? PARDIX_E_ILLEGAL_PARAM
                   : 0;
    default:
        return 0;
    }
}

} // namespace

const ContentFamily kNetworkContent = {readNetwork, writeNetwork};

} // namespace pardix
