// The configure module's smaller device tasks: channel names with the
// fisheye state, decoder channel states, configuration by function code,
// the fisheye mode, the device information block, the decoder commands and
// the LAN search of notification 275.
#include "CConfigureMdl.h"
#include "HandOver.h"

#include "CDeviceConfigSession.h"
#include "FixedText.h"
#include "ISocketInterFace.h"
#include "Tressa.h"
#include "api/CDataCenter.h"
#include "media/LiveDevices.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Record = std::vector<uint8_t>;

constexpr int kVendorWithoutNames = 7;
constexpr int kFishEyeCommand = 224;
constexpr int kFishEyeSize = 64;
constexpr size_t kAbilityFishEye = 161;
constexpr int kDeviceBlockCommand = 0;
constexpr int kWallCommand = 97;
constexpr int kWallSize = 214660;
constexpr int kScreenCommand = 98;
constexpr int kScreenSize = 2624;
constexpr int kScreenPart = 2620;
// The value is above the largest int, so the cast makes the command negative.
constexpr int kDecoderStateCommand = int(0x8000019B);
constexpr int kDecoderStateSize = 52;
constexpr int kSplitCommand = 235;
constexpr int kSplitSize = 16;
// The licence-plate camera keeps each record of configuration by function
// under its own command, the function code above this one.
constexpr int kPlateFunctionCommand = 3100;
// Codes 7, 12 and 13 are absent because ConfigByFunction handles them in cases of their own.
constexpr int kPlateRecordCodes[] = {0, 1, 3, 4, 5, 6, 8, 10, 11};
constexpr int kLanEntries = 100;
constexpr int kLanTimeoutMs = 3000;
constexpr int kLoginNeverTried = 0;
constexpr int kLoggedIn = 2;

bool IsMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

int Translate(int result)
{
    return TranslateSdkError(result, 0);
}

// The view mode a fisheye mode sets, by mount; -1 leaves the word.
int ViewModeOf(int mode, int mount)
{
    // For mount 0 this is the inverse of FishEyeModeOf: modes 0, 1, 2 and 3 write views 9, 10, 6
    // and 0, which read back as the same modes. Change the two together.
    switch (mode) {
    case 0:
        return mount == 2 ? 2 : 9;
    case 1:
        return 10;
    case 2:
        return 6;
    case 3:
        return 0;
    case 4:
        return 3;
    default:
        return -1;
    }
}

} // namespace

// The mount decides first: any mount other than 0 reads as mode 4, whatever its view.
int CConfigureMdl::FishEyeModeOf(int mount, int view)
{
    if (mount != 0)
        return 4;
    switch (view) {
    case 10:
        return 1;
    case 6:
        return 2;
    case 0:
        return 3;
    default:
        return 0; // 9 and any other view of a ceiling mount
    }
}

// The device and the socket may be used only after true. LiveDevices::Find runs first because the
// vendor and login handle tested after it come from the record it fills.
bool CConfigureMdl::FishEyeDevice(int deviceId, Halvo_DeviceInfo &device, ISocketInterFace *&socket)
{
    CDataCenter *dc = CDataCenter::Existing();
    if (!LiveDevices::Find(deviceId, device) || !IsMakerVendor(device.Vendor) || device.LoginHandle <= 0 || !dc ||
        dc->GetDeviceLoginStatus(deviceId) != kLoggedIn)
        return false;
    socket = Connector(device.Vendor);
    return socket != nullptr;
}

// Gives a mode from 0 to 4, or -1 when the device can't be used or the read fails.
int CConfigureMdl::GetFishEyeMode(int deviceId, int)
{
    Halvo_DeviceInfo device;
    ISocketInterFace *socket = nullptr;
    if (!FishEyeDevice(deviceId, device, socket))
        return -1;
    uint8_t param[kFishEyeSize] = {};
    int got = 0;
    if (socket->GetDevConfig(device.LoginHandle, device.ID, kFishEyeCommand, -1, param, kFishEyeSize, &got, false) < 1)
        return -1;
    // The record starts with the mount as an int at offset 0, and the view follows at offset 4.
    return FishEyeModeOf(RecordField::getInt32(param, kFishEyeSize, 0), RecordField::getInt32(param, kFishEyeSize, 4));
}

