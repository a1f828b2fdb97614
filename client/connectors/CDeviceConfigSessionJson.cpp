// The configuration module's capability records, filled from the device's
// JSON answers. Every field is written inside the record the module
// supplies, whatever the device sends.
#include "CDeviceConfigSession.h"

#include "FixedText.h"
#include "Pardix.h"
#include "Tressa.h"
#include "media/LiveDevices.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kReplySize = 307200;
constexpr int kTimeoutMs = 20000;
constexpr size_t kLocalTextSize = 10240;
constexpr int kVoiceTipCommand = 1042;
constexpr int kHumanRuleCommand = 1360;

// Each capability record starts with the same head: name at 0, return code at 120, session text at
// 124 to 143. The data of the request begins at 144.
constexpr size_t kName = 0, kNameSize = 120;
constexpr size_t kRet = 120;
constexpr size_t kSession = 124, kSessionSize = 20;
constexpr size_t kData = 144;
// For channel -1 the camera blocks start at 288 and lie 300 bytes apart; a single channel's block
// sits at 144 instead and ends where these begin.
constexpr size_t kCameraBlocks = 288, kCameraBlock = 300;
constexpr size_t kCameraVersion = 56;
constexpr int kSpeeds = 8;
// An entry is a 4-byte number followed by its 152-byte text, 156 in all.
constexpr size_t kVoiceEntry = 156, kVoiceTextSize = 152;

enum class Kind
{
    None,
    CameraAbility,
    Flags,
    VoiceTips,
    RuleLimits
};

enum class Call
{
    None,
    Ability,
    Config
};

// How one request index is asked for and how its answer is laid out: call picks the Pardix
// function, kind picks the branch of Fill.
struct Request
{
    const char *member;
    Call call;
    Kind kind;
    int command;      // Config calls
    bool allChannels; // Config calls ask channel -1
};

// The position in the table is the request index the module passes to OnJsonConfig, so the order
// is fixed. Index 6, the voice tips, is also tested by number there.
const Request kRequests[TRESSA_CAPABILITY_COUNT] = {
    {"ChannelCameraAbility", Call::Ability, Kind::CameraAbility, 0, false},
    {"ChannelSystemFunction@SoftPhotoSensitiveMask", Call::Ability, Kind::Flags, 0, false},
    {"ChannelSystemFunction@SmartH264", Call::Ability, Kind::Flags, 0, false},
    {"ChannelSystemFunction@SmartH264V2", Call::Ability, Kind::Flags, 0, false},
    {"ChannelSystemFunction@SupportPeaInHumanPed", Call::Ability, Kind::Flags, 0, false},
    {"NetUse.DigitalHumanAbility", Call::None, Kind::None, 0, false},
    {"Ability.VoiceTipType", Call::Config, Kind::VoiceTips, kVoiceTipCommand, false},
    {"HumanRuleLimit", Call::Config, Kind::RuleLimits, kHumanRuleCommand, true},
    {"ChannelHumanRuleLimit", Call::Ability, Kind::RuleLimits, 0, false},
    {"ChannelSystemFunction@SupportFaceDetectV2", Call::Ability, Kind::Flags, 0, false},
};

// Writes into the record the module supplied; a field that does not fit is
// not written.
class Filler
{
public:
    // The record is borrowed and must outlive the filler; size is the limit that each write is
    // checked against.
    Filler(void *record, size_t size) : m_record(static_cast<uint8_t *>(record)), m_size(size) {}
    size_t Size() const { return m_size; }
    // Each setter answers false when the value is of another kind, which
    // ends the filling; a member the device left out leaves its field.
    bool Int(size_t at, const Json::Value &v)
    {
        if (v.isNull())
            return true;
        if (!v.isIntegral() && !v.isBool())
            return false;
        // A number wider than 32 bits keeps its low 32 bits, so 4294967295 is stored as -1.
        RecordField::setInt32(m_record, m_size, at, v.isBool() ? int(v.asBool()) : int32_t(v.asInt64()));
        return true;
    }
    bool Bool(size_t at, const Json::Value &v)
    {
        if (v.isNull())
            return true;
        if (!v.isBool() && !v.isIntegral())
            return false;
        RecordField::setUInt8(m_record, m_size, at, uint8_t(v.isBool() ? v.asBool() : v.asInt64() != 0));
        return true;
    }
    bool Text(size_t at, size_t width, const Json::Value &v)
    {
        if (v.isNull())
            return true;
        if (!v.isString())
            return false;
        // The range is checked here because the pointer is formed by hand. A text that does not
        // fit is skipped but still answers true, so the fields after it are filled.
        if (RecordField::fits(m_size, at, width)) {
            // Copied as it stands, cut at a character boundary.
            const std::string s = v.asString();
            FixedText::write(reinterpret_cast<char *>(m_record + at), width, s.data(), s.size());
        }
        return true;
    }
    // A hexadecimal text ("1F", "0x1F") as an int.
    bool Hex(size_t at, const Json::Value &v)
    {
        if (v.isNull())
            return true;
        if (!v.isString())
            return false;
        unsigned value = 0;
        const std::string s = v.asString();
        // The first form reads at most eight digits after "0x"; a text without that prefix falls
        // to the second, so "0x1F" and "1F" both give 31. A text with no hexadecimal digits in
        // front gives 0.
        if (std::sscanf(s.c_str(), "0x%08X", &value) != 1 && std::sscanf(s.c_str(), "%X", &value) != 1)
            value = 0;
        RecordField::setInt32(m_record, m_size, at, int32_t(value));
        return true;
    }
    void Byte(size_t at, uint8_t v) { RecordField::setUInt8(m_record, m_size, at, v); }
    void Word(size_t at, int32_t v) { RecordField::setInt32(m_record, m_size, at, v); }

private:
    uint8_t *m_record;
    size_t m_size;
};

