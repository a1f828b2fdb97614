// The device status read of the configure module (task 269): the maker's
// devices answer command 275 with a 232-byte status block, which the
// library keeps behind the device's record.
#include "CConfigureMdl.h"

#include "CDeviceConfigSession.h"
#include "ConnectorsLog.h"
#include "FixedText.h"
#include "ISocketInterFace.h"
#include "api/CDataCenter.h"
#include "media/LiveDevices.h"
#include "store/DeviceRecord.h"

#include <QDebug>

namespace {

constexpr size_t kVersionOffset = 168;
constexpr size_t kVersionSize = 64;
static_assert(kVersionOffset + kVersionSize == HALVO_DEVICE_STATUS_BLOCK_SIZE, "version text ends the block");

bool IsMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

void LogVersion(const uint8_t *block)
{
    qCDebug(lcConnectors) << "CDeviceConfigSession DeviceStatusInfo --->>> Version:"
                          << RecordField::getText(block, HALVO_DEVICE_STATUS_BLOCK_SIZE, kVersionOffset, kVersionSize);
}

} // namespace

int CDeviceConfigSession::GetDeviceStatusInfo()
{
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(DeviceId(), device))
        return 0;
    uint8_t ability[kSystemFunctionSize] = {};
    if (GetSystemFunction(-1, ability) < 0 || ability[kAbilityDeviceStatus] == 0)
        return 0;
    ISocketInterFace *socket = GetSocketInterFace(0, device.Vendor);
    if (!socket)
        return 0;
    uint8_t answer[HALVO_DEVICE_STATUS_BLOCK_SIZE] = {};
    int got = 0;
    const int result = socket->GetDevConfig(device.LoginHandle, device.ID, kDeviceStatusCommand, -1, answer,
                                            int(sizeof answer), &got, false);
    if (result <= 0)
        return result;
    CDataCenter *dc = CDataCenter::Existing();
    if (!dc)
        return result;
    // Under the record's lock, which a removal takes before it frees the
    // block; readers copy the block out under the block's own lock, so none
    // sees it half written.
    dc->ChangeDeviceInfo(DeviceId(), [&answer](Halvo_DeviceInfo &stored) {
        uint8_t before[HALVO_DEVICE_STATUS_BLOCK_SIZE] = {};
        DeviceRecord::copyStatusBlock(stored.StatusInfo, before);
        LogVersion(before);
        DeviceRecord::storeStatusBlock(&stored, answer);
        LogVersion(answer);
    });
    return result;
}

int CConfigureMdl::GetOemDeviceStatus(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CDeviceConfigSession *session = GetOrCreateSession(QString(), t.DeviceId);
    if (!session)
        return -1;
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(t.DeviceId, device) || !IsMakerVendor(device.Vendor))
        return 0;
    if (device.LoginHandle <= 0 || !Connector(device.Vendor))
        return 0;
    TaskRecord n = TaskRecord::zeroed();
    n.Code = kOemStatusNotify;
    n.DeviceId = t.DeviceId;
    n.Param1 = session->GetDeviceStatusInfo();
    NotifyApp(n);
    return 0;
}
