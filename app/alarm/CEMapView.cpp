// The e-map view: scenes, zoom, panning, edit mode, drops and removals.
#include "CEMapView.h"
#include "ui_ContralPanel.h"

#include "CEMapDocument.h"
#include "CEditMapSources.h"
#include "CMapLabelItem.h"
#include "CMapPreviewFrame.h"
#include "CMapScene.h"
#include "CThumbnail.h"
#include "FancyMessageBox.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <tinyxml2.h>

#include <cmath>

using tinyxml2::XMLElement;

namespace {

// One runner for all views, built on first use. While it is empty, runMenu() opens the real menu.
CEMapView::MenuRunner &menuRunner()
{
    static CEMapView::MenuRunner runner;
    return runner;
}

} // namespace

void CEMapView::setMenuRunner(MenuRunner runner)
{
    menuRunner() = std::move(runner);
}

// The answer is null when the menu is closed without a choice.
QAction *CEMapView::runMenu(QMenu *menu, const QPoint &at)
{
    return menuRunner() ? menuRunner()(menu, at) : menu->exec(at);
}

CEMapView::CEMapView(bool editMode, QWidget *parent)
    : QGraphicsView(parent), m_panelForm(std::make_unique<Ui::ContralPanel>()), m_editMode(editMode)
{
    m_editButton = new QToolButton(this);
    m_editButton->setText(tr("Enter the edit mode"));
    m_editButton->setFixedSize(180, 25);
    m_editButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_editButton->setCheckable(true);
    m_editButton->setChecked(false);
    m_editButton->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_editButton, &QToolButton::clicked, this, &CEMapView::onEdit);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(10, 0, 0, 30);
    box->addWidget(m_editButton);
    box->setAlignment(Qt::AlignBottom | Qt::AlignLeft);

    setMouseTracking(true);
    setDragMode(ScrollHandDrag);
    setAcceptDrops(true);
    // Drops land on the viewport, which must take them itself.
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    m_panel = new QWidget(this);
    m_panelForm->setupUi(m_panel);
    m_panel->move(10, 10);
    m_panel->setObjectName(QStringLiteral("ContralPanel"));
    setObjectName(QStringLiteral("CEMapView"));

    m_thumbnail = new CThumbnail(this);
    // Zoom 50 is the unscaled view, as the scale is ZoomStep to the power of zoom minus 50. Both
    // values are set before the slider is connected, so on_zoomChanged() does not run during
    // construction.
    m_zoom = 50;
    m_panelForm->slider->setRange(1, 100);
    m_panelForm->slider->setValue(50);

    connect(m_panelForm->up, &QToolButton::clicked, this, &CEMapView::on_moveCenterUp);
    connect(m_panelForm->right, &QToolButton::clicked, this, &CEMapView::on_moveCenterRight);
    connect(m_panelForm->down, &QToolButton::clicked, this, &CEMapView::on_moveCenterDown);
    connect(m_panelForm->left, &QToolButton::clicked, this, &CEMapView::on_moveCenterLeft);
    connect(m_panelForm->larger, &QToolButton::clicked, this, &CEMapView::on_zoomLarger);
    connect(m_panelForm->smaller, &QToolButton::clicked, this, &CEMapView::on_zoomSmaller);
    connect(m_panelForm->slider, &QSlider::valueChanged, this, &CEMapView::on_zoomChanged);
    connect(m_thumbnail, &CThumbnail::translateto, this, &CEMapView::translateto);
}

CEMapView::~CEMapView()
{
    // m_thumbnail is a child widget and still exists here; clearMaps() uses it.
    qDeleteAll(m_previews);
    m_previews.clear();
    clearMaps();
}

QString CEMapView::currentMapId() const
{
    return m_current ? m_current->mapId() : QString();
}

void CEMapView::setMapsElement(XMLElement *maps)
{
    // The old scenes go before the new element is stored, because clearMaps() also sets m_maps to
    // null.
    clearMaps();
    m_maps = maps;
    if (!maps)
        return;
    // The scenes are only built here. None is shown until switchMapScene() picks one, so m_current
    // stays null.
    for (XMLElement *e = maps->FirstChildElement("Map"); e; e = e->NextSiblingElement("Map"))
        setMapScene(e, false, false);
}

