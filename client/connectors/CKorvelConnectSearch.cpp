// Network search, address change, talk and maintenance of the maker's connector.
#include "CKorvelConnect.h"

#include "DesMd5.h"
#include "FixedText.h"
#include "Pardix.h"

#include <QDateTime>
#include <QHostAddress>
#include <QTimeZone>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t EntrySize = PARDIX_SEARCH_ENTRY_SIZE;
constexpr size_t NetSize = PARDIX_NET_BLOCK_SIZE;
// Bounds the blocking search: it asks for at most 500 devices, however large the caller's array
// is.
constexpr int SearchBufferEntries = 500;
constexpr size_t LogAnswerSize = PARDIX_LOG_ANSWER_SIZE;
constexpr size_t LogItemSize = PARDIX_LOG_ITEM_SIZE;

const char *field(const uint8_t *e, size_t offset)
{
    return reinterpret_cast<const char *>(e) + offset;
}

QString dotted(const uint8_t *b)
{
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

// The id of a device that reports no serial: the MD5 form of its MAC read as
// a number, plus 5.
QByteArray derivedId(const char *mac, size_t size)
{
    QByteArray digits = FixedText::bytes(mac, qMin<size_t>(size, 32));
    digits.replace(':', "");
    bool ok = false;
    // "00:11:22:33:44:55" loses its colons, is read as hexadecimal and grows by 5, so the text
    // hashed is "00112233445a". An empty MAC or one that is not hexadecimal counts as 0, so all
    // such devices get the same id, that of "000000000005".
    const unsigned long long value = digits.isEmpty() ? 0 : digits.toULongLong(&ok, 16);
    char text[32];
    std::snprintf(text, sizeof text, "%012llx", value + 5);
    // An MD5 in hexadecimal has 32 digits; the last byte is for the closing zero.
    char out[33] = {};
    MD5HexString(out, sizeof out, text, 0);
    return QByteArray(out);
}

} // namespace

QByteArray CKorvelConnect::DerivedSearchId(const char *mac, size_t size)
{
    // Lets code outside this file form the same id that the searches put into SerialNo.
    return derivedId(mac, size);
}

namespace {

// The fields that both searches take from an SDK entry.
void fillLan(Halvo_LanDeviceInfo &l, const uint8_t *e)
{
    FixedText::write(l.HostName, FixedText::bytes(field(e, 0), 64));
    FixedText::write(l.IP, dotted(e + 64));
    FixedText::write(l.Mask, dotted(e + 68));
    FixedText::write(l.Gateway, dotted(e + 72));
    // The words do not lie in the order of their numbers: NetWord3 comes before NetWord2. The word
    // at 256 is not read, so NetWord5 keeps the zero that both callers set beforehand.
    l.NetWord1 = RecordField::getInt32(e, EntrySize, 236);
    l.TcpPort = RecordField::getInt32(e, EntrySize, 240);
    l.NetWord3 = RecordField::getInt32(e, EntrySize, 244);
    l.NetWord2 = RecordField::getInt32(e, EntrySize, 248);
    l.NetWord4 = RecordField::getInt32(e, EntrySize, 252);
    l.NetWord6 = RecordField::getInt32(e, EntrySize, 260);
    l.NetWord7 = RecordField::getInt32(e, EntrySize, 264);
    l.NetFlag = RecordField::getUInt8(e, EntrySize, 268);
    FixedText::write(l.MAC, FixedText::bytes(field(e, 269), 32));
    // SerialNo is part of the key under which ChangeAddress updates a device, so an empty one is
    // replaced by the id made from the MAC.
    QByteArray serial = FixedText::bytes(field(e, 301), 32);
    if (serial.isEmpty())
        serial = derivedId(field(e, 269), 32);
    FixedText::write(l.SerialNo, serial);
    l.Extra = 0;
}

void putAddress(uint8_t *block, size_t offset, const char *text, size_t size)
{
    QHostAddress a;
    quint32 v = 0;
    if (a.setAddress(FixedText::read(text, size)) && a.protocol() == QAbstractSocket::IPv4Protocol)
        v = a.toIPv4Address();
    // Network order: the first number first.
    block[offset] = uint8_t(v >> 24);
    block[offset + 1] = uint8_t(v >> 16);
    block[offset + 2] = uint8_t(v >> 8);
    block[offset + 3] = uint8_t(v);
}

void putText(uint8_t *block, size_t offset, size_t width, const char *text, size_t size)
{
    FixedText::write(reinterpret_cast<char *>(block) + offset, width, FixedText::bytes(text, size));
}

} // namespace

