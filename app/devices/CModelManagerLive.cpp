// Live state of the devices: connection, status, names, channel states,
// live-play marks and fisheye.
#include "CModelManager.h"

#include "DevicesLog.h"
#include "FixedText.h"

#include <QDebug>

#include <cstring>

namespace {
// Decides which devices onDeviceConnected asks for their OEM status.
bool isMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}
} // namespace

// Turns the device's tree rows to their connected state. It first creates the rows that trees 2
// and 3 lack, then marks the rows and builds channels, and last asks for names and status, whose
// slots write only into channel rows that exist by then.
void CModelManager::onDeviceConnected(long deviceId)
{
    Halvo_DeviceInfo d{};
    const int result = m_services.deviceInfo(deviceId, &d);
    qCDebug(lcDevices) << "id = " << deviceId << "ip = " << FixedText::read(d.Address) << "type = " << d.DeviceType;
    if (result < 0)
        return;
    const bool camera = d.DeviceType == 2;
    // Does nothing when the group row is missing or the device is already in that tree.
    // newDeviceRow sets Owner to 0, so the loop below treats the fresh row as not yet connected
    // and finishes it in the same call.
    auto addConnectedRow = [&](int tree, const char *iconName) {
        QStandardItem *group = findGroupItem(tree, d.GroupID);
        if (!group || findItem(tree, d.ID))
            return;
        QStandardItem *row = newDeviceRow(d, tree);
        row->setIcon(icon(iconName));
        row->setData(d.DeviceType, DeviceRole::Type);
        group->appendRow(row);
        indexTreeItem(tree, d.ID, row);
    };
    // A device of type 3 with 4 analog and 8 digital channels gets a row in both trees, and its
    // row in tree 3 then receives 4 channels.
    if (d.DeviceType == 3 && d.DigitalChan > 0)
        addConnectedRow(2, "/icons/DVR_Connected.png");
    if (d.DeviceType == 2 || d.AnalogChan > 0)
        addConnectedRow(3, "/icons/IPC_Connected.png");

    for (int i = 0; i < TreeCount; ++i) {
        QStandardItem *row = findItem(i, d.ID);
        if (!row)
            continue;
        // Connected already: this is the announcement before a configuration
        // write, and rebuilding would drop the checks and playing marks.
        if (row->data(DeviceRole::Owner).toInt() > 0)
            continue;
        // Tree 1 still holds the offline channel rows from onDeviceAdded, so without this 16
        // channels would become 32. Tree 0 needs no clearing, since its rows start without
        // channels and onDeviceDisconnected empties them.
        if (i > 0)
            removeChildRows(row, -1);
        // On a device row Owner is the connected mark; on a channel row the same role holds the
        // device id.
        row->setData(1, DeviceRole::Owner);
        row->setData(camera ? 1 : 0, DeviceRole::Camera);
        row->setData(1, DeviceRole::Online);
        row->setIcon(icon(camera ? "/icons/IPC_Connected.png" : "/icons/DVR_Connected.png"));
        // Cameras, and devices in trees 2 and 4, stay without channel rows. Stream 2 means that
        // nothing plays.
        if (camera || i == 2 || i == 4) {
            removeChildRows(row, -1);
            row->setData(2, DeviceRole::Stream);
            continue;
        }
        appendChannelRows(row, d, i, true);
    }
    if (d.DeviceType != 2) {
        requestChannelNames(d.ID);
        requestDecoderStatus(d.ID);
    }
    if (isMakerVendor(d.Vendor) && m_services.getOemDeviceStatusInfo)
        m_services.getOemDeviceStatusInfo(d.ID);
}

// Resetting Owner to 0 lets the next onDeviceConnected rebuild the row. Tree 0 loses its channels
// at once, while the other trees keep theirs until then.
void CModelManager::onDeviceDisconnected(long deviceId)
{
    for (int i = 0; i < TreeCount; ++i) {
        QStandardItem *row = findItem(i, deviceId);
        if (!row)
            continue;
        row->setData(0, DeviceRole::Owner);
        const int camera = row->data(DeviceRole::Camera).toInt();
        if (camera == 0)
            row->setIcon(icon("/icons/DVR_Disconnected.png"));
        else if (camera == 1)
            row->setIcon(icon("/icons/IPC_Disconnected.png"));
        if (i == 0)
            removeChildRows(row, -1);
    }
}

