// Group and device rows: added, edited and removed.
#include "CModelManager.h"

#include "FixedText.h"

namespace {
// Decides whether list 6 shows the CloudID or "Not Available".
bool isMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

// With tip set to false the cell gets no tooltip, as the upgrade rows want.
QStandardItem *centred(const QString &text, bool editable, bool tip = true)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(editable);
    if (tip)
        item->setToolTip(text);
    return item;
}

QString upgradeTypeText(int type)
{
    // Type 3 is the decoder (the decoder page's own type), not a recorder.
    static const char *const texts[] = {"DVR", "NVR", "IPC", "Decoder", "DVR", "DVR"};
    // A type outside 0 to 5 gives an empty text instead of reading past the table.
    return type >= 0 && type < 6 ? QString::fromLatin1(texts[type]) : QString();
}

// Gives CloudID C1 and MAC M1 the key "C1_M1", the same shape onDeviceSearched builds from serial
// and MAC for vendors 8, 9 and 10.
QString keyText(const Halvo_DeviceInfo &d)
{
    return QStringLiteral("%1_%2").arg(FixedText::read(d.CloudID), FixedText::read(d.MAC));
}
} // namespace

// Group 0 has a fixed name and needs no lookup. For other groups whose lookup fails, fallback
// chooses between the default name and an empty text: new rows pass false, updates pass true.
QString CModelManager::groupText(long groupId, bool fallback) const
{
    if (groupId == 0)
        return tr("Default Group");
    Halvo_DeviceGroupInfo group{};
    if (m_services.groupInfo(groupId, &group) >= 1)
        return FixedText::read(group.Name);
    return fallback ? tr("Default Group") : QString();
}

// Each tree gets its own item, because an item can belong to one model only. There is no test for
// a group that is already there, so a group must be announced once, and before its devices, which
// look for this row.
void CModelManager::onGroupAdded(Halvo_DeviceGroupInfo group)
{
    const QString text = group.ID == 0 ? tr("Default Group") : FixedText::read(group.Name);
    for (int i = 0; i < TreeCount; ++i) {
        auto *item = new QStandardItem(icon("/icons/Group.png"), text);
        item->setData(0, DeviceRole::Kind);
        item->setData(group.ID, DeviceRole::Id);
        item->setData(text, DeviceRole::Key);
        item->setEditable(false);
        item->setToolTip(text);
        if (i == 1)
            item->setCheckable(true);
        m_models[i]->appendRow(item);
    }
}

void CModelManager::onGroupRemoved(long groupId)
{
    // Removing the group row also deletes the device rows below it.
    for (int i = 0; i < TreeCount; ++i)
        if (QStandardItem *group = findGroupItem(i, groupId))
            m_models[i]->removeRow(group->row());
}

// Builds a row without icon, parent or index entry. The caller sets the icon, appends the row to
// its group and then calls indexTreeItem, so that findItem can reach it.
QStandardItem *CModelManager::newDeviceRow(const Halvo_DeviceInfo &device, int tree) const
{
    const QString name = FixedText::read(device.Name);
    const bool camera = device.DeviceType == 2;
    auto *item = new QStandardItem(name);
    item->setData(1, DeviceRole::Kind);
    item->setData(camera ? 1 : 0, DeviceRole::Camera);
    item->setData(device.ID, DeviceRole::Id);
    item->setData(name, DeviceRole::Key);
    // Marks the device as not connected; onDeviceConnected skips rows whose Owner is above 0.
    item->setData(0, DeviceRole::Owner);
    item->setData(device.Vendor, DeviceRole::Vendor);
    item->setData(device.GroupID, DeviceRole::Group);
    item->setData(tree, DeviceRole::Tree);
    item->setSelectable(true);
    item->setEditable(false);
    item->setToolTip(name);
    return item;
}

