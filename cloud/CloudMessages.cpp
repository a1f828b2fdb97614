/*
 * Builds the bodies of the cloud requests and reads the answers. A request is XML printed by
 * tinyxml2 or, for the two state queries, serials as plain bytes. Answers start with a fixed reply
 * header; the readers check or skip it and copy what follows into the caller's records.
 * answerCompletion() gives the transport a test per request kind that mirrors what the matching
 * reader needs, so a change to an answer's format has to be made in both places.
 */
#include "CloudMessages.h"

#include "FixedText.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vaskel {
namespace {

constexpr int32_t kUpdateReplyId = MessageId::Update + 1;
constexpr size_t kListSerialMax = 31;

std::optional<CloudRequest> fromXml(int32_t messageId, const tinyxml2::XMLDocument &doc)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize() counts the closing NUL, which is not sent. The limit applies to the printed text,
    // where escaping has already lengthened it: an ampersand in a password takes five bytes.
    const size_t length = size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
    if (length > kMaxXmlText)
        return std::nullopt;
    CloudRequest request;
    request.messageId = messageId;
    request.body.assign(printer.CStr(), printer.CStr() + length);
    request.lengthField = int32_t(length);
    return request;
}

void addText(tinyxml2::XMLElement *parent, const char *name, const std::string &text)
{
    tinyxml2::XMLElement *child = parent->InsertNewChildElement(name);
    // An empty text still makes a text child, printed as an opening tag
    // directly followed by its closing tag.
    child->SetText(text.c_str());
}

// Never null: a missing parent, child or text gives an empty string, so callers need no checks of
// their own. Other results point into the document and die with it.
const char *childText(const tinyxml2::XMLElement *parent, const char *name)
{
    const tinyxml2::XMLElement *child = parent ? parent->FirstChildElement(name) : nullptr;
    const char *text = child ? child->GetText() : nullptr;
    return text ? text : "";
}

// 0 for missing or non-numeric text, so an absent update flag reads as no update.
long childNumber(const tinyxml2::XMLElement *parent, const char *name)
{
    return std::strtol(childText(parent, name), nullptr, 10);
}

template <size_t N> void copyText(char (&field)[N], const char *text)
{
    FixedText::write(field, N, text, std::strlen(text));
}

// The XML text of an answer: from behind the reply header to the end of what arrived.
bool parseXml(const CloudAnswer &answer, tinyxml2::XMLDocument &doc)
{
    if (answer.size <= kReplyHeaderSize)
        return false;
    const char *text = reinterpret_cast<const char *>(answer.data()) + kReplyHeaderSize;
    return doc.Parse(text, answer.size - kReplyHeaderSize) == tinyxml2::XML_SUCCESS && doc.RootElement();
}

// Parses from the start on each call. A document cut short fails on its unclosed element, but one
// that so far holds just its declaration parses, so the root is tested as well.
bool xmlComplete(const uint8_t *data, size_t size)
{
    if (size <= kReplyHeaderSize)
        return false;
    tinyxml2::XMLDocument doc;
    return doc.Parse(reinterpret_cast<const char *>(data) + kReplyHeaderSize, size - kReplyHeaderSize) ==
               tinyxml2::XML_SUCCESS &&
           doc.RootElement();
}

const uint8_t *find(const uint8_t *from, const uint8_t *end, const char *needle)
{
    const size_t n = std::strlen(needle);
    const uint8_t *hit = std::search(from, end, needle, needle + n);
    return hit == end ? nullptr : hit;
}

// One entry of the list-state answer: the serial up to its first '*', the
// state after the entry's first "**"; the next entry begins four bytes after
// the serial. False when the entry has not fully arrived.
struct StateEntry
{
    std::string serial;
    uint8_t state = 0;
    size_t next = 0;
};

// For "AB12**1*CD34**0*" and pos 0 the serial is AB12, the state '1' and next is 8, where CD34
// starts. If the data ends right after the state, next lies one beyond size, so callers compare
// pos with size before the next call.
bool readEntry(const uint8_t *data, size_t size, size_t pos, StateEntry &entry)
{
    const uint8_t *begin = data + pos;
    const uint8_t *end = data + size;
    const uint8_t *star = std::find(begin, end, uint8_t('*'));
    const uint8_t *mark = find(begin, end, "**");
    if (star == end || !mark || mark + 2 >= end)
        return false;
    entry.serial.assign(begin, begin + std::min<size_t>(size_t(star - begin), kListSerialMax));
    entry.state = mark[2];
    entry.next = size_t(star - data) + 4;
    return true;
}

} // namespace

std::vector<uint8_t> CloudRequest::message(const HandshakeBlock &handshake) const
{
    std::vector<uint8_t> bytes(kRequestHeaderSize + body.size(), 0);
    CloudRequestHeader header;
    header.messageId = messageId;
    header.length = lengthField;
    header.handshake = handshake;
    header.encode(bytes.data());
    std::copy(body.begin(), body.end(), bytes.begin() + kRequestHeaderSize);
    return bytes;
}