// Makes the scene for a map, or refills the one already filed under its id. Answers -1 for a map
// without an id, and 0 otherwise, also for null.
int CEMapView::setMapScene(XMLElement *map, bool isNew, bool show)
{
    if (!map)
        return 0;
    const tinyxml2::XMLNode *parent = map->Parent();
    // A map under "Maps" is top-level, one under another "Map" is a sub-map. ToElement() is null
    // when the parent is the document itself.
    const bool subMap = parent && parent->ToElement() && CEMapDocument::isMap(parent->ToElement());
    if (!map->Attribute("id"))
        return -1;
    const QString id = CEMapDocument::attribute(map, "id");
    CMapScene *scene = m_scenes.value(id);
    const bool made = !scene;
    if (made) {
        scene = new CMapScene(this, m_editMode, subMap);
        scene->setMapsFolder(m_mapsFolder);
        // A sub-map handed to this sink gets a scene of its own in m_scenes, without being shown.
        scene->setSubMapSink([this](XMLElement *child) { setMapScene(child, false, false); });
    }
    scene->setMapId(id);
    m_picture = scene->loadPicture(CEMapDocument::attribute(map, "image"));
    scene->buildItems(map);
    if (show) {
        setScene(scene);
        m_current = scene;
    }
    m_scenes.insert(id, scene);
    if (m_picture) {
        m_centre = QPoint(m_picture->width() / 2, m_picture->height() / 2);
        centerOnPoint(m_centre);
        if (show) {
            m_thumbnail->setMapPixmap(*m_picture);
            if (m_current)
                m_thumbnail->setItems(m_current->items());
        }
    }
    // Maps read from the file are linked already; only a new element is hung at the end of "Maps".
    if (isNew && m_maps)
        m_maps->InsertEndChild(map);
    // A refilled scene keeps its connections; connecting again would deliver each signal twice.
    if (made) {
        connect(scene, &CMapScene::itemClicked, this, &CEMapView::itemClicked);
        connect(scene, &CMapScene::itemRClicked, this, &CEMapView::itemRClicked);
        connect(scene, &CMapScene::itemDoubleClicked, this, &CEMapView::itemDoubleClicked);
        connect(scene, &CMapScene::itemRemove, this, &CEMapView::itemRemove);
        connect(scene, &CMapScene::itemChanged, this, &CEMapView::mapChanged);
        connect(scene, &CMapScene::itemDeviceInfo, this, &CEMapView::onItemDeviceInfo);
        connect(scene, &CMapScene::emitMouseDoubleEvent, this, &CEMapView::onMouseDoubleEvent);
        connect(scene, &CMapScene::updateItems, m_thumbnail, &CThumbnail::updateItems);
    }
    return 0;
}

void CEMapView::showThumbnailOf(CMapScene *scene)
{
    // Shows m_picture, not the scene's own pixmap, so the caller sets m_picture first.
    m_thumbnail->setMapPixmap(m_picture ? *m_picture : QPixmap());
    if (scene)
        m_thumbnail->setItems(scene->items());
}

bool CEMapView::switchMapScene(CMapScene *scene, QPointF center)
{
    // Without a scene the view stays as it is.
    if (!scene)
        return false;
    setScene(scene);
    m_current = scene;
    m_picture = scene->pixmap();
    // A null centre stands for the middle of the picture: 800 x 600 gives (400, 300). A centre of
    // exactly (0, 0) is null too and is treated the same way.
    m_centre = center.isNull() ? QPoint(m_picture->width() / 2, m_picture->height() / 2) : center.toPoint();
    centerOnPoint(m_centre);
    showThumbnailOf(scene);
    return true;
}

bool CEMapView::switchMapScene(const QString &id, QPointF center)
{
    return switchMapScene(m_scenes.value(id), center);
}

