#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// The e-map of one user: "map.xml" with its maps and markers, and the copies
// of the map pictures in the user's "maps" folder. The page owns the one
// document; the view, the scenes and the items edit its elements and ask
// for a save. Pictures are only ever written or deleted inside the maps
// folder, and a file that does not parse is never overwritten. GUI thread.
class CEMapDocument
{
public:
    enum AddResult
    {
        Added,
        NotLoaded,  // the file did not parse: nothing is added to it
        NameExists, // a top-level map of that name exists
        FileExists, // the picture copy exists
        CopyFailed, // the picture cannot be copied
        NoParent,   // no top-level map has the parent id
    };

    explicit CEMapDocument(const QString &userFolder);
    ~CEMapDocument();

    QString filePath() const { return m_file; }
    QString mapsFolder() const { return m_mapsFolder; }

    // Drops the document, makes a new file when there is none, and loads
    // it; false when the file does not parse (the document then stays
    // empty and the file untouched).
    bool load();
    bool isLoaded() const { return m_loaded; }
    // Writes the loaded document back to its file; false when nothing is
    // loaded or the write failed.
    bool save();

    // The "Maps" element, or null.
    tinyxml2::XMLElement *maps() const;
    // The top-level maps: the first "Map" child of "Maps" and every sibling
    // element after it.
    QList<tinyxml2::XMLElement *> topMaps() const;
    // The child elements of a map that carry an "id", in document order.
    static QList<tinyxml2::XMLElement *> markers(const tinyxml2::XMLElement *map);
    static bool isMap(const tinyxml2::XMLElement *element);
    static QString attribute(const tinyxml2::XMLElement *element, const char *name);
    // "x:y" as unsigned decimals; a missing, negative or non-number part is
    // 0, a value without ":" gives its number for both.
    static QPoint readPos(const char *text);
    static void setPos(tinyxml2::XMLElement *element, QPoint pos);
    static QString cameraId(int device, int channel);

    // A map by "id", top-level or sub-map, or null.
    tinyxml2::XMLElement *findMap(const QString &id) const;
    // The first map, in document order, that holds a marker of that id.
    tinyxml2::XMLElement *mapHolding(const QString &markerId) const;
    bool hasCamera(const QString &id) const;

    // Copies the picture as the map's name plus the picture's suffix and
    // links a "Map" for it at the end of "Maps" (an empty parent id) or of
    // the top-level map of that id. Nothing is saved.
    AddResult addMap(const QString &name, const QString &picture, const QString &parentId, QPoint pos,
                     tinyxml2::XMLElement **added = nullptr);
    static QString messageOf(AddResult result);
    // A "Camera" marker at the end of the map; null when the channel is
    // placed on any map already.
    tinyxml2::XMLElement *addCamera(tinyxml2::XMLElement *map, const QString &id, QPoint pos);

    // Removes a map, its sub-maps and their picture copies; the removed ids.
    QStringList removeMap(tinyxml2::XMLElement *map);
    // Removes the first marker of that id, from whichever map holds it.
    bool removeMarker(const QString &id);
    // Removes every camera marker of the device, whatever its channel
    // count; the removed ids.
    QStringList removeDeviceMarkers(int device);

    // Deletes the picture copy a map element names, only when it lies in
    // the maps folder, whatever an edited file says.
    static void removePicture(const tinyxml2::XMLElement *map, const QString &mapsFolder);

private:
    QString nextMapId() const;
    void deletePicture(const tinyxml2::XMLElement *map) const { removePicture(map, m_mapsFolder); }

    QString m_file;
    QString m_mapsFolder;
    std::unique_ptr<tinyxml2::XMLDocument> m_doc;
    bool m_loaded = false;
};
