// Device configuration by type and device control: reboot, time sync, voice
// talk and the manual alarm output.

#include "CGlobalLogic.h"
#include "ResultText.h"

#include <cstring>

namespace {

// Both ends of the range belong to it. The answer decides whether setDeviceConfig frees the buffer
// it was given.
bool isVolumeType(int type)
{
    return type >= HALVO_CONFIG_VOLUME_FIRST && type <= HALVO_CONFIG_VOLUME_LAST;
}

} // namespace

int CGlobalLogic::getDeviceConfig(long device, int channel, int type, void *buffer, int length, int last)
{
    return m_env.api.GetDeviceConfig(int(device), channel, type, buffer, length, last);
}

// For a volume type this call takes over the buffer, whatever the result: it must come from new
// char[] and must not be used afterwards. For other types it stays with the caller.
int CGlobalLogic::setDeviceConfig(long device, int channel, int type, void *buffer, int length)
{
    emit deviceConnected(device);
    const int result = m_env.api.SetDeviceConfig(int(device), channel, type, buffer, length);
    // The library wrote its own copy of the record before it returned.
    if (isVolumeType(type))
        delete[] static_cast<char *>(buffer);
    return result;
}

int CGlobalLogic::setManualAlarmOut(long device, int state)
{
    char *record = m_alarmOutBuffer->data();
    // The buffer is a member used again by each call, so it is cleared to keep values of an
    // earlier request out.
    std::memset(record, 0, AlarmOutBufferSize);
    const int32_t value = state;
    // The state is the fourth 32-bit field, at byte 12 (3 * 4).
    std::memcpy(record + 3 * sizeof(int32_t), &value, sizeof value);
    return m_env.api.SetDeviceConfig(int(device), -1, HALVO_CONFIG_MANUAL_ALARM_OUT, record, AlarmOutBufferSize);
}

int CGlobalLogic::rebootDevice(long device)
{
    return m_env.api.RebootDevice(int(device));
}

int CGlobalLogic::sycDeviceTime(long device)
{
    return m_env.api.SycDeviceTime(int(device));
}

int CGlobalLogic::startTalk(long device)
{
    return m_env.api.StartTalk(int(device));
}

int CGlobalLogic::stopTalk(long device)
{
    return m_env.api.StopTalk(int(device));
}

QString CGlobalLogic::getErrorText(int code)
{
    return ResultText::general(code);
}

int CGlobalLogic::getOemDeviceStatusInfo(long device)
{
    return m_env.api.GetOemDeviceStatusInfo(int(device));
}

QByteArray CGlobalLogic::getDeviceStatusBlock(long device)
{
    // The block has its full size before the call. A result below 1 drops it, so an empty array
    // means failure.
    QByteArray block(HALVO_DEVICE_STATUS_BLOCK_SIZE, '\0');
    if (m_env.api.GetDeviceStatusBlock(int(device), block.data(), int(block.size())) < 1)
        return QByteArray();
    return block;
}