void CEMapView::showMap(const QString &id)
{
    CMapScene *scene = m_scenes.value(id);
    // Asking for the map already shown changes nothing, so edit mode stays on.
    if (!scene || scene == m_current)
        return;
    onRightALLClose();
    // Has to come before the switch: setEditMode() works on m_current, so the map being left is
    // the one that stops being editable, and its changes are announced.
    setEditMode(false);
    switchMapScene(scene, QPointF());
}

void CEMapView::forgetScene(CMapScene *scene)
{
    // The view lets go of the scene before it is deleted, so neither m_current nor m_picture is
    // left pointing into it.
    if (scene == m_current) {
        m_current = nullptr;
        m_picture = nullptr;
        setScene(nullptr);
        m_thumbnail->setMapPixmap(QPixmap());
    }
    m_scenes.remove(scene->mapId());
    delete scene;
}

void CEMapView::removeMap(const QString &id)
{
    CMapScene *scene = m_scenes.value(id);
    if (!scene)
        return;
    // Sub-maps go first, while the parent scene can still list them. With sub-maps 2 and 3 under
    // map 1, itemRemove is sent for 2, 3 and then 1; a sub-map without a scene is passed over.
    for (const QString &sub : scene->subMapIds()) {
        CMapScene *child = m_scenes.value(sub);
        if (!child)
            continue;
        // Works on the scene, so it comes before forgetScene() deletes it.
        child->deleteMapData();
        forgetScene(child);
        emit itemRemove(sub);
    }
    scene->deleteMapData();
    forgetScene(scene);
    emit itemRemove(id);
}

void CEMapView::removeItemFromAllMaps(const QString &id)
{
    for (CMapScene *scene : m_scenes.values())
        scene->removeItem(id);
}

void CEMapView::updateItemText(const QString &id, const QString &text)
{
    for (CMapScene *scene : std::as_const(m_scenes))
        scene->updateItem(id, text);
}

void CEMapView::clearMaps()
{
    // The scenes are kept in a list of their own while m_scenes, m_current and the view are
    // cleared. During the deletion nothing in the view leads to a dying scene any more.
    const QList<CMapScene *> all = m_scenes.values();
    m_scenes.clear();
    m_current = nullptr;
    m_picture = nullptr;
    setScene(nullptr);
    qDeleteAll(all);
    m_maps = nullptr;
    if (m_thumbnail)
        m_thumbnail->setMapPixmap(QPixmap());
}

void CEMapView::centerOnPoint(QPoint p)
{
    // Leaves m_centre alone, so callers set it themselves. QGraphicsView stops at the scene's
    // edge, and the point shown can therefore differ from the one asked for.
    centerOn(p);
    m_thumbnail->translate(p.x(), p.y());
}

void CEMapView::centerOnPoint(qreal x, qreal y)
{
    centerOn(x, y);
    m_thumbnail->translate(int(x), int(y));
}

void CEMapView::on_moveCenterUp()
{
    // With a positive PanStep the centre moves down, so the picture slides up: the buttons name
    // the way the picture moves. The step is in scene units, whatever the zoom.
    m_centre.ry() += PanStep;
    centerOnPoint(m_centre);
}

void CEMapView::on_moveCenterDown()
{
    m_centre.ry() -= PanStep;
    centerOnPoint(m_centre);
}

void CEMapView::on_moveCenterLeft()
{
    // As with up: a larger x moves the centre right and the picture left.
    m_centre.rx() += PanStep;
    centerOnPoint(m_centre);
}

void CEMapView::on_moveCenterRight()
{
    m_centre.rx() -= PanStep;
    centerOnPoint(m_centre);
}

void CEMapView::translateto(const QPoint &pos)
{
    // A move made in the thumbnail becomes the new centre, so later panning and resizing start
    // from it.
    m_centre = pos;
    centerOnPoint(pos);
}

double CEMapView::thumbnailZoom() const
{
    // Keeps the division below from a width of 0.
    const int w = width() > 0 ? width() : 1;
    // The scaled picture's width in view widths: at zoom 50 a 1600 pixel picture in an 800 pixel
    // view gives 2. Without a picture it is 0.
    return std::pow(ZoomStep, m_zoom - 50) * (m_picture ? m_picture->width() : 0) / w;
}

