// The configure handle's network search and its address change without
// login; both run on the caller's thread.
#include "CConfigureHandle.h"

#include "ConnectorsLog.h"
#include "FixedText.h"
#include "ISocketInterFace.h"
#include "api/CDataCenter.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr int kMacTextLength = 17; // "00:11:22:33:44:55"

Halvo_LanDeviceInfo DefaultEntry()
{
    Halvo_LanDeviceInfo e;
    std::memset(&e, 0, sizeof e);
    e.TcpPort = HALVO_DEVICE_DEFAULT_PORT;
    return e;
}

// What identifies a device among the results: its MAC when it has a whole
// one, else its serial; empty: the entry is dropped.
QByteArray MergeKey(const Halvo_LanDeviceInfo &e)
{
    const QByteArray mac = FixedText::bytes(e.MAC);
    if (mac.size() == kMacTextLength)
        return mac;
    return FixedText::bytes(e.SerialNo);
}

// The key the data center and the client know the device by.
QByteArray DeviceKey(const Halvo_LanDeviceInfo &e)
{
    const QByteArray serial = FixedText::bytes(e.SerialNo);
    const QByteArray mac = FixedText::bytes(e.MAC);
    switch (e.Vendor) {
    case HalvoVendor_Korvel:
    case HalvoVendor_KorvelVariant10:
        return serial + '_' + mac;
    case HalvoVendor_Onvif:
    case 5:
        return serial + '_' + serial;
    case HalvoVendor_Dahua:
        return mac + '_' + mac;
    default:
        return QByteArray();
    }
}

// The ONVIF answer of a device that the maker's or Dahua's search found too
// gives way to that entry: without serial and MAC it is dropped.
void ClearOnvifDuplicates(std::vector<Halvo_LanDeviceInfo> &work, int onvifFirst)
{
    const int first = std::clamp(onvifFirst, 0, int(work.size()));
    for (int i = first; i < int(work.size()); ++i) {
        Halvo_LanDeviceInfo &e = work[size_t(i)];
        const QByteArray ip = FixedText::bytes(e.IP);
        const bool seen = std::any_of(work.begin(), work.begin() + first,
                                      [&ip](const Halvo_LanDeviceInfo &o) { return FixedText::bytes(o.IP) == ip; });
        if (!seen)
            continue;
        qCDebug(lcConnectors) << "Exist device:" << ip << "i = " << i;
        std::memset(e.SerialNo, 0, sizeof e.SerialNo + sizeof e.SerialSpill);
        std::memset(e.MAC, 0, sizeof e.MAC);
    }
}

} // namespace

std::vector<CConfigureHandle::SearchPass> CConfigureHandle::PlanSearch(int capacity, int timeoutMs, int mode)
{
    if (mode == 1)
        return {{HalvoVendor_Korvel, capacity, timeoutMs}};
    return {{HalvoVendor_Korvel, capacity / 2, timeoutMs / 2},
            {HalvoVendor_Dahua, capacity / 6, timeoutMs / 6},
            {HalvoVendor_Onvif, capacity / 6, timeoutMs / 6}};
}

std::vector<CConfigureHandle::SearchResult> CConfigureHandle::MergeSearchResults(std::vector<Halvo_LanDeviceInfo> work,
                                                                                 int onvifFirst)
{
    ClearOnvifDuplicates(work, onvifFirst);
    std::vector<SearchResult> kept;
    std::map<QByteArray, size_t> byKey;
    for (const Halvo_LanDeviceInfo &e : work) {
        const QByteArray key = MergeKey(e);
        if (key.isEmpty())
            continue;
        const auto found = byKey.find(key);
        if (found == byKey.end()) {
            byKey.emplace(key, kept.size());
            kept.push_back({QByteArray(), e});
            continue;
        }
        Halvo_LanDeviceInfo &earlier = kept[found->second].entry;
        // The maker's own answer describes its device better than Dahua's.
        if (e.Vendor == HalvoVendor_Dahua && IsMakerFamily(earlier.Vendor))
            continue;
        earlier = e;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const SearchResult &a, const SearchResult &b) {
        return FixedText::bytes(a.entry.IP) < FixedText::bytes(b.entry.IP);
    });
    for (SearchResult &r : kept)
        r.key = DeviceKey(r.entry);
    return kept;
}

void CConfigureHandle::SearchDevice(Halvo_LanDeviceInfo *entries, int *count, bool includeKnown, bool store,
                                    int timeoutMs, int mode)
{
    if (!entries || !count)
        return;
    const int capacity = std::max(0, *count);
    std::vector<Halvo_LanDeviceInfo> work(size_t(capacity), DefaultEntry());
    SetSearchIdle(false);

    int used = 0;
    int onvifFirst = capacity;
    for (const SearchPass &pass : PlanSearch(capacity, timeoutMs, mode)) {
        ISocketInterFace *socket = GetSocketInterFace(0, pass.vendor);
        // The plan never asks for more room than the work list has left.
        const int room = std::min(pass.capacity, capacity - used);
        if (pass.vendor == HalvoVendor_Onvif)
            onvifFirst = used;
        if (!socket || room <= 0)
            continue;
        Halvo_LanDeviceInfo *next = work.data() + used;
        int found = room;
        bool ok = false;
        if (pass.vendor == HalvoVendor_Korvel) {
            found = 0;
            ok = socket->SearchDeviceCallback(next, room, &found, pass.timeoutMs, mode);
            if (ok)
                qCDebug(lcConnectors) << "SearchDevice_V2 succeed, device count = " << found;
        } else {
            ok = socket->SearchDevice(next, room, &found, pass.timeoutMs);
            if (pass.vendor == HalvoVendor_Onvif)
                qCDebug(lcConnectors) << "Onvif Device count = " << (ok ? found : 0);
        }
        // A connector's count never reaches past the room it was given.
        used += ok ? std::clamp(found, 0, room) : 0;
    }
    work.resize(size_t(used));

    CDataCenter *center = CDataCenter::Instance();
    int written = 0;
    for (const SearchResult &r : MergeSearchResults(std::move(work), std::min(onvifFirst, used))) {
        if (store)
            center->UpdateLanDevice(r.key.constData(), &r.entry);
        if (written >= capacity)
            continue;
        if (includeKnown || !center->GetDeviceByID(r.key.constData()))
            entries[written++] = r.entry;
    }
    *count = written;
    SetSearchIdle(true);
}

int CConfigureHandle::ModifyIPWithoutLogin(const LanAddressChange *change)
{
    ISocketInterFace *socket = GetSocketInterFace(0, HalvoVendor_Korvel);
    return socket ? socket->ModifyIPWithoutLogin(change) : 0;
}