void CModelManager::appendChannelRows(QStandardItem *deviceRow, const Halvo_DeviceInfo &device, int tree,
                                      bool connected)
{
    // Tree 3 lists analog channels only. For 4 analog and 8 digital channels it gets 4 rows, the
    // other trees 12.
    const int count = tree == 3 ? device.AnalogChan : device.AnalogChan + device.DigitalChan;
    const QIcon channelIcon = icon("/icons/Channel_Disconnected.png");
    QList<QStandardItem *> rows;
    // A negative count must not reach reserve; the loop then adds no rows.
    rows.reserve(std::max(count, 0));
    for (int c = 0; c < count; ++c) {
        const QString text = QStringLiteral("%1%2").arg(tr("Channel")).arg(c + 1);
        auto *ch = new QStandardItem(channelIcon, text);
        ch->setData(2, DeviceRole::Kind);
        ch->setData(0, DeviceRole::Camera);
        ch->setData(1, DeviceRole::Online);
        // The id counts from 0 while the text counts from 1, so "Channel1" has id 0.
        ch->setData(c, DeviceRole::Id);
        // Here Owner is the id of the device, not the connected mark it is on a device row.
        ch->setData(device.ID, DeviceRole::Owner);
        ch->setEditable(false);
        ch->setCheckable(tree == 1);
        // Connected rows start with Stream 2, nothing playing. The Tree role is 3 or 1 depending
        // on this flag and not on the tree argument.
        if (connected) {
            ch->setData(2, DeviceRole::Stream);
            ch->setData(device.Vendor, DeviceRole::Vendor);
            ch->setData(3, DeviceRole::Tree);
        } else {
            ch->setData(1, DeviceRole::Tree);
            ch->setSelectable(true);
            ch->setToolTip(text);
        }
        rows << ch;
    }
    for (QStandardItem *ch : rows)
        deviceRow->appendRow(ch);
}

// Enters a new device in trees 0, 1 and 4, in list 6 and in the upgrade list 11. Trees 2 and 3 get
// their rows when the device connects.
void CModelManager::onDeviceAdded(Halvo_DeviceInfo device)
{
    Halvo_DeviceInfo known{};
    // A device the library has no record of is dropped before the counter moves, so that the total
    // matches the rows.
    if (m_services.deviceInfo(device.ID, &known) <= 0)
        return;
    const bool camera = device.DeviceType == 2;
    changeDevicesNum(AllCounter, 1);
    for (int i : {0, 1, 4}) {
        QStandardItem *group = findGroupItem(i, device.GroupID);
        // A missing group row skips this tree only; the device still counts and still enters both
        // lists.
        if (!group)
            continue;
        QStandardItem *row = newDeviceRow(device, i);
        row->setIcon(icon(camera ? "/icons/IPC_Disconnected.png" : "/icons/DVR_Disconnected.png"));
        if (i == 1) {
            row->setCheckable(true);
            // Tree 1 shows the channels of an offline recorder too, so they can be checked before
            // it connects.
            if (!camera)
                appendChannelRows(row, device, 1, false);
        }
        group->appendRow(row);
        indexTreeItem(i, device.ID, row);
    }
    addDeviceListRow(device);
    addUpgradeRow(device);
    if (m_services.addDeviceItem)
        m_services.addDeviceItem(device.Vendor, device.ID);
}