// Reads the whole 64-byte record, changes the view word and writes the record back, so the
// settings around that word go back as they were read. A failed write returns -1 without an answer
// from here.
int CConfigureMdl::SetFishEyeMode(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    Halvo_DeviceInfo device;
    ISocketInterFace *socket = nullptr;
    int result = 0;
    if (FishEyeDevice(t.DeviceId, device, socket)) {
        uint8_t param[kFishEyeSize] = {};
        int got = 0;
        socket->GetDevConfig(device.LoginHandle, device.ID, kFishEyeCommand, -1, param, kFishEyeSize, &got, false);
        // The mount read from the device takes part in the choice: mode 0 gives view 2 on mount 2
        // and view 9 on the others. An unknown mode gives -1 and leaves the view word alone.
        const int view = ViewModeOf(t.Param2, RecordField::getInt32(param, kFishEyeSize, 0));
        if (view >= 0)
            RecordField::setInt32(param, kFishEyeSize, 4, view);
        if (socket->SetDevConfig(device.LoginHandle, device.ID, kFishEyeCommand, -1, param, kFishEyeSize, false) < 1)
            result = -1;
    }
    if (result == 0)
        Answer(envelope, 0);
    return result;
}

// Sends up to two notifications: first the channel names, then the fisheye state. Object holds the
// address of the caller's buffer, which must have room for TRESSA_CHANNEL_NAMES_SIZE bytes.
// Without a buffer the task ends with no notification.
int CConfigureMdl::GetChannelNames(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    if (!t.Object)
        return 0;
    CDeviceConfigSession *session = GetOrCreateSession(QString(), t.DeviceId);
    TaskRecord names = TaskRecord::zeroed();
    names.Code = kChannelNamesNotify;
    names.DeviceId = t.DeviceId;
    names.Object = t.Object;
    if (!session) {
        names.Param1 = -1;
        NotifyApp(names);
        return -1;
    }
    Halvo_DeviceInfo device;
    // A missing session and an unknown device both notify with -1; they differ in the return
    // value, -1 against 0.
    if (!LiveDevices::Find(t.DeviceId, device)) {
        names.Param1 = -1;
        NotifyApp(names);
        return 0;
    }
    // This vendor gets no names event and its buffer is left untouched, but the fisheye event
    // below is still sent.
    const bool withNames = device.Vendor != kVendorWithoutNames;
    int result = 0;
    if (withNames) {
        // The caller's buffer is written before the event and only then.
        Record scratch(TRESSA_CHANNEL_NAMES_SIZE, 0);
        // The copy is made whatever the result, so the receiver has to look at Param1 before using
        // the names.
        result = Translate(Tressa_GetChannelName(scratch.data(), t.DeviceId));
        std::memcpy(reinterpret_cast<void *>(t.Object), scratch.data(), scratch.size());
        names.Param1 = result;
        NotifyApp(names);
    }
    // Zeroed first, so a failed call that writes nothing counts as no fisheye.
    uint8_t ability[TRESSA_SYSTEM_FUNCTION_SIZE] = {};
    const int abilityResult = session->GetSystemFunction(-1, ability);
    const bool fishEye = ability[kAbilityFishEye] != 0;
    TaskRecord fish = TaskRecord::zeroed();
    fish.Code = kFishEyeNotify;
    fish.DeviceId = t.DeviceId;
    fish.Param1 = abilityResult;
    fish.Param2 = fishEye ? 1 : 0;
    // A mode of -1 means either no fisheye or a failed mode read; Param2 tells the two apart.
    fish.Param3 = fishEye ? GetFishEyeMode(t.DeviceId, t.Param1) : -1;
    NotifyApp(fish);
    return withNames ? result : 0;
}

int CConfigureMdl::GetDecoderStatus(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    if (!t.Object)
        return 0;
    TaskRecord n = TaskRecord::zeroed();
    n.Code = kDecoderStatusNotify;
    n.DeviceId = t.DeviceId;
    n.Object = t.Object;
    if (!GetOrCreateSession(QString(), t.DeviceId)) {
        n.Param1 = -1;
        NotifyApp(n);
        return -1;
    }
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(t.DeviceId, device)) {
        n.Param1 = -1;
        NotifyApp(n);
        return 0;
    }
    // A device of another vendor ends here with no notification, unlike the failures above.
    if (!IsMakerVendor(device.Vendor))
        return 0;
    Record scratch(TRESSA_DECODER_STATE_SIZE, 0);
    n.Param1 = Translate(Tressa_GetDecorderChannelState(scratch.data(), t.DeviceId));
    // The buffer is filled before the event goes out, because the receiver may read it as soon as
    // it is told. It must hold TRESSA_DECODER_STATE_SIZE bytes.
    std::memcpy(reinterpret_cast<void *>(t.Object), scratch.data(), scratch.size());
    NotifyApp(n);
    return 0;
}

