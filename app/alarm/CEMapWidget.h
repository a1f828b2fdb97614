#pragma once

#include "CDropWidget.h"
#include "HalvoClient.h"

#include <QModelIndex>
#include <QPoint>

#include <functional>
#include <memory>

namespace Ui {
class CEMapWidget;
}
namespace tinyxml2 {
class XMLElement;
}
class CDeviceTreeView;
class CEMapDocument;
class CEMapView;
class QAction;
class QDrag;
class QStandardItem;
class QStandardItemModel;

// The e-map page: the tree of the user's maps and the device tree beside
// the e-map view. Owns the user's map document, keeps the tree in step with
// it, starts drags of channels onto the view and passes alarms and device
// changes on to it. GUI thread only.
class CEMapWidget : public CDropWidget
{
    Q_OBJECT
public:
    // Map tree roles, counted from Qt's user role.
    static constexpr int IdRole = Qt::UserRole + 2;
    static constexpr int KindRole = Qt::UserRole + 4;
    static constexpr int NameRole = Qt::UserRole + 36;
    static constexpr int XRole = Qt::UserRole + 42;
    static constexpr int YRole = Qt::UserRole + 43;

    // Runs a channel drag; tests replace it so no drag loop blocks them.
    using DragRunner = std::function<void(QDrag *drag)>;
    static void setDragRunner(DragRunner runner);

    explicit CEMapWidget(QWidget *parent = nullptr);
    ~CEMapWidget() override;

    Ui::CEMapWidget *form() const { return m_ui.get(); }
    CEMapView *view() const { return m_view; }
    CEMapDocument *document() const { return m_doc.get(); }
    QStandardItemModel *mapTree() const;
    CDeviceTreeView *mapTreeView() const { return m_mapTree; }
    CDeviceTreeView *channelTreeView() const { return m_channelTree; }
    // The map-tree row of an id at any level, or null.
    QStandardItem *rowOf(const QString &id) const;
    QString mapFilePath() const;

signals:
    void sig_emapAlarm(long device, int channel, int type, int status);
    void sig_mapAlarmPreSet(bool on, int value);

public slots:
    void onViewItemLClicked(const QModelIndex &index);
    void onChannelItemLClicked(const QModelIndex &index);
    void onViewItemRClicked(const QModelIndex &index);
    void onViewItemDoubleClicked(const QString &id);
    void onUpdateMap(const QString &path);
    void onItemRemove(const QString &id);
    void onRemove();
    void onAddMap();
    void onMapAdded(const QString &path, const QString &name);
    void onMapAdded(const QString &parentId, const QString &path, const QString &name, const QPoint &pos);
    void onItemAdded(const QString &mapId, const QString &itemId, const QPoint &pos);
    void onTriggerTreeBackContex();
    void onChannelDraged(long device, int channel, int kind);
    void onMapChanged();
    void onEmapAlarm(Halvo_LogInfo alarm);
    void onUpdateDeviceInfo(Halvo_DeviceInfo device);
    void onDeviceRemoved(Halvo_DeviceInfo device);

private:
    void loadMapFile();
    void clearMapData();
    void refreshMapTree();
    void addChildRows(tinyxml2::XMLElement *map, QStandardItem *parent);
    bool selectShownMapRow();
    bool removeRowById(QStandardItem *parent, const QString &id);
    QStandardItem *mapRow(const QString &name, const QString &id) const;
    QStandardItem *cameraRow(const QString &id, QPoint pos) const;
    static QString cameraText(const QString &id);

    std::unique_ptr<Ui::CEMapWidget> m_ui;
    CDeviceTreeView *m_channelTree = nullptr;
    CDeviceTreeView *m_mapTree = nullptr;
    CEMapView *m_view = nullptr;
    QAction *m_remove = nullptr;
    QAction *m_addMap = nullptr;
    // Rows are remembered by id: a reload rebuilds the tree.
    QString m_currentMapId;
    QString m_lastClickedId;
    QPersistentModelIndex m_lastChannel;
    bool m_dragging = false;
    std::unique_ptr<CEMapDocument> m_doc;
};
