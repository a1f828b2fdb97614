/*
 * Turns the type and data texts of one device log item into an Entry by comparing the type with
 * known words and cutting the data at commas, colons or brackets. Format starts from a default
 * Entry and hands it to FormatInto, which tries the kFixed table first and then a chain of special
 * cases, with Split as the fallback. Fields that a branch leaves alone keep their defaults, so an
 * unknown type stays in group 8 with code 0. The length limits are applied once, after the
 * branches, which can therefore fill name and info without checking sizes.
 */
#include "DeviceLogFormat.h"

#include "FixedText.h"

#include <cstdio>
#include <vector>

namespace DeviceLogFormat {

// A name's position is its index, from which FormatInto computes the sub-code, so reordering the
// list changes the codes of the events. The length 15 is also the step between the event actions
// there.
const char *const kAlarmNames[15] = {"LocalAlarm",      "AlarmNet",    "AlarmManual",     "MotionDetect",
                                     "LossDetect",      "BlindDetect", "VideoSplit",      "StorageFailure",
                                     "StorageLowSpace", "NetAbort",    "StorageNotExist", "NetIPConflict",
                                     "VideoAnalyze",    "HumanDetect", "FaceDetection"};

namespace {

// The index of the first word that agrees with text over the shorter of
// the two lengths; -1 when none does.
int PrefixMatch(const QByteArray &text, const std::vector<QByteArray> &words)
{
    // Order decides between words with a common head: "Storage" agrees with "StorageFailure" and
    // "StorageLowSpace" and gets the earlier index, 7. An empty text agrees with the first word
    // and gives 0.
    for (size_t i = 0; i < words.size(); ++i) {
        const int n = int(std::min(text.size(), words[i].size()));
        if (text.left(n) == words[i].left(n))
            return int(i);
    }
    return -1;
}

// Cuts at the first comma only and drops it: "admin,a,b" gives the name "admin" and the info
// "a,b". Without a comma the name is left untouched.
void Split(const QByteArray &d, Entry &e)
{
    const int comma = d.indexOf(',');
    if (comma < 0) {
        e.info = d;
        return;
    }
    e.name = d.left(comma);
    e.info = d.mid(comma + 1);
}

struct Fixed
{
    const char *type;
    int subType, subCode;
    const char *text; // nullptr: the data as it stands
};

// Items whose text is a fixed word or the data itself.
constexpr Fixed kFixed[] = {
    {"TimeChanged", 1, 1, "TimeChanged"},
    {"ModifyTime", 1, 2, "TimeChanged"},
    {"RecoverTime", 1, 3, "RecoverTime"},
    {"NTP", 1, 4, "ServerError"},
    {"ClearLog", 1, 5, nullptr},
    {"Reboot", 1, 6, nullptr},
    {"Upgrade", 1, 7, nullptr},
    {"Update", 1, 8, "UpdateFailed"},
    {"SetTime", 1, 9, nullptr},
    {"SaveSystemState", 1, 11, nullptr},
    {"ClearDriver", 3, 1, "ClearDriver"},
    {"DiskOver", 3, 2, "DiskOver"},
    {"DiskChanged", 3, 3, "DiskChanged"},
    {"StorageDeviceError", 3, 4, "StorageDeviceError"},
    {"AccountRestore", 6, 2, "AccountManual"},
    {"AddUser", 6, 3, nullptr},
    {"ModifyUser", 6, 4, nullptr},
    {"DeleteUser", 6, 5, nullptr},
    {"ModifyPassword", 6, 6, nullptr},
    {"AddGroup", 6, 7, nullptr},
    {"DeleteGroup", 6, 8, nullptr},
    {"ModifyGroup", 6, 9, nullptr},
};

QByteArray LoginText(int number)
{
    switch (number) {
    case 203:
    case 205:
        return "islocked!";
    case 206:
        return "acklist!";
    case 207:
        return "haslanded!";
    case 208:
        return "LogOut";
    default:
        return QByteArray();
    }
}

QByteArray SearchText(char kind)
{
    switch (kind) {
    case '*':
    case '?':
        return "SearchAll";
    case 'A':
        return "SearchAlarm";
    case 'H':
        return "SearchHand";
    case 'M':
        return "SearchDetect";
    default:
        return QByteArray();
    }
}

void FormatInto(const QByteArray &t, const QByteArray &d, Entry &e)
{
    // The type must equal the table's word in full, and a match returns at once, so a type listed
    // in kFixed does not reach the branches below.
    for (const Fixed &f : kFixed)
        if (t == f.type) {
            e.subType = f.subType;
            e.subCode = f.subCode;
            e.info = f.text ? QByteArray(f.text) : d;
            return;
        }
    if (t == "ShutDown") {
        e.subType = 1;
        const int bracket = d.indexOf('[');
        if (bracket < 0)
            Split(d, e);
        else
            e.info = d.contains("Abnormal") ? QByteArray("Abnormal") : d.left(bracket);
    } else if (t == "NatServer") {
        e.subType = 1;
        e.subCode = 10;
        static const std::vector<QByteArray> words = {"Reboot for update host ip", "Update host ip",
                                                      "Register Status switch"};
        // The name takes the list's full wording even when the data is shortened or runs on;
        // without a match it is the bare "&".
        const int match = PrefixMatch(d, words);
        e.name = "&" + (match >= 0 ? words[size_t(match)] : QByteArray());
    } else if (t == "SaveConfig") {
        e.subType = 2;
        const int colon = d.indexOf(':');
        if (colon < 0) {
            e.info = d;
        } else {
            e.name = d.left(colon);
            // The colon stays at the head of the info: "Net:on" gives "Net" and ":on".
            e.info = d.mid(colon);
        }
    } else if (t == "SetDriverType") {
        e.subType = 3;
        const int comma = d.indexOf(',');
        if (comma >= 0) {
            // The part after the comma is both the name and the pattern: "sda,Set %s up" gives the
            // name "Set %s up" and the info "Set sda up". Without a comma both stay empty.
            e.name = d.mid(comma + 1);
            // A text replacement: whatever the device's texts hold is copied
            // as it stands, never read as a format.
            QByteArray info = e.name;
            const int at = info.indexOf("%s");
            if (at >= 0)
                info.replace(at, 2, d.left(comma));
            e.info = info;
        }
    } else if (t == "EventStart" || t == "EventStop" || t == "EventLatch") {
        e.subType = 4;
        const int action = t == "EventStart" ? 0 : t == "EventStop" ? 1 : 2;
        static const std::vector<QByteArray> names(std::begin(kAlarmNames), std::end(kAlarmNames));
        const int index = PrefixMatch(d, names);
        if (index >= 0) {
            // Each action has its own block of 15 codes: EventStop with "MotionDetect2" gives 15 *
            // 1 + 3 = 18.
            e.subCode = 15 * action + index;
            // Only the first six names, up to BlindDetect, pass on what follows the name, such as
            // the "2" of "MotionDetect2"; for the others the info stays empty.
            if (index <= 5)
                e.info = d.mid(names[size_t(index)].size());
        }
    } else if (t == "Record") {
        e.subType = 5;
        const int comma = d.indexOf(',');
        if (comma >= 0) {
            // The whole data is compared, comma and all, which works because only the shorter
            // length counts: "Timing,3" gives code 1 and info "3". An unknown word shares code 0
            // with "Manual".
            const int match = PrefixMatch(d, {"Manual", "Timing", "Close"});
            e.subCode = match >= 0 ? match : 0;
            e.info = d.mid(comma + 1);
        }
    } else if (t == "LogIn") {
        e.subType = 6;
        const int comma = d.indexOf(',');
        // Finds the first field from the first comma on that starts with 2: in "admin,x,206" the
        // commas are at 5 and 7, code becomes 7, and 206 gives "acklist!".
        const int code = comma >= 0 ? d.indexOf(",2", comma) : -1;
        if (code < 0) {
            Split(d, e);
        } else {
            e.name = d.left(comma);
            int number = 0;
            // The bound ends the loop once number reaches 100000, so it never passes 999999 and a
            // long run of digits cannot overflow the int.
            for (int i = code + 1; i < d.size() && d[i] >= '0' && d[i] <= '9' && number < 100000; ++i)
                number = number * 10 + (d[i] - '0');
            e.info = LoginText(number);
        }
    } else if (t == "LogOut") {
        e.subType = 6;
        e.subCode = 1;
        const int comma = d.indexOf(',');
        if (comma < 0) {
            e.info = d;
        } else {
            e.name = d.left(comma);
            e.info = "LogOut";
        }
    } else if (t == "FileAccessError") {
        e.subType = 7;
        // Empty data has no first byte to read; the NUL in its place matches no letter and leaves
        // the info empty.
        const char first = d.isEmpty() ? '\0' : d[0];
        e.info = first == 'R'   ? "ReadFileFailed"
                 : first == 'W' ? "IWriteFileFailed"
                 : first == 'D' ? "DeleteFileFailed"
                                : "";
    } else if (t == "FileSearch") {
        e.subType = 7;
        e.subCode = 1;
        int y, mo, da, h, mi, s, n;
        char kind = 0;
        // The data is scanned by a fixed pattern, never used as one.
        const QByteArray text = d; // NUL-terminated copy
        // All eight conversions must succeed, since the letter comes last; the numbers before it
        // are not used. With fewer, some variables are unset, and the data is split instead.
        if (std::sscanf(text.constData(), "%d-%d-%d %d:%d:%d, %d, %c", &y, &mo, &da, &h, &mi, &s, &n, &kind) == 8)
            e.info = SearchText(kind);
        else
            Split(d, e);
    } else if (t == "FileAccess") {
        e.subType = 7;
        e.subCode = 2;
        if (d.contains(',')) {
            static const std::vector<QByteArray> words = {"Backup", "PlayBack", "Download"};
            const int match = PrefixMatch(d, words);
            e.name = e.info = match >= 0 ? words[size_t(match)] : QByteArray();
        } else {
            e.info = d;
        }
    } else {
        Split(d, e);
    }
}

// The longest head of text of at most max bytes that ends on a character.
QByteArray Cut(const QByteArray &text, int max)
{
    return text.left(int(FixedText::boundaryCut(text.constData(), size_t(text.size()), size_t(max))));
}

} // namespace

Entry Format(const QByteArray &type, const QByteArray &data)
{
    Entry e;
    FormatInto(type, data, e);
    e.name = Cut(e.name, NameBytes);
    e.info = Cut(e.info, InfoBytes);
    return e;
}

} // namespace DeviceLogFormat
