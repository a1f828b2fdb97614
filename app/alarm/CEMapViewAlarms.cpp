// The e-map view's previews and alarm marks.
#include "CEMapView.h"

#include "CMapLabelItem.h"
#include "CMapPreviewFrame.h"
#include "CMapScene.h"

#include "AlarmLog.h"

#include <QDebug>
#include <QTime>

namespace {

// Limits the automatic preview on alarm. A caller that leaves vendorType at its default of 0
// passes.
bool vendorWithPreview(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

} // namespace

// Needs exactly two numeric parts: "12_3" gives device 12 and channel 3. "12_" keeps its empty
// second part, which fails to convert, and "1_2_3" has three parts. On failure device and channel
// stay untouched.
bool CEMapView::GetDeviceIDAndChannelByString(const QString &id, long &device, int &channel)
{
    const QStringList parts = id.split('_', Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    bool okDevice = false;
    bool okChannel = false;
    const long d = parts[0].toLong(&okDevice);
    const int c = parts[1].toInt(&okChannel);
    if (!okDevice || !okChannel)
        return false;
    device = d;
    channel = c;
    return true;
}

// mapFromScene answers in viewport coordinates, so the viewport has to do the mapping, not the
// view with its frame.
QPoint CEMapView::globalOfScenePoint(QPointF scenePoint) const
{
    return viewport()->mapToGlobal(mapFromScene(scenePoint));
}

// Reuses the frame in slot 0, so a second camera takes over the first one's window. Set m_popupPos
// before calling; ids that are not device and channel are ignored.
void CEMapView::onStartPreview(const QString &id)
{
    long device = 0;
    int channel = -1;
    if (!GetDeviceIDAndChannelByString(id, device, channel))
        return;
    CMapPreviewFrame *frame = m_previews.value(0);
    if (!frame) {
        frame = new CMapPreviewFrame(nullptr, 0, 0, QString());
        m_previews.insert(0, frame);
    }
    frame->startPreview(int(device), m_popupPos, 0, channel);
    frame->show();
}

void CEMapView::onItemDeviceAlarmInfoStatus(const QString &id, bool)
{
    onStartPreview(id);
}

// Places the preview at the last press point, not at the position passed in.
void CEMapView::onMouseDoubleEvent(const QString &id, const QPoint &)
{
    if (m_editMode)
        return;
    m_selectedId = id;
    m_popupPos = viewport()->mapToGlobal(m_pressPoint);
    onStartPreview(id);
}

void CEMapView::onItemDeviceInfo(const QString &id, const QPoint &)
{
    m_selectedId = id;
}

void CEMapView::onPreviewClose(int index)
{
    // take() empties the slot before the frame is deleted, and gives null for a slot that holds
    // none.
    CMapPreviewFrame *frame = m_previews.take(index);
    if (!frame)
        return;
    frame->onClosed();
    delete frame;
}

void CEMapView::onRightALLClose()
{
    const QList<CMapPreviewFrame *> frames = m_previews.values();
    // The map is emptied first so that no slot points to a frame waiting for deletion.
    m_previews.clear();
    for (CMapPreviewFrame *frame : frames) {
        frame->onClosed();
        frame->deleteLater();
    }
}

void CEMapView::AllAlarmMiss(const QString &) {}

// Ignores starts and ends alike in edit mode. Otherwise it finds the scene that holds the marker,
// then starts or stops the marker and tells that scene.
int CEMapView::on_emapAlarm(const QString &id, int type, int status, int vendorType, bool showView)
{
    if (id.isNull() || m_editMode)
        return 0;
    if (type == -1) {
        AllAlarmMiss(id);
        return 0;
    }
    // The marker's own map: the shown one when it holds it, else the first
    // in map-id order, so an end finds the marker its start made blink.
    CMapScene *owner = m_current && m_current->item(id) ? m_current : nullptr;
    if (!owner) {
        for (CMapScene *scene : std::as_const(m_scenes)) {
            if (scene->item(id)) {
                owner = scene;
                break;
            }
        }
    }
    if (!owner)
        return status == 1 ? -1 : 0;
    CMapLabelItem *marker = owner->item(id);
    if (status == 1) {
        // The view follows an alarm only while the shown map has none.
        if (owner != m_current && (!m_current || m_current->alarmCount() < 1))
            switchMapScene(owner, marker->pos());
        marker->start(0);
        qCDebug(lcAlarm) << QTime::currentTime().toString(QStringLiteral("mm:ss")) << "Alarm accept";
        owner->alarmStarted();
        if (owner == m_current) {
            centerOnPoint(marker->pos().x(), marker->pos().y());
            if (isVisible() && showView && vendorWithPreview(vendorType)) {
                // Read after centring, because scrolling changes where the marker is on the
                // screen.
                m_popupPos = globalOfScenePoint(marker->pos());
                onItemDeviceAlarmInfoStatus(id, true);
            }
        }
    } else {
        marker->stop(1);
        qCDebug(lcAlarm) << QTime::currentTime().toString(QStringLiteral("mm:ss")) << "Alarm miss";
        owner->alarmEnded();
    }
    return 0;
}
