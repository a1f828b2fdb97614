/*
 * Answers the configuration, JSON, search, maintenance and log calls of the SDK from the state of
 * a simulated fleet. A call with a login first turns it into a device id; most then fill a local
 * device from the fleet, check the arguments against it and build the answer from it. Changes are
 * made on the fleet's own device inside an update callback, so a local device read earlier does
 * not show them until it is read again. Fixed-layout records are zero-filled byte arrays written
 * by offset, and the same offsets serve reading and writing. The calls without a login find their
 * devices by vendor and state, or by the MAC text in the caller's block.
 */
#include "PardixContent.h"
#include "PardixState.h"

#include "DevSimDecoder.h"
#include "FixedText.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using namespace pardix;

namespace {

// The block and entry sizes are size_t because they serve as bounds for the field writers; they
// are cast to int where they meet a caller's signed size, so a negative size is not turned into a
// huge one.
constexpr size_t NetBlock = PARDIX_NET_BLOCK_SIZE;
constexpr size_t SearchEntry = PARDIX_SEARCH_ENTRY_SIZE;
constexpr int StatusSize = 232;
constexpr int SystemFunctionSize = 204;
constexpr int MotionBlockSize = 160;
constexpr int AlarmOutSize = 528;

// Channel -1 stands for the device as a whole. With 4 channels, -1 to 3 pass; a device with no
// channels still accepts 0, because the limit is at least 1.
bool validConfigChannel(const devsim::Device &d, int channel)
{
    return channel == -1 || (channel >= 0 && channel < qMax(1, d.channels()));
}

// Vendor numbers outside this set are left out of the network searches.
bool isMakerVendor(int v)
{
    return v == 0 || v == 8 || v == 9 || v == 10;
}

// Dotted IPv4 text as the four bytes in order; 0 when not an address.
uint32_t ipBytes(const QString &text, uint8_t out[4])
{
    QHostAddress a;
    if (!a.setAddress(text) || a.protocol() != QAbstractSocket::IPv4Protocol) {
        std::memset(out, 0, 4);
        return 0;
    }
    const quint32 v = a.toIPv4Address();
    out[0] = uint8_t(v >> 24);
    out[1] = uint8_t(v >> 16);
    out[2] = uint8_t(v >> 8);
    out[3] = uint8_t(v);
    return v;
}

QString ipText(const uint8_t *b)
{
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

// The network words a device announces and takes back in an address change.
struct NetWords
{
    // Both the network block and the search entry start from these defaults, so the two describe a
    // device alike. In both, word3 stands before word2: 34568 is at 84 and 8443 at 88 of the
    // network block.
    int word1 = 80, word2 = 8443, word3 = 34568, word4 = 10, word5 = 0, word6 = 1, word7 = 0;
    uint8_t flag = 0;
};

// Pardix_SetConfigWithoutLogin() reads this same layout back, so the offsets of name, addresses,
// port and MAC must change in both places. The user name and password it expects at 141 and 205
// stay zero here. An address, mask or gateway that is not IPv4 becomes four zero bytes.
QByteArray networkBlock(const devsim::Device &d)
{
    QByteArray b(int(NetBlock), '\0');
    auto *p = reinterpret_cast<uint8_t *>(b.data());
    const NetWords w;
    RecordField::setText(p, NetBlock, 0, 64, d.hostName);
    ipBytes(d.address, p + 64);
    ipBytes(d.mask, p + 68);
    ipBytes(d.gateway, p + 72);
    RecordField::setInt32(p, NetBlock, 76, w.word1);
    RecordField::setInt32(p, NetBlock, 80, d.port);
    RecordField::setInt32(p, NetBlock, 84, w.word3);
    RecordField::setInt32(p, NetBlock, 88, w.word2);
    RecordField::setInt32(p, NetBlock, 92, w.word4);
    RecordField::setInt32(p, NetBlock, 96, w.word5);
    RecordField::setInt32(p, NetBlock, 100, w.word6);
    RecordField::setText(p, NetBlock, 109, 32, d.mac);
    return b;
}

// The status block: connection count, a word nobody reads, eight disk
// entries (present flag, total MB, free MB), one recording state per
// channel and the version text.
QByteArray statusBlock(const devsim::Device &d)
{
    // The offsets build on each other: eight disks of 12 bytes from 8 end at 104, 64 recording
    // states end at 168, and 64 bytes of version text end at 232. The assertion stops the build if
    // a change of one part breaks that sum.
    constexpr size_t DisksOffset = 8;
    constexpr size_t DiskEntry = 12;
    constexpr int DiskCount = 8;
    constexpr size_t RecordStatesOffset = DisksOffset + DiskCount * DiskEntry;
    constexpr int RecordChannels = 64;
    constexpr size_t VersionOffset = RecordStatesOffset + RecordChannels;
    static_assert(VersionOffset + 64 == size_t(StatusSize), "status block layout");

    QByteArray b(StatusSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(b.data());
    RecordField::setInt32(p, StatusSize, 0, devsim::Fleet::instance().sessions(d.id));
    bool recordable = false;
    // Disks after the eighth have no entry and do not count as recordable either. Disk 2 starts at
    // 8 + 2 * 12 = 32, with its flag at 32, total at 36 and free space at 40.
    for (int i = 0; i < qMin(int(d.disks.size()), DiskCount); ++i) {
        const devsim::Disk &disk = d.disks.at(i);
        const size_t entry = DisksOffset + size_t(i) * DiskEntry;
        RecordField::setUInt8(p, StatusSize, entry, 1);
        RecordField::setInt32(p, StatusSize, entry + 4, disk.totalMB);
        RecordField::setInt32(p, StatusSize, entry + 8, disk.freeMB);
        // One listed disk in state 0 is enough for the whole device to count as recordable.
        recordable = recordable || disk.state == 0;
    }
    // A channel records while the device keeps record files on a working disk.
    if (recordable && d.recordDays > 0)
        for (int c = 0; c < qMin(d.channels(), RecordChannels); ++c)
            RecordField::setUInt8(p, StatusSize, RecordStatesOffset + size_t(c), 1);
    RecordField::setText(p, StatusSize, VersionOffset, 64, d.firmware);
    return b;
}

void searchEntry(const devsim::Device &d, uint8_t *e)
{
    const NetWords w;
    // The entry is cleared first because the callback search reuses one buffer for several
    // devices; otherwise a device without IPv6 would show the texts of the one before it.
    std::memset(e, 0, SearchEntry);
    RecordField::setText(e, SearchEntry, 0, 64, d.hostName);
    ipBytes(d.address, e + 64);
    ipBytes(d.mask, e + 68);
    ipBytes(d.gateway, e + 72);
    // The IPv6 mask, address and gateway texts: a device that has no IPv6
    // address leaves them empty and so does not answer an IPv6 search.
    const QString ipv6 = d.ipv6.isEmpty() && d.address.contains(QLatin1Char(':')) ? d.address : d.ipv6;
    // The three texts fill bytes 76 to 235 without a gap. A mask or gateway without a colon is
    // IPv4 text and is replaced by a fixed IPv6 one, so the entry does not mix the two kinds in
    // these fields.
    if (!ipv6.isEmpty()) {
        RecordField::setText(e, SearchEntry, 76, 32,
                             d.mask.contains(QLatin1Char(':')) ? d.mask : QStringLiteral("ffff:ffff:ffff:ffff::"));
        RecordField::setText(e, SearchEntry, 108, 64, ipv6);
        RecordField::setText(e, SearchEntry, 172, 64,
                             d.gateway.contains(QLatin1Char(':')) ? d.gateway : QStringLiteral("::"));
    }
    RecordField::setInt32(e, SearchEntry, 236, w.word1);
    RecordField::setInt32(e, SearchEntry, 240, d.port);
    RecordField::setInt32(e, SearchEntry, 244, w.word3);
    RecordField::setInt32(e, SearchEntry, 248, w.word2);
    RecordField::setInt32(e, SearchEntry, 252, w.word4);
    RecordField::setInt32(e, SearchEntry, 260, w.word6);
    RecordField::setInt32(e, SearchEntry, 264, w.word7);
    RecordField::setUInt8(e, SearchEntry, 268, w.flag);
    RecordField::setText(e, SearchEntry, 269, 32, d.mac);
    RecordField::setText(e, SearchEntry, 301, 32, d.serial);
}

// The configuration module's ability block: manual alarm output at byte 16,
// motion detection at 34, fisheye at 161, device status at 179, log storage
// control at 196, audio volume at 202.
QByteArray systemFunctionBlock(const devsim::Device &d)
{
    QByteArray b(SystemFunctionSize, '\0');
    b[16] = char(d.alarmOut > 0);
    b[34] = char(d.motionAbility);
    b[161] = char(d.fisheye);
    b[179] = char(d.statusAbility);
    b[196] = char(d.logStorageAbility);
    b[202] = char(d.volumeAbility);
    // Applied last, so a byte set for the device overrides the flag computed above at the same
    // offset. Keys outside 0 to 203 are skipped to keep the write inside the block.
    for (auto it = d.abilityBytes.begin(); it != d.abilityBytes.end(); ++it)
        if (it.key() >= 0 && it.key() < SystemFunctionSize)
            b[it.key()] = char(it.value());
    return b;
}

// A device that was never configured detects motion on its whole picture:
// enable, rule mode, rows, columns, then one mask per row.
QByteArray motionBlock()
{
    // Each row takes one 32-bit mask with a bit per column: (1 << 22) - 1 is 0x3FFFFF, all 22
    // columns set. The 18 masks fill bytes 16 to 87; the rule mode at 4 and the rest of the block
    // stay zero.
    constexpr int rows = 18, cols = 22;
    QByteArray b(MotionBlockSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(b.data());
    RecordField::setInt32(p, MotionBlockSize, 0, 1);
    RecordField::setInt32(p, MotionBlockSize, 8, rows);
    RecordField::setInt32(p, MotionBlockSize, 12, cols);
    for (int r = 0; r < rows; ++r)
        RecordField::setInt32(p, MotionBlockSize, 16 + 4 * size_t(r), (1 << cols) - 1);
    return b;
}

// Used while no record is stored for the asked channel; everything but the two counts is zero.
QByteArray alarmOutBlock(const devsim::Device &d)
{
    QByteArray b(AlarmOutSize, '\0');
    RecordField::setInt32(b.data(), AlarmOutSize, 0, d.alarmOut);
    // The alarm-output page counts the outputs here.
    RecordField::setInt32(b.data(), AlarmOutSize, 12, d.alarmOut);
    return b;
}

// What a configuration-module record reads as before anything was written:
// the same bytes for the same command, channel and size.
QByteArray patternRecord(int command, int channel, int size)
{
    QByteArray b(size, '\0');
    // The seed depends on command and channel but not on size, so a shorter read gives the first
    // bytes of a longer one. Adding 7 turns channel -1 into 6 before the unsigned multiplication.
    uint32_t x = uint32_t(command) * 2654435761u ^ uint32_t(channel + 7) * 40503u;
    // Zero must be avoided: the shifts and XORs below would keep it at zero and the record would
    // be blank.
    x = x ? x : 1;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

// Commands only a decoder answers: its wall (97), its screen layout (98),
// its channel states (102), its split (235) and its state block.
bool isDecoderCommand(int command)
{
    // The last number does not fit a positive int; the cast makes it -2147483237. It is therefore
    // below PARDIX_CMD_MODULE_FIRST, as the other four are, and a range test alone would not give
    // these commands a pattern record.
    return command == 97 || command == 98 || command == 102 || command == 235 || command == int(0x8000019B);
}

// Both ends belong to the range, so the white and black lists at 3120 and 3121 count as plate
// functions too. Reads and writes use this to refuse devices without a plate camera.
bool isPlateFunction(int command)
{
    return command >= PARDIX_CMD_PLATE_FUNCTION_FIRST && command <= PARDIX_CMD_PLATE_FUNCTION_LAST;
}

bool isNoted(int command)
{
    return command >= PARDIX_CMD_NOTED_FIRST && command <= PARDIX_CMD_NOTED_LAST;
}

// The log type a device files an item under: 0 asks for every item.
int logGroup(const QString &type)
{
    // The table is built once, on the first call, and C++ makes that initialisation thread-safe.
    static const QHash<QString, int> groups = [] {
        QHash<QString, int> g;
        const char *const system[] = {"ShutDown", "TimeChanged", "ModifyTime", "RecoverTime",
                                      "NTP",      "ClearLog",    "Reboot",     "Upgrade",
                                      "Update",   "SetTime",     "NatServer",  "SaveSystemState"};
        for (const char *t : system)
            g.insert(QString::fromLatin1(t), 1);
        g.insert(QStringLiteral("SaveConfig"), 2);
        for (const char *t : {"SetDriverType", "ClearDriver", "DiskOver", "DiskChanged", "StorageDeviceError"})
            g.insert(QString::fromLatin1(t), 3);
        for (const char *t : {"EventStart", "EventStop", "EventLatch"})
            g.insert(QString::fromLatin1(t), 4);
        g.insert(QStringLiteral("Record"), 5);
        for (const char *t : {"AccountRestore", "LogIn", "LogOut", "AddUser", "ModifyUser", "DeleteUser",
                              "ModifyPassword", "AddGroup", "DeleteGroup", "ModifyGroup"})
            g.insert(QString::fromLatin1(t), 6);
        for (const char *t : {"FileAccessError", "FileSearch", "FileAccess"})
            g.insert(QString::fromLatin1(t), 7);
        return g;
    }();
    // Unlisted types fall into group 8. No type gets 0, which leaves 0 free to mean every item in
    // a log query.
    return groups.value(type, 8);
}

// The digital channels are read and written as one record, on no channel.
constexpr int kWholeRecord = -1;

// The digital-channel record the decoder leaves the factory with, kept from
// the first request on; d is read again after.
void keepFirstDigitalChannels(int id, devsim::Device &d)
{
    constexpr int command = devsim::decoder::DigitalChannelsCommand;
    // A stored record, whether seeded here or written by a caller, is never replaced by the
    // factory one.
    if (d.configs.contains({command, kWholeRecord}))
        return;
    QByteArray first = patternRecord(command, kWholeRecord, devsim::decoder::DigitalChannelsSize);
    devsim::decoder::seedDigitalChannels(first, d, devsim::Fleet::instance().devices());
    // The test is repeated on the fleet's own device, because a record may have been stored since
    // d was filled; that one then wins over the seed.
    devsim::Fleet::instance().update(id, [&](devsim::Device &x) {
        if (!x.configs.contains({command, kWholeRecord}))
            x.configs.insert({command, kWholeRecord}, first);
    });
    // Without this second read the caller's d would still lack the record, and the channel states
    // would be derived from an empty one.
    devsim::Fleet::instance().device(id, &d);
}

// Offline and rebooting devices do not answer a search. The list holds copies, so later changes in
// the fleet do not reach a search that is already running.
QList<devsim::Device> answeringDevices()
{
    QList<devsim::Device> out;
    for (const auto &d : devsim::Fleet::instance().devices())
        if (isMakerVendor(d.vendor) && d.faults.online && !d.rebooting)
            out.append(d);
    return out;
}

// Gives the answer for a name that was never written: the volume name has a one-item array, other
// names an empty object, so "X" reads as {"X":{}}.
QByteArray defaultJson(const QString &name)
{
    QJsonValue value;
    if (name == QLatin1String("fVideo.Volume"))
        value = QJsonDocument::fromJson(R"([{"AudioMode":"Single","LeftVolume":50,"RightVolume":50}])").array();
    else
        value = QJsonObject();
    return QJsonDocument(QJsonObject{{name, value}}).toJson(QJsonDocument::Compact);
}

// Writes a JSON text into the caller's reply buffer, NUL included, or fails
// when the buffer has no room for all of it.
int replyJson(const QByteArray &text, char *reply, int size, int *returned)
{
    // The size must exceed the text length to leave room for the NUL: 10 bytes of text need a
    // buffer of 11, and the returned length is then 10. On failure neither the buffer nor the
    // length is touched.
    if (!reply || size <= text.size()) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    std::memcpy(reply, text.constData(), size_t(text.size()));
    reply[text.size()] = '\0';
    if (returned)
        *returned = int(text.size());
    return 1;
}

int jsonGet(int login, const char *name, int channel, char *reply, int size, int *returned)
{
    const int id = deviceFor(login, "getconfig");
    devsim::Device d;
    if (!id || !name || !devsim::Fleet::instance().device(id, &d))
        return 0;
    if (!validConfigChannel(d, channel)) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    // The key joins name and channel, such as "fVideo.Volume@0". Pardix_SetDevConfig_JsonV2()
    // builds it the same way, and the two must stay alike or written values would no longer be
    // found.
    const QString key = QStringLiteral("%1@%2").arg(QString::fromUtf8(name)).arg(channel);
    const QByteArray text = d.json.contains(key) ? d.json.value(key) : defaultJson(QString::fromUtf8(name));
    // Every answer of the device names its member and carries its return
    // code, 100 for success.
    const QJsonDocument parsed = QJsonDocument::fromJson(text);
    // A text of the fleet that is no JSON object is answered as it stands.
    if (!parsed.isObject())
        return replyJson(text, reply, size, returned);
    // The two members are added only where absent, so a stored text can supply its own return
    // code. A never-written "X" is answered as {"Name":"X","Ret":100,"X":{}}.
    QJsonObject answer = parsed.object();
    if (!answer.contains(QLatin1String("Name")))
        answer.insert(QLatin1String("Name"), QString::fromUtf8(name));
    if (!answer.contains(QLatin1String("Ret")))
        answer.insert(QLatin1String("Ret"), 100);
    return replyJson(QJsonDocument(answer).toJson(QJsonDocument::Compact), reply, size, returned);
}

} // namespace

extern "C" {

// Gives 1 on success. When the login leads to no device, the last error is the result; the checks
// after that return their code directly without calling setError(). The returned length is
// optional and is written on success only.
int Pardix_GetDevConfig(int login, int command, int channel, void *buffer, int size, int *returned, int timeoutMs)
{
    noteCall(login, "getconfig", command, timeoutMs);
    const int id = deviceFor(login, "getconfig");
    devsim::Device d;
    if (!id || !devsim::Fleet::instance().device(id, &d))
        return Pardix_GetLastError();
    if (!buffer || size <= 0 || !validConfigChannel(d, channel))
        return PARDIX_E_ILLEGAL_PARAM;
    if (isDecoderCommand(command) && d.kind != devsim::KindDecoder)
        return PARDIX_E_SDK_NOTSUPPORT;
    if (isPlateFunction(command) && !d.plateCamera)
        return PARDIX_E_SDK_NOTSUPPORT;
    if (d.kind == devsim::KindDecoder && command == devsim::decoder::DigitalChannelsCommand)
        if (const int forced = devsim::Fleet::instance().forcedError(id, QStringLiteral("getdigital")))
            return forced;
    // Channel states are derived from the digital channels, so that record must exist, and be in
    // d, before either command is answered.
    if (d.kind == devsim::KindDecoder &&
        (command == devsim::decoder::DigitalChannelsCommand || command == devsim::decoder::ChannelStatesCommand))
        keepFirstDigitalChannels(id, d);
    // States follow the bindings, unless a state record was put in their place.
    if (d.kind == devsim::KindDecoder && command == devsim::decoder::ChannelStatesCommand &&
        !d.configs.contains({command, channel})) {
        // The digital channels are looked up on kWholeRecord whatever channel was asked for,
        // because that is where the record is kept.
        const QByteArray digital = d.configs.value({devsim::decoder::DigitalChannelsCommand, kWholeRecord});
        const QByteArray states = devsim::decoder::channelStates(digital, d, devsim::Fleet::instance().devices());
        if (states.size() > size)
            return PARDIX_E_ILLEGAL_PARAM;
        std::memcpy(buffer, states.constData(), size_t(states.size()));
        if (returned)
            *returned = int(states.size());
        return 1;
    }
    QByteArray record;
    // Time, network and status are built from the device on each call and do not look at its
    // stored records. The next three prefer a record stored under exactly this command and
    // channel: one written on channel -1 is not found for channel 0.
    switch (command) {
    case PARDIX_CMD_TIME: {
        int32_t t[8];
        // The device clock is the host clock plus a stored offset, so it keeps running between
        // calls.
        toDateTime8(QDateTime::currentSecsSinceEpoch() + d.clockOffset, t, true);
        record = QByteArray(reinterpret_cast<const char *>(t), sizeof t);
        break;
    }
    case PARDIX_CMD_NETWORK:
        record = networkBlock(d);
        break;
    case PARDIX_CMD_STATUS:
        record = statusBlock(d);
        break;
    case PARDIX_CMD_SYSTEM_FUNCTION:
        record = d.configs.value({command, channel}, systemFunctionBlock(d));
        break;
    case PARDIX_CMD_MOTION:
        record = d.configs.value({command, channel}, motionBlock());
        break;
    case PARDIX_CMD_ALARM_OUT:
        record = d.configs.value({command, channel}, alarmOutBlock(d));
        break;
    default: {
        // contentRead() gets the first chance and is told by a null pointer that nothing was
        // stored. The pointer leads into d, which lives until the call ends.
        const auto kept = d.configs.constFind({command, channel});
        if (contentRead(d, command, channel, size, kept == d.configs.constEnd() ? nullptr : &kept.value(), &record))
            break;
        // Noted commands lie above PARDIX_CMD_MODULE_FIRST, so without this check they would read
        // as a pattern record.
        if (isNoted(command))
            return PARDIX_E_SDK_NOTSUPPORT;
        // A record never written reads as a cleared record of the asked size.
        record = d.configs.value({command, channel}, command >= PARDIX_CMD_MODULE_FIRST || isDecoderCommand(command)
                                                         ? patternRecord(command, channel, size)
                                                         : QByteArray(size, '\0'));
        break;
    }
    }
    // A record is never cut to fit: the 232-byte status is refused for a buffer of 200. In a
    // buffer of 400 it fills the first 232 bytes and leaves the others as they were.
    if (record.size() > size)
        return PARDIX_E_ILLEGAL_PARAM;
    std::memcpy(buffer, record.constData(), size_t(record.size()));
    if (returned)
        *returned = int(record.size());
    return 1;
}

// Gives 1 or a negative code. The refusals come before the update, apart from those contentWrite()
// decides, since that one works on the fleet's own device.
int Pardix_SetDevConfig(int login, int command, int channel, const void *buffer, int size, int timeoutMs)
{
    noteCall(login, "setconfig", command, timeoutMs);
    const int id = deviceFor(login, "setconfig");
    devsim::Device d;
    if (!id || !devsim::Fleet::instance().device(id, &d))
        return Pardix_GetLastError();
    if (!buffer || size <= 0 || !validConfigChannel(d, channel))
        return PARDIX_E_ILLEGAL_PARAM;
    const QByteArray record(static_cast<const char *>(buffer), size);
    if (isDecoderCommand(command) && d.kind != devsim::KindDecoder)
        return PARDIX_E_SDK_NOTSUPPORT;
    if (isPlateFunction(command) && !d.plateCamera)
        return PARDIX_E_SDK_NOTSUPPORT;
    if (d.kind == devsim::KindDecoder && command == devsim::decoder::DigitalChannelsCommand)
        if (const int forced = devsim::Fleet::instance().forcedError(id, QStringLiteral("setdigital")))
            return forced;
    // The split's count follows its window (offset 4).
    if (command == devsim::decoder::SplitCommand &&
        d.faults.refusedSplits.contains(RecordField::getInt32(buffer, size_t(size), 4)))
        return PARDIX_E_SDK_NOTSUPPORT;
    if (command == PARDIX_CMD_TIME) {
        if (size < 32)
            return PARDIX_E_ILLEGAL_PARAM;
        int32_t t[8];
        std::memcpy(t, buffer, sizeof t);
        const qint64 secs = fromDateTime8(t, true);
        // The year is tested apart from the converted time, so both a year outside 2000 to 2037
        // and a date that converts to nothing positive are refused.
        if (t[0] < 2000 || t[0] > 2037 || secs <= 0)
            return PARDIX_E_ILLEGAL_PARAM;
        devsim::Fleet::instance().update(id, [&](devsim::Device &x) {
            // The difference is kept, not the time itself: setting a clock one hour ahead of the
            // host stores 3600, and later reads add that to the current time.
            x.clockOffset = secs - QDateTime::currentSecsSinceEpoch();
            x.log.append({secs, QStringLiteral("SetTime"), QString(), QStringLiteral("time set")});
        });
        return 1;
    }
    if (command == PARDIX_CMD_STATUS)
        return PARDIX_E_ILLEGAL_PARAM; // read only
    int outcome = 0;
    devsim::Fleet::instance().update(id, [&](devsim::Device &x) {
        // A result of 0 leaves the record to the general storage below; any other value ends the
        // update without storing it here.
        outcome = contentWrite(x, command, channel, record);
        if (outcome != 0)
            return;
        // Noted actions pile up, one entry for each call, while a normal record replaces the
        // earlier one of the same command and channel.
        if (isNoted(command))
            x.noted.append({command, channel, record});
        else
            x.configs.insert({command, channel}, record);
    });
    // Negative results are error codes for the caller; zero and positive ones both count as
    // success.
    return outcome < 0 ? outcome : 1;
}

// The kind is only noted and does not affect the answer. A null buffer gives 0 before the login is
// looked up.
int Pardix_QueryDevice(int login, void *buffer, int kind, int timeoutMs)
{
    noteCall(login, "querydevice", kind, timeoutMs);
    return buffer && deviceFor(login, "getconfig") ? 1 : 0;
}

// Shares its store with the V2 calls, so a value written there under the same name and channel is
// read here.
int Pardix_GetChannelAbility_Json(int login, const char *name, int channel, char *reply, int size, int *returned, int)
{
    return jsonGet(login, name, channel, reply, size, returned);
}

// The command number is ignored; name and channel alone select the text.
int Pardix_GetDevConfig_JsonV2(int login, const char *name, int, int channel, char *reply, int size, int *returned, int)
{
    return jsonGet(login, name, channel, reply, size, returned);
}

int Pardix_SetDevConfig_JsonV2(int login, const char *name, int, int channel, const char *json, int length, int)
{
    const int id = deviceFor(login, "setconfig");
    if (!id || !name || !json || length <= 0)
        return 0;
    const QByteArray text(json, length);
    QJsonParseError pe;
    const QJsonDocument value = QJsonDocument::fromJson(text, &pe);
    // Qt gives a null document when the text cannot be parsed, and nothing is stored then.
    if (value.isNull()) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    const QString member = QString::fromUtf8(name);
    const QJsonValue stored = value.isArray() ? QJsonValue(value.array()) : QJsonValue(value.object());
    // The value is wrapped under its own name, the shape jsonGet() expects: name "X" with the text
    // [1] on channel 0 is kept as {"X":[1]} under "X@0". It replaces an earlier text for that key.
    const QByteArray reply = QJsonDocument(QJsonObject{{member, stored}}).toJson(QJsonDocument::Compact);
    devsim::Fleet::instance().update(
        id, [&](devsim::Device &d) { d.json.insert(QStringLiteral("%1@%2").arg(member).arg(channel), reply); });
    return 1;
}

// There is no login to name the device, so the block does it: the MAC text selects it and the user
// and password in the same block authorise the change. Errors come back as the result, not through
// setError().
int Pardix_SetConfigWithoutLogin(int command, int, const void *block, int size, int)
{
    if (command != PARDIX_CMD_NETWORK || !block || size < int(NetBlock))
        return PARDIX_E_ILLEGAL_PARAM;
    auto &fleet = devsim::Fleet::instance();
    const auto *p = static_cast<const uint8_t *>(block);
    const int id = fleet.findByMac(RecordField::getText(p, NetBlock, 109, 32));
    // An unknown MAC and an offline device look the same to the caller, as neither would answer on
    // a network.
    if (!id || !fleet.online(id))
        return PARDIX_E_TIMEOUT;
    fleet.answerDelay(id);
    if (const int forced = fleet.forcedError(id, QStringLiteral("modifyip")))
        return forced;
    devsim::Device d;
    fleet.device(id, &d);
    const devsim::User *u = d.findUser(RecordField::getText(p, NetBlock, 141, 64));
    // An unknown user, a locked one and a wrong password share one code, so the answer does not
    // tell which it was.
    if (!u || u->locked || u->password != RecordField::getText(p, NetBlock, 205, 64))
        return PARDIX_E_NOLOGIN_PASSWORD;
    const QString ip = ipText(p + 64);
    const int port = RecordField::getInt32(p, NetBlock, 80);
    // The simulation stays on the loopback network, one device per address.
    const int other = fleet.findByAddress(ip, port);
    // Finding the device itself at the address is allowed, so a change of mask, gateway or name
    // alone can keep address and port. Another device at the same address and port causes a
    // refusal.
    if (p[64] != 127 || port <= 0 || port > 65535 || (other && other != id))
        return PARDIX_E_ILLEGAL_PARAM;
    const QString host = RecordField::getText(p, NetBlock, 0, 64);
    // Address and port change in one update, after all checks have passed. An empty host name
    // keeps the old one.
    fleet.update(id, [&](devsim::Device &x) {
        x.address = ip;
        x.port = port;
        x.mask = ipText(p + 68);
        x.gateway = ipText(p + 72);
        if (!host.isEmpty())
            x.hostName = host;
    });
    return 1;
}

int Pardix_SearchDevice(void *buffer, int bytes, int *returned, int)
{
    if (!buffer || bytes < int(SearchEntry)) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    const auto list = answeringDevices();
    // Only whole entries are written: 1200 bytes hold two of 560, and the last 80 stay untouched.
    // The returned value counts bytes, so two devices give 1120; no device at all is still a
    // success with 0.
    const int n = qMin(int(list.size()), bytes / int(SearchEntry));
    for (int i = 0; i < n; ++i)
        searchEntry(list[i], static_cast<uint8_t *>(buffer) + size_t(i) * SearchEntry);
    if (returned)
        *returned = n * int(SearchEntry);
    return 1;
}

int Pardix_SearchDeviceCallback(Pardix_SearchCallback callback, void *user, int timeoutMs)
{
    if (!callback) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    // A network search listens for answers for the whole time-out, however
    // soon the devices answer; the caller's progress shows for that long.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::clamp(timeoutMs, 0, 60000));
    const auto list = answeringDevices();
    // The answers arrive on the SDK's thread while the caller waits.
    std::thread t([&] {
        // One buffer serves every device, so the entry is valid only during the callback; a caller
        // that needs it later must copy it.
        uint8_t e[SearchEntry];
        for (const auto &d : list) {
            searchEntry(d, e);
            callback(e, user);
        }
        // Returns at once if the callbacks have already used up the time.
        std::this_thread::sleep_until(end);
    });
    // The thread refers to this function's locals, so it must finish before the function returns.
    t.join();
    return 1;
}

int Pardix_ControlDevice(int login, int action, int)
{
    const int id = deviceFor(login, "control");
    if (!id)
        return 0;
    auto &fleet = devsim::Fleet::instance();
    switch (action) {
    case PARDIX_CONTROL_REBOOT:
        return fleet.reboot(id) ? 1 : 0;
    case PARDIX_CONTROL_CLEAR_LOG:
        // Empties the log completely and adds no entry about the clearing itself.
        fleet.update(id, [](devsim::Device &d) { d.log.clear(); });
        return 1;
    default:
        setError(PARDIX_E_SDK_NOTSUPPORT);
        return 0;
    }
}

// The 72-byte query holds the type at 0, the start position at 4 and the begin and end times at 8
// and 40, eight integers each.
int Pardix_FindDeviceLog(int login, const void *query, void *result, int size, int)
{
    constexpr size_t Q = PARDIX_LOG_QUERY_SIZE, Item = PARDIX_LOG_ITEM_SIZE;
    if (!query || !result || size < 4) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    const int id = deviceFor(login, "findlog");
    devsim::Device d;
    if (!id || !devsim::Fleet::instance().device(id, &d))
        return 0;
    int32_t b[8], e[8];
    for (int i = 0; i < 8; ++i) {
        b[i] = RecordField::getInt32(query, Q, 8 + 4 * size_t(i));
        e[i] = RecordField::getInt32(query, Q, 40 + 4 * size_t(i));
    }
    const qint64 from = fromDateTime8(b, false), to = fromDateTime8(e, false);
    const int start = qMax(0, RecordField::getInt32(query, Q, 4));
    const int type = RecordField::getInt32(query, Q, 0);
    // The count takes 4 bytes and each item 160: the full 20484 bytes give 128 items, 500 bytes
    // give 3, and 4 bytes give none but still succeed with a count of 0.
    const int room = qMin(128, (size - 4) / int(Item));
    auto *out = static_cast<uint8_t *>(result);
    std::memset(out, 0, size_t(size));
    int n = 0;
    // Positions run over the whole log, not over the matches, and each item carries its own at
    // 156. Passing the last one plus 1 as the start continues the search without repeats while the
    // log is unchanged.
    for (int pos = start; pos < d.log.size() && n < room; ++pos) {
        const auto &l = d.log[pos];
        // Both time limits are inclusive.
        if (l.time < from || l.time > to || (type != 0 && logGroup(l.type) != type))
            continue;
        uint8_t *item = out + 4 + size_t(n) * Item;
        RecordField::setText(item, Item, 0, 24, l.type);
        RecordField::setText(item, Item, 24, 32, l.user);
        RecordField::setText(item, Item, 56, 68, l.data);
        int32_t t[8];
        toDateTime8(l.time, t, false);
        for (int i = 0; i < 8; ++i)
            RecordField::setInt32(item, Item, 124 + 4 * size_t(i), t[i]);
        RecordField::setInt32(item, Item, 156, pos);
        ++n;
    }
    // Written last, since the number of matches is known only after the loop.
    RecordField::setInt32(out, size_t(size), 0, n);
    return 1;
}

} // extern "C"
