#pragma once

#include "CDeviceSession.h"

#include <cstddef>
#include <cstdint>

namespace Json {
class Value;
}

// The client side of the configuration module for one device: opens the
// module's instance for the device, answers its device callbacks through the
// device's connector, and offers one operation per configuration record.
// Used on the configure module's thread; the callbacks may run on any thread.
class CDeviceConfigSession : public CDeviceSession
{
public:
    static constexpr int kSystemFunctionSize = 204;
    static constexpr int kMotionConfigSize = 88220;
    static constexpr int kAlarmOutConfigSize = 528;
    static constexpr int kVolumeBufferSize = 2564;
    // Ability flags in the system-function record.
    static constexpr int kAbilityAlarmOut = 16;
    static constexpr int kAbilityMotion = 34;
    static constexpr int kAbilityVolume = 202;
    static constexpr int kAbilityDeviceStatus = 179;
    static constexpr int kDeviceStatusCommand = 275;

    CDeviceConfigSession(const QString &key, int32_t deviceId);
    ~CDeviceConfigSession() override;

    // Record operations: results translated (0 and more become 1).
    int GetSystemFunction(int channel, void *record);
    int GetMotionAlarmConfigInfo(int channel, void *record);
    int GetAlarmOutConfigInfo(void *record);
    int SaveAlarmOutConfigInfo(const void *record);

    // The channel's audio volume from the device's "fVideo.Volume" setting:
    // LeftVolume + 100 on success, else negative. The write returns the
    // device call's own result (1 success).
    int GetVolumeConfig(int channel, void *record);
    int SetVolumeConfig(const void *record);

    // Reads the device's status block into the library's block of its
    // record: the translated read result, 0 for a device missing from the
    // data center or without the status ability.
    int GetDeviceStatusInfo();

    static int OnGetConfig(int command, int channel, void *buffer, int length, void *session, int *returned);
    static int OnSetConfig(int command, int channel, const void *buffer, int length, void *session, int reserved);
    // Fills the capability record of a request index (0 to 9) from the
    // device's JSON answer, inside size bytes; the device call's result.
    static int OnJsonConfig(int index, int channel, void *record, int size, void *session, int reserved);
    // One JSON document of a device's answer.
    static bool ParseJson(const char *text, size_t length, Json::Value &root);

private:
    // The volume operations' common checks: the login handle, or -1.
    int VolumeLogin(int channel);
};
