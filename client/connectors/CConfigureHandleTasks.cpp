// The configure front's channel, decoder, bit-rate, by-function and
// digital-channel operations, and the replies it turns into signals.
#include "CConfigureHandle.h"

#include "CConfigureMdl.h"
#include "CDeviceConfigSession.h"
#include "FixedText.h"
#include "Tressa.h"
#include "api/CAppThread.h"
#include "api/CDataCenter.h"
#include "api/CLogicMdl.h"
#include "api/CMessageCenter.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kDigitalChannelsType = 63;
constexpr int kDecoderBusy = 4;
constexpr int kDecoderIdle = 1;

// Fields a caller does not set afterwards stay as zeroed() left them; the functions below rely on
// that for an absent name, an absent copy and the end of a path.
TaskRecord Task(int code, int deviceId)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Code = code;
    r.Kind = TaskKind_Request;
    r.DeviceId = deviceId;
    return r;
}

// The 1 says only that the task was handed over, not that the device accepted it. The outcome
// comes later, through HandleResponse or a client event.
int Post(TaskRecord r)
{
    CAppThread::PostTask(r);
    return 1;
}

// Null while the message center, its router or the router's configure module is absent; the _V2
// calls turn that into -1.
CConfigureMdl *Module()
{
    CMessageCenter *center = CMessageCenter::Existing();
    CLogicMdl *router = center ? center->GetLogicMdl() : nullptr;
    return router ? router->ConfigureMdl() : nullptr;
}

} // namespace

int CConfigureHandle::GetChannelName(int deviceId, void *buffer)
{
    TaskRecord r = Task(267, deviceId);
    r.Object = reinterpret_cast<intptr_t>(buffer);
    return Post(r);
}

int CConfigureHandle::GetDecoderStatus(int deviceId, void *buffer)
{
    TaskRecord r = Task(268, deviceId);
    r.Object = reinterpret_cast<intptr_t>(buffer);
    return Post(r);
}

// A bit-rate request is served later on the module's thread, while the
// caller goes on editing its record: what the request needs of the record,
// the previous block and the format is copied when it is posted (Value3 and
// Flags; the module frees them). Object stays the caller's record, which the
// frame change's read event names.
namespace {

// Gives 0 for a null source, so an optional record travels as an empty field. Otherwise size bytes
// are read from the source, which must be at least that long whatever part of it the caller has
// filled.
intptr_t CopyOf(const void *from, size_t size)
{
    if (!from)
        return 0;
    auto *copy = new uint8_t[size];
    std::memcpy(copy, from, size);
    return reinterpret_cast<intptr_t>(copy);
}

} // namespace

int CConfigureHandle::GetDeviceEncodeConfigBitRateValue(int deviceId, const void *encode, int channel, int stream,
                                                        const void *previous)
{
    TaskRecord r = Task(CConfigureMdl::kBitRateTask, deviceId);
    r.Object = reinterpret_cast<intptr_t>(encode);
    r.Value3 = CopyOf(encode, TRESSA_ENCODE_SIZE);
    r.Param1 = channel;
    r.Param2 = 52;
    r.Param3 = stream;
    // With no previous block Flags stays 0, and nothing is allocated for it.
    r.Flags = CopyOf(previous, TRESSA_BIT_RATE_SIZE);
    return Post(r);
}

int CConfigureHandle::GetDeviceEncodeConfigBitRateValueByFrameChanged(int deviceId, const void *encode, int channel,
                                                                      const void *format, int stream)
{
    TaskRecord r = Task(CConfigureMdl::kBitRateFrameTask, deviceId);
    r.Object = reinterpret_cast<intptr_t>(encode);
    r.Value3 = CopyOf(encode, TRESSA_ENCODE_SIZE);
    r.Param1 = channel;
    r.Param2 = 53;
    r.Flags = CopyOf(format, sizeof(Tressa_VideoFormat::bytes));
    r.Param3 = stream;
    return Post(r);
}

