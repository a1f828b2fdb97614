/*
 * Holds the alarm linkage in memory and moves it to and from an AlarmLink document. Two stores lie
 * side by side: linkages per device channel, found by a text key, and client-wide alarm sets,
 * found by kind. Loading fills both through the same add methods that callers use, and saving
 * walks them back into elements. The model owns its entries and hands out plain pointers, which
 * last until the entry is replaced, removed or cleared. The linkage walk shares one cursor, so
 * only one walk can run at a time.
 */
#include "CXmlAlarmLinkManager.h"

#include "AlarmLinkEventType.h"
#include "XmlModelIo.h"

using tinyxml2::XMLElement;
using namespace XmlModelIo;

// The colons keep neighbouring numbers apart: device 1, channel 23 gives "1:23:0" and device 12,
// channel 3 gives "12:3:0", where bare digits would both read 1230.
std::string CXmlAlarmLinkManager::linkageKey(int32_t devId, uint16_t channel, uint16_t channelType)
{
    return std::to_string(devId) + ':' + std::to_string(channel) + ':' + std::to_string(channelType);
}

// A document that does not open leaves the model as it was. After that the linkages are gone even
// if the root is missing, and a NoNumber result leaves what was read up to the bad attribute.
// Alarm sets are not cleared: a kind the file does not name keeps its old entry.
int CXmlAlarmLinkManager::loadFile(const char *path)
{
    tinyxml2::XMLDocument doc;
    if (const int opened = openDocument(doc, path); opened != Ok)
        return opened;
    m_linkages.clear();
    const XMLElement *root = doc.FirstChildElement("AlarmLink");
    if (!root)
        return NoRoot;
    const int devices = readDevices(root);
    if (devices != Ok)
        return devices;
    return readAlarmSet(root);
}

int CXmlAlarmLinkManager::readDevices(const XMLElement *root)
{
    for (const XMLElement *device = root->FirstChildElement("AlarmDevice"); device;
         device = device->NextSiblingElement("AlarmDevice")) {
        int32_t devId = 0;
        uint16_t channel = 0;
        uint16_t channelType = 0;
        if (!readUInt32Bits(device, "DevID", devId) || !readUInt16(device, "Channel", channel) ||
            !readUInt16(device, "ChannelType", channelType))
            return NoNumber;
        // When two AlarmDevice elements carry the same three numbers, the later one replaces the
        // earlier with all its events.
        AlarmLinkEntry *entry = addLinkage(devId, channel, channelType);
        for (const uint16_t kind : AlarmLinkKinds::kOrder) {
            // Looking children up by name makes their order in the file irrelevant; of several
            // with the same name only the first is read.
            const XMLElement *element = device->FirstChildElement(AlarmLinkKinds::elementName(kind));
            if (!element)
                continue;
            // The event is stored before its attributes are read, so a refused attribute leaves it
            // in the entry with defaults in the remaining fields.
            AlarmLinkEvent *event = entry->addEvent(kind);
            if (!readUInt16(element, "AlarmRecord", event->AlarmRecord) ||
                !readUInt16(element, "TimeBefore", event->TimeBefore) ||
                !readUInt16(element, "TimeAfter", event->TimeAfter) || !readUInt16(element, "Emap", event->Emap) ||
                !readUInt16(element, "Capture", event->Capture) || !readUInt16(element, "Sound", event->Sound))
                return NoNumber;
            for (const XMLElement *p = element->FirstChildElement("Policy"); p; p = p->NextSiblingElement("Policy")) {
                AlarmLinkPolicy policy;
                if (!readUInt32Bits(p, "DevID", policy.DevID) || !readUInt16(p, "Channel", policy.Channel) ||
                    !readUInt16(p, "window", policy.window) || !readInt32(p, "stayTime", policy.stayTime) ||
                    !readUInt16(p, "Prepoint", policy.Prepoint) || !readUInt32Bits(p, "Decoder", policy.Decoder) ||
                    !readUInt16(p, "DecoderChanner", policy.DecoderChanner))
                    return NoNumber;
                // Appending keeps file order and duplicates, as the saved file will show them
                // again.
                event->addPolicy(policy);
            }
        }
    }
    return Ok;
}

