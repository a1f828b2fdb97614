// The network search results the data center keeps by device key, and the
// address update of a known device that a search or an address change
// brings.
#include "CDataCenter.h"

#include "CLogicMdl.h"
#include "CMessageCenter.h"
#include "FixedText.h"
#include "IPinger.h"

#include <cstring>

namespace {

// Search results are held in two maps guarded by m_lanMutex: m_lanByKey keeps the latest entry for
// each key, while m_lanPending holds entries until TakeLanDeviceByIP removes them. UpdateLanDevice
// writes both, then carries the new address and port over to a stored device with the same key and
// vendor. If that device is not logged in, it also queues a login. The find and count methods read
// m_lanByKey only, so taking an entry does not affect them.
constexpr int kLanPingTimeoutMs = 100;
constexpr int kLoggedIn = 2;
const QString kNoSerial = QStringLiteral("000000000000");

// Inserts and lookups must both convert through here, or the same key could give different texts.
// Null becomes an empty text.
QString keyText(const char *key)
{
    return QString::fromLocal8Bit(key ? key : "");
}

// The first entry (key order) with that IP copied out, and taken out of the
// map when take is set: 1, 0 when none, -1 without output.
int copyFirstWithIP(QMap<QString, Halvo_LanDeviceInfo> &map, const char *address, Halvo_LanDeviceInfo *out, bool take)
{
    if (!out)
        return -1;
    const QByteArray ip(address ? address : "");
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (FixedText::bytes(it->IP) != ip)
            continue;
        // Copied before the erase, which invalidates the iterator.
        std::memcpy(out, &it.value(), sizeof *out);
        if (take)
            map.erase(it);
        return 1;
    }
    return 0;
}

} // namespace

bool CDataCenter::UpdateLanDevice(const char *key, const Halvo_LanDeviceInfo *entry)
{
    if (!key || !entry)
        return false;
    QMutexLocker lock(&m_lanMutex);
    // Both maps are filled before the device is looked up, so a result for an unknown device is
    // kept even though the method returns false.
    m_lanByKey.insert(keyText(key), *entry);
    m_lanPending.insert(keyText(key), *entry);

    Halvo_DeviceInfo device;
    if (!CopyDeviceByKey(key, &device) || device.Vendor != entry->Vendor)
        return false;
    const int deviceId = device.ID;
    const QByteArray ip = FixedText::bytes(entry->IP);
    // Moved in memory first, under the store's lock, so that the edit below
    // sees no change of connection and only writes the row.
    const bool moved = ChangeDeviceInfo(deviceId, [&](Halvo_DeviceInfo &d) {
        // A name equal to the old address moves along with it; a name of its own stays. The test
        // must come before the address is overwritten, or it would compare with the new one.
        if (FixedText::bytes(d.Name) == FixedText::bytes(d.Address))
            FixedText::write(d.Name, ip);
        FixedText::write(d.Address, ip);
        d.Port = entry->TcpPort;
        // Takes the whole record as it stands now, so the edit does not write back fields that
        // changed since the first copy.
        device = d;
    });
    const bool stored = moved && EditDevice(deviceId, &device) == 0;
    // A device that is logged in keeps its session; the new address is just stored.
    if (!moved || GetDeviceLoginStatus(deviceId) == kLoggedIn)
        return stored;
    const bool answered = PingHost(FixedText::bytes(entry->IP).constData(), kLanPingTimeoutMs);
    CMessageCenter *center = CMessageCenter::Existing();
    if (CLogicMdl *router = center ? center->ExistingLogicMdl() : nullptr) {
        if (answered)
            router->QueueLoginNow(deviceId);
        else
            router->QueueLoginLater(deviceId);
    }
    return stored;
}

int CDataCenter::GetLanDeviceInfo(const char *key, Halvo_LanDeviceInfo *out)
{
    if (!out)
        return -1;
    const QString text = keyText(key);
    QMutexLocker lock(&m_lanMutex);
    auto found = m_lanByKey.end();
    // A key containing kNoSerial cannot be looked up exactly, so the first entry in key order
    // whose key contains the remaining text is used.
    if (text.contains(kNoSerial)) {
        const QString rest = QString(text).remove(kNoSerial);
        for (auto it = m_lanByKey.begin(); it != m_lanByKey.end(); ++it) {
            if (it.key().contains(rest)) {
                found = it;
                break;
            }
        }
    } else {
        found = m_lanByKey.find(text);
    }
    if (found == m_lanByKey.end())
        return 0;
    std::memcpy(out, &found.value(), sizeof *out);
    return 1;
}

// Hands out an entry once: it does not turn up here again until UpdateLanDevice reports its key
// anew.
int CDataCenter::TakeLanDeviceByIP(const char *address, Halvo_LanDeviceInfo *out)
{
    QMutexLocker lock(&m_lanMutex);
    return copyFirstWithIP(m_lanPending, address, out, true);
}

// Leaves the entry in place, so repeated calls can return the same one.
int CDataCenter::FindLanDeviceByIP(const char *address, Halvo_LanDeviceInfo *out)
{
    QMutexLocker lock(&m_lanMutex);
    return copyFirstWithIP(m_lanByKey, address, out, false);
}

// An entry that is itself stored is counted too: with one other device on its IP the result is 2.
int CDataCenter::CountLanDevicesWithIP(const Halvo_LanDeviceInfo *entry)
{
    if (!entry)
        return 0;
    const QByteArray ip = FixedText::bytes(entry->IP);
    QMutexLocker lock(&m_lanMutex);
    int count = 0;
    for (const Halvo_LanDeviceInfo &stored : m_lanByKey)
        count += FixedText::bytes(stored.IP) == ip;
    return count;
}

int CDataCenter::CountLanDevicesWithSerial(const char *serial)
{
    const QByteArray wanted(serial ? serial : "");
    QMutexLocker lock(&m_lanMutex);
    int count = 0;
    for (const Halvo_LanDeviceInfo &stored : m_lanByKey)
        count += FixedText::bytes(stored.SerialNo) == wanted;
    return count;
}