int CConfigureHandle::SearchWifiDevices(int deviceId, int channel, void *buffer)
{
    // An ordinary type read with type 22, so it travels as task 263 and the buffer must have room
    // for the whole list.
    return GetDeviceConfig(deviceId, channel, 22, buffer, TRESSA_WIFI_LIST_SIZE, 0);
}

int CConfigureHandle::ConfigByFunction(bool write, int deviceId, int channel, int function, void *record, int length,
                                       int extra, const char *name)
{
    TaskRecord r = Task(write ? 271 : 270, deviceId);
    r.Param1 = channel;
    r.Param2 = function;
    r.Object = reinterpret_cast<intptr_t>(record);
    r.Param3 = length;
    r.Param4 = extra;
    // The name is optional: without one the payload stays zeroed.
    if (name)
        FixedText::write(r.Payload, sizeof r.Payload, QByteArray(name));
    return Post(r);
}

int CConfigureHandle::SetFishEyeMode(int deviceId, int channel, int mode)
{
    TaskRecord r = Task(273, deviceId);
    r.Param1 = channel;
    r.Param2 = mode;
    return Post(r);
}

int CConfigureHandle::PostDecoderTask(int code, int deviceId, int index, void *buffer)
{
    TaskRecord r = Task(code, deviceId);
    // The index goes into both fields, so it can be read from either one.
    r.Value1 = index;
    r.Param1 = index;
    r.Object = reinterpret_cast<intptr_t>(buffer);
    return Post(r);
}

int CConfigureHandle::QueryDeviceLogInfo(int deviceId, int first, int logType, int64_t begin, int64_t end, int kind)
{
    TaskRecord r = Task(276, deviceId);
    r.Param1 = first;
    r.Param2 = logType;
    r.Param3 = kind;
    // The span's times in 64 bits.
    r.Value3 = intptr_t(begin);
    // Here Value3 and Flags carry plain numbers, while in the bit-rate tasks the same fields carry
    // heap copies to be freed. The task code alone tells which, so it must be checked before
    // either field is used as a pointer.
    r.Flags = intptr_t(end);
    return Post(r);
}

int CConfigureHandle::RefreshDeviceInfoBlock(int deviceId)
{
    // The signal goes out before the task is posted, so directly connected slots have run before
    // the layout is asked for. The reply comes back to HandleResponse as case 283.
    emit sig_deviceLogined(deviceId);
    return Post(Task(283, deviceId));
}

int CConfigureHandle::GetDeviceConfig_V2(int deviceId, int type, void *record)
{
    CConfigureMdl *module = Module();
    if (type != kDigitalChannelsType || !record || !module)
        return -1;
    // The lambda borrows record and its result is returned directly, so record is needed only
    // during this call. The library is addressed by the session's own id, not by the deviceId
    // parameter.
    return module->WithSession(deviceId, [&](CDeviceConfigSession &session) {
        std::vector<uint8_t> general(TRESSA_GENERAL_SIZE, 0);
        // The general block is read into a scratch buffer and its result ignored; only the
        // digital-channel read decides what the caller gets.
        Tressa_GetGeneralConfigInfo(general.data(), session.DeviceId());
        return Tressa_GetDigChannelInfo(record, session.DeviceId());
    });
}

int CConfigureHandle::SetDeviceConfig_V2(int deviceId, int type, const void *record)
{
    CConfigureMdl *module = Module();
    if (type != kDigitalChannelsType || !record || !module)
        return -1;
    return module->WithSession(
        deviceId, [&](CDeviceConfigSession &session) { return Tressa_SaveDigChannelInfo(record, session.DeviceId()); });
}

