/*
 * Turns a device log entry, given as a main type, a sub-code and a detail string, into three
 * display texts: type, sub-type and remark. translate() picks the type by number, then hands most
 * sub-codes to a table through at() and fromTable(), where the entry's Shape decides how the
 * remark is put together. Saved configurations and alarms are built separately, by name lookup and
 * by splitting the sub-code. The tables hold untranslated source texts that are translated on each
 * call, and no state is kept between calls. A number without an entry still shows its detail, so
 * nothing the device sent is lost there.
 */
#include "CDeviceLogText.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// Must equal the context written in the QT_TRANSLATE_NOOP marks below. With another value the
// lookup finds nothing and the source text is shown.
constexpr char Context[] = "CLogInfoDevice";

// The marks in the tables only make texts known to the translation tools; the lookup happens here,
// at call time, so a translator installed later takes effect.
QString tr(const char *text)
{
    return QCoreApplication::translate(Context, text);
}

// How the remark of a sub-code is built.
enum class Shape
{
    Bracketed, // [sub-type]info
    Alone,     // sub-type
    Record,    // [Record]sub-type
};

// The sub-code is not stored: it is the entry's position in its table, counted from 0.
struct SubCode
{
    const char *text;
    Shape shape;
};

// N comes from the array itself, so the bound follows the table. With the five StorageCodes, 4
// gives the last entry, while 5 and -1 give nullptr, which fromTable() accepts.
template <size_t N> const SubCode *at(const SubCode (&table)[N], int code)
{
    return code >= 0 && size_t(code) < N ? &table[code] : nullptr;
}

// Main types count from 1, unlike the sub-codes, so entry 0 belongs to main type 1.
const char *const MainTypes[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "SystemManager"),   QT_TRANSLATE_NOOP("CLogInfoDevice", "ConfigOperation"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "StorageManager"),  QT_TRANSLATE_NOOP("CLogInfoDevice", "AlarmEvent"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "RecordOperation"), QT_TRANSLATE_NOOP("CLogInfoDevice", "UserManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "FileAccess"),
};

// Add new entries at the end only, since one put in between shifts the codes after it. translate()
// also relies on "Time Changed" being 1 and "NTP" being 4.
const SubCode SystemCodes[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Shut Down"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Time Changed"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Time"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Recover Time"), Shape::Alone},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "NTP"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Clear Log"), Shape::Bracketed},
    // A reboot's detail is the reason the device gives, as for its neighbours.
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Reboot"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Upgrade"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Update"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Set Time"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Nat Server"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Save System State"), Shape::Bracketed},
};

// Sub-code 2, "Disk Over", is the one entry here that drops the detail.
const SubCode StorageCodes[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Set Driver"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "ClearDriver"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Over"), Shape::Alone},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Changed"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Error"), Shape::Bracketed},
};

// These remarks never show the detail: sub-code 0 gives "[Record]Manual Record". Only a code
// outside 0 to 3 shows it.
const SubCode RecordCodes[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Manual Record"), Shape::Record},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Timing Record"), Shape::Record},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Close Record"), Shape::Record},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Unknow"), Shape::Record},
};

const SubCode UserCodes[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Login"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Logout"), Shape::Alone},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Restore"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Add User"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify User"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Delete User"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Password"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Add Group"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Delete Group"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Group"), Shape::Bracketed},
};

const SubCode FileCodes[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Access Error"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Search"), Shape::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Access"), Shape::Bracketed},
};

// Indexed by the action part of an alarm sub-code, not by the sub-code itself.
const char *const AlarmActions[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Start"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Stop"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Latch"),
};

// Indexed by the kind part of an alarm sub-code. The first six must stay the channel-bound ones,
// because translate() tells them apart by position alone.
const char *const AlarmKinds[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Local Alarm"),       QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Net"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Manual"),      QT_TRANSLATE_NOOP("CLogInfoDevice", "Motion Detect"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Loss Detect"),       QT_TRANSLATE_NOOP("CLogInfoDevice", "Camera Masking"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Split"),       QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Failure"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Low Space"), QT_TRANSLATE_NOOP("CLogInfoDevice", "Net Abort"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Not Exist"), QT_TRANSLATE_NOOP("CLogInfoDevice", "IP Conflict"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Analyze"),     QT_TRANSLATE_NOOP("CLogInfoDevice", "Human Detect"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Face Detection"),
};
// The kinds bound to a channel: their remark ends with the word Channel.
constexpr int ChannelKinds = 6;
// Also the divisor that splits alarm sub-codes, now 15. Adding or removing a kind therefore
// changes how every code from 15 up is read.
constexpr int AlarmKindCount = int(std::size(AlarmKinds));

struct ConfigName
{
    const char *name;
    const char *display; // nullptr: the name itself
};