// A positive status means connected, 0 offline, and a negative one is an error code that is shown
// as text.
void CModelManager::onDeviceStatusChanged(long deviceId, int status)
{
    const QString text = status > 0 ? tr("Connected") : status == 0 ? tr("Offline") : m_services.errorText(status);
    bool clearBlock = false;
    for (QStandardItem *c0 : rowItems(6, deviceId)) {
        // The old status must be read before it is overwritten below, because only a change
        // between the two sides moves the online count: 0 to 1 adds one, 1 to 1 nothing, and 1 to
        // -5 takes one off.
        const int last = c0->data(DeviceRole::Status).toInt();
        if (last > 0 && status <= 0)
            changeDevicesNum(OnlineCounter, -1);
        else if (last <= 0 && status > 0)
            changeDevicesNum(OnlineCounter, 1);
        if (QStandardItem *cell = m_models[6]->item(c0->row(), 6)) {
            cell->setText(text);
            cell->setToolTip(text);
        }
        c0->setData(status, DeviceRole::Status);
        c0->setToolTip(text);
        clearBlock = true;
    }
    // This is done only for a device that has a row in list 6 and whose block still shows a
    // version.
    if (clearBlock && status <= 0) {
        Halvo_DeviceInfo d{};
        if (m_services.deviceInfo(deviceId, &d) > 0 && !m_services.statusBlock(d).version.isEmpty()) {
            // The block belongs to the library, which may be writing it; the
            // list shows a cleared copy until the device answers again.
            m_clearedStatus.insert(deviceId);
            if (QStandardItem *c0 = findItem(6, deviceId)) {
                showStatusBlock(c0, DeviceStatusSummary{});
                emit updateOemDeviceStatusInfo(deviceId);
            }
        }
    }
    for (QStandardItem *c0 : rowItems(11, deviceId)) {
        if (QStandardItem *cell = m_models[11]->item(c0->row(), 2))
            cell->setText(text);
        c0->setData(status, DeviceRole::Status);
    }
}

void CModelManager::showStatusBlock(QStandardItem *c0, const DeviceStatusSummary &summary)
{
    // The row number is taken fresh from the item, since it shifts when rows above are removed.
    const int r = c0->row();
    auto set = [&](int column, const QString &text) {
        if (QStandardItem *cell = m_models[6]->item(r, column)) {
            cell->setText(text);
            cell->setToolTip(text);
        }
    };
    set(4, summary.version);
    set(9, QString::number(summary.connections));
}

void CModelManager::onUpdateOemDeviceStatusInfo(long deviceId)
{
    Halvo_DeviceInfo d{};
    if (m_services.deviceInfo(deviceId, &d) <= 0)
        return;
    // Without a row in list 6 the call ends before the cleared mark is touched.
    QStandardItem *c0 = findItem(6, deviceId);
    if (!c0)
        return;
    // The device answered a status query: its block is current again.
    m_clearedStatus.remove(deviceId);
    showStatusBlock(c0, m_services.statusBlock(d));
    // Sent after the cells are filled, so listeners read the new values.
    emit updateOemDeviceStatusInfo(deviceId);
}

// The new mode itself is not used; the names are simply asked for again.
void CModelManager::onOutputModeConfigChanged(long deviceId, int)
{
    requestChannelNames(deviceId);
}

void CModelManager::onUpdateChannelName(long deviceId, char *names, int result)
{
    // Takes ownership before the checks, so each early return frees the buffer too. It must come
    // from new char[].
    std::unique_ptr<char[]> owned(names);
    Halvo_DeviceInfo d{};
    if (!names || result < 1 || m_services.deviceInfo(deviceId, &d) < 0 || d.DeviceType == 2)
        return;
    // The count is capped so that the reads below stay within MaxBufferChannels entries, and the
    // row count limits it again, since tree 3 has only analog channels and tree 2 none.
    const int count = std::min(d.AnalogChan + d.DigitalChan, int(MaxBufferChannels));
    for (int i = 0; i < 4; ++i) {
        QStandardItem *row = findItem(i, deviceId);
        if (!row)
            continue;
        for (int c = 0; c < count && c < row->rowCount(); ++c) {
            const QString name = FixedText::read(names + c * ChannelNameSize, ChannelNameSize);
            row->child(c)->setText(name);
            row->child(c)->setToolTip(name);
        }
    }
}

