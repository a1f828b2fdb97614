#pragma once

#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>

#include <functional>

namespace tinyxml2 {
class XMLElement;
}
class CMapLabelItem;
class QGraphicsPixmapItem;
class QGraphicsWidget;

// The scene of one map: its picture with 500 units of margin and its
// markers, kept by id. Passes the markers' clicks and changes on to the
// view. GUI thread only.
class CMapScene : public QGraphicsScene
{
    Q_OBJECT
public:
    // Gives a sub-map met while building the markers its own scene.
    using SubMapSink = std::function<void(tinyxml2::XMLElement *subMap)>;

    CMapScene(QObject *view, bool editable, bool subMap);
    void setSubMapSink(SubMapSink sink) { m_subMapSink = std::move(sink); }
    ~CMapScene() override;

    QPixmap *loadPicture(const QString &path);
    // Builds the markers of the element's children, replacing any built
    // before.
    void buildItems(tinyxml2::XMLElement *map);
    bool addElementItem(tinyxml2::XMLElement *element, int x, int y);

    QMap<QString, QGraphicsWidget *> items() const { return m_items; }
    CMapLabelItem *item(const QString &id) const;
    QPixmap *pixmap() { return &m_picture; }
    bool isSubMap() const { return m_subMap; }
    tinyxml2::XMLElement *mapElement() const { return m_map; }
    QString mapId() const { return m_mapId; }
    void setMapId(const QString &id) { m_mapId = id; }
    // Pictures are only deleted inside this folder.
    void setMapsFolder(const QString &folder) { m_mapsFolder = folder; }
    void setEditable(bool editable);
    QStringList subMapIds() const;
    void deleteMapData();

    // Active alarms of the markers on this map; never below 0.
    int alarmCount() const { return m_alarms; }
    void alarmStarted() { ++m_alarms; }
    void alarmEnded() { m_alarms = m_alarms > 0 ? m_alarms - 1 : 0; }

signals:
    void itemClicked(const QString &id);
    void itemRClicked(const QString &id);
    void itemDoubleClicked(const QString &id);
    void itemChanged();
    void updateItems(QMap<QString, QGraphicsWidget *> &items);
    void itemRemove(const QString &id);
    void itemDeviceInfo(const QString &id, const QPoint &pos);
    void emitMouseDoubleEvent(const QString &id, const QPoint &pos);

public slots:
    void removeItem(const QString &id);
    void updateItem(const QString &id, const QString &text);
    void removeItem(QGraphicsItem *item);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    void connectItem(CMapLabelItem *item);
    void placeItem(CMapLabelItem *item, const QString &id, QPointF pos);

    QPixmap m_picture;
    QGraphicsPixmapItem *m_background = nullptr;
    tinyxml2::XMLElement *m_map = nullptr;
    QMap<QString, QGraphicsWidget *> m_items;
    SubMapSink m_subMapSink;
    bool m_editable = false;
    bool m_subMap = false;
    QString m_mapId;
    QString m_mapsFolder;
    int m_alarms = 0;
};
