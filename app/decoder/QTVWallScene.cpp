/*
 * Shows the windows of a borrowed scheme as items and keeps the two in step: loading makes an item
 * for each window, a drop adds a window and its item, and removing a decoder deletes both. The
 * items hold pointers into the scheme, so the scheme must stay alive until clear or another load
 * drops them. A drag passes through enter, which notes whether it carries a decoder, then move,
 * then drop, which checks the rows again.
 */
#include "QTVWallScene.h"

#include "CDecoderItem.h"
#include "CModelManager.h"
#include "CSkinManager.h"
#include "DecoderPreProgram.h"
#include "FancyMessageBox.h"
#include "ItemModelDrag.h"

#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>

QTVWallScene::QTVWallScene(QObject *parent) : QGraphicsScene(parent)
{
    setBackgroundBrush(QBrush(CSkinManager::getColor(33)));
}

QTVWallScene::~QTVWallScene()
{
    // Deletes the items here, while m_items still exists.
    clear();
}

QStringList QTVWallScene::mimeTypes() const
{
    return {ItemModelDrag::mimeType()};
}

void QTVWallScene::setEditable(bool editable)
{
    m_editable = editable;
    for (CDecoderItem *i : std::as_const(m_items))
        i->setEditable(editable);
}

CDecoderItem *QTVWallScene::addItem(DecoderPreProgramWnd *window)
{
    auto *item = new CDecoderItem(window->name);
    item->setWndInfo(window);
    // Qualified, because the addItem of this class hides the base's.
    QGraphicsScene::addItem(item);
    connect(item, &CDecoderItem::doubleClicked, this, &QTVWallScene::doubleClicked);
    connect(item, &CDecoderItem::rightClicked, this, &QTVWallScene::rightClicked);
    m_items.append(item);
    return item;
}

void QTVWallScene::loadPreProgram(DecoderPreProgram *scheme)
{
    if (!scheme)
        return;
    // Must come before the assignment, since clear resets m_scheme to null.
    clear();
    m_scheme = scheme;
    for (DecoderPreProgramWnd *w : scheme->windows())
        addItem(w);
}

CDecoderItem *QTVWallScene::item(long device) const
{
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it)
        if ((*it)->window() && (*it)->window()->devID == int(device))
            return *it;
    return nullptr;
}

bool QTVWallScene::removeDecoder(long device)
{
    if (!item(device))
        return false;
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items[i]->window()->devID != int(device))
            continue;
        CDecoderItem *gone = m_items.takeAt(i);
        removeItem(gone);
        delete gone;
    }
    // Only after the items are gone: this deletes the windows they point to.
    if (m_scheme)
        m_scheme->removeWindowsOf(int(device));
    return true;
}

void QTVWallScene::clear()
{
    // The list is emptied first, so that no lookup made during the deletions finds a deleted item.
    const QList<CDecoderItem *> gone = m_items;
    m_items.clear();
    for (CDecoderItem *i : gone) {
        removeItem(i);
        delete i;
    }
    m_scheme = nullptr;
}

void QTVWallScene::setColour(long device, unsigned colour)
{
    for (CDecoderItem *i : std::as_const(m_items))
        if (i->window() && i->window()->devID == int(device))
            i->setBackColor(colour);
}

void QTVWallScene::onDeviceDisconnect(long device)
{
    setColour(device, CDecoderItem::OfflineColour);
}

void QTVWallScene::onDeviceConnect(long device)
{
    setColour(device, CDecoderItem::OnlineColour);
}

// Drags from the shared device trees are answered as copies: no drop here
// takes a row out of their models.
void QTVWallScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    QGraphicsScene::dragEnterEvent(event);
    if (!event->mimeData() || !event->mimeData()->hasFormat(mimeTypes().first()))
        return;
    // Each row overwrites the flag, so the last one decides how moves are answered.
    for (const QMap<int, QVariant> &roles : ItemModelDrag::items(event->mimeData()))
        m_decoderDrag = roles.value(DeviceRole::Type).toInt() == DecoderType;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QTVWallScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    if (!m_decoderDrag) {
        QGraphicsScene::dragMoveEvent(event);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QTVWallScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    if (!m_editable) {
        FancyMessageBox::showMessage(tr("Not Edit Status!"));
        return;
    }
    if (!m_scheme || !event->mimeData())
        return;
    const QList<QMap<int, QVariant>> dragged = ItemModelDrag::items(event->mimeData());
    for (const QMap<int, QVariant> &roles : dragged) {
        // Rows before a refused one stay added; the return only ends the rest of the drop.
        if (roles.value(DeviceRole::Type).toInt() != DecoderType) {
            event->ignore();
            QGraphicsScene::dropEvent(event);
            return;
        }
        const int id = int(roles.value(DeviceRole::Id).toLongLong());
        // One item per decoder: the lookup also finds one added by an earlier row of this same
        // drop, so a repeated id is refused.
        if (item(id) || roles.value(DeviceRole::Tree).toInt() != DecoderTree) {
            event->ignore();
            return;
        }
        auto *window = new DecoderPreProgramWnd;
        window->devID = id;
        window->name = roles.value(DeviceRole::Key).toString();
        const QPointF at = event->scenePos();
        // The drop point, cut to whole units, becomes the top left corner: a drop at 50.7, 20.2
        // covers 50 to 149 across and 20 to 99 down.
        window->rect = QRect(int(at.x()), int(at.y()), 100, 80);
        m_scheme->appendWindow(window);
        addItem(window)->setEditable(true);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QGraphicsScene::dropEvent(event);
}
