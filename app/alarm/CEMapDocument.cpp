/*
 * Edits a tree of maps and markers held in one XML document and keeps the picture files in step
 * with it. load() has to succeed first: until then maps() is null, so lookups find nothing and
 * edits are refused. Edits change only the tree and the pictures; map.xml is written by save(), or
 * by load() when it is missing. Element pointers belong to the document, so they die with a
 * removal or the next load(). Names, ids and paths pass through the local 8-bit encoding on their
 * way in and out.
 */
#include "CEMapDocument.h"

#include "SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <limits>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}

// Anything but plain digits gives 0, a signed number too. The cap keeps the later cast to int from
// turning negative: "4000000000" gives 2147483647.
unsigned readUnsigned(const QByteArray &text)
{
    bool ok = false;
    const qulonglong v = text.trimmed().toULongLong(&ok);
    if (!ok || text.trimmed().startsWith('-') || text.trimmed().startsWith('+'))
        return 0;
    return unsigned(std::min<qulonglong>(v, 0x7fffffff));
}

// Every map element under an element, depth first in document order.
void collectMaps(XMLElement *parent, QList<XMLElement *> &out)
{
    // Only maps are entered, so a "Map" inside a "Camera" is not found. A map comes before its
    // sub-maps, and these before its next sibling.
    for (XMLElement *e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (CEMapDocument::isMap(e)) {
            out << e;
            collectMaps(e, out);
        }
    }
}

} // namespace

CEMapDocument::CEMapDocument(const QString &userFolder)
    : m_file(userFolder + QStringLiteral("/map.xml")), m_mapsFolder(userFolder + QStringLiteral("/maps/")),
      m_doc(std::make_unique<XMLDocument>())
{
    QDir().mkpath(m_mapsFolder);
}

CEMapDocument::~CEMapDocument() = default;