void CEMapView::on_zoomChanged(int value)
{
    if (value == int(m_zoom) || value < 1 || value > 100 || !m_picture)
        return;
    // scale() multiplies what the view has already, so only the difference counts: 50 to 53 scales
    // by ZoomStep cubed, and going back to 50 undoes it. m_zoom therefore has to change together
    // with the scale.
    const double factor = std::pow(ZoomStep, value - m_zoom);
    scale(factor, factor);
    m_zoom = value;
    m_thumbnail->scaled(thumbnailZoom());
    m_thumbnail->translate(m_centre);
    emit zoomChanged(int(m_zoom));
}

void CEMapView::on_zoomLarger()
{
    // Buttons and wheel go through the slider. It holds the value within 1 to 100 and sends
    // valueChanged only on a real change, which leads to on_zoomChanged().
    m_panelForm->slider->setValue(int(m_zoom) + 1);
}

void CEMapView::on_zoomSmaller()
{
    m_panelForm->slider->setValue(int(m_zoom) - 1);
}

void CEMapView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // One wheel notch is 120: 120 / 8 is 15 degrees, and / 15 is one step. The minus makes turning
    // forward zoom out, from 50 to 49.
    m_panelForm->slider->setValue(int(m_zoom + (-delta / 8.0) / 15.0));
    // The base class is not called, so the wheel does not scroll the view as well.
    event->accept();
}

void CEMapView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (width() > 0)
        m_thumbnail->setRatio(double(height()) / width());
    m_thumbnail->move(width() - m_thumbnail->width(), height() - m_thumbnail->height());
    // Applied again so the same picture point is in the middle at the new size. The thumbnail's
    // zoom depends on the view's width and is worked out again too.
    centerOnPoint(m_centre);
    if (m_picture && !m_picture->isNull())
        m_thumbnail->scaled(thumbnailZoom());
    m_thumbnail->translate(m_centre);
}

void CEMapView::mousePressEvent(QMouseEvent *event)
{
    m_pressPoint = event->position().toPoint();
    // Taken before the base class can start a hand drag; mouseReleaseEvent() compares with it to
    // tell a drag from a click.
    m_pressScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QGraphicsView::mousePressEvent(event);
}

QPoint CEMapView::shownCentre() const
{
    // Asks the view itself, so zoom, scrolling and the stop at the scene's edge are all counted
    // in.
    return mapToScene(QPoint(viewport()->width() / 2, viewport()->height() / 2)).toPoint();
}

void CEMapView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    // After a hand drag the centre is what the view shows, whatever the
    // zoom; a click or a dragged marker scrolls nothing and moves nothing.
    if (m_current && QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()) != m_pressScroll)
        m_centre = shownCentre();
    m_thumbnail->translate(m_centre);
    // Sub-maps get no menu, so no map can be added below them from here.
    if (event->button() == Qt::RightButton && m_current && !m_current->isSubMap())
        showContextMenu(event->position().toPoint());
}

void CEMapView::showContextMenu(QPoint viewportPoint)
{
    // Kept in viewport coordinates; onMapAdded() turns it into a point on the map.
    m_menuPoint = viewportPoint;
    m_popupPos = viewport()->mapToGlobal(viewportPoint);
    QMenu menu(this);
    // The data numbers are the cases of onMenuTriggered(). A new action needs one as well, because
    // missing data reads as 0, which is the case for adding a map.
    menu.addAction(tr("Add Map"))->setData(0);
    if (!m_editMode) {
        menu.addAction(tr("Preview"))->setData(1);
        menu.addAction(tr("CloseVideo"))->setData(2);
    }
    if (QAction *chosen = runMenu(&menu, QCursor::pos()))
        onMenuTriggered(chosen);
}

void CEMapView::onMenuTriggered(QAction *action)
{
    switch (action->data().toInt()) {
    case 0:
        onAddMap();
        break;
    case 1:
        onStartPreview(GetCurSelectDeviceChannel());
        break;
    case 2:
        onPreviewClose(0);
        break;
    case 3:
        onRightALLClose();
        break;
    default:
        break;
    }
}