// Fills ten columns whose order other methods rely on: showStatusBlock writes columns 4 and 9, and
// onDeviceStatusChanged writes column 6.
void CModelManager::addDeviceListRow(const Halvo_DeviceInfo &d)
{
    const QString name = FixedText::read(d.Name);
    const QString cloud = FixedText::read(d.CloudID);
    const QString address = FixedText::read(d.Address);
    const DeviceStatusSummary status = m_services.statusBlock(d);

    auto *c0 = new QStandardItem;
    c0->setCheckable(true);
    c0->setEditable(false);
    c0->setData(d.ID, DeviceRole::Id);
    c0->setData(name, DeviceRole::role(9));
    c0->setData(address, DeviceRole::role(10));
    c0->setData(d.Port, DeviceRole::role(11));
    c0->setData(cloud, DeviceRole::role(12));
    c0->setData(d.DeviceType, DeviceRole::role(15));
    c0->setData(d.Vendor, DeviceRole::Vendor);
    c0->setData(keyText(d), DeviceRole::Key);
    c0->setData(-1, DeviceRole::role(17));
    // Starting at 0 makes the first positive status in onDeviceStatusChanged count the device as
    // online.
    c0->setData(0, DeviceRole::Status);
    c0->setData(d.GroupID, DeviceRole::Group);
    c0->setData(FixedText::read(d.UserName), DeviceRole::role(18));
    c0->setData(FixedText::read(d.Password), DeviceRole::role(19));
    c0->setData(0, DeviceRole::Playing);

    QList<QStandardItem *> row{c0};
    row << centred(name, true);
    row << centred(isMakerVendor(d.Vendor) ? cloud : tr("Not Available"), false);
    row << centred(QStringLiteral("%1:%2").arg(address).arg(d.Port), false);
    row << centred(status.version, false);
    row << centred(groupText(d.GroupID, false), false);
    row << centred(tr("Not Connected"), false);
    // Columns 7 and 8 have no item, so item() returns null for them and code that writes cells
    // must test for that.
    row << nullptr << nullptr;
    row << centred(QString::number(status.connections), false);
    m_models[6]->appendRow(row);
    // Later lookups by device id, through findItem and rowItems, depend on this entry.
    indexRowItem(6, d.ID, c0);
}

// Column 2 takes the status text from onDeviceStatusChanged; columns 1, 3 and 4 are rewritten by
// onUpdateDeviceInfo. Column 5 has no item.
void CModelManager::addUpgradeRow(const Halvo_DeviceInfo &d)
{
    auto *c0 = new QStandardItem;
    c0->setTextAlignment(Qt::AlignCenter);
    c0->setCheckable(true);
    c0->setData(d.ID, DeviceRole::Id);
    c0->setData(0, DeviceRole::Status);
    QList<QStandardItem *> row{c0};
    row << centred(FixedText::read(d.Name), false, false);
    auto *status = new QStandardItem(tr("Not Connected"));
    status->setTextAlignment(Qt::AlignCenter);
    row << status;
    row << centred(upgradeTypeText(d.DeviceType), false, false);
    row << centred(groupText(d.GroupID, false), false, false);
    row << nullptr;
    row << centred(QString(), false, false);
    m_models[11]->appendRow(row);
    indexRowItem(11, d.ID, c0);
}

// Takes the device out of the trees, then list 6, then the upgrade list, and last out of the
// global store. The total drops without a check that the device was known, so each removal must be
// announced once.
void CModelManager::onDeviceRemoved(Halvo_DeviceInfo device)
{
    changeDevicesNum(AllCounter, -1);
    for (int i = 0; i < TreeCount; ++i) {
        QStandardItem *group = findGroupItem(i, device.GroupID);
        QStandardItem *row = findItem(i, device.ID);
        if (group && row && row->parent())
            row->parent()->removeRow(row->row());
    }
    for (QStandardItem *c0 : rowItems(6, device.ID)) {
        // The status must be read before removeRow, which deletes the item. Without this step a
        // device removed while online would stay in the online count.
        if (c0->data(DeviceRole::Status).toInt() > 0)
            changeDevicesNum(OnlineCounter, -1);
        // The row number is asked for at the moment of removal, because earlier removals shift the
        // rows below them.
        m_models[6]->removeRow(c0->row());
    }
    // The index refers to items that have just been deleted, so the entry has to go as well.
    m_index[6].remove(device.ID);
    // At this point list 6 no longer has the device, while the upgrade list still does.
    emit removeDevice(device.ID);
    for (QStandardItem *c0 : rowItems(11, device.ID))
        m_models[11]->removeRow(c0->row());
    m_index[11].remove(device.ID);
    // Otherwise a device added later under the same id would start with its status shown as
    // cleared.
    m_clearedStatus.remove(device.ID);
    if (m_services.removeDeviceItem)
        m_services.removeDeviceItem(device.ID);
}

