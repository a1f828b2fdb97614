#include "Tressa.h"

#include "FixedText.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Instance
{
    Tressa_GetConfigCallback get = nullptr;
    Tressa_SetConfigCallback set = nullptr;
    Tressa_JsonConfigCallback json = nullptr;
    void *user = nullptr;
};

// Offsets of the motion record the client reads.
constexpr size_t MotionRule = 8;
constexpr size_t MotionRows = 24;
constexpr size_t MotionCols = 28;
constexpr size_t MotionMasks = 40;
constexpr int MotionMaxRows = 36;
constexpr size_t MotionEnable = 2728;
constexpr size_t MotionChannelStride = 1056;
constexpr int MotionChannels = 64;

std::mutex g_mutex;
std::map<int, Instance> g_instances;

bool Find(int deviceId, Instance &out)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_instances.find(deviceId);
    if (it == g_instances.end())
        return false;
    out = it->second;
    return true;
}

// Reads a device block through the instance's get callback.
int Read(int deviceId, int command, int channel, void *buffer, int length)
{
    Instance in;
    if (!Find(deviceId, in) || !in.get)
        return TRESSA_E_NOT_INIT;
    int returned = 0;
    return in.get(command, channel, buffer, length, in.user, &returned);
}

} // namespace

extern "C" {

int Tressa_init(Tressa_GetConfigCallback get, Tressa_SetConfigCallback set, Tressa_JsonConfigCallback json, void *user,
                int deviceId)
{
    if (!get || !set)
        return TRESSA_E_PARAM;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_instances[deviceId] = Instance{get, set, json, user};
    return 0;
}

int Tressa_UnInit(int deviceId)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_instances.erase(deviceId) ? 0 : TRESSA_E_NOT_INIT;
}

int Tressa_GetSystemFunction(void *record, int deviceId, int channel)
{
    if (!record)
        return TRESSA_E_PARAM;
    return Read(deviceId, TRESSA_CMD_SYSTEM_FUNCTION, channel, record, TRESSA_SYSTEM_FUNCTION_SIZE);
}

int Tressa_GetMotionAlarmConfigInfo(void *record, int channel, int deviceId)
{
    if (!record || channel < 0 || channel >= MotionChannels)
        return TRESSA_E_PARAM;
    std::vector<uint8_t> block(TRESSA_MOTION_BLOCK_SIZE, 0);
    const int result = Read(deviceId, TRESSA_CMD_MOTION, channel, block.data(), int(block.size()));
    if (result < 0)
        return result;
    const uint8_t *b = block.data();
    const size_t n = block.size();
    auto *r = static_cast<uint8_t *>(record);
    constexpr size_t size = TRESSA_MOTION_CONFIG_SIZE;
    RecordField::setUInt8(r, size, MotionRule, uint8_t(RecordField::getInt32(b, n, 4)));
    RecordField::setInt32(r, size, MotionRows, RecordField::getInt32(b, n, 8));
    RecordField::setInt32(r, size, MotionCols, RecordField::getInt32(b, n, 12));
    for (int row = 0; row < MotionMaxRows; ++row)
        RecordField::setInt32(r, size, MotionMasks + 4 * size_t(row),
                              RecordField::getInt32(b, n, 16 + 4 * size_t(row)));
    RecordField::setUInt8(r, size, MotionEnable + MotionChannelStride * size_t(channel),
                          uint8_t(RecordField::getInt32(b, n, 0) != 0));
    return result;
}

int Tressa_GetAlarmOutConfigInfo(void *record, int deviceId)
{
    if (!record)
        return TRESSA_E_PARAM;
    return Read(deviceId, TRESSA_CMD_ALARM_OUT, -1, record, TRESSA_ALARM_OUT_CONFIG_SIZE);
}

int Tressa_SaveAlarmOutConfigInfo(const void *record, int deviceId)
{
    Instance in;
    if (!record)
        return TRESSA_E_PARAM;
    if (!Find(deviceId, in))
        return TRESSA_E_NOT_INIT;
    return in.set(TRESSA_CMD_ALARM_OUT, -1, record, TRESSA_ALARM_OUT_CONFIG_SIZE, in.user, 0);
}

} // extern "C"
