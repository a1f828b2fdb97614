// Alarm sounds and the small text utilities of the facade.

#include "../ShellLog.h"
#include "AlarmBegins.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "SettingsKeys.h"

#include <QDebug>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Handles arriving alarms and offers text helpers for IPv6 addresses and password characters. An
// alarm goes either to the schedule recording or through the log and on to a sound, which is
// created on first use and kept per alarm type. The address helpers build on each other: parseIpv6
// checks and expands a text into 16 bytes, ipv6ToHex writes these as 32 lowercase digits, and
// getPrefixLength counts the leading bits that two such texts share. The text helpers keep no
// state, and each reports bad input through its return value.
bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Counts in the half-open range from "from" up to, but not including, "to". An empty range gives
// 0, as happens when the double colon ends the address.
int countColons(const char *from, const char *to)
{
    int n = 0;
    for (const char *p = from; p < to; ++p)
        n += *p == ':';
    return n;
}

// Question mark, apostrophe and space are not in this set, so checkPasswordChars refuses them in
// class 0.
const char SpecialChars[] = "!@#$%^&*(){}|:<>~_+\"[]\\;,./`-=";
const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char Digits[] = "0123456789";

// NUL is skipped because strchr also finds the terminator of the set, which would make a zero byte
// count as a member.
bool containsAny(const QByteArray &text, const char *set)
{
    for (char c : text)
        if (c != '\0' && std::strchr(set, c))
            return true;
    return false;
}

// Knows lowercase digits only, the form ipv6ToHex writes; any other character, uppercase included,
// gives 0.
int nibble(char c)
{
    static const char hexDigits[] = "0123456789abcdef";
    const char *p = c ? std::strchr(hexDigits, c) : nullptr;
    return p ? int(p - hexDigits) : 0;
}

} // namespace

void CGlobalLogic::onAlarmInfo(Halvo_LogInfo alarm)
{
    // Schedule mode takes the alarm over completely: neither the log nor the sound below sees it.
    if (scheduleMode()) {
        onScheduleAlarm(alarm);
        return;
    }
    const int type = alarm.SubLogType;
    if (type != 2)
        writeLog(alarm);
    // Stands after the log call, so alarms that don't pass this check are still logged, type 2
    // excepted.
    if (!alarmBegins(alarm))
        return;
    // The type comes with the alarm and later indexes m_sounds, so the range check has to stay
    // ahead of that access.
    const SettingsKeys::AlarmTypeKeys *keys = SettingsKeys::alarmType(type);
    if (!keys || !keys->sound || !keys->soundFile || type < 0 || type >= AlarmTypeSlots)
        return;
    if (!CMainIni::value(*keys->sound))
        return;

    // A reference into the slot, so a sound made below stays for the next alarm of this type. If
    // the factory yields nothing, the slot stays empty and the next alarm tries again.
    std::unique_ptr<IAlarmSound> &sound = m_sounds[size_t(type)];
    if (!sound && m_env.soundFactory)
        sound = m_env.soundFactory(CGlobalData::Instance()->getSoundPath() + QString::fromLatin1(keys->soundFile));
    // A sound that is still playing isn't restarted, so a burst of alarms doesn't cut it off again
    // and again.
    if (!sound || sound->isPlaying())
        return;
    if (type == 2)
        qCDebug(lcShell) << "****************************Alarm Sound Play************************";
    sound->play();
}

void CGlobalLogic::onAlarmCapture(Halvo_LogInfo alarm)
{
    // Snapshots follow the channel's alarm settings, which the library
    // offers with its alarm-settings exports; until then there is nothing to
    // take.
    if (!alarmBegins(alarm))
        return;
}