bool CEMapDocument::load()
{
    m_doc = std::make_unique<XMLDocument>();
    m_loaded = false;
    const QByteArray path = QFile::encodeName(m_file);
    if (!QFileInfo::exists(m_file)) {
        XMLDocument fresh;
        fresh.InsertEndChild(fresh.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
        XMLElement *root = fresh.NewElement("MapInfo");
        fresh.InsertEndChild(root);
        root->InsertEndChild(fresh.NewElement("Maps"));
        XMLElement *next = fresh.NewElement("NextMap");
        next->SetAttribute("id", "1");
        root->InsertEndChild(next);
        // The result is not needed: if the file could not be written, the load below fails and
        // reports it.
        fresh.SaveFile(path.constData());
    }
    // A file that parses but has no root element counts as a failure too, since every lookup
    // starts from the root.
    if (m_doc->LoadFile(path.constData()) != tinyxml2::XML_SUCCESS || !m_doc->FirstChildElement()) {
        m_doc = std::make_unique<XMLDocument>();
        return false;
    }
    m_loaded = true;
    return true;
}

bool CEMapDocument::save()
{
    // Without this check, the empty document left by a failed load() would replace the user's
    // file.
    if (!m_loaded)
        return false;
    return m_doc->SaveFile(QFile::encodeName(m_file).constData()) == tinyxml2::XML_SUCCESS;
}

XMLElement *CEMapDocument::maps() const
{
    XMLElement *root = m_loaded ? m_doc->FirstChildElement() : nullptr;
    return root ? root->FirstChildElement("Maps") : nullptr;
}

QList<XMLElement *> CEMapDocument::topMaps() const
{
    QList<XMLElement *> out;
    XMLElement *m = maps();
    for (XMLElement *e = m ? m->FirstChildElement("Map") : nullptr; e; e = e->NextSiblingElement())
        out << e;
    return out;
}

QList<XMLElement *> CEMapDocument::markers(const XMLElement *map)
{
    QList<XMLElement *> out;
    if (!map)
        return out;
    // Sub-maps with an id are in the list as well, so callers that want cameras test isMap(). The
    // list is separate from the tree, so a caller may delete a listed element and go on.
    for (const XMLElement *e = map->FirstChildElement(); e; e = e->NextSiblingElement())
        if (e->Attribute("id"))
            out << const_cast<XMLElement *>(e);
    return out;
}

bool CEMapDocument::isMap(const XMLElement *element)
{
    return element && std::strcmp(element->Name(), "Map") == 0;
}

QString CEMapDocument::attribute(const XMLElement *element, const char *name)
{
    const char *v = element ? element->Attribute(name) : nullptr;
    return v ? QString::fromLocal8Bit(v) : QString();
}

QPoint CEMapDocument::readPos(const char *text)
{
    if (!text)
        return QPoint(0, 0);
    const QByteArray pos(text);
    const int colon = pos.indexOf(':');
    if (colon < 0) {
        const int v = int(readUnsigned(pos));
        return QPoint(v, v);
    }
    // "120:45" gives (120, 45) and ":45" gives (0, 45). The split is at the first colon, so
    // "1:2:3" gives (1, 0), because "2:3" is no number.
    return QPoint(int(readUnsigned(pos.left(colon))), int(readUnsigned(pos.mid(colon + 1))));
}

void CEMapDocument::setPos(XMLElement *element, QPoint pos)
{
    if (element)
        element->SetAttribute("pos", QStringLiteral("%1:%2").arg(pos.x()).arg(pos.y()).toLatin1().constData());
}

QString CEMapDocument::cameraId(int device, int channel)
{
    // Device 3, channel 1 gives "3_1". removeDeviceMarkers() relies on the device number and "_"
    // coming first.
    return QStringLiteral("%1_%2").arg(device).arg(channel);
}

XMLElement *CEMapDocument::findMap(const QString &id) const
{
    QList<XMLElement *> all;
    if (XMLElement *m = maps())
        collectMaps(m, all);
    for (XMLElement *e : all)
        if (attribute(e, "id") == id)
            return e;
    return nullptr;
}

// Sub-maps are markers too, so for a sub-map's id this gives the map directly above it.
XMLElement *CEMapDocument::mapHolding(const QString &markerId) const
{
    QList<XMLElement *> all;
    if (XMLElement *m = maps())
        collectMaps(m, all);
    for (XMLElement *map : all)
        for (XMLElement *e : markers(map))
            if (attribute(e, "id") == markerId)
                return map;
    return nullptr;
}

bool CEMapDocument::hasCamera(const QString &id) const
{
    // Only the first map holding the id is searched. Ids from cameraId() contain "_" and those
    // from nextMapId() are bare digits, so the two kinds do not collide.
    const XMLElement *map = mapHolding(id);
    if (!map)
        return false;
    for (XMLElement *e : markers(map))
        if (!isMap(e) && attribute(e, "id") == id)
            return true;
    return false;
}

QString CEMapDocument::nextMapId() const
{
    // Ids go on after the highest one in the file, also when "NextMap" is
    // missing, behind, or not a number: an id is never given twice. Past the
    // last number there is no next one, and the lowest free id is taken.
    qlonglong highest = 0;
    QSet<qlonglong> used;
    QList<XMLElement *> all;
    if (XMLElement *m = maps())
        collectMaps(m, all);
    // A missing or non-number id reads as 0, which is harmless: the ids given below start at 1.
    for (XMLElement *e : all) {
        const qlonglong id = attribute(e, "id").toLongLong();
        used.insert(id);
        highest = std::max(highest, id);
    }
    const XMLElement *root = m_doc->FirstChildElement();
    const XMLElement *next = root ? root->FirstChildElement("NextMap") : nullptr;
    const qlonglong stored = next ? attribute(next, "id").toLongLong() : 0;
    // With maps 1, 2 and 7 and a stored 5 this is max(5, 8) = 8. The test keeps highest + 1 from
    // overflowing.
    const qlonglong candidate =
        highest < std::numeric_limits<qlonglong>::max() ? std::max(stored, highest + 1) : stored;
    if (candidate > 0 && !used.contains(candidate))
        return QString::number(candidate);
    qlonglong lowest = 1;
    while (used.contains(lowest))
        ++lowest;
    return QString::number(lowest);
}

CEMapDocument::AddResult CEMapDocument::addMap(const QString &name, const QString &picture, const QString &parentId,
                                               QPoint pos, XMLElement **added)
{
    if (added)
        *added = nullptr;
    XMLElement *mapsElement = maps();
    if (!mapsElement)
        return NotLoaded;
    XMLElement *parent = mapsElement;
    if (parentId.isEmpty()) {
        // Names are compared as the bytes that get stored, so two names that encode alike clash.
        // Sub-maps are not looked at.
        for (XMLElement *e : topMaps())
            if (local(attribute(e, "name")) == local(name))
                return NameExists;
    } else {
        parent = nullptr;
        // Only top-level maps can be parents, so maps added here nest no deeper than two levels.
        for (XMLElement *e : topMaps())
            if (attribute(e, "id") == parentId)
                parent = e;
        if (!parent)
            return NoParent;
    }
    const QString fileName = QFileInfo(picture).fileName();
    // Only the last dot counts: "plan.v2.png" gives ".png", and a name without a dot gives no
    // suffix.
    const int dot = fileName.lastIndexOf('.');
    const QString suffix = dot >= 0 ? fileName.mid(dot) : QString();
    // One file name made of the map's name, inside the maps folder.
    const QString copy = SafePath::child(QDir::cleanPath(m_mapsFolder), name + suffix);
    // exists() follows links, so a link whose target is gone would look like a free name without
    // the second test.
    if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
        return FileExists;
    // The copy is the last step that can fail and comes before the tree changes, so a refusal
    // leaves no map that names a missing picture.
    if (!QFile::copy(picture, copy))
        return CopyFailed;

    const QString id = nextMapId();
    XMLElement *map = m_doc->NewElement("Map");
    map->SetAttribute("id", id.toLatin1().constData());
    // A position only matters on a parent's picture; a top-level map gets "0:0".
    setPos(map, parentId.isEmpty() ? QPoint(0, 0) : pos);
    map->SetAttribute("name", local(name).constData());
    map->SetAttribute("image", local(copy).constData());
    parent->InsertEndChild(map);

    XMLElement *root = m_doc->FirstChildElement();
    XMLElement *next = root->FirstChildElement("NextMap");
    if (!next)
        next = static_cast<XMLElement *>(root->InsertEndChild(m_doc->NewElement("NextMap")));
    const qlonglong given = id.toLongLong();
    // After id 8 the file stores 9. At the largest number it stays there, and nextMapId() then
    // looks for a free one.
    const qlonglong following = given < std::numeric_limits<qlonglong>::max() ? given + 1 : given;
    next->SetAttribute("id", QString::number(following).toLatin1().constData());
    if (added)
        *added = map;
    return Added;
}

QString CEMapDocument::messageOf(AddResult result)
{
    switch (result) {
    case NameExists:
        return QObject::tr("Map name is exist!");
    case FileExists:
        return QObject::tr("File is Exist!");
    case CopyFailed:
        return QObject::tr("FileName error, can not contain .[ ]%/\\*?<>|");
    case NotLoaded:
        return QObject::tr("The map file cannot be read; nothing is added to it.");
    // These two have no text of their own, so the caller gets an empty string.
    case NoParent:
    case Added:
        break;
    }
    return QString();
}

XMLElement *CEMapDocument::addCamera(XMLElement *map, const QString &id, QPoint pos)
{
    // The map has to come from this document, as tinyxml2 links no node into another document's
    // tree.
    if (!m_loaded || !map || hasCamera(id))
        return nullptr;
    XMLElement *camera = m_doc->NewElement("Camera");
    camera->SetAttribute("id", local(id).constData());
    camera->SetAttribute("type", "1");
    camera->SetAttribute("direction", "0");
    setPos(camera, pos);
    map->InsertEndChild(camera);
    return camera;
}

void CEMapDocument::removePicture(const XMLElement *map, const QString &mapsFolder)
{
    const QString image = attribute(map, "image");
    // Whatever an edited file names, only a picture inside the maps folder
    // is ever deleted.
    if (mapsFolder.isEmpty() || image.isEmpty() || !SafePath::isInside(mapsFolder, image))
        return;
    const QFileInfo info(image);
    // The file must lie directly in the maps folder: maps/a.png goes, maps/old/a.png stays.
    // cleanPath() drops the trailing slash, so both sides compare alike.
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QFileInfo(mapsFolder).absoluteFilePath()))
        return;
    QFile::remove(info.absoluteFilePath());
}