int CXmlAlarmLinkManager::readAlarmSet(const XMLElement *root)
{
    const XMLElement *set = root->FirstChildElement("AlarmSet");
    // A file without alarm sets is valid and leaves the present ones alone.
    if (!set)
        return Ok;
    for (const uint16_t kind : AlarmLinkKinds::kOrder) {
        const XMLElement *element = set->FirstChildElement(AlarmLinkKinds::elementName(kind));
        if (!element)
            continue;
        // Starts from a zeroed entry, so nothing of an older set for this kind mixes with the new
        // values.
        AlarmSetEntry *entry = addAlarmSet(kind);
        if (!readUInt16(element, "Enable", entry->Enable) || !readUInt16(element, "Sound", entry->Sound) ||
            !readUInt16(element, "Capture", entry->Capture))
            return NoNumber;
        // Not part of the check above, so the sound path cannot make the load fail.
        readText(element, "SoundPath", entry->SoundPath);
    }
    return Ok;
}

int CXmlAlarmLinkManager::saveFile(const char *path) const
{
    if (!path || path[0] == '\0')
        return NoPath;
    tinyxml2::XMLDocument doc;
    begin(doc);
    XMLElement *root = doc.NewElement("AlarmLink");
    doc.InsertEndChild(root);
    // Written even when no set is held; an empty AlarmSet changes nothing when loaded.
    XMLElement *set = root->InsertNewChildElement("AlarmSet");
    // Only kinds in kOrder reach the file. A set or event stored under another number, such as 7,
    // has no element name and is left out without an error.
    for (const uint16_t kind : AlarmLinkKinds::kOrder) {
        const AlarmSetEntry *entry = getAlarmSet(kind);
        if (!entry)
            continue;
        XMLElement *element = set->InsertNewChildElement(AlarmLinkKinds::elementName(kind));
        setInt(element, "Enable", entry->Enable);
        setInt(element, "Sound", entry->Sound);
        setInt(element, "Capture", entry->Capture);
        setText(element, "SoundPath", entry->SoundPath);
    }
    for (const auto &[key, entry] : m_linkages) {
        XMLElement *device = root->InsertNewChildElement("AlarmDevice");
        // Device numbers are held signed but written unsigned: -1 goes out as 4294967295 and
        // readUInt32Bits turns it back into -1. Decoder below follows the same rule, while
        // stayTime is signed on both sides.
        setUnsigned(device, "DevID", uint32_t(entry->DevID));
        setInt(device, "Channel", entry->Channel);
        setInt(device, "ChannelType", entry->ChannelType);
        for (const uint16_t kind : AlarmLinkKinds::kOrder) {
            const AlarmLinkEvent *event = entry->getEvent(kind);
            if (!event)
                continue;
            XMLElement *element = device->InsertNewChildElement(AlarmLinkKinds::elementName(kind));
            setInt(element, "AlarmRecord", event->AlarmRecord);
            setInt(element, "TimeBefore", event->TimeBefore);
            setInt(element, "TimeAfter", event->TimeAfter);
            setInt(element, "Emap", event->Emap);
            setInt(element, "Capture", event->Capture);
            setInt(element, "Sound", event->Sound);
            for (const AlarmLinkPolicy &policy : event->Policies) {
                XMLElement *p = element->InsertNewChildElement("Policy");
                setUnsigned(p, "DevID", uint32_t(policy.DevID));
                setInt(p, "Channel", policy.Channel);
                setInt(p, "window", policy.window);
                setInt(p, "Prepoint", policy.Prepoint);
                setInt(p, "stayTime", policy.stayTime);
                setUnsigned(p, "Decoder", uint32_t(policy.Decoder));
                setInt(p, "DecoderChanner", policy.DecoderChanner);
            }
        }
    }
    return save(doc, path) ? Ok : FileError;
}