// Writes a changed record into the existing rows. Owner, Online and the status in list 6 are left
// alone, since they belong to the connection slots and the online count depends on that status.
void CModelManager::onUpdateDeviceInfo(Halvo_DeviceInfo d)
{
    const QString name = FixedText::read(d.Name);
    const bool camera = d.DeviceType == 2;
    for (int i = 0; i < TreeCount; ++i) {
        QStandardItem *row = findItem(i, d.ID);
        if (!row)
            continue;
        if (row->data(DeviceRole::Group).toInt() != d.GroupID && row->parent()) {
            // If the new group has no row in this tree, the device stays where it is and keeps its
            // old Group value, so the next update tries the move again.
            if (QStandardItem *target = findGroupItem(i, d.GroupID)) {
                QStandardItem *parent = row->parent();
                // takeRow detaches the row without deleting it, so its channels, checks and
                // playing marks survive the move. The items have no owner until the next line
                // appends them.
                const QList<QStandardItem *> taken = parent->takeRow(row->row());
                target->appendRow(taken);
                row->setData(d.GroupID, DeviceRole::Group);
                indexTreeItem(i, d.ID, row);
            }
        }
        row->setText(name);
        row->setData(1, DeviceRole::Kind);
        row->setData(camera ? 1 : 0, DeviceRole::Camera);
        row->setData(d.ID, DeviceRole::Id);
        row->setData(name, DeviceRole::Key);
        row->setData(d.Vendor, DeviceRole::Vendor);
        row->setData(d.DeviceType, DeviceRole::Type);
        row->setData(i, DeviceRole::Tree);
        row->setToolTip(name);
    }
    const QString group = groupText(d.GroupID, true);
    if (QStandardItem *c0 = findItem(6, d.ID)) {
        const int r = c0->row();
        const QString cloud = FixedText::read(d.CloudID);
        const QString address = FixedText::read(d.Address);
        // After the device went offline the library's block may still hold old values, so the
        // cleared summary is shown until onUpdateOemDeviceStatusInfo lifts the mark.
        const DeviceStatusSummary status =
            m_clearedStatus.contains(d.ID) ? DeviceStatusSummary{} : m_services.statusBlock(d);
        // Writes text and tooltip together and skips columns without an item.
        auto set = [&](int column, const QString &text) {
            if (QStandardItem *cell = m_models[6]->item(r, column)) {
                cell->setText(text);
                cell->setToolTip(text);
            }
        };
        set(1, name);
        set(2, isMakerVendor(d.Vendor) && !cloud.isEmpty() ? cloud : tr("Not Available"));
        set(3, QStringLiteral("%1:%2").arg(address).arg(d.Port));
        set(4, status.version);
        set(5, group);
        set(9, QString::number(status.connections));
        c0->setData(d.ID, DeviceRole::Id);
        c0->setData(name, DeviceRole::role(9));
        c0->setData(address, DeviceRole::role(10));
        c0->setData(d.Port, DeviceRole::role(11));
        c0->setData(cloud, DeviceRole::role(12));
        c0->setData(d.DeviceType, DeviceRole::role(15));
        c0->setData(d.Vendor, DeviceRole::Vendor);
        c0->setData(keyText(d), DeviceRole::Key);
        c0->setData(d.GroupID, DeviceRole::Group);
        c0->setData(FixedText::read(d.UserName), DeviceRole::role(18));
        c0->setData(FixedText::read(d.Password), DeviceRole::role(19));
    }
    if (QStandardItem *c0 = findItem(11, d.ID)) {
        const int r = c0->row();
        if (QStandardItem *cell = m_models[11]->item(r, 1))
            cell->setText(name);
        if (QStandardItem *cell = m_models[11]->item(r, 3))
            cell->setText(upgradeTypeText(d.DeviceType));
        if (QStandardItem *cell = m_models[11]->item(r, 4))
            cell->setText(group);
        c0->setData(d.ID, DeviceRole::Id);
        c0->setData(1, DeviceRole::Status);
    }
}