// Fills one block from base: three ints at 0, eight speeds at 12 to 43, three ints at 44 to 55 and
// the version text at 56. The answer false tells Fill to stop; what was written before it stays.
bool FillCamera(Filler &f, size_t base, size_t versionSize, const Json::Value &v)
{
    if (!v.isObject())
        return false;
    static const char *const ints[] = {"Count", "ElecLevel", "Luminace"};
    for (size_t i = 0; i < 3; ++i)
        if (!f.Int(base + 4 * i, v[ints[i]]))
            return false;
    // Unlike the other members the speeds may not be left out: a missing list ends the block here.
    const Json::Value &speeds = v["Speeds"];
    if (!speeds.isArray())
        return false;
    // Speeds past the eighth are dropped, as the next one would land on Status at 44.
    for (Json::ArrayIndex j = 0; j < speeds.size() && j < Json::ArrayIndex(kSpeeds); ++j)
        if (!f.Hex(base + 12 + 4 * j, speeds[j]))
            return false;
    static const char *const tail[] = {"Status", "SupportIntellDoubleLight", "SupportPreventOverExpo"};
    for (size_t i = 0; i < 3; ++i)
        if (!f.Int(base + 44 + 4 * i, v[tail[i]]))
            return false;
    return f.Text(base + kCameraVersion, versionSize, v["Version"]);
}

// Puts the data behind the record's head in the layout of the kind. A value of the wrong type ends
// the filling quietly, and the fields already written stay.
void Fill(Kind kind, int channel, Filler &f, const Json::Value &data)
{
    switch (kind) {
    case Kind::CameraAbility:
        if (channel != -1) {
            // The version text gets what is left before offset 288: 288 - 144 - 56 = 88 bytes.
            FillCamera(f, kData, kCameraBlocks - kData - kCameraVersion, data);
            return;
        }
        if (!data.isArray())
            return;
        for (Json::ArrayIndex m = 0; m < data.size(); ++m) {
            const size_t base = kCameraBlocks + kCameraBlock * m;
            // Only whole blocks are written: a record of 888 bytes holds two (288 + 2 * 300), and
            // the third device entry ends the loop.
            if (base + kCameraBlock > f.Size() || !FillCamera(f, base, kCameraBlock - kCameraVersion, data[m]))
                return;
        }
        return;
    case Kind::Flags:
        if (!data.isArray())
            return;
        for (Json::ArrayIndex k = 0; k < data.size() && kData + k < f.Size(); ++k) {
            const Json::Value &e = data[k];
            // Only the number 1 sets a flag; any other value writes 0 and the loop goes on, so a
            // flag keeps the position of its array entry.
            f.Byte(kData + k, uint8_t(e.isIntegral() && e.asInt64() == 1));
        }
        return;
    case Kind::VoiceTips: {
        if (!data.isObject() || !data["VoiceTip"].isArray())
            return;
        const Json::Value &tips = data["VoiceTip"];
        // The size is compared first because the subtraction is unsigned and would wrap for a
        // short record. With 460 bytes the room is (460 - 148) / 156 = 2 entries.
        const size_t room = f.Size() > kData + 4 ? (f.Size() - kData - 4) / kVoiceEntry : 0;
        // The count says how many entries the record holds.
        const size_t count = std::min<size_t>(tips.size(), room);
        f.Word(kData, int32_t(count));
        for (size_t i = 0; i < count; ++i) {
            const Json::Value &tip = tips[Json::ArrayIndex(i)];
            const size_t at = kData + 4 + kVoiceEntry * i;
            if (!tip.isObject() || !f.Int(at, tip["VoiceEnum"]) || !f.Text(at + 4, kVoiceTextSize, tip["VoiceText"]))
                return;
        }
        return;
    }
    case Kind::RuleLimits: {
        if (!data.isObject())
            return;
        // Five single bytes at 144 to 148; the ints that follow start at 152, on a 4-byte
        // boundary.
        static const char *const flags[] = {"ShowRule", "ShowTrack", "Sensitivity", "SupportArea", "SupportLine"};
        for (size_t i = 0; i < 5; ++i)
            if (!f.Bool(kData + i, data[flags[i]]))
                return;
        if (!f.Hex(152, data["dwLowObjectType"]) || !f.Hex(156, data["dwHighObjectType"]) ||
            !f.Hex(160, data["dwAreaLine"]) || !f.Int(164, data["LineNum"]) || !f.Hex(168, data["dwLineDirect"]) ||
            !f.Int(172, data["AreaNum"]))
            return;
        f.Hex(176, data["dwAreaDirect"]);
        return;
    }
    case Kind::None:
        return;
    }
}

} // namespace