// Found by name, so the order is free. An entry without a display text is still passed to tr()
// under its own name.
const ConfigName ConfigNames[] = {
    {"NetCommon", nullptr},
    {"NetDNS", nullptr},
    {"MotionDetect", nullptr},
    {"Record", nullptr},
    {"GUISet", QT_TRANSLATE_NOOP("CLogInfoDevice", "GUI")},
    {"Play", QT_TRANSLATE_NOOP("CLogInfoDevice", "Play Back")},
    {"VideoWidget", QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Widget")},
    {"VideoColor", QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Color")},
    {"OSDInfo", QT_TRANSLATE_NOOP("CLogInfoDevice", "OSD Info")},
    {"NetDHCP", nullptr},
    {"General", nullptr},
    {"Location", nullptr},
    {"BlindDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "Camera Masking")},
    {"LossDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "Loss Detect")},
    {"AlarmOut", QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Out")},
    {"LocalAlarm", QT_TRANSLATE_NOOP("CLogInfoDevice", "Local Alarm")},
    {"EncodeStaticParam", nullptr},
    {"EncodeStaticParamV2", nullptr},
    {"Encode", nullptr},
    {"NetDDNS", nullptr},
    {"NetEmail", nullptr},
    {"NetNTP", nullptr},
    {"NetPPPoE", nullptr},
    {"Wifi", nullptr},
    {"Nat", nullptr},
    {"RS485", nullptr},
    {"Param", nullptr},
    {"ClearDriver", QT_TRANSLATE_NOOP("CLogInfoDevice", "Clear Driver")},
    {"StorageNotExist", nullptr},
    {"NetIPConflict", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetIP Conflict")},
    {"StorageLowSpace", QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Low Space")},
    {"Snapshot", nullptr},
    {"RemoteDeviceV3", nullptr},
    {"Analyze", nullptr},
    {"StorageFailure", QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Failure")},
    {"Net3G", nullptr},
    {"AlarmServer", nullptr},
    {"DecodeParam", nullptr},
    {"Correspondent", nullptr},
    {"NetAlarm", nullptr},
    {"PTZAlarmProtocol", nullptr},
    {"AccountManual", nullptr},
    {"ExUserMap", nullptr},
    {"Guide", nullptr},
    {"TimeZone", nullptr},
    {"VideoOut", nullptr},
    {"CarPlate", nullptr},
    {"ParameterEx", nullptr},
    {"NetAbort", nullptr},
    {"ParamEx", nullptr},
    {"FtpAutoUpload", nullptr},
    {"TranCommData", nullptr},
};

// The match is exact and case-sensitive: "GUISet" becomes the translation of "GUI". An unknown
// name comes back unchanged and untranslated.
QString configDisplay(const QString &info)
{
    for (const ConfigName &c : ConfigNames)
        if (info == QLatin1String(c.name))
            return tr(c.display ? c.display : c.name);
    return info;
}

QString bracketed(const QString &word, const QString &rest)
{
    return QLatin1Char('[') + word + QLatin1Char(']') + rest;
}

// The remark of a listed sub-code; an unlisted one shows the detail alone.
void fromTable(const SubCode *code, const QString &info, CDeviceLogText::Texts &out)
{
    // The sub-type stays empty here, while the type has already been set by translate().
    if (!code) {
        out.remark = info;
        return;
    }
    // Set before the switch, as every shape builds its remark from the translated sub-type.
    out.subType = tr(code->text);
    switch (code->shape) {
    case Shape::Bracketed:
        out.remark = bracketed(out.subType, info);
        break;
    // The detail is left out on purpose of the shape, so whatever the device sent with such a code
    // is not shown.
    case Shape::Alone:
        out.remark = out.subType;
        break;
    case Shape::Record:
        out.remark = bracketed(tr("Record"), out.subType);
        break;
    }
}

} // namespace

CDeviceLogText::Texts CDeviceLogText::translate(int mainType, int subCode, const QString &info)
{
    Texts out;
    // For 0 or 8, say, type and sub-type stay empty and the detail becomes the whole remark.
    if (mainType < 1 || mainType > int(std::size(MainTypes))) {
        out.remark = info;
        return out;
    }
    out.type = tr(MainTypes[mainType - 1]);
    // The range check leaves 1 to 7, and each has its case. A new main type needs one too, or its
    // remark would stay empty.
    switch (mainType) {
    case 1: {
        QString detail = info;
        // Two fixed details are replaced by readable text, each only under its own sub-code: 1
        // with "TimeChanged" gives "[Time Changed]Check Time". Other details pass through
        // unchanged.
        if (subCode == 1 && info == QLatin1String("TimeChanged"))
            detail = tr("Check Time");
        else if (subCode == 4 && info == QLatin1String("ServerError"))
            detail = tr("Server Error");
        fromTable(at(SystemCodes, subCode), detail, out);
        break;
    }
    case 2:
        // Only sub-code 0 is known: the detail "GUISet" gives "[Save Config]GUI". Others show the
        // type and the plain detail.
        if (subCode == 0) {
            out.subType = tr("Save Config");
            out.remark = bracketed(out.subType, configDisplay(info));
        } else {
            out.remark = info;
        }
        break;
    case 3:
        fromTable(at(StorageCodes, subCode), info, out);
        break;
    // Sub-code 18 splits into action 1 and kind 3, so the detail "2" gives "[Event Stop]Motion
    // Detect2 Channel". Sub-code 22 has kind 7, "Storage Failure", and gets no Channel.
    case 4: {
        // The sub-code packs the action and the kind: action * 15 + kind.
        const int action = subCode / AlarmKindCount, kind = subCode % AlarmKindCount;
        // From sub-code 45 on the action is 3 or more and has no text; the remark then starts with
        // "[]", but the kind is still named.
        const QString actionText =
            action >= 0 && action < int(std::size(AlarmActions)) ? tr(AlarmActions[action]) : QString();
        // The remainder is always below 15, so only the lower bound needs a test: a negative
        // sub-code can leave a negative remainder, as -1 does.
        out.subType = kind >= 0 ? tr(AlarmKinds[kind]) : QString();
        out.remark = bracketed(actionText, out.subType + info);
        // The lower bound matters here as well, since a negative kind is also below six.
        if (kind >= 0 && kind < ChannelKinds)
            out.remark += QLatin1Char(' ') + tr("Channel");
        break;
    }
    case 5:
        fromTable(at(RecordCodes, subCode), info, out);
        break;
    case 6:
        fromTable(at(UserCodes, subCode), info, out);
        break;
    case 7:
        fromTable(at(FileCodes, subCode), info, out);
        break;
    }
    return out;
}