std::optional<CloudRequest> xmlRequest(int32_t messageId, const char *root, const std::vector<XmlChild> &children)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *rootElement = doc.NewElement(root);
    doc.InsertEndChild(rootElement);
    for (const XmlChild &child : children)
        addText(rootElement, child.name, child.text);
    return fromXml(messageId, doc);
}

std::optional<CloudRequest> updateRequest(const std::string &version, const std::vector<PicQuery> &pics)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *root = doc.NewElement("UpdateMessage");
    doc.InsertEndChild(root);
    addText(root->InsertNewChildElement("Morrik"), "AppVision", version);
    tinyxml2::XMLElement *picUpdate = root->InsertNewChildElement("PicUpdate");
    picUpdate->SetAttribute("PicCount", int(pics.size()));
    for (const PicQuery &pic : pics) {
        tinyxml2::XMLElement *entry = picUpdate->InsertNewChildElement("Pic");
        addText(entry, "PicName", pic.name);
        addText(entry, "PicTime", pic.time);
    }
    return fromXml(MessageId::Update, doc);
}

std::optional<CloudRequest> singleStateQuery(const std::string &serial)
{
    if (serial.size() > kMaxXmlText)
        return std::nullopt;
    CloudRequest request;
    request.messageId = MessageId::DeviceStateQuery;
    // The body is the bare serial, without XML or separator, and lengthField stays at its default.
    request.body.assign(serial.begin(), serial.end());
    return request;
}

// The body is the four-byte count and then the serials, each followed by "**": AB12 adds six bytes
// and needs seven free. The loop stops at the first serial that does not fit, so the body holds
// the leading part of the list.
CloudRequest buildStateQuery(const std::vector<std::string> &serials, int32_t count)
{
    CloudRequest request;
    request.messageId = MessageId::DevicesStateQuery;
    request.body.resize(4);
    RecordField::setInt32(request.body.data(), request.body.size(), 0, count);
    for (const std::string &serial : serials) {
        // The serial, its separator and one spare byte must fit the buffer.
        if (kRequestHeaderSize + request.body.size() + serial.size() + 2 + 1 > kStateMessageBufferSize)
            break;
        request.body.insert(request.body.end(), serial.begin(), serial.end());
        request.body.push_back('*');
        request.body.push_back('*');
    }
    return request;
}

std::string argText(const char *text)
{
    return text ? std::string(text) : std::string();
}

std::string fieldText(const char *field, size_t size)
{
    return std::string(field, FixedText::length(field, size));
}

// Header results 1, 2 and 3 settle the outcome as -21, -22 and 0 without any XML. Otherwise the
// result is the number of devices copied, or -1 for an answer that cannot be read.
int parseDeviceList(const CloudAnswer &answer, KorvelCloudDeviceInfo *devices)
{
    switch (CloudReplyHeader::decode(answer.data(), answer.size).result) {
    case 1:
        return -21;
    case 2:
        return -22;
    case 3:
        return 0;
    default:
        break;
    }
    tinyxml2::XMLDocument doc;
    if (!parseXml(answer, doc))
        return -1;
    // Collected first and copied last: a device without LoginName rejects the whole answer, and
    // the caller's array must not be half overwritten by then.
    std::vector<KorvelCloudDeviceInfo> found;
    for (const tinyxml2::XMLElement *device = doc.RootElement()->FirstChildElement("Device");
         device && found.size() < KORVEL_CLOUD_MAX_DEVICES; device = device->NextSiblingElement("Device")) {
        if (!device->FirstChildElement("LoginName"))
            return -1;
        KorvelCloudDeviceInfo info{};
        copyText(info.DeviceID, childText(device, "DeviceID"));
        copyText(info.Alias, childText(device, "Alias"));
        copyText(info.LoginName, childText(device, "LoginName"));
        copyText(info.LoginPsw, childText(device, "LoginPsw"));
        found.push_back(info);
    }
    std::copy(found.begin(), found.end(), devices);
    return int(found.size());
}

int parseUpdateReply(const CloudAnswer &answer, KorvelCloudUpdateInfo *update, KorvelCloudPicInfo *pics, int picCount)
{
    if (CloudReplyHeader::decode(answer.data(), answer.size).messageId != kUpdateReplyId)
        return -6;
    tinyxml2::XMLDocument doc;
    // The result is not needed: without an UpdateMessage root the pointers below are null, Flag
    // becomes 0 and pics stays untouched.
    parseXml(answer, doc);
    const tinyxml2::XMLElement *root = doc.FirstChildElement("UpdateMessage");
    const tinyxml2::XMLElement *morrik = root ? root->FirstChildElement("Morrik") : nullptr;
    if (childNumber(morrik, "AppSignUpdate") != 0) {
        update->Flag = 1;
        copyText(update->Version, childText(morrik, "AppVision"));
        copyText(update->DownPath, childText(morrik, "AppDownPath"));
        std::string tip = childText(morrik, "MorrikTip");
        std::replace(tip.begin(), tip.end(), ';', '\n');
        copyText(update->UpdateTip, tip.c_str());
    } else {
        // Version, DownPath and UpdateTip keep what the caller had in them.
        update->Flag = 0;
    }
    const tinyxml2::XMLElement *picUpdate = root ? root->FirstChildElement("PicUpdate") : nullptr;
    const tinyxml2::XMLAttribute *countAttribute = picUpdate ? picUpdate->FirstAttribute() : nullptr;
    const long answered = countAttribute ? std::strtol(countAttribute->Value(), nullptr, 10) : 0;
    // Bounded by the answer's count and the caller's array: 5 answered for 3 gives 3, and a
    // negative count or null pics gives 0.
    const long limit = std::max(0L, std::min<long>(answered, pics ? picCount : 0));
    long filled = 0;
    for (const tinyxml2::XMLElement *pic = picUpdate ? picUpdate->FirstChildElement("Pic") : nullptr;
         pic && filled < limit; pic = pic->NextSiblingElement("Pic"), ++filled) {
        KorvelCloudPicInfo &entry = pics[filled];
        copyText(entry.PicName, childText(pic, "PicName"));
        if (childNumber(pic, "PicSignUpdate") != 0) {
            entry.Flag = 1;
            copyText(entry.PicTime, childText(pic, "PicTime"));
            copyText(entry.PicDownPath, childText(pic, "PicDownPath"));
        } else {
            entry.Flag = 0;
        }
    }
    return 0;
}