bool CKorvelConnect::SearchDevice(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs)
{
    // On a bad argument or a failed search *count is left as it was. It is written once the SDK
    // has delivered bytes, and the result is true only if at least one entry was stored.
    if (!entries || capacity <= 0 || !count)
        return false;
    std::vector<uint8_t> buffer(SearchBufferEntries * EntrySize, 0);
    int bytes = 0;
    if (!Pardix_SearchDevice(buffer.data(), int(buffer.size()), &bytes, timeoutMs) || bytes <= 0)
        return false;
    // The byte count is the SDK's: never read past the buffer it filled.
    const int found = qMin(bytes / int(EntrySize), SearchBufferEntries);
    // Three bounds apply: the entries the SDK reports, the room of the buffer and the caller's
    // capacity. Seven found with a capacity of 5 gives 5.
    const int n = qMin(found, capacity);
    for (int i = 0; i < n; ++i) {
        Halvo_LanDeviceInfo l;
        // fillLan does not set each field, so the rest must be zero before the entry is copied
        // out.
        std::memset(&l, 0, sizeof l);
        fillLan(l, buffer.data() + size_t(i) * EntrySize);
        l.Vendor = 0;
        entries[i] = l;
    }
    *count = n;
    return n > 0;
}

bool CKorvelConnect::SearchDeviceCallback(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs,
                                          int mode)
{
    if (!entries || capacity <= 0)
        return false;
    // The search state sits in members because the SDK hands back only the user pointer. The lock
    // is held for the whole search, so a second search waits and does not mix its entries with
    // these.
    std::lock_guard<std::mutex> lk(m_searchMutex);
    m_searchMode = mode;
    m_searchFound = 0;
    m_searchCapacity = capacity;
    m_searchEntries = entries;
    const int ok = Pardix_SearchDeviceCallback(&CKorvelConnect::SearchTrampoline, this, timeoutMs);
    if (ok && count)
        *count = m_searchFound;
    // Once the pointer is null the trampoline drops entries, so the caller's array is not written
    // after this method returns. Unlike SearchDevice, a search that ran but found nothing still
    // returns true.
    m_searchEntries = nullptr;
    m_searchCapacity = 0;
    return ok != 0;
}

void CKorvelConnect::SearchTrampoline(const void *entry, void *user)
{
    auto *self = static_cast<CKorvelConnect *>(user);
    // Runs while SearchDeviceCallback holds the search mutex and waits.
    if (!self || !entry || !self->m_searchEntries || self->m_searchFound >= self->m_searchCapacity)
        return;
    const auto *e = static_cast<const uint8_t *>(entry);
    // In mode 1 an entry whose text at 108 is empty is passed over before it takes a place in the
    // caller's array.
    if (self->m_searchMode == 1 && FixedText::length(field(e, 108), 64) == 0)
        return;
    Halvo_LanDeviceInfo l;
    std::memset(&l, 0, sizeof l);
    fillLan(l, e);
    // Only an exact match of the whole host name, case included, gives 8.
    l.Vendor = FixedText::bytes(field(e, 0), 64) == "Tamrel" ? 8 : 0;
    if (self->m_searchMode == 1) {
        FixedText::write(l.Text1, FixedText::bytes(field(e, 76), 32));
        FixedText::write(l.Text2, FixedText::bytes(field(e, 108), 64));
        FixedText::write(l.Text3, FixedText::bytes(field(e, 172), 64));
    }
    self->m_searchEntries[self->m_searchFound++] = l;
}