void CEMapView::onEdit(bool on)
{
    setEditMode(on);
}

void CEMapView::setEditMode(bool on)
{
    // A click has already toggled the button, so without a map it is set back and the mode stays
    // unchanged.
    if (!m_current) {
        m_editButton->setChecked(false);
        m_editButton->setText(tr("Enter the edit mode"));
        return;
    }
    // Worked out before m_editMode is overwritten, so that turning the mode off twice announces
    // the change once.
    const bool leaving = m_editMode && !on;
    m_editMode = on;
    m_editButton->setText(on ? tr("Cancel the editor") : tr("Enter the edit mode"));
    // setChecked() does not send clicked, so this does not lead back into onEdit().
    m_editButton->setChecked(on);
    m_current->setEditable(on);
    // Leaving edit mode stores the map; the page owns the file.
    if (leaving && m_maps)
        emit mapChanged();
}

void CEMapView::dropEvent(QDropEvent *event)
{
    // Tells the drag's source that nothing was moved, so it keeps its entry, whether the drop is
    // taken or not.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (!m_editMode) {
        FancyMessageBox::showMessage(tr("Not edit mode are not allowed to drag and drop the device"));
        return;
    }
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasFormat(QStringLiteral("id")))
        return;
    const QPoint at = mapToScene(event->position().toPoint()).toPoint();
    const QByteArray id = data->data(QStringLiteral("id"));
    if (id.isEmpty())
        return;
    // Every scene is searched, not only the one shown, as a channel may stand on one map only.
    for (CMapScene *scene : std::as_const(m_scenes)) {
        if (scene->item(QString::fromLocal8Bit(id))) {
            FancyMessageBox::showMessage(tr("Channel has been placed!"));
            return;
        }
    }
    if (!m_current || !m_current->mapElement())
        return;
    // A tinyxml2 node can only be linked within the document that made it, so the camera comes
    // from the current map's document.
    tinyxml2::XMLDocument *doc = m_current->mapElement()->GetDocument();
    XMLElement *camera = doc->NewElement("Camera");
    camera->SetAttribute("id", id.constData());
    camera->SetAttribute("type", "1");
    camera->SetAttribute("direction", "0");
    // On success mapChanged has gone out before addItem is sent. On failure the element is linked
    // nowhere and is deleted here, or it would stay in the document's memory.
    if (addItemToCurrentMap(camera, at.x(), at.y()))
        emit addItem(m_current->mapId(), QString::fromLocal8Bit(id), at);
    else
        doc->DeleteNode(camera);
}

bool CEMapView::addItemToCurrentMap(XMLElement *element, int x, int y)
{
    if (!element || !element->Attribute("id") || !m_current)
        return false;
    const QString id = CEMapDocument::attribute(element, "id");
    // If the id names a map that already holds the current one, placing it would make each map
    // contain the other. With map 2 on map 5, map 5 is refused on map 2. A camera's id normally
    // finds no scene here.
    if (CMapScene *linked = m_scenes.value(id); linked && linked->item(m_current->mapId()))
        return false;
    const bool placed = m_current->addElementItem(element, x, y);
    if (placed)
        emit mapChanged();
    // After false the element still belongs to the caller.
    return placed;
}

void CEMapView::onAddMap()
{
    const QString path = CEditMapSources::choosePicture(this);
    // An empty path means no picture was chosen, and no dialog opens.
    if (path.isEmpty())
        return;
    CEditMapSources dialog;
    connect(&dialog, &CEditMapSources::addMap, this, &CEMapView::onMapAdded);
    dialog.setPicturePath(path);
    dialog.exec();
}

void CEMapView::onMapAdded(const QString &path, const QString &name)
{
    if (!m_current)
        return;
    // The view adds nothing itself; it passes on the current map as parent and the spot of the
    // right click, converted to scene coordinates so that zoom and scrolling count.
    emit addMap(m_current->mapId(), path, name, mapToScene(m_menuPoint).toPoint());
}
