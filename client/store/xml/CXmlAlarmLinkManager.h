#pragma once

#include "AlarmLinkEntry.h"
#include "AlarmSetEntry.h"
#include "store/StoreSupport.h"

#include <tinyxml2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// A user's alarm linkage and its file "alarmlink.xml": the client-wide
// alarm set per kind and the linkage entries per device channel, ordered by
// their key text "DevID:Channel:ChannelType" compared byte by byte.
//
// No lock: the owner serialises access.
class CXmlAlarmLinkManager
{
public:
    // Loads the file at path (only that file is opened): 0, or -101 (no
    // path), -102 (not loadable: the model is unchanged), -201 (no root
    // "AlarmLink"), -401 (a numeric attribute missing: what was read before
    // stays). The linkage entries are replaced; the alarm set keeps the
    // kinds that the file lacks.
    int loadFile(const char *path);
    // 0, -101 or -102; the file is replaced whole or not at all.
    int saveFile(const char *path) const;
    int copyFrom(const CXmlAlarmLinkManager *other);
    std::unique_ptr<CXmlAlarmLinkManager> clone() const;

    AlarmSetEntry *addAlarmSet(uint16_t kind);
    AlarmSetEntry *getAlarmSet(uint16_t kind) const;
    int removeAlarmSet(uint16_t kind);
    void clearAlarmSets() { m_alarmSets.clear(); }

    AlarmLinkEntry *firstLinkage();
    AlarmLinkEntry *nextLinkage();
    bool hasLinkage(int32_t devId, uint16_t channel, uint16_t channelType) const;
    AlarmLinkEntry *getLinkage(int32_t devId, uint16_t channel, uint16_t channelType) const;
    AlarmLinkEntry *addLinkage(int32_t devId, uint16_t channel, uint16_t channelType);
    // Takes ownership of entry (nothing happens for none).
    void putLinkage(std::unique_ptr<AlarmLinkEntry> entry);
    int removeLinkage(int32_t devId, uint16_t channel, uint16_t channelType);
    void clearLinkages() { m_linkages.clear(); }

    static std::string linkageKey(int32_t devId, uint16_t channel, uint16_t channelType);

private:
    using LinkageMap = std::map<std::string, std::unique_ptr<AlarmLinkEntry>>;

    int readDevices(const tinyxml2::XMLElement *root);
    int readAlarmSet(const tinyxml2::XMLElement *root);

    LinkageMap m_linkages;
    std::map<uint16_t, std::unique_ptr<AlarmSetEntry>> m_alarmSets;
    StoreSupport::MapCursor<LinkageMap> m_cursor;
};
