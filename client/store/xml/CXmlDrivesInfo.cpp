/*
 * Maps the list of drive paths to "Drive" elements and back, converting between QString and the
 * local 8-bit encoding on the way. Loading and adding share addDrive, which keeps the list free of
 * duplicates.
 */
#include "CXmlDrivesInfo.h"

#include "XmlModelIo.h"

using tinyxml2::XMLElement;
using namespace XmlModelIo;

int CXmlDrivesInfo::loadFile(const char *path)
{
    tinyxml2::XMLDocument doc;
    if (const int opened = openDocument(doc, path); opened != Ok)
        return opened;
    // The old list goes only once the document is open; a wrong root or a missing "FilePath" is
    // found after that.
    m_drives.clear();
    const XMLElement *root = doc.FirstChildElement("DrivesInfo");
    if (!root)
        return NoRoot;
    for (const XMLElement *d = root->FirstChildElement("Drive"); d; d = d->NextSiblingElement("Drive")) {
        const char *filePath = d->Attribute("FilePath");
        if (!filePath)
            return NoAttribute;
        // The result is ignored on purpose of the list rule: a path repeated in the file is simply
        // dropped.
        addDrive(QString::fromLocal8Bit(XmlModelIo::fromDocument(filePath)));
    }
    return Ok;
}

int CXmlDrivesInfo::saveFile(const char *path) const
{
    if (!path || path[0] == '\0')
        return NoPath;
    tinyxml2::XMLDocument doc;
    begin(doc);
    XMLElement *root = doc.NewElement("DrivesInfo");
    doc.InsertEndChild(root);
    for (const QString &drive : m_drives)
        setText(root->InsertNewChildElement("Drive"), "FilePath", drive.toLocal8Bit());
    return save(doc, path) ? Ok : FileError;
}

bool CXmlDrivesInfo::addDrive(const QString &path)
{
    // The comparison is case-sensitive, so "D:/a" and "d:/a" are two entries.
    if (m_drives.contains(path))
        return false;
    m_drives.append(path);
    return true;
}

int CXmlDrivesInfo::firstDrive(QString *out)
{
    return copyOut<QString>(m_cursor.first(m_drives), out);
}

int CXmlDrivesInfo::nextDrive(QString *out)
{
    return copyOut<QString>(m_cursor.next(m_drives), out);
}