// 0 for the state character '0', 1 for another character, -1 when none arrived: "AB12**0" gives 0.
int readSingleState(const CloudAnswer &answer)
{
    if (answer.size <= kReplyHeaderSize)
        return -1;
    const uint8_t *end = answer.data() + answer.size;
    const uint8_t *mark = find(answer.data() + kReplyHeaderSize, end, "**");
    // A state character that never arrived is no state.
    if (!mark || mark + 2 >= end)
        return -1;
    return mark[2] == '0' ? 0 : 1;
}

// Matches entries to serials by text, so the answer may come in another order. An entry for a
// serial that was not asked is passed over but uses up a turn of the loop. States are stored as
// the raw character, '1' as 49, where readSingleState() gives 0 or 1.
int readListState(const CloudAnswer &answer, const std::vector<std::string> &serials, unsigned char *states)
{
    std::fill(states, states + serials.size(), uint8_t(KORVEL_CLOUD_STATE_UNKNOWN));
    const CloudReplyHeader header = CloudReplyHeader::decode(answer.data(), answer.size);
    if (header.marker != kListStateMarker || header.count < 1)
        return -1;
    size_t pos = kReplyHeaderSize;
    StateEntry entry;
    // An entry that has not fully arrived ends the loop; the states read up to then stay, and the
    // result is still 0.
    for (size_t i = 0; i < serials.size() && pos < answer.size && readEntry(answer.data(), answer.size, pos, entry);
         ++i) {
        const auto asked = std::find(serials.begin(), serials.end(), entry.serial);
        if (asked != serials.end())
            states[asked - serials.begin()] = entry.state;
        pos = entry.next;
    }
    return 0;
}

bool handshakeComplete(const uint8_t *, size_t size)
{
    return size >= kHandshakeSize;
}

// The returned test tells whether the bytes received so far are a whole answer. One that is too
// strict makes the caller wait out the silent polls; one that is too loose cuts the answer off.
AnswerComplete answerCompletion(int32_t requestId, size_t askedSerials)
{
    switch (requestId) {
    case MessageId::Login:
        // Results 1 to 3 carry the whole outcome in the header, so no XML is awaited for them.
        return [](const uint8_t *data, size_t size) {
            if (size < kReplyHeaderSize)
                return false;
            const int32_t result = CloudReplyHeader::decode(data, size).result;
            return (result >= 1 && result <= 3) || xmlComplete(data, size);
        };
    case MessageId::Update:
        // A reply with another id is complete at its header, since parseUpdateReply() rejects it
        // without reading further.
        return [](const uint8_t *data, size_t size) {
            return size >= kReplyHeaderSize &&
                   (CloudReplyHeader::decode(data, size).messageId != kUpdateReplyId || xmlComplete(data, size));
        };
    case MessageId::DeviceStateQuery:
        return [](const uint8_t *data, size_t size) {
            const uint8_t *mark = size > kReplyHeaderSize ? find(data + kReplyHeaderSize, data + size, "**") : nullptr;
            return mark && mark + 2 < data + size;
        };
    case MessageId::DevicesStateQuery:
        return [askedSerials](const uint8_t *data, size_t size) {
            if (size < kReplyHeaderSize)
                return false;
            const CloudReplyHeader header = CloudReplyHeader::decode(data, size);
            if (header.marker != kListStateMarker || header.count < 1)
                return true;
            // The answer may announce more entries than were asked: a count of 5 for 2 serials
            // waits for 2. count is at least 1 here, so the cast cannot wrap.
            const size_t expected = std::min(size_t(header.count), askedSerials);
            size_t pos = kReplyHeaderSize;
            StateEntry entry;
            for (size_t i = 0; i < expected; ++i) {
                if (pos >= size || !readEntry(data, size, pos, entry))
                    return false;
                pos = entry.next;
            }
            return true;
        };
    default:
        return [](const uint8_t *, size_t size) { return size >= kReplyHeaderSize; };
    }
}

} // namespace vaskel
