/*
 * Runs the e-map page: a tree of maps and a tree of channels beside the map view. The XML
 * document, the rows of the map tree and the scenes of the view describe the same maps and are
 * matched by id, so a change has to reach all three. Small additions are patched into the tree,
 * while removals started here clear the view and tree and load the document again. Signals from
 * CGlobalLogic bring in alarms, renamed devices and removed devices.
 */
#include "CEMapWidget.h"
#include "ui_CEMapWidget.h"

#include "AlarmBegins.h"
#include "CDeviceTreeView.h"
#include "CEMapDocument.h"
#include "CEMapView.h"
#include "CEditMapSources.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMapScene.h"
#include "CModelManager.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "MyMimeData.h"

#include <QDrag>
#include <QMenu>
#include <QStandardItemModel>

#include <tinyxml2.h>

#include <cstring>

using tinyxml2::XMLElement;

namespace {

constexpr unsigned ChannelTreeModel = 0;
constexpr unsigned MapTreeModel = 9;
// The value decides how onChannelDraged builds the id: 2 takes device and channel from the row, 1
// is a device row.
constexpr int ChannelKindRole = Qt::UserRole + 4;
constexpr int ChannelNumberRole = Qt::UserRole + 3; // device id on a device row
constexpr int IpCameraRole = Qt::UserRole + 5;
constexpr int ChannelDeviceRole = Qt::UserRole + 6;

// A function-local static is built on first use, so a runner can be set at any time. While it is
// empty, onChannelDraged runs the real drag.
CEMapWidget::DragRunner &dragRunner()
{
    static CEMapWidget::DragRunner runner;
    return runner;
}

QString userFolder()
{
    Halvo_UserInfo user{};
    CGlobalLogic::Instance()->getLoginedUser(&user);
    return CMainIni::userFolder(FixedText::read(user.Name));
}

QIcon skinIcon(const char *path)
{
    return QIcon(CSkinManager::skinPath() + QLatin1String(path));
}

// Splits at the first underscore, so "12_3" gives 12 and 3. Parts that are not numbers become 0
// and still count as success; without an underscore both outputs keep their values.
bool splitCameraId(const QString &id, int &device, int &channel)
{
    const int sep = id.indexOf('_');
    if (sep < 0)
        return false;
    device = id.left(sep).toInt();
    channel = id.mid(sep + 1).toInt();
    return true;
}

} // namespace

void CEMapWidget::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