// Unlike loadFile this empties both stores, so the result matches the source exactly in linkages
// and alarm sets. Copying a model onto itself has to return early, or the clears would wipe the
// source.
int CXmlAlarmLinkManager::copyFrom(const CXmlAlarmLinkManager *other)
{
    if (!other)
        return BadArgument;
    if (other == this)
        return Ok;
    m_linkages.clear();
    m_alarmSets.clear();
    for (const auto &[key, entry] : other->m_linkages)
        putLinkage(entry->clone());
    for (const auto &[kind, entry] : other->m_alarmSets)
        m_alarmSets[kind] = std::make_unique<AlarmSetEntry>(*entry);
    return Ok;
}

// Only the stores are copied; the clone has a cursor of its own, independent of any walk under way
// here.
std::unique_ptr<CXmlAlarmLinkManager> CXmlAlarmLinkManager::clone() const
{
    auto copy = std::make_unique<CXmlAlarmLinkManager>();
    if (copy->copyFrom(this) != Ok)
        return nullptr;
    return copy;
}

// Replaces a set already held for the kind, so pointers to the old one become invalid.
AlarmSetEntry *CXmlAlarmLinkManager::addAlarmSet(uint16_t kind)
{
    auto entry = std::make_unique<AlarmSetEntry>();
    entry->Type = kind;
    auto &slot = m_alarmSets[kind];
    slot = std::move(entry);
    return slot.get();
}

AlarmSetEntry *CXmlAlarmLinkManager::getAlarmSet(uint16_t kind) const
{
    const auto found = m_alarmSets.find(kind);
    return found == m_alarmSets.end() ? nullptr : found->second.get();
}

int CXmlAlarmLinkManager::removeAlarmSet(uint16_t kind)
{
    return m_alarmSets.erase(kind) != 0 ? Ok : BadArgument;
}

// Restarts the walk. Both walk methods return null at the end, so an empty model gives null at
// once.
AlarmLinkEntry *CXmlAlarmLinkManager::firstLinkage()
{
    const auto at = m_cursor.first(m_linkages);
    return at == m_linkages.end() ? nullptr : at->second.get();
}

AlarmLinkEntry *CXmlAlarmLinkManager::nextLinkage()
{
    const auto at = m_cursor.next(m_linkages);
    return at == m_linkages.end() ? nullptr : at->second.get();
}

// All three numbers must match: the same device and channel with another channelType is a separate
// linkage.
bool CXmlAlarmLinkManager::hasLinkage(int32_t devId, uint16_t channel, uint16_t channelType) const
{
    return m_linkages.count(linkageKey(devId, channel, channelType)) != 0;
}

AlarmLinkEntry *CXmlAlarmLinkManager::getLinkage(int32_t devId, uint16_t channel, uint16_t channelType) const
{
    const auto found = m_linkages.find(linkageKey(devId, channel, channelType));
    return found == m_linkages.end() ? nullptr : found->second.get();
}

// Does not merge: adding an existing linkage again swaps it for an entry without events. Call
// getLinkage first to keep what is there.
AlarmLinkEntry *CXmlAlarmLinkManager::addLinkage(int32_t devId, uint16_t channel, uint16_t channelType)
{
    auto &slot = m_linkages[linkageKey(devId, channel, channelType)];
    slot = std::make_unique<AlarmLinkEntry>(devId, channel, channelType);
    return slot.get();
}

// The key comes from the entry's own fields. These are public, so changing DevID, Channel or
// ChannelType on a stored entry would leave it under its old key, where lookups by the new numbers
// miss it.
void CXmlAlarmLinkManager::putLinkage(std::unique_ptr<AlarmLinkEntry> entry)
{
    if (!entry)
        return;
    const std::string key = linkageKey(entry->DevID, entry->Channel, entry->ChannelType);
    m_linkages[key] = std::move(entry);
}

int CXmlAlarmLinkManager::removeLinkage(int32_t devId, uint16_t channel, uint16_t channelType)
{
    return m_linkages.erase(linkageKey(devId, channel, channelType)) != 0 ? Ok : BadArgument;
}
