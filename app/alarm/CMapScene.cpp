/*
 * Shows one map as a background picture with a marker for its child elements that have an id.
 * m_items finds a marker by id, while m_map points into the XML document, and adding or removing a
 * marker changes both. Marker signals arrive at the scene, which passes them on or removes the
 * marker. buildItems() sets m_map and so has to run before addElementItem() can succeed.
 */
#include "CMapScene.h"

#include "CEMapDocument.h"
#include "CMapImageItem.h"
#include "CMapLabelItem.h"

#include "AlarmLog.h"

#include <QDebug>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneDragDropEvent>

#include <tinyxml2.h>

#include <cstring>

using tinyxml2::XMLElement;

CMapScene::CMapScene(QObject *view, bool editable, bool subMap)
    : QGraphicsScene(view), m_editable(editable), m_subMap(subMap)
{
    setObjectName(QStringLiteral("CMapScene"));
}

CMapScene::~CMapScene() = default;

QPixmap *CMapScene::loadPicture(const QString &path)
{
    // A failed load leaves m_picture null, yet the old background stays visible, because its item
    // holds a pixmap of its own.
    m_picture.load(path);
    if (m_picture.isNull()) {
        qCDebug(lcAlarm) << tr("Load picture from %1 false!").arg(path);
        return nullptr;
    }
    if (m_background) {
        QGraphicsScene::removeItem(m_background);
        delete m_background;
    }
    // Leaves a margin of 500 on each side: an 800 x 600 picture gives a scene from (-500, -500) to
    // (1300, 1100).
    setSceneRect(-500, -500, m_picture.width() + 1000, m_picture.height() + 1000);
    m_background = addPixmap(m_picture);
    m_background->setPos(0, 0);
    // Keeps the picture behind the markers, whose default Z value is 0.
    m_background->setZValue(-1);
    return &m_picture;
}

void CMapScene::buildItems(XMLElement *map)
{
    // A rebuilt scene keeps no marker of the elements it was built from
    // before: they may belong to a document that is gone.
    const QList<QGraphicsWidget *> old = m_items.values();
    m_items.clear();
    for (QGraphicsWidget *w : old) {
        // The base class call is needed here: this class's removeItem() would also delete the
        // marker's element from the document.
        QGraphicsScene::removeItem(w);
        delete w;
    }
    if (!map)
        return;
    for (XMLElement *child = map->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const QString id = CEMapDocument::attribute(child, "id");
        // Without an id a marker could not be found again in m_items.
        if (!child->Attribute("id"))
            continue;
        CMapLabelItem *marker = nullptr;
        if (CEMapDocument::isMap(child)) {
            marker = new CMapImageItem(child, m_editable);
            if (m_subMapSink)
                m_subMapSink(child);
        } else {
            marker = new CMapLabelItem(child, m_editable);
        }
        placeItem(marker, id, CEMapDocument::readPos(child->Attribute("pos")));
    }
    m_map = map;
}

void CMapScene::placeItem(CMapLabelItem *marker, const QString &id, QPointF pos)
{
    marker->setPos(pos);
    addItem(marker);
    connectItem(marker);
    // When two elements share an id, the later one's marker replaces the earlier one's; both
    // elements stay in the document.
    if (QGraphicsWidget *old = m_items.value(id)) {
        QGraphicsScene::removeItem(old);
        delete old;
    }
    m_items.insert(id, marker);
    marker->setId(id);
}

bool CMapScene::addElementItem(XMLElement *element, int x, int y)
{
    if (!element || !element->Attribute("id") || !m_map)
        return false;
    const QString id = CEMapDocument::attribute(element, "id");
    // A false return leaves the element out of the map, and its position unchanged.
    if (m_items.contains(id))
        return false;
    CEMapDocument::setPos(element, QPoint(x, y));
    // tinyxml2 links in only elements made by the same document, so the element has to come from
    // the one that holds m_map.
    m_map->InsertEndChild(element);
    placeItem(new CMapLabelItem(element, m_editable), id, QPointF(x, y));
    emit updateItems(m_items);
    return true;
}

