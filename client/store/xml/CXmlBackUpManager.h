#pragma once

#include "CXmlBackupChannel.h"
#include "CXmlBackupDisk.h"
#include "ListCursor.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

// The backup plan of "backup.xml": main settings, target disks and the
// channels to back up. It saves to the path of its last load.
//
// No lock: the owner serialises access.
class CXmlBackUpManager
{
public:
    CXmlBackUpManager() = default;
    virtual ~CXmlBackUpManager() = default;
    CXmlBackUpManager(CXmlBackUpManager &&) = default;
    CXmlBackUpManager &operator=(CXmlBackUpManager &&) = default;

    // 0, or -101 (no path, or one too long for the path field), -102 (not
    // loadable: the lists stay empty, the main settings keep their values),
    // -201 (no root "BackupManager"), -202 (a channel without "Name").
    int loadFile(const char *path);
    // To the path of the last load: 0, -101 (none), -102 (the earlier file
    // stays whole).
    int saveFile() const;

    bool hasDisk(int32_t diskId) const;
    CXmlBackupDisk *addDisk(int32_t diskId);
    void removeDisk(int32_t diskId);
    CXmlBackupDisk *firstDisk() { return m_diskCursor.first(m_disks); }
    CXmlBackupDisk *nextDisk() { return m_diskCursor.next(m_disks); }

    bool hasChannel(int32_t devId, int32_t channelNo) const;
    CXmlBackupChannel *addChannel(int32_t devId, int32_t channelNo, const char *name, int32_t channelType);
    CXmlBackupChannel *firstChannel() { return m_channelCursor.first(m_channels); }
    CXmlBackupChannel *nextChannel() { return m_channelCursor.next(m_channels); }

    // An absent text leaves the name unchanged.
    void setName(const char *name);
    const char *name() const { return Name; }
    const char *path() const { return Path; }

    int32_t PacketTime = 15;
    bool Cover = false;
    int32_t Linkpackettime = 1;
    int32_t Reservetime = 5;

private:
    std::vector<std::unique_ptr<CXmlBackupChannel>> m_channels;
    char Path[256] = {};
    char Name[256] = {};
    std::vector<std::unique_ptr<CXmlBackupDisk>> m_disks;
    ListCursor m_diskCursor;
    ListCursor m_channelCursor;
};