// Returns 1 with the address in out, high byte first, or 0 with out untouched. Works in stages:
// characters and colons are checked first, then a double colon is expanded to zero groups, and
// sscanf reads the result.
int CGlobalLogic::parseIpv6(const char *text, unsigned char out[16])
{
    if (!text || !out)
        return 0;
    const size_t n = std::strlen(text);
    const bool singleLeading = n >= 1 && text[0] == ':' && (n < 2 || text[1] != ':');
    const bool singleTrailing = n >= 1 && text[n - 1] == ':' && (n < 2 || text[n - 2] != ':');
    // 39 is the longest full form, 8 groups of 4 digits and 7 colons. A lone colon at either end
    // is refused, as in ":1:2", while "::1" and "1::" pass.
    if (n < 3 || n > 39 || singleLeading || singleTrailing) {
        std::printf("Invalid ipv6 addr[%s]!\n", text);
        return 0;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!isHex(text[i]) && text[i] != ':') {
            std::printf("Invalid ipv6 addr[%s]!\n", text);
            return 0;
        }
    }

    long doubleColon = -1;
    int groupChars = 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != ':') {
            if (++groupChars > 4) {
                std::printf("Invalid ipv6 addr[%s], every 2Bytes not more than 4 chars!\n", text);
                return 0;
            }
            continue;
        }
        groupChars = 0;
        // Pairs are tested at every colon, so "1:::2" counts as two double colons and is refused.
        if (i + 1 < n && text[i + 1] == ':') {
            if (doubleColon >= 0) {
                std::printf("Invalid ipv6 addr[%s],:: appears once!\n", text);
                return 0;
            }
            doubleColon = long(i);
        }
    }

    std::string work;
    if (doubleColon < 0) {
        work.assign(text, n);
    } else {
        const size_t k = size_t(doubleColon);
        const int c1 = countColons(text, text + k);
        const int c2 = countColons(text + k + 2, text + n);
        // A full address has 7 colons; the ones present on both sides are subtracted. For
        // "2001:db8::1" that is 7 - 1 - 0 = 6, so five ":0" and a final ":" give
        // "2001:db8:0:0:0:0:0:1".
        const int missing = 7 - c1 - c2;
        work.assign(text, k);
        // With nothing before the double colon the first group needs its own zero: "::1" becomes
        // "0:0:0:0:0:0:0:1".
        if (k == 0)
            work += '0';
        for (int g = 0; g < missing; ++g)
            work += g + 1 < missing ? ":0" : ":";
        work.append(text + k + 2);
        work += ' ';
    }

    unsigned g[8] = {};
    const int read = std::sscanf(work.c_str(), "%4x:%4x:%4x:%4x:%4x:%4x:%4x:%4x", &g[0], &g[1], &g[2], &g[3], &g[4],
                                 &g[5], &g[6], &g[7]);
    // Fewer than 8 groups are accepted only with a double colon. "1::" ends in a colon after
    // expansion, so 7 are read and the last keeps its zero from the initialiser.
    if (read < 1 || (doubleColon < 0 && read < 8)) {
        std::printf("Invalid ipv6 addr [%s] format!\n", text);
        return 0;
    }
    for (int i = 0; i < 8; ++i) {
        out[2 * i] = (unsigned char)(g[i] >> 8);
        out[2 * i + 1] = (unsigned char)(g[i] & 0xff);
    }
    return 1;
}

int CGlobalLogic::ipv6ToHex(char out[33], const char *text)
{
    unsigned char bytes[16];
    if (!out || !parseIpv6(text, bytes))
        return 0;
    // Each step writes two digits and a NUL, and the next one overwrites that NUL. The last lands
    // in out[32], hence the 33 bytes.
    for (int i = 0; i < 16; ++i)
        std::snprintf(out + 2 * i, 3, "%02x", bytes[i]);
    return 1;
}

// Each equal leading character counts 4 bits, and the first differing pair adds the high bits it
// shares. "20" and "24" agree in one digit, and 0000 and 0100 share one bit, giving 5.
int CGlobalLogic::getPrefixLength(const char *hexA, const char *hexB)
{
    if (!hexA || !hexB)
        return 0;
    const size_t length = std::min(std::strlen(hexA), std::strlen(hexB));
    size_t p = 0;
    while (p < length && hexA[p] == hexB[p])
        ++p;
    // Texts that agree over their whole common length share all its bits.
    if (p == length)
        return int(4 * length);
    const int a = nibble(hexA[p]);
    const int b = nibble(hexB[p]);
    int q = 0;
    // The lowest bit isn't tested: two different hex digits share at most their upper three bits.
    for (int bit = 8; bit > 1 && (a & bit) == (b & bit); bit >>= 1)
        ++q;
    return int(4 * p) + q;
}

// Class 0 asks whether every byte is permitted, classes 1 to 3 whether at least one letter,
// special character or digit occurs. An empty text thus gives 1 for class 0 and 0 for the others.
int CGlobalLogic::checkPasswordChars(const QString &text, int charClass)
{
    // Only the first 299 bytes of the local encoding are examined. Letters outside ASCII become
    // bytes that no set contains, so class 0 refuses them.
    const QByteArray bytes = text.toLocal8Bit().left(299);
    switch (charClass) {
    case 0:
        for (char c : bytes) {
            const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c != '\0' && std::strchr(SpecialChars, c));
            if (!ok)
                return 0;
        }
        return 1;
    case 1:
        return containsAny(bytes, Letters) ? 1 : 0;
    case 2:
        return containsAny(bytes, SpecialChars) ? 1 : 0;
    case 3:
        return containsAny(bytes, Digits) ? 1 : 0;
    default:
        return 0;
    }
}