CMapLabelItem *CMapScene::item(const QString &id) const
{
    // The cast holds because placeItem() puts nothing but CMapLabelItem markers into m_items.
    return static_cast<CMapLabelItem *>(m_items.value(id));
}

void CMapScene::connectItem(CMapLabelItem *marker)
{
    connect(marker, &CMapLabelItem::Clicked, this, &CMapScene::itemClicked, Qt::UniqueConnection);
    connect(marker, &CMapLabelItem::RClicked, this, &CMapScene::itemRClicked, Qt::UniqueConnection);
    connect(marker, &CMapLabelItem::DoubleClicked, this, &CMapScene::itemDoubleClicked, Qt::UniqueConnection);
    // removeItem() has two overloads; the one taking an id also deletes a sub-map's picture.
    connect(marker, &CMapLabelItem::itemRmoved, this, qOverload<const QString &>(&CMapScene::removeItem),
            Qt::UniqueConnection);
    connect(marker, &CMapLabelItem::itemMoved, this, &CMapScene::itemChanged, Qt::UniqueConnection);
    connect(marker, &CMapLabelItem::itemMoveDeviceInfo, this, &CMapScene::itemDeviceInfo, Qt::UniqueConnection);
    connect(marker, &CMapLabelItem::emitMouseDoubleEvent, this, &CMapScene::emitMouseDoubleEvent, Qt::UniqueConnection);
}

void CMapScene::removeItem(QGraphicsItem *graphicsItem)
{
    // The background is a graphics item too; the cast turns away whatever is not a marker.
    auto *marker = dynamic_cast<CMapLabelItem *>(graphicsItem);
    if (!marker)
        return;
    marker->removeElement();
    m_items.remove(marker->id());
    QGraphicsScene::removeItem(marker);
    // The call can come from the marker's own mousePressEvent(), and the id passed along can be a
    // reference to its member. Deleting it at once would break both.
    marker->deleteLater();
    emit itemChanged();
    emit updateItems(m_items);
}

void CMapScene::removeItem(const QString &id)
{
    CMapLabelItem *marker = item(id);
    if (!marker)
        return;
    // The picture is found through the sub-map's element, so it has to go before the removal below
    // frees that element.
    if (m_map) {
        for (XMLElement *child = m_map->FirstChildElement(); child; child = child->NextSiblingElement())
            if (CEMapDocument::isMap(child) && CEMapDocument::attribute(child, "id") == id)
                CEMapDocument::removePicture(child, m_mapsFolder);
    }
    removeItem(static_cast<QGraphicsItem *>(marker));
    emit itemRemove(id);
}

void CMapScene::updateItem(const QString &id, const QString &)
{
    if (CMapLabelItem *marker = item(id))
        marker->refreshText();
}

void CMapScene::setEditable(bool editable)
{
    // Kept for markers created later; the loop brings the present ones into line.
    m_editable = editable;
    for (QGraphicsWidget *w : std::as_const(m_items)) {
        static_cast<CMapLabelItem *>(w)->setEditable(editable);
        w->update();
    }
}

QStringList CMapScene::subMapIds() const
{
    QStringList ids;
    if (!m_map)
        return ids;
    for (XMLElement *child = m_map->FirstChildElement(); child; child = child->NextSiblingElement())
        if (CEMapDocument::isMap(child) && child->Attribute("id"))
            ids << CEMapDocument::attribute(child, "id");
    return ids;
}

void CMapScene::deleteMapData()
{
    if (!m_map)
        return;
    // Needs the element, so it comes before the deletion, which frees the map together with all
    // elements below it.
    CEMapDocument::removePicture(m_map, m_mapsFolder);
    if (tinyxml2::XMLNode *parent = m_map->Parent())
        parent->DeleteChild(m_map);
    else
        m_map->GetDocument()->DeleteNode(m_map);
    m_map = nullptr;
}

void CMapScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    // Without this the base class would accept a drag only over items that take drops, not over
    // the bare picture.
    event->accept();
}

void CMapScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    event->accept();
}
