/*
 * Reads and writes the backup plan as XML, with "Maininfo" holding the main settings and the
 * disks, and "ChannelS" holding the channels. A load remembers its path, and saveFile writes
 * there, so a load must come before the first save. The add methods append without looking for
 * duplicates; a caller that wants unique entries asks hasDisk or hasChannel first.
 */
#include "CXmlBackUpManager.h"

#include "XmlModelIo.h"

using tinyxml2::XMLElement;
using namespace XmlModelIo;

int CXmlBackUpManager::loadFile(const char *path)
{
    if (!usablePath(path))
        return NoPath;
    // Clearing the lists and taking over the path come before the document is opened, so after a
    // failed load a later saveFile still aims at this path and not at the previous one.
    m_channels.clear();
    m_disks.clear();
    FixedText::write(Path, path);
    tinyxml2::XMLDocument doc;
    if (!load(doc, path))
        return FileError;
    const XMLElement *root = doc.FirstChildElement("BackupManager");
    if (!root)
        return NoRoot;
    // Without "Maininfo" the settings keep their values and the disk list stays empty; that is no
    // error.
    if (const XMLElement *main = root->FirstChildElement("Maininfo")) {
        // A missing number reads as 0 here, not as the default.
        PacketTime = toInt32(parseDecimal(main->Attribute("PacketTime")));
        Reservetime = toInt32(parseDecimal(main->Attribute("Reservetime")));
        Linkpackettime = toInt32(parseDecimal(main->Attribute("Linkpackettime")));
        // Any number other than 0 counts as true; saveFile writes it back as 1.
        Cover = parseDecimal(main->Attribute("Cover")) != 0;
        readText(main, "Name", Name);
        for (const XMLElement *disk = main->FirstChildElement("Disk"); disk; disk = disk->NextSiblingElement("Disk"))
            addDisk(toInt32(parseDecimal(disk->Attribute("Diskid"))));
    }
    if (const XMLElement *channels = root->FirstChildElement("ChannelS")) {
        for (const XMLElement *c = channels->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
            // The first channel without a name ends the load; the settings, disks and channels
            // read before it stay in the model.
            const char *name = c->Attribute("Name");
            if (!name)
                return NoAttribute;
            // The pointer from constData is needed only during this call, because the channel
            // copies the text into its own Name.
            addChannel(toInt32(parseDecimal(c->Attribute("DevID"))), toInt32(parseDecimal(c->Attribute("ChannelNo"))),
                       fromDocument(name).constData(), toInt32(parseDecimal(c->Attribute("channeltype"))));
        }
    }
    return Ok;
}

int CXmlBackUpManager::saveFile() const
{
    if (Path[0] == '\0')
        return NoPath;
    tinyxml2::XMLDocument doc;
    begin(doc);
    XMLElement *root = doc.NewElement("BackupManager");
    doc.InsertEndChild(root);
    XMLElement *main = root->InsertNewChildElement("Maininfo");
    setText(main, "Name", Name);
    setInt(main, "PacketTime", PacketTime);
    setInt(main, "Cover", Cover ? 1 : 0);
    setInt(main, "Reservetime", Reservetime);
    setInt(main, "Linkpackettime", Linkpackettime);
    // Disks belong under "Maininfo", where loadFile looks for them.
    for (const auto &disk : m_disks)
        setInt(main->InsertNewChildElement("Disk"), "Diskid", disk->Diskid);
    // The list element is left out for an empty list, which loadFile reads back as no channels.
    if (!m_channels.empty()) {
        XMLElement *channels = root->InsertNewChildElement("ChannelS");
        for (const auto &channel : m_channels) {
            XMLElement *c = channels->InsertNewChildElement("Channel");
            setInt(c, "DevID", channel->DevID);
            setInt(c, "ChannelNo", channel->ChannelNo);
            setText(c, "Name", channel->Name);
            setInt(c, "channeltype", channel->channeltype);
        }
    }
    return save(doc, Path) ? Ok : FileError;
}

bool CXmlBackUpManager::hasDisk(int32_t diskId) const
{
    for (const auto &disk : m_disks) {
        if (disk->Diskid == diskId)
            return true;
    }
    return false;
}

// The list owns the disk. The returned pointer survives later additions, since only the unique_ptr
// moves when the vector grows, and ends with removeDisk or the next loadFile.
CXmlBackupDisk *CXmlBackUpManager::addDisk(int32_t diskId)
{
    m_disks.push_back(std::make_unique<CXmlBackupDisk>(diskId));
    return m_disks.back().get();
}

// Removes the first match only: after addDisk(3) was called twice, one disk 3 remains. An unknown
// number changes nothing.
void CXmlBackUpManager::removeDisk(int32_t diskId)
{
    for (auto it = m_disks.begin(); it != m_disks.end(); ++it) {
        if ((*it)->Diskid == diskId) {
            m_disks.erase(it);
            return;
        }
    }
}

// Device and channel number together identify a channel; channeltype is not compared.
bool CXmlBackUpManager::hasChannel(int32_t devId, int32_t channelNo) const
{
    for (const auto &channel : m_channels) {
        if (channel->DevID == devId && channel->ChannelNo == channelNo)
            return true;
    }
    return false;
}

CXmlBackupChannel *CXmlBackUpManager::addChannel(int32_t devId, int32_t channelNo, const char *name,
                                                 int32_t channelType)
{
    m_channels.push_back(std::make_unique<CXmlBackupChannel>(devId, channelNo, name, channelType));
    return m_channels.back().get();
}

void CXmlBackUpManager::setName(const char *name)
{
    if (name)
        FixedText::write(Name, name);
}
