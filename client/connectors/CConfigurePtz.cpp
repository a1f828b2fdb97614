// The PTZ tasks of the configure module: move a camera and keep the data
// center's preset and tour cache in step with what the device accepted.
#include "CConfigureMdl.h"

#include "ISocketInterFace.h"
#include "api/CDataCenter.h"
#include "api/PtzRecords.h"

#include <cstring>
#include <mutex>

namespace {

// Guards g_lookup. Connector holds it while the lookup itself runs, so a lookup that calls
// Connector or SetConnectorLookup again would lock up: std::mutex is not recursive.
std::mutex g_lookupMutex;
CConfigureMdl::ConnectorLookup g_lookup;

// Codes as they arrive in TaskRecord::Code. 254 and 255 run the same removal, and 256 is turned
// away before the data center is even asked for.
enum PtzTask : int32_t
{
    AddPtzPreset = 253,
    RemovePtzPreset = 254,
    RemovePtzPresetToo = 255,
    PtzUnused = 256,
    AddPtzTourPoint = 257,
    RemovePtzTourPoint = 258,
    ClearPtzTour = 259,
    PtzDirection = 260,
    PtzLens = 261,
    PtzPresetCall = 262,
};

constexpr int kLoginNeverTried = 0;

// Device 12 with Param1 3 gives "12:3". Param1 is also the channel passed to PTZControl, so cache
// and device speak of the same camera.
QString CacheKey(const TaskRecord &t)
{
    return QStringLiteral("%1:%2").arg(t.DeviceId).arg(t.Param1);
}

PtzParams Block(int v1, int v2, int v3, int stop)
{
    PtzParams p;
    p.Value1 = v1;
    p.Value2 = v2;
    p.Value3 = v3;
    p.Stop = stop & 0xFF;
    return p;
}

// The whole record is handed to the connector and kept in the cache, so the bytes that are not set
// must be zero. Byte 0 is the channel, cut to 8 bits; byte 1 is where TourPoint writes a preset
// number.
PtzPresetEntry ChannelEntry(int channel)
{
    PtzPresetEntry e;
    std::memset(&e, 0, sizeof e);
    e.bytes[0] = uint8_t(channel);
    return e;
}

// The tour point of a tour task: the cached preset when there is one, else a
// record that carries only the preset number.
PtzTourPoint TourPoint(CDataCenter &dc, const QString &key, const TaskRecord &t)
{
    PtzTourPoint point;
    std::memset(&point, 0, sizeof point);
    point.tourNumber = uint8_t(t.Param3);
    if (const PtzPresetEntry *cached = dc.FindPreset(key, t.Param4))
        point.preset = *cached;
    else
        point.preset.bytes[1] = uint8_t(t.Param4);
    return point;
}

} // namespace

ISocketInterFace *CConfigureMdl::Connector(int vendor)
{
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    return g_lookup ? g_lookup(vendor) : GetSocketInterFace(0, vendor);
}

void CConfigureMdl::SetConnectorLookup(ConnectorLookup lookup)
{
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    g_lookup = std::move(lookup);
}