// Builds the trees and the view, connects them, then loads the document. The view learns the
// picture folder before the first load, and the CGlobalLogic signals are connected last, when
// their slots have a document and a filled tree to work on.
CEMapWidget::CEMapWidget(QWidget *parent) : CDropWidget(parent), m_ui(std::make_unique<Ui::CEMapWidget>())
{
    setObjectName(QStringLiteral("MainWidget_CEMapWidget"));
    m_ui->setupUi(this);
    CModelManager *models = CModelManager::Instance();

    m_channelTree = new CDeviceTreeView(this, 0, models);
    m_channelTree->setHeaderHidden(true);
    m_channelTree->setModel(models->getModel(ChannelTreeModel));
    m_channelTree->expandAll();
    m_mapTree = new CDeviceTreeView(this, 0, models);
    m_mapTree->setHeaderHidden(true);
    m_mapTree->setModel(models->getModel(MapTreeModel));
    m_ui->tabWidget->addTab(m_mapTree, tr("Maps"));
    m_ui->tabWidget->addTab(m_channelTree, tr("All Channels"));
    m_ui->tabWidget->setFixedWidth(240);

    m_remove = new QAction(tr("Remove"), this);
    connect(m_remove, &QAction::triggered, this, &CEMapWidget::onRemove);
    m_addMap = new QAction(tr("Add Map"), this);
    connect(m_addMap, &QAction::triggered, this, &CEMapWidget::onAddMap);

    m_view = new CEMapView(false, this);
    m_ui->gridLayout->addWidget(m_view, 0, 1, 2, 1);
    connect(m_mapTree, &CDeviceTreeView::leftClicked, this, &CEMapWidget::onViewItemLClicked);
    connect(m_mapTree, &CDeviceTreeView::rightClicked, this, &CEMapWidget::onViewItemRClicked);
    connect(m_mapTree, &CDeviceTreeView::triggerBackContext, this, &CEMapWidget::onTriggerTreeBackContex);
    connect(m_view, &CEMapView::itemDoubleClicked, this, &CEMapWidget::onViewItemDoubleClicked);
    connect(m_view, &CEMapView::itemRemove, this, &CEMapWidget::onItemRemove);
    // onMapAdded has two overloads. This one carries the parent map and position for a map added
    // on the view; the dialog in onAddMap uses the short one.
    connect(m_view, &CEMapView::addMap, this,
            qOverload<const QString &, const QString &, const QString &, const QPoint &>(&CEMapWidget::onMapAdded));
    connect(m_view, &CEMapView::addItem, this, &CEMapWidget::onItemAdded);
    connect(m_view, &CEMapView::mapChanged, this, &CEMapWidget::onMapChanged);
    connect(this, &CEMapWidget::sig_mapAlarmPreSet, m_view, &CEMapView::onSetMapAlarmInfo);
    connect(m_channelTree, &CDeviceTreeView::dragStart, this, &CEMapWidget::onChannelDraged);
    connect(m_channelTree, &CDeviceTreeView::leftClicked, this, &CEMapWidget::onChannelItemLClicked);
    // A right click only remembers the row, just as a left click does, because onChannelDraged
    // reads the remembered row.
    connect(m_channelTree, &CDeviceTreeView::rightClicked, this, &CEMapWidget::onChannelItemLClicked);

    // The picture folder exists from the page's first opening on.
    m_doc = std::make_unique<CEMapDocument>(userFolder());
    m_view->setMapsFolder(m_doc->mapsFolder());
    onUpdateMap(m_doc->filePath());
    m_mapTree->expandAll();

    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(facade, &CGlobalLogic::alarmInfo, this, &CEMapWidget::onEmapAlarm);
    connect(facade, &CGlobalLogic::updateDeviceInfo, this, &CEMapWidget::onUpdateDeviceInfo);
    connect(facade, &CGlobalLogic::deviceRemoved, this, &CEMapWidget::onDeviceRemoved);
    m_ui->checkBoxShowPriviewWhenAlarm->setChecked(true);
}

// The body runs before the members are destroyed, and the child widgets go later still, with the
// base class. Without this call the view would outlive the elements its scenes point to.
CEMapWidget::~CEMapWidget()
{
    // The scenes hold elements of the document: they go first.
    m_view->clearMaps();
}

// The model comes from the CModelManager singleton, not from this page. It is emptied and refilled
// in place, so m_mapTree stays attached to it.
QStandardItemModel *CEMapWidget::mapTree() const
{
    return CModelManager::Instance()->getModel(MapTreeModel);
}

QString CEMapWidget::mapFilePath() const
{
    return m_doc->filePath();
}

void CEMapWidget::onUpdateMap(const QString &)
{
    // The document's own path: the one user-folder helper names it.
    loadMapFile();
}

void CEMapWidget::clearMapData()
{
    // Nothing may keep an element of the document about to go, whether or
    // not the next load succeeds.
    m_view->clearMaps();
    mapTree()->clear();
}

// Reloads everything and returns to the map shown before. Its id and centre are read first because
// clearMapData empties the view; an id can be looked up again where a scene pointer could not. If
// loading fails, tree and view stay empty.
void CEMapWidget::loadMapFile()
{
    const QString shown = m_view->currentMapId();
    const QPoint centre = m_view->centre();
    clearMapData();
    if (!m_doc->load())
        return;
    refreshMapTree();
    if (!shown.isEmpty())
        m_view->switchMapScene(shown, centre);
}

// The row has no owner until it is appended to the model or to another row; a caller that does not
// append it has to delete it.
QStandardItem *CEMapWidget::mapRow(const QString &name, const QString &id) const
{
    auto *row = new QStandardItem(skinIcon("/icons/map.png"), name);
    row->setData(id, IdRole);
    row->setData(QStringLiteral("Map"), KindRole);
    row->setEditable(false);
    return row;
}

// Channels are stored from 0 and shown from 1: "12_3" on a device named Gate reads "Gate:4". If
// the device lookup does not return more than 0, the name is left empty and the text is ":4".
QString CEMapWidget::cameraText(const QString &id)
{
    int device = 0;
    int channel = 0;
    splitCameraId(id, device, channel);
    Halvo_DeviceInfo info{};
    const QString name =
        CGlobalLogic::Instance()->getDeviceInfo(device, &info) > 0 ? FixedText::read(info.Name) : QString();
    return QStringLiteral("%1:%2").arg(name).arg(channel + 1);
}