// Takes the length apart from the text, so the text needs no terminator. The parser's error text
// is dropped; callers learn only that parsing failed.
bool CDeviceConfigSession::ParseJson(const char *text, size_t length, Json::Value &root)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text, text + length, &root, &errors);
}

// Asks the device for the request's member, then copies the answer into the record through a
// Filler. Once the device call has returned 1, that 1 is returned even when the answer cannot be
// parsed or is cut short by a wrong type, so a 1 does not promise a filled record.
int CDeviceConfigSession::OnJsonConfig(int index, int channel, void *record, int size, void *session, int)
{
    if (!session)
        return -1;
    const auto *self = static_cast<const CDeviceConfigSession *>(session);
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(self->DeviceId(), device))
        return -2;
    if (device.LoginHandle <= 0)
        return -3;
    // An unknown index, a null record or a request with no call (index 5) counts as done: 1 is
    // returned, with no device call and nothing written.
    if (index < 0 || index >= TRESSA_CAPABILITY_COUNT || !record || kRequests[index].call == Call::None)
        return 1;
    const Request &request = kRequests[index];
    // Never past the record the module supplies, nor past what it says the
    // record of this index holds.
    const int known = Tressa_CapabilitySize(index, channel);
    // The smaller of the two sizes wins: 500 offered for a record of 460 gives 460. A size of 0 or
    // less means the caller named none, and the module's own figure is used.
    const size_t room = size_t(size > 0 ? std::min(size, known) : known);
    std::vector<char> reply(kReplySize, '\0');
    int returned = 0;
    // Both calls write into the zeroed reply and may wait up to 20 seconds.
    const int result = request.call == Call::Ability
                           ? Pardix_GetChannelAbility_Json(device.LoginHandle, request.member, channel, reply.data(),
                                                           kReplySize, &returned, kTimeoutMs)
                           : Pardix_GetDevConfig_JsonV2(device.LoginHandle, request.member, request.command,
                                                        request.allChannels ? -1 : channel, reply.data(), kReplySize,
                                                        &returned, kTimeoutMs);
    if (result != 1)
        return result;
    // The voice texts are taken in the local 8-bit code page, which is UTF-8
    // here, through a buffer of the conversion's size.
    size_t length = strnlen(reply.data(), reply.size());
    if (index == 6)
        length = std::min(length, kLocalTextSize - 1);
    Json::Value root;
    if (!ParseJson(reply.data(), length, root) || !root.isObject())
        return result;
    Filler f(record, room);
    // The head is written before the data is looked at, so name, code and session reach the module
    // even when the data is unusable.
    if (!f.Text(kName, kNameSize, root["Name"]) || !f.Int(kRet, root["Ret"]) ||
        !f.Text(kSession, kSessionSize, root["SessionID"]))
        return result;
    // A missing name passes the Text call above, which accepts null, so it has to be caught here
    // before it is used as a key.
    if (!root["Name"].isString())
        return result;
    const std::string member = root["Name"].asString();
    // The answer names its own data member: with "Name" set to "HumanRuleLimit" the data stands
    // under "HumanRuleLimit". If that member is missing, Fill gets null, which its type checks
    // turn away.
    Fill(request.kind, channel, f, root[member]);
    return result;
}