int CKorvelConnect::ModifyIPWithoutLogin(const LanAddressChange *c)
{
    if (!c)
        return TranslateSdkError(PARDIX_E_ILLEGAL_PARAM, 0);
    uint8_t b[NetSize] = {};
    const Halvo_LanDeviceInfo &l = c->Lan;
    putText(b, 0, 64, l.HostName, sizeof l.HostName);
    putAddress(b, 64, l.IP, sizeof l.IP);
    putAddress(b, 68, l.Mask, sizeof l.Mask);
    putAddress(b, 72, l.Gateway, sizeof l.Gateway);
    // The order is that of the block, from 76 to 103, and differs from the numbering. The word at
    // 104 stays zero and the flag byte follows at 108.
    const int32_t words[] = {l.NetWord1, l.TcpPort, l.NetWord3, l.NetWord2, l.NetWord4, l.NetWord5, l.NetWord6};
    for (size_t i = 0; i < std::size(words); ++i)
        RecordField::setInt32(b, NetSize, 76 + 4 * i, words[i]);
    b[108] = l.NetFlag;
    putText(b, 109, 32, l.MAC, sizeof l.MAC);
    putText(b, 141, 64, c->UserName, sizeof c->UserName);
    putText(b, 205, 64, c->Password, sizeof c->Password);
    putText(b, 269, 32, c->HostMac, sizeof c->HostMac);
    // The text before ends at 301, and the flag goes to the next offset divisible by four.
    RecordField::setInt32(b, NetSize, 304, c->Flag);
    int r = Pardix_SetConfigWithoutLogin(PARDIX_CMD_NETWORK, -1, b, int(NetSize), 7000);
    // Both password errors are reported as one, so callers test for a single code.
    if (r == PARDIX_E_NOLOGIN_PASSWORD)
        r = PARDIX_E_LOGIN_PASSWORD;
    return TranslateSdkError(r, 0);
}

int CKorvelConnect::StartTalk(int login, const void *, TalkDataCallback callback, void *user)
{
    return Pardix_StartTalk(login, callback, user);
}

bool CKorvelConnect::StopTalk(int voice, int)
{
    return Pardix_StopTalk(voice) != 0;
}

int CKorvelConnect::SendTalkData(int voice, const char *buffer, int length)
{
    return Pardix_SendTalkData(voice, buffer, length) != 0 ? 1 : 0;
}

bool CKorvelConnect::SyncDeviceTime(int login)
{
    // All fields come from one reading in UTC, so a minute or day that turns meanwhile cannot
    // split the date.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    DeviceDateTime t;
    t.Year = now.date().year();
    t.Month = now.date().month();
    t.Day = now.date().day();
    t.WeekDay = 0;
    t.Hour = now.time().hour();
    t.Minute = now.time().minute();
    t.Second = now.time().second();
    t.Dst = 0;
    return SetDevConfig(login, -1, PARDIX_CMD_TIME, -1, &t, sizeof t, false) == 1;
}

bool CKorvelConnect::RebootDevice(int login)
{
    return Pardix_ControlDevice(login, PARDIX_CONTROL_REBOOT, 4000) != 0;
}

bool CKorvelConnect::ClearDeviceLog(int login)
{
    return Pardix_ControlDevice(login, PARDIX_CONTROL_CLEAR_LOG, 4000) != 0;
}

int CKorvelConnect::QueryDeviceLog(int login, const void *query, void *result, int size, int)
{
    // Four bytes are the least a result needs, as the item count stands in front of the items.
    if (!query || !result || size < 4)
        return TranslateSdkError(PARDIX_E_ILLEGAL_PARAM, 0);
    // The SDK always fills a whole answer; the caller gets what its buffer
    // holds, with the item count cut to match.
    std::vector<uint8_t> answer(LogAnswerSize, 0);
    if (!Pardix_FindDeviceLog(login, query, answer.data(), int(answer.size()), 4000)) {
        // A failure stays a failure whatever the SDK's last error says: the
        // caller's buffer was not written.
        return TranslateSdkFailure(Pardix_GetLastError(), 0);
    }
    // Room for the count and three items gives 3, so an answer of ten items is cut to 3. More than
    // 128 items are not returned, whatever the size.
    const int room = qMin<int>(128, (size - 4) / int(LogItemSize));
    const int count = qBound(0, RecordField::getInt32(answer.data(), answer.size(), 0), room);
    // The count is rewritten before the copy, so the caller's first word matches the items that
    // follow it.
    RecordField::setInt32(answer.data(), answer.size(), 0, count);
    std::memcpy(result, answer.data(), qMin<size_t>(size_t(size), 4 + size_t(count) * LogItemSize));
    return TranslateSdkError(1, 0);
}