// Param2 selects the record and Param1 the channel. For a write the task owns Object, which must
// come from new uint8_t[] and is freed on every way out, early returns included; for a read it
// remains the caller's buffer. A return of 1 means that the notification was sent, while the
// outcome of the operation itself travels in Param3.
int CConfigureMdl::ConfigByFunction(const TaskEnvelope &envelope, bool write)
{
    const TaskRecord &t = envelope.Task;
    // A write works on the task's own copy of the record.
    std::unique_ptr<uint8_t[]> owned(write ? reinterpret_cast<uint8_t *>(t.Object) : nullptr);
    if (!GetOrCreateSession(QString(), t.DeviceId))
        return -1;
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(t.DeviceId, device))
        return 0;
    // A negative length becomes 0; converted directly to size_t it would turn into a huge copy
    // size.
    const size_t length = size_t(std::max(t.Param3, 0));
    int channel = t.Param1;
    int result = 0;
    switch (t.Param2) {
    case 7:
        // The list operations answer with the operation in the channel's
        // place; they are reads only.
        if (!write) {
            // The channel variable ends up in Param1 of the answer, so this puts the operation
            // there.
            channel = t.Param4;
            result = PlateListOperation(t, device);
        }
        break;
    case 12: {
        // The library call works on a record of full size. A shorter caller record is padded with
        // zeros and a longer one is cut, and the copy back on a read is limited in the same way,
        // so neither buffer is overrun.
        Record r(TRESSA_PLATE_CHECK_SIZE, 0);
        if (t.Object && length > 0)
            std::memcpy(r.data(), reinterpret_cast<const void *>(t.Object), std::min(length, r.size()));
        if (!t.Object)
            result = -1;
        else if (write)
            result = Translate(Tressa_SavePlateCheckAlarmConfigInfo(r.data(), t.Param1, t.DeviceId));
        else {
            result = Translate(Tressa_GetPlateCheckAlarmConfigInfo(r.data(), t.Param1, t.DeviceId));
            std::memcpy(reinterpret_cast<void *>(t.Object), r.data(), std::min(length, r.size()));
        }
        break;
    }
    case 13:
        if (write) {
            ISocketInterFace *socket = Connector(device.Vendor);
            // Zeroed so that a caller record shorter than 16 bytes is sent with a zero tail.
            uint8_t split[kSplitSize] = {};
            if (t.Object)
                std::memcpy(split, reinterpret_cast<const void *>(t.Object), std::min(length, sizeof split));
            // Translated once: a failure translated again would read as done.
            result =
                socket && device.LoginHandle > 0
                    ? socket->SetDevConfig(device.LoginHandle, device.ID, kSplitCommand, -1, split, kSplitSize, false)
                    : -1;
        }
        break;
    default:
        // A listed code also needs a buffer and a positive length before the device is asked.
        if (std::find(std::begin(kPlateRecordCodes), std::end(kPlateRecordCodes), t.Param2) !=
                std::end(kPlateRecordCodes) &&
            t.Object && length > 0)
            result = PlateFunctionRecord(t, device, write, int(length));
        break;
    }
    // The caller's record is done with here; its answer reaches the GUI
    // thread through a queued signal.
    handover::sent(reinterpret_cast<const void *>(t.Object));
    TaskRecord n = TaskRecord::zeroed();
    n.Code = write ? kSetByFunctionNotify : kGetByFunctionNotify;
    n.DeviceId = t.DeviceId;
    n.Param1 = channel;
    n.Param2 = t.Param2;
    n.Param3 = result;
    NotifyApp(n);
    return 1;
}

// Gives 1 on success and a negative value on failure. The caller's buffer must hold length bytes
// in both directions.
int CConfigureMdl::PlateFunctionRecord(const TaskRecord &t, const Halvo_DeviceInfo &device, bool write, int length)
{
    ISocketInterFace *socket = Connector(device.Vendor);
    if (!socket || device.LoginHandle <= 0)
        return -1;
    // Function code 5, for example, is kept under command 3105.
    const int command = kPlateFunctionCommand + t.Param2;
    if (write) {
        const int r = socket->SetDevConfig(device.LoginHandle, device.ID, command, t.Param1,
                                           reinterpret_cast<const void *>(t.Object), length, false);
        // A negative error code is passed on, and 0 is turned into -1 so that it can't be taken
        // for success: 5 gives 1, -3 stays -3, 0 gives -1.
        return r > 0 ? 1 : (r < 0 ? r : -1);
    }
    // Read into a scratch record so a short or failed answer leaves the
    // caller's record as it was.
    Record scratch(size_t(length), 0);
    int got = 0;
    // The size must agree exactly, since a shorter answer would leave zeros at the end of the
    // record that look like settings.
    if (socket->GetDevConfig(device.LoginHandle, device.ID, command, t.Param1, scratch.data(), length, &got, false) <=
            0 ||
        got != length)
        return -1;
    std::memcpy(reinterpret_cast<void *>(t.Object), scratch.data(), scratch.size());
    return 1;
}

// Returns the connector's own result, so callers test for a value above 0. An unknown device, a
// missing login or a missing connector gives -1 before the buffer is touched.
int CConfigureMdl::DeviceRead(const TaskRecord &t, int command, int channel, void *buffer, int size)
{
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(t.DeviceId, device) || device.LoginHandle <= 0)
        return -1;
    ISocketInterFace *socket = Connector(device.Vendor);
    if (!socket)
        return -1;
    int got = 0;
    return socket->GetDevConfig(device.LoginHandle, device.ID, command, channel, buffer, size, &got, false);
}

