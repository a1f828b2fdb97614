/*
 * Reports presses, check toggles and drags on the tree as signals and leaves their meaning to the
 * owner. A press stores its position and the current row's device and channel, which
 * mouseMoveEvent later uses to decide on a drag. A release ends a check toggle, asks for the back
 * context or goes to the base class.
 */
#include "CDeviceTreeView.h"

#include "CModelManager.h"
#include "DevicesLog.h"
#include "TreeMouse.h"

#include <QApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QScrollBar>

using namespace DeviceRole;

CDeviceTreeView::CDeviceTreeView(QWidget *parent, int mode, CModelManager *models)
    : QTreeView(parent), m_models(models ? models : CModelManager::Instance()), m_mode(mode)
{
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
}

void CDeviceTreeView::selectAndClick(const QModelIndex &index)
{
    setCurrentIndex(index);
    emit leftClicked(index);
}

// An unknown id gives an invalid index, and leftClicked still goes out with it, so the panel drops
// its stored row.
void CDeviceTreeView::selectDevice(long deviceId)
{
    QStandardItem *item = m_models->findItem(0, deviceId);
    selectAndClick(item ? item->index() : QModelIndex());
}

void CDeviceTreeView::mousePressEvent(QMouseEvent *event)
{
    // The base class runs first because it makes the pressed row current, and that row is read
    // below.
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->position().toPoint();
    m_dragDevice = 0;
    m_dragChannel = -1;
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const int kind = current.data(Kind).toInt();
        if (kind == 2) {
            m_dragDevice = current.data(Owner).toInt();
            m_dragChannel = current.data(Id).toInt();
        } else if (kind == 1) {
            m_dragChannel = current.data(Camera).toInt() == 1 ? 0 : -1;
            // A device that is not connected leaves m_dragDevice at 0, which blocks the drag.
            m_dragDevice = current.data(Owner).toInt() > 0 ? current.data(Id).toInt() : 0;
        }
    }
    switch (TreeMouse::pressedClick(this, event)) {
    case 1:
        emit leftClicked(current);
        break;
    case 2:
        emit rightClicked(current);
        break;
    default:
        break;
    }
}

void CDeviceTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // After a toggle the base handler must not run, since its delegate can flip a checkable item
    // on release as well.
    const QModelIndex toggled = TreeMouse::toggleCheckAt(this, pos);
    if (toggled.isValid()) {
        emit checkChanged(toggled);
        return;
    }
    if (!indexAt(pos).isValid() && event->button() == Qt::RightButton) {
        emit triggerBackContext();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void CDeviceTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // Adds horizontal and vertical travel: from (10, 10) to (16, 14) is 6 + 4 = 10, enough when
    // the drag distance is 10.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        qCDebug(lcDevices) << "startDrag:" << m_dragDevice << m_dragChannel;
        if (m_dragDevice > 0 && (m_mode == 0 || m_mode == 9))
            emit dragStart(m_dragDevice, m_dragChannel, m_mode);
    }
    QTreeView::mouseMoveEvent(event);
}

void CDeviceTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
}