// Runs one PTZ task: check the device, send the command, and change the cache only when PTZControl
// reports success. A result of 0 means either that the task was carried out and answered or that
// it waits for a login; -1 means that no answer was sent from here.
int CConfigureMdl::HandlePtz(const TaskEnvelope &envelope, bool afterLogin)
{
    const TaskRecord &t = envelope.Task;
    if (t.Code == PtzUnused)
        return -1;
    CDataCenter *dc = CDataCenter::Existing();
    if (!dc)
        return -1;
    // A preset call may come before the device was ever logged in, so it is parked. The second
    // pass comes with afterLogin set, which keeps it from being parked again; if there is still no
    // login handle then, it ends with -1 below.
    if (t.Code == PtzPresetCall && !afterLogin && dc->GetDeviceLoginStatus(t.DeviceId) == kLoginNeverTried) {
        WaitForLogin(envelope);
        return 0;
    }
    const Halvo_DeviceInfo *found = dc->GetDeviceInfo(t.DeviceId);
    if (!found)
        return -1;
    // The copy keeps vendor and login handle the same for the whole task, whatever happens to the
    // stored record meanwhile.
    const Halvo_DeviceInfo device = *found;
    ISocketInterFace *socket = Connector(device.Vendor);
    if (device.LoginHandle <= 0 || !socket)
        return -1;

    const QString key = CacheKey(t);
    // Any non-zero Value2 is a stop: 5 becomes 1, and 0 means start.
    const int stop = t.Value2 != 0 ? 1 : 0;
    const int login = device.LoginHandle;
    bool ok = false;
    switch (t.Code) {
    case AddPtzPreset:
    case RemovePtzPreset:
    case RemovePtzPresetToo: {
        // The connector gets the address of this entry as an integer, so the entry must live until
        // the call returns. The cache takes the entry as it stands after the call.
        PtzPresetEntry entry = ChannelEntry(t.Param1);
        const PtzParams p = Block(t.Value1, 2, 3, 0);
        ok = socket->PTZControl(login, t.Param2, t.Param1, &p, reinterpret_cast<intptr_t>(&entry), sizeof entry, 1);
        if (ok && t.Code == AddPtzPreset) {
            dc->AddPreset(key, entry);
        } else if (ok) {
            dc->RemovePreset(key, entry);
            // Tours hold their own copies of presets, so a removed preset has to be taken out of
            // them separately.
            dc->RemovePresetFromTours(key, entry);
        }
        break;
    }
    case AddPtzTourPoint:
    case RemovePtzTourPoint: {
        PtzTourPoint point = TourPoint(*dc, key, t);
        const PtzParams p = Block(0, 0, 0, 0);
        ok = socket->PTZControl(login, t.Param2, t.Param1, &p, reinterpret_cast<intptr_t>(&point), sizeof point, 1);
        if (ok && t.Code == AddPtzTourPoint)
            dc->AddTourPoint(key, point);
        else if (ok)
            dc->RemoveTourPoint(key, point, -1);
        break;
    }
    case ClearPtzTour: {
        // Two 16-bit words in host byte order, channel first: channel 1 and tour 2 are the bytes
        // 1, 0, 2, 0 on a little-endian machine.
        uint8_t record[4];
        const uint16_t channel = uint16_t(t.Param1);
        const uint16_t tour = uint16_t(t.Param3);
        std::memcpy(record, &channel, 2);
        std::memcpy(record + 2, &tour, 2);
        const PtzParams p = Block(0, 2, 3, 0);
        ok = socket->PTZControl(login, t.Param2, t.Param1, &p, reinterpret_cast<intptr_t>(record), sizeof record, 1);
        if (ok)
            dc->ClearTour(key, t.Param3);
        break;
    }
    case PtzDirection: {
        // The same number fills both values, since a connector may read either: the Dahua one
        // sends Value1 twice for its commands 4 to 7.
        const PtzParams p = Block(t.Param3, t.Param3, 0, stop);
        ok = socket->PTZControl(login, t.Param2, t.Param1, &p, 0, 0, 0);
        // Only a start is reported, whether the device took it or not.
        if (!stop)
            NotifyDirection(t, ok ? 0 : -1);
        break;
    }
    case PtzLens: {
        // The number goes into the second value, which is where the Dahua connector looks for its
        // commands 8 to 13.
        const PtzParams p = Block(0, t.Param3, 0, stop);
        ok = socket->PTZControl(login, t.Param2, t.Param1, &p, 0, 0, 0);
        break;
    }
    case PtzPresetCall: {
        const PtzParams p = Block(t.Param3, 1, 3, 0);
        ok = socket->PTZControl(login, t.Param2, t.Param1, &p, 0, 0, 0);
        if (ok) {
            int state[4] = {0, 0, 0, 0};
            // A non-zero result discards whatever the read left in the array, so the update starts
            // from zeros.
            if (dc->GetTourState(key, state) != 0)
                std::memset(state, 0, sizeof state);
            state[2] = t.DeviceId;
            dc->SetTourState(key, state);
        }
        break;
    }
    default:
        return -1;
    }
    if (!ok)
        return -1;
    Answer(envelope, 0);
    return 0;
}
