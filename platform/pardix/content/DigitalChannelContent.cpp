/*
 * Answers a recorder's reads about its digital channels, remote abilities and network search, and
 * carries out an address change sent through it. Each read builds its record from zeroed bytes out
 * of the device passed in and, for channels and searches, the devices in the fleet, so no copy is
 * kept here. The write looks up its target by the MAC text that the search lists hand out and
 * changes that device in the fleet, which is the state that reads and writes share.
 */
#include "DigitalChannelContent.h"

#include "DevSimFleet.h"
#include "FixedText.h"
#include "Pardix.h"

#include <QHostAddress>

namespace pardix {

namespace {

constexpr int DigitalRecord = PARDIX_CMD_MODULE_FIRST + 63;
constexpr int RemoteInfoRecord = PARDIX_CMD_MODULE_FIRST + 64;
constexpr int LegacySearch = PARDIX_CMD_MODULE_FIRST + 65;
// The extended search: this base plus 0x10000 times the protocol's low byte.
constexpr int ExtendedSearch = PARDIX_CMD_MODULE_FIRST + 165;
constexpr int AddressChange = PARDIX_CMD_NOTED_FIRST + 66;

// The sizes and offsets depend on each other: the seven ints at 12 end at 40, 64 per-channel ints
// end at 296, where the items begin, and 64 items of 19356 bytes end at 1239080. The 256 bytes
// after that stay zero.
constexpr size_t DigitalSize = 1239336;
constexpr size_t ItemBase = 296;
constexpr size_t ItemSize = 19356;
constexpr size_t SlotBase = 20;
constexpr size_t SlotSize = 604;
constexpr int Channels = 64;
constexpr size_t RemoteInfoSize = 216;
constexpr size_t NetCommonSize = 144;
constexpr int LegacyEntries = 500;
constexpr size_t ElementSize = 560;
constexpr int Elements = 256;
constexpr size_t ListSize = 4 + Elements * ElementSize;
constexpr size_t IpSetSize = 220;
// The device block inside the change request has the layout that putNetCommon writes, so offsets
// 64, 68, 72 and 109 must stay the same in both. It covers bytes 8 to 151 of the 220.
constexpr size_t IpSetDevice = 8;

// The protocol bytes of the extended search.
constexpr int SearchAll = 0x00;
constexpr int SearchNetIp = 0x81;
constexpr int SearchOnvif = 0xFE;
constexpr int SearchMac = 0xFF;

// An IPv4 text into 4 bytes, first octet first; false for anything else.
bool putAddress(uint8_t *p, size_t size, size_t offset, const QString &text)
{
    // On failure the destination is left untouched. The callers ignore the result, so a bad or
    // empty address stays as the zeros the record was created with.
    QHostAddress a;
    if (!a.setAddress(text) || a.protocol() != QAbstractSocket::IPv4Protocol || offset + 4 > size)
        return false;
    const quint32 v = a.toIPv4Address();
    for (int i = 0; i < 4; ++i)
        p[offset + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    return true;
}

QString getAddress(const uint8_t *p, size_t size, size_t offset)
{
    if (offset + 4 > size)
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(p[offset]).arg(p[offset + 1]).arg(p[offset + 2]).arg(p[offset + 3]);
}

// The devices the recorder finds on its network: the fleet's cameras and
// recorders on loopback, itself and decoders aside, of the protocol asked.
QList<devsim::Device> neighbours(const devsim::Device &self, int protocol)
{
    QList<devsim::Device> out;
    for (const devsim::Device &d : devsim::Fleet::instance().devices()) {
        if (d.id == self.id || d.kind == devsim::KindDecoder || !d.address.startsWith(QLatin1String("127.")))
            continue;
        // Vendor 1 answers the ONVIF search and vendor 0 both the NetIp and the MAC search, while
        // SearchAll takes either. A protocol byte outside these four finds nothing.
        const bool onvif = d.vendor == 1;
        if (protocol == SearchAll || (protocol == SearchOnvif && onvif) ||
            ((protocol == SearchNetIp || protocol == SearchMac) && d.vendor == 0))
            out.append(d);
    }
    return out;
}

// Only cameras of vendor 0 can be bound to channels, because the NetIp search filters out the
// others. Their order is the fleet's, and it decides which channel shows which camera.
QList<devsim::Device> cameras(const devsim::Device &self)
{
    QList<devsim::Device> out;
    for (const devsim::Device &d : neighbours(self, SearchNetIp))
        if (d.kind == devsim::KindIpc)
            out.append(d);
    return out;
}

// Fills one 144-byte entry starting at e; the MAC text at 109 with its 35 bytes reaches exactly to
// the end. That text is what writeAddress later uses to find the device.
void putNetCommon(uint8_t *p, size_t size, size_t e, const devsim::Device &d, int protocolKind)
{
    RecordField::setText(p, size, e, 64, d.name);
    putAddress(p, size, e + 64, d.address);
    putAddress(p, size, e + 68, d.mask);
    putAddress(p, size, e + 72, d.gateway);
    RecordField::setInt32(p, size, e + 76, 80);
    RecordField::setInt32(p, size, e + 80, d.port);
    RecordField::setInt32(p, size, e + 84, 8443);
    RecordField::setInt32(p, size, e + 88, 34562);
    RecordField::setInt32(p, size, e + 92, 10);
    RecordField::setInt32(p, size, e + 96, protocolKind);
    RecordField::setText(p, size, e + 109, 35, d.mac);
}

QByteArray digitalChannels(const devsim::Device &d)
{
    QByteArray r(int(DigitalSize), '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    // The bound keeps the loop inside the 64 items, and the count written to the record is the
    // bounded one, so the two agree.
    const int count = qBound(0, d.digital, Channels);
    RecordField::setUInt8(p, DigitalSize, 3, 1); // decode priority offered
    RecordField::setInt32(p, DigitalSize, 4, count);
    RecordField::setInt32(p, DigitalSize, 8, d.analog);
    for (int i = 0; i < 7; ++i)
        RecordField::setInt32(p, DigitalSize, 12 + 4 * size_t(i), 10 * (i + 1));
    const QList<devsim::Device> bound = cameras(d);
    for (int k = 0; k < count; ++k) {
        RecordField::setInt32(p, DigitalSize, 40 + 4 * size_t(k), 30);
        // Channel 1, counted from 0, has its item at 296 + 19356 = 19652 and its first slot 20
        // bytes further, at 19672.
        const size_t item = ItemBase + size_t(k) * ItemSize;
        RecordField::setUInt8(p, DigitalSize, item, 1);
        RecordField::setInt32(p, DigitalSize, item + 8, 10);
        // Without cameras the item keeps only its first byte and the value at 8; the int at 12 and
        // the slot stay zero. Leaving here also avoids a modulo by zero below.
        if (bound.isEmpty())
            continue;
        // Channel k shows camera k of the fleet, the list over again when
        // the recorder has more channels than there are cameras.
        const devsim::Device &c = bound[k % bound.size()];
        RecordField::setInt32(p, DigitalSize, item + 12, 1);
        const size_t s = item + SlotBase;
        RecordField::setUInt8(p, DigitalSize, s, 1);
        RecordField::setText(p, DigitalSize, s + 1, 64, QStringLiteral("admin"));
        RecordField::setText(p, DigitalSize, s + 129, 64, c.address);
        RecordField::setInt32(p, DigitalSize, s + 264, c.port);
        RecordField::setText(p, DigitalSize, s + 276, 64, QStringLiteral("chConfig1"));
    }
    return r;
}

QByteArray remoteInfo(const devsim::Device &d)
{
    QByteArray r(int(RemoteInfoSize), '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    // The model text carries the firmware's release, which decides the
    // protocols offered.
    RecordField::setText(p, RemoteInfoSize, 0, 64, d.firmware);
    for (size_t b = 64; b <= 68; ++b)
        RecordField::setUInt8(p, RemoteInfoSize, b, 1);
    putAddress(p, RemoteInfoSize, 136, d.address);
    putAddress(p, RemoteInfoSize, 140, d.mask);
    putAddress(p, RemoteInfoSize, 144, d.gateway);
    return r;
}

// This form has no count field: entries past the last device found simply stay zero. The record
// always has room for 500 entries, 72000 bytes, however few devices there are.
QByteArray legacyList(const devsim::Device &d)
{
    QByteArray r(int(NetCommonSize) * LegacyEntries, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const QList<devsim::Device> found = neighbours(d, SearchNetIp);
    for (int i = 0; i < found.size() && i < LegacyEntries; ++i)
        putNetCommon(p, size_t(r.size()), size_t(i) * NetCommonSize, found[i], 0);
    return r;
}

QByteArray extendedList(const devsim::Device &d, int protocol)
{
    QByteArray r(int(ListSize), '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const QList<devsim::Device> found = neighbours(d, protocol);
    // The count written first is capped at 256 along with the loop, so a reader can rely on it to
    // walk the elements.
    const int n = qMin(int(found.size()), Elements);
    RecordField::setInt32(p, ListSize, 0, n);
    for (int i = 0; i < n; ++i) {
        const devsim::Device &x = found[i];
        // Elements follow the 4-byte count, so element 1 starts at 564. Name and addresses sit as
        // in putNetCommon, but ports, MAC and serial have offsets of their own, so the two writers
        // cannot be merged.
        const size_t e = 4 + size_t(i) * ElementSize;
        RecordField::setText(p, ListSize, e, 64, x.name);
        putAddress(p, ListSize, e + 64, x.address);
        putAddress(p, ListSize, e + 68, x.mask);
        putAddress(p, ListSize, e + 72, x.gateway);
        RecordField::setInt32(p, ListSize, e + 236, 80);
        RecordField::setInt32(p, ListSize, e + 240, x.port);
        // An ONVIF device is marked 1 here; the older list passes 0 for every entry, since its
        // search returns vendor 0 only.
        RecordField::setInt32(p, ListSize, e + 256, x.vendor == 1 ? 1 : 0);
        RecordField::setText(p, ListSize, e + 269, 32, x.mac);
        RecordField::setText(p, ListSize, e + 301, 64, x.serial);
    }
    return r;
}

bool readDigital(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    // Declines when a stored record exists or the device is no recorder, so generated content
    // never replaces what was written.
    if (d.kind != devsim::KindNvr || stored)
        return false;
    QByteArray r;
    if (command == DigitalRecord)
        r = digitalChannels(d);
    else if (command == RemoteInfoRecord)
        r = remoteInfo(d);
    else if (command == LegacySearch)
        r = legacyList(d);
    else if ((command & 0xFFFF) == ExtendedSearch)
        r = extendedList(d, (command >> 16) & 0xFF);
    else
        return false;
    // Each command has its own record length, so the check comes after building. An extended
    // search, for example, needs a size of at least 143364 even when nothing is found.
    if (size < r.size())
        return false;
    *record = r;
    return true;
}

// The address change of a found device, sent through the recorder: the
// device named by its MAC text takes the new address, mask and gateway. A
// change off loopback or onto another device's address is refused.
int writeAddress(devsim::Device &d, int command, int, const QByteArray &record)
{
    // Returning 0 here means the command is not handled by this function; the fleet is not
    // touched.
    if (command != AddressChange || d.kind != devsim::KindNvr)
        return 0;
    if (record.size() < int(IpSetSize))
        return PARDIX_E_ILLEGAL_PARAM;
    const auto *p = reinterpret_cast<const uint8_t *>(record.constData());
    const size_t size = size_t(record.size());
    const size_t e = IpSetDevice;
    const QString mac = RecordField::getText(p, size, e + 109, 35);
    const QString address = getAddress(p, size, e + 64);
    devsim::Fleet &fleet = devsim::Fleet::instance();
    const int target = fleet.findByMac(mac);
    devsim::Device found;
    // The recorder cannot readdress itself this way. This lookup must come before the address
    // check below, which needs the target's port.
    if (!target || target == d.id || !fleet.device(target, &found))
        return PARDIX_E_NOTFOUND;
    if (!address.startsWith(QLatin1String("127.")) || address == QLatin1String("127.0.0.0"))
        return PARDIX_E_ILLEGAL_PARAM;
    const int holder = fleet.findByAddress(address, found.port);
    // The target may already hold the requested address, so a change of mask or gateway alone
    // passes. Only another device with the same address and port blocks it.
    if (holder && holder != target)
        return PARDIX_E_ILLEGAL_PARAM;
    // All refusals lie above this point, so a refused request leaves the target as it was.
    fleet.update(target, [&](devsim::Device &x) {
        x.address = address;
        x.mask = getAddress(p, size, e + 68);
        x.gateway = getAddress(p, size, e + 72);
    });
    return 0; // noted as well, as every address change is
}

} // namespace

const ContentFamily kDigitalChannelContent = {readDigital, writeAddress};

} // namespace pardix