int CConfigureMdl::ReadDeviceInfoBlock(const TaskEnvelope &envelope)
{
    Record block(CDataCenter::kDeviceInfoBlockSize, 0);
    if (DeviceRead(envelope.Task, kDeviceBlockCommand, -1, block.data(), int(block.size())) <= 0)
        return -1;
    // The block is stored before the answer, so whoever reacts to the answer finds the new one.
    // Without a data centre the block is dropped and the task still answers 0.
    if (CDataCenter *dc = CDataCenter::Existing())
        dc->SetDeviceInfoBlock(envelope.Task.DeviceId, block.data());
    Answer(envelope, 0);
    return 0;
}

// The wall and screen commands report through the return value, 1 or -1, and send no answer here.
// Code 285 is the one that answers by itself and that can be put off until a login.
int CConfigureMdl::DecoderCommand(const TaskEnvelope &envelope, bool afterLogin)
{
    const TaskRecord &t = envelope.Task;
    switch (t.Code) {
    case 280: {
        if (!t.Object)
            return -1;
        // The read goes straight into the caller's buffer, which must have room for all 214660
        // bytes.
        return DeviceRead(t, kWallCommand, t.Value1, reinterpret_cast<void *>(t.Object), kWallSize) > 0 ? 1 : -1;
    }
    case 281: {
        Halvo_DeviceInfo device;
        ISocketInterFace *socket = nullptr;
        // The order of the conditions matters: Find fills the device, and the connector is then
        // looked up by its vendor. The assignment comes last, so socket is set whenever the test
        // passes.
        if (!t.Object || !LiveDevices::Find(t.DeviceId, device) || device.LoginHandle <= 0 ||
            !(socket = Connector(device.Vendor)))
            return -1;
        return socket->SetDevConfig(device.LoginHandle, device.ID, kWallCommand, t.Value1,
                                    reinterpret_cast<const void *>(t.Object), kWallSize, false) != 0
                   ? 1
                   : -1;
    }
    case 283: {
        Record screen(kScreenSize, 0);
        // The read goes to a local record first, so a failure leaves the lent buffer as it was. Of
        // the 2624 bytes, 2620 remain after the leading int.
        if (DeviceRead(t, kScreenCommand, -1, screen.data(), kScreenSize) <= 0)
            return -1;
        // The front end lends a buffer for the part behind the leading int.
        if (t.Object)
            std::memcpy(reinterpret_cast<void *>(t.Object), screen.data() + 4, kScreenPart);
        return 1;
    }
    case 285: {
        CDataCenter *dc = CDataCenter::Existing();
        // The task is handed over to wait when no login has been tried yet, and 0 is returned
        // without an answer. A call with afterLogin set skips this, so a task can't be put off
        // again and again.
        if (!afterLogin && dc && dc->GetDeviceLoginStatus(t.DeviceId) == kLoginNeverTried) {
            WaitForLogin(envelope);
            return 0;
        }
        // The state bytes are not passed on; the answer tells just that the device could be read.
        uint8_t state[kDecoderStateSize] = {};
        if (DeviceRead(t, kDecoderStateCommand, t.Param1, state, kDecoderStateSize) <= 0)
            return -1;
        Answer(envelope, 0);
        return 0;
    }
    default:
        return -1;
    }
}

// Runs one search through the connector of vendor 0 and notifies in either case: Result stays -1
// unless the search succeeds. The call can take as long as the 3000 ms timeout it passes.
void CConfigureMdl::SearchLanDevices()
{
    TaskRecord n = TaskRecord::zeroed();
    n.Code = kLanSearchNotify;
    n.Result = -1;
    ISocketInterFace *socket = Connector(0);
    std::vector<Halvo_LanDeviceInfo> found(kLanEntries);
    int count = 0;
    if (socket && socket->SearchDevice(found.data(), kLanEntries, &count, kLanTimeoutMs)) {
        n.Result = 0;
        CDataCenter *dc = CDataCenter::Existing();
        // The count comes from the connector and is held to the 100 entries of the vector, so a
        // larger count can't lead the loop past its end. Without a data centre nothing is stored.
        for (int i = 0; dc && i < std::min(count, kLanEntries); ++i) {
            // Serial number and MAC together form the key, so two devices that report the same
            // serial number still get entries of their own.
            const QByteArray key =
                FixedText::bytes(found[size_t(i)].SerialNo) + "_" + FixedText::bytes(found[size_t(i)].MAC);
            dc->UpdateLanDevice(key.constData(), &found[size_t(i)]);
        }
    }
    NotifyApp(n);
}