void CConfigureHandle::HandleResponse(const TaskRecord &request, const TaskRecord &reply)
{
    // The request's code selects the case, not the reply's. Success is read differently by case:
    // 278 takes a Result of 0 as success, while 280 and 281 pass true for any nonzero Result.
    switch (request.Code) {
    case 278:
        if (reply.Result == 0)
            emit sig_RefreshChannelName(request.DeviceId);
        return;
    case 280:
        emit updateDigiChTourCfg(reply.Result != 0);
        return;
    case 281:
        emit digiChTourSeted(reply.Result != 0);
        return;
    case 282:
    case 283:
        // The split is stored before the signal, so a slot that looks it up finds the new value. A
        // Param2 of 3 stores 4, a Param2 of 0 stores 1; without a data center the signal still
        // goes out.
        if (CDataCenter *dc = CDataCenter::Existing())
            dc->SetDecoderSplit(reply.DeviceId, reply.Param2 != 0 ? kDecoderBusy : kDecoderIdle);
        emit refreshDecodeScreenDiv(ulong(reply.DeviceId));
        return;
    default:
        return;
    }
}

int CConfigureHandle::StartDeviceUpgrade(int deviceId, const char *path, int value, int type)
{
    TaskRecord r = Task(272, deviceId);
    // A path cut short would name another file: it must fit whole, before
    // the payload's last word.
    const size_t room = sizeof r.Payload - sizeof(int32_t);
    if (!path || std::strlen(path) >= room)
        return -1;
    // The terminator is not copied; the zeroed payload supplies it. If the payload were 260 bytes,
    // room would be 256 and the longest accepted path 255, leaving a zero byte before the last
    // word.
    std::memcpy(r.Payload, path, std::strlen(path));
    r.Param1 = value;
    r.Param2 = type;
    return Post(r);
}

int CConfigureHandle::StartDeviceBatchUpgrade(const char *path, int value, const int *deviceIds, int count)
{
    // The path is tested here as well, before the queue is touched, so a refused call leaves a
    // running batch as it was.
    if (!path || !deviceIds || count <= 0 || std::strlen(path) >= sizeof(TaskRecord::Payload) - sizeof(int32_t))
        return -1;
    int first;
    {
        std::lock_guard<std::mutex> lock(m_batchMutex);
        // Replaces whatever was still queued. For devices 7, 9, 12 the current one becomes 7 and
        // the queue keeps 9, 12.
        m_batch.assign(deviceIds, deviceIds + count);
        first = m_batch.front();
        m_batch.pop_front();
        m_batchPath = path;
        m_batchValue = value;
        // Set before the task is posted, so that even an immediate notification finds its device
        // as the current one.
        m_batchCurrent = first;
    }
    return StartDeviceUpgrade(first, path, value, 2);
}

void CConfigureHandle::OnUpgradeNotify(const TaskRecord &n)
{
    const int state = n.Param3;
    // Only states 0 and 1 end a device's turn; any other value leaves the batch waiting.
    if (state != 0 && state != 1)
        return;
    {
        std::lock_guard<std::mutex> lock(m_batchMutex);
        // Upgrades outside the batch must not advance it. The test for 0 keeps an idle batch from
        // announcing its end again.
        if (m_batchCurrent == 0 || n.DeviceId != m_batchCurrent)
            return;
    }
    // Called after the lock's scope has closed: UpgradeNextDevice takes the same non-recursive
    // mutex and would deadlock otherwise.
    UpgradeNextDevice();
}

void CConfigureHandle::UpgradeNextDevice()
{
    int next = 0;
    QByteArray path;
    int value = 0;
    {
        std::lock_guard<std::mutex> lock(m_batchMutex);
        if (!m_batch.empty()) {
            next = m_batch.front();
            m_batch.pop_front();
            // Path and value are copied under the lock, so the start below keeps its own path even
            // if a new batch replaces the members meanwhile.
            path = m_batchPath;
            value = m_batchValue;
        }
        // Becomes 0 once the queue is empty, which marks the batch as finished before its end is
        // announced.
        m_batchCurrent = next;
    }
    // Both the announcement and the next start happen with the mutex released, so a client
    // callback may start a new batch from inside the event.
    if (next == 0) {
        CMessageCenter::NotifyClient(4, 10, -1, 2, 0, 0, 0, -1);
        return;
    }
    StartDeviceUpgrade(next, path.constData(), value, 2);
}