// Owns and frees its buffer in the same way as onUpdateChannelName.
void CModelManager::onUpdateDecoderStatus(long deviceId, char *status, int result)
{
    std::unique_ptr<char[]> owned(status);
    Halvo_DeviceInfo d{};
    if (!status || result < 1 || m_services.deviceInfo(deviceId, &d) < 0 || d.DeviceType == 2)
        return;
    const int analog = std::max(d.AnalogChan, 0);
    const int digital = std::min(d.DigitalChan, int(MaxBufferChannels));
    for (int i = 0; i < 4; ++i) {
        QStandardItem *row = findItem(i, deviceId);
        if (!row)
            continue;
        // The entries cover digital channels only, and their rows follow the analog ones. With 4
        // analog and 8 digital channels, entry 0 belongs to child 4. In tree 3, which has just 4
        // children, the loop then ends at once.
        for (int e = 0; e < digital && analog + e < row->rowCount(); ++e) {
            QStandardItem *ch = row->child(analog + e);
            const char *text = status + e * DecoderStatusEntrySize + DecoderStatusTextOffset;
            if (FixedText::read(text, 50) == QLatin1String("Connected")) {
                // A connected source shows as active only while a stream plays, that is, while
                // Stream is not 2.
                ch->setIcon(icon(ch->data(DeviceRole::Stream).toInt() != 2 ? "/icons/Channel_Connected.png"
                                                                           : "/icons/Channel_Disconnected.png"));
                ch->setData(1, DeviceRole::Online);
            } else {
                ch->setIcon(icon("/icons/Channel_NoSource.png"));
                ch->setData(0, DeviceRole::Online);
            }
        }
    }
}

// The playing state of a channel in the two device trees: the channel row of
// a recorder, or the device row of a camera (which stands for channel 0).
void CModelManager::setPlayState(long deviceId, int channel, bool playing, int stream)
{
    for (int i = 0; i < 2; ++i) {
        QStandardItem *row = findItem(i, deviceId);
        if (!row)
            continue;
        const int camera = row->data(DeviceRole::Camera).toInt();
        // child() returns null for a channel beyond the last row, so such a channel is skipped.
        // For a camera the channel number is not looked at.
        QStandardItem *target = camera == 1 ? row : camera == 0 && channel >= 0 ? row->child(channel) : nullptr;
        if (!target)
            continue;
        const char *picture = camera == 0
                                  ? (playing ? "/icons/Channel_Connected.png" : "/icons/Channel_Disconnected.png")
                                  : (playing ? "/icons/IPC_RealPlayed.png" : "/icons/IPC_Connected.png");
        target->setIcon(icon(picture));
        target->setData(playing ? 1 : 0, DeviceRole::Playing);
        // onUpdateDecoderStatus reads this value when it picks the icon, so it has to follow each
        // start and stop.
        target->setData(stream, DeviceRole::Stream);
    }
}

void CModelManager::onRealPlayStarted(long deviceId, int channel, int stream)
{
    setPlayState(deviceId, channel, true, stream);
}

void CModelManager::onRealPlayStoped(long deviceId, int channel)
{
    // Stream 2: no stream plays.
    setPlayState(deviceId, channel, false, 2);
}

void CModelManager::onUpdateFishEyeEnable(long deviceId, bool enabled, int mode, int result)
{
    Halvo_DeviceInfo d{};
    if (m_services.deviceInfo(deviceId, &d) < 0)
        return;
    // A failed query switches the flag off, whatever enabled says, but the mode is stored as
    // received.
    const bool flag = result > 0 ? enabled : false;
    for (int i = 0; i < 4; ++i) {
        QStandardItem *row = findItem(i, deviceId);
        if (!row)
            continue;
        row->setData(flag, DeviceRole::FishEye);
        row->setData(mode, DeviceRole::FishEyeMode);
        // Channel rows carry copies of both values. The bound on rowCount matters because some
        // trees hold fewer rows than the device has channels.
        if (d.DeviceType != 2)
            for (int c = 0; c < d.AnalogChan + d.DigitalChan && c < row->rowCount(); ++c) {
                row->child(c)->setData(flag, DeviceRole::FishEye);
                row->child(c)->setData(mode, DeviceRole::FishEyeMode);
            }
    }
}