QStandardItem *CEMapWidget::cameraRow(const QString &id, QPoint pos) const
{
    auto *row = new QStandardItem(skinIcon("/icons/IPC_Connected.png"), cameraText(id));
    row->setData(id, IdRole);
    row->setData(QStringLiteral("Camera"), KindRole);
    row->setData(pos.x(), XRole);
    row->setData(pos.y(), YRole);
    row->setEditable(false);
    return row;
}

void CEMapWidget::refreshMapTree()
{
    XMLElement *maps = m_doc->maps();
    // Passed on before the null test, so the view is also told when the document has no maps.
    m_view->setMapsElement(maps);
    mapTree()->clear();
    if (!maps)
        return;
    for (XMLElement *map : m_doc->topMaps()) {
        // A map without an id is left out together with its children, since rows and scenes are
        // found by id.
        if (!map->Attribute("id"))
            continue;
        QStandardItem *row = mapRow(CEMapDocument::attribute(map, "name"), CEMapDocument::attribute(map, "id"));
        mapTree()->appendRow(row);
        addChildRows(map, row);
    }
}

// Adds a row for each marker of a map and calls itself for sub-maps, so the tree nests as the
// document does. A kind that is none of the three keeps its id as text and gets no icon.
void CEMapWidget::addChildRows(XMLElement *map, QStandardItem *parent)
{
    for (XMLElement *child : CEMapDocument::markers(map)) {
        const QString id = CEMapDocument::attribute(child, "id");
        const QString kind = QString::fromLatin1(child->Name());
        auto *row = new QStandardItem(id);
        if (kind == QLatin1String("Camera")) {
            row->setText(cameraText(id));
            row->setIcon(skinIcon("/icons/IPC_Connected.png"));
        } else if (kind == QLatin1String("Device")) {
            row->setIcon(skinIcon("/icons/DVR_Connected.png"));
        } else if (CEMapDocument::isMap(child)) {
            row->setText(CEMapDocument::attribute(child, "name"));
            row->setData(CEMapDocument::attribute(child, "name"), NameRole);
            row->setIcon(skinIcon("/icons/map.png"));
            addChildRows(child, row);
        }
        const QPoint pos = CEMapDocument::readPos(child->Attribute("pos"));
        row->setData(kind, KindRole);
        row->setData(id, IdRole);
        row->setData(pos.x(), XRole);
        row->setData(pos.y(), YRole);
        row->setEditable(false);
        parent->appendRow(row);
    }
}

// Searches all levels and stops at the first match. A camera placed on two maps has two rows with
// the same id, and only the first in tree order is found. Null for an empty id or no match.
QStandardItem *CEMapWidget::rowOf(const QString &id) const
{
    if (id.isEmpty())
        return nullptr;
    const QModelIndexList found =
        mapTree()->match(mapTree()->index(0, 0), IdRole, id, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : mapTree()->itemFromIndex(found.first());
}

// A map row shows that map, a sub-map included. For any other row the parent's map is shown first,
// because the stored position belongs to that map, and then the view centres on the marker.
void CEMapWidget::onViewItemLClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_lastClickedId = index.data(IdRole).toString();
    if (index.data(KindRole).toString() == QLatin1String("Map")) {
        m_view->showMap(m_lastClickedId);
        m_currentMapId = m_lastClickedId;
        return;
    }
    m_view->showMap(index.parent().data(IdRole).toString());
    m_view->centerOnPoint(index.data(XRole).toInt(), index.data(YRole).toInt());
}

void CEMapWidget::onChannelItemLClicked(const QModelIndex &index)
{
    m_lastChannel = index;
}

void CEMapWidget::onViewItemRClicked(const QModelIndex &index)
{
    // Handled as a left click first, because onRemove works on m_lastClickedId and would otherwise
    // remove the row clicked before.
    onViewItemLClicked(index);
    QMenu menu(this);
    menu.addAction(m_remove);
    if (QAction *chosen = CEMapView::runMenu(&menu, QCursor::pos()))
        chosen->trigger();
}

void CEMapWidget::onTriggerTreeBackContex()
{
    QMenu menu(this);
    menu.addAction(m_addMap);
    if (QAction *chosen = CEMapView::runMenu(&menu, QCursor::pos()))
        chosen->trigger();
}

