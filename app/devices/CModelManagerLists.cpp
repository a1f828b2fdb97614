// The LAN search list, the alarm list and the list of saved views.
#include "CModelManager.h"

#include "FixedText.h"

#include <QDateTime>

namespace {
// The item has no owner until it is appended to a model, which then deletes it with its row.
QStandardItem *centred(const QString &text, bool editable)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(editable);
    return item;
}

const QColor ProcessedBackground(219, 221, 225);
} // namespace

void CModelManager::onStartSearchDevice()
{
    removeModelRows(m_models[5], -1);
    changeDevicesNum(SearchedCounter, 0);
}

// Adds one search answer to list 5, unless the device is already in list 6, where onDeviceAdded
// puts the known devices. The counter moves after that check, so known devices are not counted as
// found.
void CModelManager::onDeviceSearched(Halvo_LanDeviceInfo info, int ipv6)
{
    const QString ip4 = FixedText::read(info.IP);
    const QString serial = FixedText::read(info.SerialNo);
    QStandardItemModel *list = m_models[6];
    for (int r = 0; r < list->rowCount(); ++r) {
        QStandardItem *c0 = list->item(r);
        // Either match is enough: role 10 holds the known device's address and role 12 its
        // CloudID, which is compared with the serial. The IPv4 address is used here even when the
        // answer is for IPv6.
        if (c0 &&
            (c0->data(DeviceRole::role(10)).toString() == ip4 || c0->data(DeviceRole::role(12)).toString() == serial))
            return;
    }
    changeDevicesNum(SearchedCounter, 1);

    const bool v6 = ipv6 == 1;
    // For IPv6 the three text fields are not in the order of their numbers: Text2 is the address,
    // Text1 the mask and Text3 the gateway.
    const QString address = v6 ? FixedText::read(info.Text2) : ip4;
    const QString mask = v6 ? FixedText::read(info.Text1) : FixedText::read(info.Mask);
    const QString gateway = v6 ? FixedText::read(info.Text3) : FixedText::read(info.Gateway);
    const QString mac = FixedText::read(info.MAC);
    const QString host = FixedText::read(info.HostName);
    int vendor = info.Vendor;
    QString vendorText;
    QString vendorKey;
    switch (vendor) {
    case 0:
        // Vendor 0 is split by host name. A host "Tamrel" is stored as vendor 8, but its key stays
        // empty because the key of case 8 is not built here.
        if (host == QLatin1String("Tamrel")) {
            vendorText = QStringLiteral("Tamrel");
            vendor = 8;
        } else {
            vendorText = m_services.defaultVendor ? m_services.defaultVendor() : QStringLiteral("Korvel");
        }
        break;
    case 1:
        vendorText = tr("Onvif");
        // Vendors 1 and 5 repeat the serial in the key, while 8, 9 and 10 join serial and MAC:
        // serial S1 gives "S1_S1" in the first form, and with MAC M1 "S1_M1" in the second.
        vendorKey = QStringLiteral("%1_%2").arg(serial, serial);
        break;
    case 3:
        vendorText = tr("DH");
        break;
    case 5:
        vendorText = tr("Nuvex");
        vendorKey = QStringLiteral("%1_%2").arg(serial, serial);
        break;
    case 8:
        vendorText = tr("Tamrel");
        vendorKey = QStringLiteral("%1_%2").arg(serial, mac);
        break;
    case 9:
        vendorText = tr("Zarvo");
        vendorKey = QStringLiteral("%1_%2").arg(serial, mac);
        break;
    case 10:
        vendorText = tr("ROVU");
        vendorKey = QStringLiteral("%1_%2").arg(serial, mac);
        break;
    default:
        break;
    }
    // The tests below use the number the device reported, not the vendor that case 0 may have
    // changed.
    const int original = info.Vendor;
    const bool maker = original == 0 || original == 8 || original == 9 || original == 10;

    auto *c0 = centred(QString(), false);
    c0->setCheckable(true);
    c0->setData(address, DeviceRole::role(9));
    c0->setData(address, DeviceRole::role(10));
    c0->setData(info.TcpPort, DeviceRole::role(11));
    c0->setData(mask, DeviceRole::role(34));
    c0->setData(gateway, DeviceRole::role(35));
    c0->setData(mac, DeviceRole::role(13));
    c0->setData(serial, DeviceRole::role(12));
    c0->setData(info.Extra, DeviceRole::role(15));
    c0->setData(vendor, DeviceRole::Vendor);
    c0->setData(vendorKey, DeviceRole::Key);
    c0->setData(-1, DeviceRole::role(17));
    c0->setData(0, DeviceRole::Status);
    c0->setData(0, DeviceRole::Group);
    // Roles 18 and 19 are the ones addDeviceListRow fills with user name and password. The default
    // user function may be unset, so it is tested first.
    c0->setData(m_services.defaultUser ? m_services.defaultUser() : QString(), DeviceRole::role(18));
    c0->setData(QString(), DeviceRole::role(19));
    c0->setData(0, DeviceRole::Playing);

    QList<QStandardItem *> row{c0};
    row << centred(address, true);
    row << centred(maker || original == 5 ? serial : tr("Not Available"), false);
    // Vendors 0, 8, 9 and 10 get an editable address cell. Vendor 5 shows its serial like them,
    // but its address cell is read-only.
    auto *addr = centred(QStringLiteral("%1:%2").arg(address).arg(info.TcpPort), maker);
    addr->setData(address, DeviceRole::role(10));
    addr->setData(info.TcpPort, DeviceRole::role(11));
    addr->setData(mask, DeviceRole::role(34));
    addr->setData(gateway, DeviceRole::role(35));
    addr->setData(mac, DeviceRole::role(13));
    addr->setData(serial, DeviceRole::role(12));
    row << addr;
    // The vendor column exists when a bit other than bit 0 is set. A value of 1 gives 1 & ~1 = 0
    // and the group lands in column 4; a value of 3 gives 2, so the vendor takes column 4 and the
    // group moves to 5.
    if (m_services.vendorCap() & ~1) {
        auto *v = centred(vendorText, false);
        v->setData(vendor, DeviceRole::Vendor);
        row << v;
    }
    auto *group = centred(tr("Default Group"), true);
    group->setData(0, DeviceRole::Group);
    row << group;
    m_models[5]->appendRow(row);
}