QStringList CEMapDocument::removeMap(XMLElement *map)
{
    QStringList removed;
    if (!m_loaded || !map || !map->Parent())
        return removed;
    // Sub-maps go with their pictures, with or without an id.
    QList<XMLElement *> subMaps;
    // Collected first, because each removal frees its element and a running loop would then step
    // on from freed memory.
    for (XMLElement *e = map->FirstChildElement(); e; e = e->NextSiblingElement())
        if (isMap(e))
            subMaps << e;
    for (XMLElement *child : subMaps)
        removed << removeMap(child);
    // Sub-map ids come first: map 1 with sub-maps 2 and 3 gives 2, 3, 1. A map without an id adds
    // an empty string.
    removed << attribute(map, "id");
    // Has to come before DeleteChild(), since the picture's path is read from the element. After
    // that the caller's pointer is dead, and the map's cameras are gone with it.
    deletePicture(map);
    map->Parent()->DeleteChild(map);
    return removed;
}

bool CEMapDocument::removeMarker(const QString &id)
{
    XMLElement *map = mapHolding(id);
    if (!map)
        return false;
    for (XMLElement *e : markers(map)) {
        if (attribute(e, "id") != id)
            continue;
        // A sub-map goes through removeMap() so that its pictures are deleted too.
        if (isMap(e))
            removeMap(e);
        else
            map->DeleteChild(e);
        return true;
    }
    return false;
}

QStringList CEMapDocument::removeDeviceMarkers(int device)
{
    QStringList removed;
    // The "_" keeps device 1 from matching "12_0".
    const QString prefix = QStringLiteral("%1_").arg(device);
    QList<XMLElement *> all;
    if (XMLElement *m = maps())
        collectMaps(m, all);
    for (XMLElement *map : all) {
        for (XMLElement *e : markers(map)) {
            const QString id = attribute(e, "id");
            // Maps are skipped here, so the map pointers collected above stay valid while cameras
            // are deleted.
            if (!isMap(e) && id.startsWith(prefix)) {
                removed << id;
                map->DeleteChild(e);
            }
        }
    }
    return removed;
}