void CEMapWidget::onViewItemDoubleClicked(const QString &id)
{
    m_view->showMap(id);
    if (QStandardItem *row = rowOf(id))
        m_mapTree->selectAndClick(row->index());
}

void CEMapWidget::onItemRemove(const QString &id)
{
    // Takes out the tree row only; save() then writes the document as it stands.
    removeRowById(mapTree()->invisibleRootItem(), id);
    m_doc->save();
}

// Searches depth first and removes one row per call, along with the rows below it. It returns
// straight after removeRow, which has deleted child and shifted the rows behind it, so neither may
// be used again.
bool CEMapWidget::removeRowById(QStandardItem *parent, const QString &id)
{
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem *child = parent->child(r);
        if (child->data(IdRole).toString() == id) {
            parent->removeRow(r);
            return true;
        }
        if (removeRowById(child, id))
            return true;
    }
    return false;
}

// A top-level row is removed as a map. A row with a parent, camera or sub-map, is removed by id
// from every map, not just from the one it was clicked under.
void CEMapWidget::onRemove()
{
    if (QStandardItem *row = rowOf(m_lastClickedId)) {
        // A copy, because m_lastClickedId is set to the parent's id before the removal uses the
        // old one.
        const QString id = m_lastClickedId;
        if (!row->parent()) {
            m_view->removeMap(id);
        } else {
            m_lastClickedId = row->parent()->data(IdRole).toString();
            m_view->removeItemFromAllMaps(id);
        }
    }
    loadMapFile();
}

void CEMapWidget::onAddMap()
{
    const QString path = CEditMapSources::choosePicture(this);
    // Empty when no picture was chosen; the dialog is then not opened.
    if (path.isEmpty())
        return;
    CEditMapSources dialog;
    connect(&dialog, &CEditMapSources::addMap, this,
            qOverload<const QString &, const QString &>(&CEMapWidget::onMapAdded));
    dialog.setPicturePath(path);
    dialog.exec();
}

void CEMapWidget::onMapAdded(const QString &path, const QString &name)
{
    // An empty parent id makes it a top-level map, for which the position is not stored in the
    // row.
    onMapAdded(QString(), path, name, QPoint(0, 0));
}

// Adds the map to the document first; if that is refused, view, tree and file stay as they were.
// Otherwise the scenes are set, the document is saved and one row is added, with no full reload.
void CEMapWidget::onMapAdded(const QString &parentId, const QString &path, const QString &name, const QPoint &pos)
{
    XMLElement *added = nullptr;
    const CEMapDocument::AddResult result = m_doc->addMap(name, path, parentId, pos, &added);
    if (result != CEMapDocument::Added) {
        const QString message = CEMapDocument::messageOf(result);
        if (!message.isEmpty())
            FancyMessageBox::showMessage(message);
        return;
    }
    // The parent is set without being shown and the new map afterwards with show on, so the view
    // ends on the new map.
    if (!parentId.isEmpty())
        m_view->setMapScene(m_doc->findMap(parentId), false, false);
    m_view->setMapScene(added, false, true);
    m_doc->save();

    const QString id = CEMapDocument::attribute(added, "id");
    QStandardItem *row = mapRow(name, id);
    if (parentId.isEmpty()) {
        mapTree()->appendRow(row);
    } else if (QStandardItem *parent = rowOf(parentId)) {
        row->setData(pos.x(), XRole);
        row->setData(pos.y(), YRole);
        row->setData(name, NameRole);
        parent->appendRow(row);
    } else {
        // No parent row was found, so nothing has taken ownership of the new row. The map itself
        // is already saved.
        delete row;
        return;
    }
    // The index is valid only now that the row belongs to the model.
    m_mapTree->selectAndClick(row->index());
}

// Selects nothing in the tree: it brings m_currentMapId in line with the map on view. If that map
// has no row, the old value stays and the answer is false.
bool CEMapWidget::selectShownMapRow()
{
    const QString shown = m_view->currentMapId();
    QStandardItem *row = rowOf(shown);
    if (!row || row->data(KindRole).toString() != QLatin1String("Map"))
        return false;
    m_currentMapId = shown;
    return true;
}

// Adds the camera under the map on view; the map id sent with the signal is not used. If the shown
// map has no row, the last known m_currentMapId decides.
void CEMapWidget::onItemAdded(const QString &, const QString &itemId, const QPoint &pos)
{
    selectShownMapRow();
    if (QStandardItem *mapRowItem = rowOf(m_currentMapId))
        mapRowItem->appendRow(cameraRow(itemId, pos));
}

