/*
 * Declares the view that holds one scene per map id, together with the state that its drawing,
 * preview and alarm code share. The owner hands in XML elements, asks for maps by id and gets user
 * actions back as signals, on which it saves the document and updates its tree. Handlers put a
 * global position into m_popupPos before they start a preview, which reads it from there. The
 * elements stay the property of the owner's document, so the owner has to call clearMaps before it
 * drops or reloads that document.
 */
#pragma once

#include <QGraphicsView>
#include <QMap>
#include <QPoint>

#include <functional>
#include <memory>

namespace tinyxml2 {
class XMLElement;
}
namespace Ui {
class ContralPanel;
}
class CMapPreviewFrame;
class CMapScene;
class CThumbnail;
class QAction;
class QMenu;
class QToolButton;

// The e-map view: one scene per map of the user's file, one shown at a
// time, with the move and zoom panel, the edit button and the thumbnail.
// Pans and zooms, places dropped channels in edit mode, opens the preview
// of a camera and makes alarmed cameras blink. GUI thread only.
class CEMapView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr double ZoomStep = 1.125;
    static constexpr int PanStep = 50;

    // Runs a context menu at a global position and answers the action
    // chosen; tests replace it so no menu loop blocks them.
    using MenuRunner = std::function<QAction *(QMenu *menu, const QPoint &at)>;
    static void setMenuRunner(MenuRunner runner);
    static QAction *runMenu(QMenu *menu, const QPoint &at);

    CEMapView(bool editMode, QWidget *parent);
    // Must be defined where Ui::ContralPanel is complete: m_panelForm is a unique_ptr to a type
    // that is only declared here, and deleting it needs the full type.
    ~CEMapView() override;

    // Pictures are only deleted inside this folder.
    void setMapsFolder(const QString &folder) { m_mapsFolder = folder; }
    // May be handed null: CEMapWidget passes the pointer on before it tests whether the document
    // has a maps element.
    void setMapsElement(tinyxml2::XMLElement *maps);
    void showMap(const QString &id);
    void removeMap(const QString &id);
    void removeItemFromAllMaps(const QString &id);
    void updateItemText(const QString &id, const QString &text);
    void clearMaps();
    void centerOnPoint(QPoint p);
    void centerOnPoint(qreal x, qreal y);
    void setEditMode(bool on);

    bool isEditMode() const { return m_editMode; }
    CMapScene *currentScene() const { return m_current; }
    QString currentMapId() const;
    QPoint centre() const { return m_centre; }
    double zoomLevel() const { return m_zoom; }
    // Returned by value, so a caller's loop is not upset when the view adds or drops scenes
    // meanwhile. The scene pointers in the copy are still the view's own.
    QMap<QString, CMapScene *> scenes() const { return m_scenes; }
    CThumbnail *thumbnail() const { return m_thumbnail; }
    QToolButton *editButton() const { return m_editButton; }
    Ui::ContralPanel *panel() const { return m_panelForm.get(); }
    // Null until onStartPreview has filled slot 0, and null again once the preview is closed.
    CMapPreviewFrame *preview() const { return m_previews.value(0); }
    QPoint popupPosition() const { return m_popupPos; }
    QString selectedId() const { return m_selectedId; }

signals:
    void mapChanged();
    void zoomChanged(int zoom);
    void itemClicked(const QString &id);
    void itemRClicked(const QString &id);
    void itemDoubleClicked(const QString &id);
    void itemRemove(const QString &id);
    void addMap(const QString &parentId, const QString &path, const QString &name, const QPoint &pos);
    void addItem(const QString &mapId, const QString &itemId, const QPoint &pos);

public slots:
    void on_moveCenterUp();
    void on_moveCenterRight();
    void on_moveCenterDown();
    void on_moveCenterLeft();
    void translateto(const QPoint &pos);
    void on_zoomLarger();
    void on_zoomSmaller();
    void on_zoomChanged(int value);
    // Status 1 starts an alarm, any other value ends it. Returns -1 when an alarm starts for an id
    // that stands on no map, otherwise 0.
    int on_emapAlarm(const QString &id, int type, int status, int vendorType = 0, bool showView = false);
    void AllAlarmMiss(const QString &id);
    int setMapScene(tinyxml2::XMLElement *map, bool isNew = true, bool show = true);
    bool switchMapScene(CMapScene *scene, QPointF center);
    bool switchMapScene(const QString &id, QPointF center);
    void onEdit(bool on);
    void onAddMap();
    void onStartPreview(const QString &id);
    void onPreviewClose(int index = 0);
    void onRightALLClose();
    void onMapAdded(const QString &path, const QString &name);
    void onMenuTriggered(QAction *action);
    void onItemDeviceInfo(const QString &id, const QPoint &pos);
    void onItemDeviceAlarmInfoStatus(const QString &id, bool on);
    void onMouseDoubleEvent(const QString &id, const QPoint &pos);
    void onSetMapAlarmInfo(bool, int) {}
    static bool GetDeviceIDAndChannelByString(const QString &id, long &device, int &channel);
    QString GetCurSelectDeviceChannel() const { return m_selectedId; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool addItemToCurrentMap(tinyxml2::XMLElement *element, int x, int y);
    void forgetScene(CMapScene *scene);
    void showThumbnailOf(CMapScene *scene);
    double thumbnailZoom() const;
    QPoint globalOfScenePoint(QPointF scenePoint) const;
    void showContextMenu(QPoint viewportPoint);
    QPoint shownCentre() const;

    std::unique_ptr<Ui::ContralPanel> m_panelForm;
    double m_zoom = 50;
    // Frames by slot; the view deletes them itself, in onPreviewClose or onRightALLClose.
    QMap<int, CMapPreviewFrame *> m_previews;
    QMap<QString, CMapScene *> m_scenes;
    const QPixmap *m_picture = nullptr;
    QWidget *m_panel = nullptr;
    CThumbnail *m_thumbnail = nullptr;
    tinyxml2::XMLElement *m_maps = nullptr;
    // In viewport coordinates; onMouseDoubleEvent maps it to the screen to place the preview.
    QPoint m_pressPoint;
    QPoint m_pressScroll;
    bool m_editMode = false;
    QToolButton *m_editButton = nullptr;
    QString m_selectedId;
    // Can be null, so test it before use as on_emapAlarm does.
    CMapScene *m_current = nullptr;
    QPoint m_centre;
    QPoint m_popupPos;  // global, where the next preview opens
    QPoint m_menuPoint; // viewport point of the last context menu
    QString m_mapsFolder;
};
