#pragma once

#include "CDeviceConfigSession.h"
#include "CDeviceLogSearch.h"
#include "api/CProcessBase.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class ISocketInterFace;
struct Halvo_DeviceInfo;

// PTZ by window, configuration, upgrade and device log (codes 252 to 349).
// Handled: the PTZ tasks 253 to 262, configuration by type (263, 264), the
// device status read (269) and the session release (274); every other code
// answers -1.
class CConfigureMdl : public CProcessBase
{
public:
    explicit CConfigureMdl(CProcessBase *parent);
    ~CConfigureMdl() override;

    static constexpr int32_t kConfigReadNotify = 16;
    static constexpr int32_t kConfigSavedNotify = 17;
    static constexpr int32_t kBitRateNotify = 18;
    static constexpr int32_t kBitRateTaskNotify = 25;
    static constexpr int32_t kBitRateTask = 265;
    static constexpr int32_t kBitRateFrameTask = 266;
    static constexpr int kBitRateSize = 128;

    // The device's configuration session (key: the device id's text, or
    // with an empty key the first session of the device), created when
    // missing. Any thread.
    CDeviceConfigSession *GetOrCreateSession(const QString &key, int deviceId);
    std::size_t SessionCount() const;

    static constexpr int32_t kPtzDirectionNotify = 29;
    static constexpr int32_t kOemStatusNotify = 22;
    static constexpr int32_t kChannelNamesNotify = 19;
    static constexpr int32_t kDecoderStatusNotify = 20;
    static constexpr int32_t kFishEyeNotify = 21;
    static constexpr int32_t kGetByFunctionNotify = 23;
    static constexpr int32_t kSetByFunctionNotify = 24;
    static constexpr int32_t kLanSearchNotify = 9;
    static constexpr int32_t kLanSearchRequest = 275;
    static constexpr int32_t kUpgradeNotify = 32;

    // The device SDK's upgrade progress, on the SDK's thread; user: the module.
    static void UpgradeProgressCallback(int login, int upgrade, int total, int sent, void *user);

    // The fisheye mode (0 to 4) of a FishEyeParam's mount and view words.
    static int FishEyeModeOf(int mount, int view);

    // Runs fn while no configuration task runs: the synchronous calls of
    // the digital-channel exports use the device's session this way, so
    // they never share its configuration-module instance with the module's
    // thread.
    template <typename Fn> auto WithSession(int deviceId, Fn fn)
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        return fn(*GetOrCreateSession(QString(), deviceId));
    }

    // The connector of a vendor id; tests put a recording connector in place
    // of the device's (an empty function restores GetSocketInterFace).
    using ConnectorLookup = std::function<ISocketInterFace *(int vendor)>;
    static void SetConnectorLookup(ConnectorLookup lookup);

    // How the module thread waits while a device applies settings; tests
    // take the wait's length instead of sleeping it (an empty function
    // restores the sleep).
    using Pause = std::function<void(int ms)>;
    static void SetPause(Pause pause);

protected:
    int HandleRequest(const TaskEnvelope &envelope) override;
    void HandleNotify(const TaskEnvelope &envelope) override;
    void HandleResponse(const TaskEnvelope &reply, const TaskEnvelope &request) override;

private:
    // The connector of a vendor id, through the lookup tests may set.
    static ISocketInterFace *Connector(int vendor);

    // Configuration by type: read (263), write (264), session release (274).
    int GetDeviceConfig(const TaskEnvelope &envelope);
    int SetDeviceConfig(const TaskEnvelope &envelope);
    int ReleaseSession(const TaskEnvelope &envelope);
    // The type cases; results as the notifications carry them.
    int ReadByType(CDeviceConfigSession &session, const Halvo_DeviceInfo &device, ISocketInterFace &socket,
                   const TaskRecord &task);
    int WriteByType(CDeviceConfigSession &session, const Halvo_DeviceInfo &device, ISocketInterFace &socket,
                    const TaskRecord &task);
    // The encode read (41, 43); 41 raises its read and bit-rate notifications.
    int ReadEncode(const TaskRecord &task);
    // Bit rates of an encode record (265, 266), raised as notification 25.
    int BitRateTask(const TaskEnvelope &envelope, bool ready);
    // Raises 18 or 25 with a copy of the values, which the front frees.
    void NotifyBitRates(int32_t code, const TaskRecord &task, int stream, const uint8_t *values, int result);
    int ToggleAlarmOut(CDeviceConfigSession &session, const uint8_t *request, int length);
    void NotifyRead(const TaskRecord &task, int result);
    void NotifySaved(const TaskRecord &task, int result);

    // The device status read (269): raises its notification for a maker's
    // device and leaves the request unanswered.
    int GetOemDeviceStatus(const TaskEnvelope &envelope);

    // The PTZ tasks: 0 when the task posted its own reply, else the result
    // the base answers with.
    int HandlePtz(const TaskEnvelope &envelope, bool afterLogin);
    void WaitForLogin(const TaskEnvelope &envelope);
    void Answer(const TaskEnvelope &request, int result);
    void NotifyDirection(const TaskRecord &task, int result);
    // Sends a notification with these fields to the application.
    void NotifyApp(TaskRecord fields);
    // A notification about a task: its device, channel and type or command.
    static TaskRecord NotificationOf(int32_t code, const TaskRecord &task);

    // Channel, status and decoder tasks.
    int GetChannelNames(const TaskEnvelope &envelope);
    int GetDecoderStatus(const TaskEnvelope &envelope);
    int ConfigByFunction(const TaskEnvelope &envelope, bool write);
    // A licence-plate record of a function code read from or written to the
    // camera: 1 done, -1 failed.
    int PlateFunctionRecord(const TaskRecord &t, const Halvo_DeviceInfo &device, bool write, int length);
    // An operation on the camera's black or white list (the operation in
    // Param4, the file path in the payload): 1 done, -1 failed.
    int PlateListOperation(const TaskRecord &t, const Halvo_DeviceInfo &device);
    int SetFishEyeMode(const TaskEnvelope &envelope);
    int ReadDeviceInfoBlock(const TaskEnvelope &envelope);
    int DecoderCommand(const TaskEnvelope &envelope, bool afterLogin);
    void SearchLanDevices();
    // -1 when the device does not qualify or its answer fails.
    int GetFishEyeMode(int deviceId, int channel);
    bool FishEyeDevice(int deviceId, Halvo_DeviceInfo &device, ISocketInterFace *&socket);
    // A connector read of the task's device: its translated result, -1
    // without device, login or connector.
    int DeviceRead(const TaskRecord &task, int command, int channel, void *buffer, int size);
    int Dispatch(const TaskEnvelope &envelope);

    // Firmware upgrade (272): unanswered, reported as notification 32.
    int StartUpgrade(const TaskEnvelope &envelope);
    void OnUpgradeProgress(int login, int upgrade, int total, int sent);
    void NotifyUpgrade(int deviceId, int type, int percent, int state, int error, int handle);
    // Closes the device's upgrade handle and its upgrade login.
    void EndUpgrade(int deviceId);
    void RegisterUpgradeTarget(bool live);
    struct Upgrade
    {
        int type = 0;
        int handleToClose = 0;
        int login = 0;
    };
    std::mutex m_upgradeMutex;
    std::map<int, Upgrade> m_upgrades; // by device

    CDeviceLogSearch m_logSearch;
    std::mutex m_taskMutex;
    DeviceSessionMap<CDeviceConfigSession> m_sessions;
    // The main and extra stream's bit rates of the last encode read.
    uint8_t m_bitRates[2][kBitRateSize] = {};
};