// Builds the id from the row remembered by onChannelItemLClicked, not from the device and channel
// in the signal. A channel row with device 12 and number 3 gives "12_3"; an IP camera's device row
// gives "12_0", its device id being in ChannelNumberRole. Other rows give no id and start no drag.
void CEMapWidget::onChannelDraged(long, int, int kind)
{
    if (kind != 0 && kind != 9)
        return;
    // exec() runs its own event loop, so alarms can arrive during a drag; onEmapAlarm drops them
    // while this is set.
    m_dragging = true;
    QString id;
    if (m_lastChannel.isValid()) {
        const int rowKind = m_lastChannel.data(ChannelKindRole).toInt();
        if (rowKind == 2)
            id = QStringLiteral("%1_%2")
                     .arg(m_lastChannel.data(ChannelDeviceRole).toLongLong())
                     .arg(m_lastChannel.data(ChannelNumberRole).toInt());
        else if (rowKind == 1 && m_lastChannel.data(IpCameraRole).toInt() == 1)
            id = QStringLiteral("%1_0").arg(m_lastChannel.data(ChannelNumberRole).toLongLong());
    }
    if (!id.isEmpty()) {
        auto *data = new MyMimeData;
        data->setData(QStringLiteral("id"), id.toLocal8Bit());
        auto *drag = new QDrag(this);
        // The drag takes ownership of the data, so it is not deleted here.
        drag->setMimeData(data);
        if (dragRunner())
            dragRunner()(drag);
        else
            drag->exec(Qt::MoveAction);
        drag->deleteLater();
    }
    m_dragging = false;
}

void CEMapWidget::onMapChanged()
{
    m_doc->save();
}

// Turns a log record into a marker id and a start or end for the view. Alarms that arrive during a
// drag are dropped, not kept for later. The device record is needed for its vendor, which helps
// decide whether a preview opens.
void CEMapWidget::onEmapAlarm(Halvo_LogInfo alarm)
{
    if (m_dragging)
        return;
    Halvo_DeviceInfo device{};
    if (CGlobalLogic::Instance()->getDeviceInfo(alarm.DeviceID, &device) < 0 || !m_view)
        return;
    const QString id = CEMapDocument::cameraId(alarm.DeviceID, alarm.ChannelID);
    m_view->on_emapAlarm(id, alarm.SubLogType, alarmBegins(alarm) ? 1 : 0, device.Vendor,
                         m_ui->checkBoxShowPriviewWhenAlarm->isChecked());
}

void CEMapWidget::onUpdateDeviceInfo(Halvo_DeviceInfo device)
{
    // Every level of the tree: cameras stand on sub-maps too.
    const QString prefix = QStringLiteral("%1_").arg(device.ID);
    const QString name = FixedText::read(device.Name);
    // A std::function because the lambda has to call itself by name.
    std::function<void(QStandardItem *)> walk = [&](QStandardItem *parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem *row = parent->child(r);
            const QString id = row->data(IdRole).toString();
            if (row->data(KindRole).toString() == QLatin1String("Camera") && id.startsWith(prefix)) {
                const int channel = id.mid(prefix.size()).toInt();
                const QString text = QStringLiteral("%1:%2").arg(name).arg(channel + 1);
                row->setText(text);
                m_view->updateItemText(id, text);
            }
            walk(row);
        }
    };
    walk(mapTree()->invisibleRootItem());
}

void CEMapWidget::onDeviceRemoved(Halvo_DeviceInfo device)
{
    // The remembered row may be one of those about to go.
    m_lastClickedId.clear();
    // Every marker of the device, whatever channel count its record gives.
    const QString prefix = QStringLiteral("%1_").arg(device.ID);
    // Ids are gathered before anything is removed, since removal changes the item lists being
    // read. A camera on several maps is listed once, as removeItemFromAllMaps covers them all.
    QStringList ids;
    for (CMapScene *scene : m_view->scenes())
        for (const QString &id : scene->items().keys())
            if (id.startsWith(prefix) && !ids.contains(id))
                ids << id;
    for (const QString &id : ids)
        m_view->removeItemFromAllMaps(id);
    // Saved before the reload, which would otherwise bring the removed markers back from the file.
    m_doc->save();
    loadMapFile();
}