void CModelManager::onViewProjectAdded(int id, QString name)
{
    auto *item = new QStandardItem(icon("/icons/View.png"), name);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setEditable(false);
    item->setToolTip(name);
    item->setData(id, DeviceRole::role(1));
    m_models[7]->appendRow(item);
}

// Stores the flag and the colours together, so that onProcessSatusChanged can compare the flag
// later. The count of unprocessed alarms is left to the caller.
void CModelManager::setAlarmProcessed(QStandardItem *item, bool processed)
{
    item->setData(processed, DeviceRole::role(1));
    item->setForeground(processed ? QColor(Qt::black) : QColor(255, 255, 255));
    item->setBackground(processed ? ProcessedBackground : QColor(255, 0, 0));
}

void CModelManager::onAlarmInfo(Halvo_LogInfo alarm)
{
    QStandardItemModel *list = m_models[8];
    // A full list is emptied first; the alarm then counts in the new list.
    if (list->rowCount() >= m_services.maxAlarms())
        onClearList();

    if (m_alarmTypes.isEmpty()) {
        m_alarmTypes =
            QStringList{tr("Video Loss"), tr("Exteranl"),   tr("Motion Detect"), tr("VideoAnalyse"), tr("Video Blind"),
                        tr("Disk  Full"), tr("Disk Error"), tr("Blur Check"),    tr("Human Detect"), tr("Face Detect")};
        m_alarmStates = QStringList{tr("Happen "), tr("Stop"), tr("Stop"), tr("Happen")};
    }
    const int type = alarm.SubLogType;
    // Type 1 reports its states the other way round, so it uses the second half of the table:
    // state 0 gives index 2, "Stop", and state 1 gives index 3, "Happen". For other types 0 is
    // "Happen " and 1 is "Stop".
    const int stateIndex = alarm.AlarmState + (type == 1 ? 2 : 0);
    // Types and states outside the tables show their numbers.
    const QString typeText = type >= 0 && type < m_alarmTypes.size() ? m_alarmTypes[type] : QString::number(type);
    // The extra test on AlarmState is needed because state 2 of type 0 would also give index 2 and
    // pass the range check; it shows as "2" instead.
    const QString stateText =
        stateIndex >= 0 && stateIndex < m_alarmStates.size() && (alarm.AlarmState == 0 || alarm.AlarmState == 1)
            ? m_alarmStates[stateIndex]
            : QString::number(alarm.AlarmState);
    // An invalid date or time makes the text of the time column empty.
    const QDateTime when(QDate(alarm.Year, alarm.Month, alarm.Day), QTime(alarm.Hour, alarm.Minute, alarm.Second));
    QString deviceName;
    if (alarm.DeviceID > 0) {
        Halvo_DeviceInfo d{};
        if (m_services.deviceInfo(alarm.DeviceID, &d) > 0)
            deviceName = FixedText::read(d.Name);
    }
    const int row = list->rowCount();
    QList<QStandardItem *> items;
    items << centred(QString::number(row + 1), true);
    auto *status = centred(tr("Unprocess"), false);
    setAlarmProcessed(status, false);
    items << status;
    items << centred(QStringLiteral("%1 %2").arg(typeText, stateText), true);
    items << centred(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), true);
    items << centred(alarm.DeviceID > 0 ? deviceName : QString(), true);
    // Channels count from 0 and are shown from 1; a negative channel leaves the cell blank.
    items << centred(alarm.ChannelID >= 0 ? QString::number(alarm.ChannelID + 1) : QString(), true);
    list->appendRow(items);
    // The row is in the list before the signal goes out, so the total sent includes this alarm.
    ++m_unprocessedAlarms;
    emit updateUnprocessedAlarmNum(list->rowCount(), m_unprocessedAlarms);
}

// Row -1 changes the whole list, and a row outside the list changes nothing, but the signal is
// sent in each case.
void CModelManager::onProcessSatusChanged(int row, bool processed)
{
    QStandardItemModel *list = m_models[8];
    const int n = list->rowCount();
    auto apply = [&](int r) {
        QStandardItem *item = list->item(r, 1);
        if (!item)
            return;
        item->setText(processed ? tr("Processed") : tr("Unprocess"));
        item->setTextAlignment(Qt::AlignCenter);
        // The count moves only when the flag really changes. With three alarms of which one is
        // processed, marking the whole list lowers the count by 2, not 3.
        if (item->data(DeviceRole::role(1)).toBool() != processed) {
            setAlarmProcessed(item, processed);
            m_unprocessedAlarms += processed ? -1 : 1;
        }
    };
    if (row == -1) {
        for (int r = 0; r < n; ++r)
            apply(r);
    } else if (row >= 0 && row < n) {
        apply(row);
    }
    emit updateUnprocessedAlarmNum(n, m_unprocessedAlarms);
}

// When onAlarmInfo calls this on a full list, listeners get 0 and 0 first and then 1 and 1 for the
// new alarm.
void CModelManager::onClearList()
{
    removeModelRows(m_models[8], -1);
    m_unprocessedAlarms = 0;
    emit updateUnprocessedAlarmNum(0, 0);
}
