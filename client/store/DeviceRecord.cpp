/*
 * Fills in default device records, counts their holders and keeps status blocks in one
 * process-wide table that maps tokens to heap memory. A record reaches its block only through the
 * token, and table access runs under the table's mutex. The holder count and the token are plain
 * fields of the record, which that mutex does not cover for callers changing the same record.
 */
#include "DeviceRecord.h"

#include "CipherKeys.h"
#include "ClientSettingsKeys.h"
#include "FixedText.h"

#include <QSettings>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct StatusBlocks
{
    std::mutex mutex;
    int32_t nextToken = 1;
    std::map<int32_t, std::unique_ptr<uint8_t[]>> blocks;
};

StatusBlocks &table()
{
    static StatusBlocks instance;
    return instance;
}

} // namespace

namespace DeviceRecord {

void initDefault(Halvo_DeviceInfo &device)
{
    std::memset(&device, 0, sizeof device);
    const QSettings settings(CipherKeys::settingsFile(), QSettings::IniFormat);
    FixedText::write(device.UserName, ClientSettings::kSuperUserName.read(settings));
    device.Port = HALVO_DEVICE_DEFAULT_PORT;
    device.DeviceType = HalvoDevice_IPC;
    device.RefCount = 1;
}

Halvo_DeviceInfo makeDefault()
{
    Halvo_DeviceInfo device;
    initDefault(device);
    return device;
}

void acquire(Halvo_DeviceInfo &device)
{
    ++device.RefCount;
}

void release(Halvo_DeviceInfo &device)
{
    device.Released = 1;
    // A default record starts at 1, so after one acquire (2) the first release keeps the block and
    // the second frees it.
    if (--device.RefCount <= 0)
        freeStatusBlock(device);
}

namespace {

// The caller must hold the table's mutex, which is not recursive.
uint8_t *ensureLocked(StatusBlocks &t, Halvo_DeviceInfo *device)
{
    const auto found = t.blocks.find(device->StatusInfo);
    // A copied record can still carry a token freed through another copy; it then gets a new block
    // under a new token.
    if (device->StatusInfo != 0 && found != t.blocks.end())
        return found->second.get();
    int32_t token = t.nextToken;
    // Skips tokens in use and 0, which means no block. With 2 and 3 live and nextToken 2, the
    // result is 4 and nextToken becomes 5; after INT32_MAX the search restarts at 1.
    while (token == 0 || t.blocks.count(token))
        token = token == INT32_MAX ? 1 : token + 1;
    t.nextToken = token == INT32_MAX ? 1 : token + 1;
    auto block = std::make_unique<uint8_t[]>(HALVO_DEVICE_STATUS_BLOCK_SIZE);
    uint8_t *raw = block.get();
    t.blocks.emplace(token, std::move(block));
    device->StatusInfo = token;
    return raw;
}

} // namespace

uint8_t *ensureStatusBlock(Halvo_DeviceInfo *device)
{
    if (!device)
        return nullptr;
    StatusBlocks &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return ensureLocked(t, device);
}

bool storeStatusBlock(Halvo_DeviceInfo *device, const void *block)
{
    if (!device || !block)
        return false;
    StatusBlocks &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    std::memcpy(ensureLocked(t, device), block, HALVO_DEVICE_STATUS_BLOCK_SIZE);
    return true;
}

bool copyStatusBlock(int32_t token, void *out)
{
    if (token == 0 || !out)
        return false;
    StatusBlocks &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.blocks.find(token);
    if (found == t.blocks.end())
        return false;
    std::memcpy(out, found->second.get(), HALVO_DEVICE_STATUS_BLOCK_SIZE);
    return true;
}

// The pointer outlives the lock, so it is good only until the token is freed.
uint8_t *statusBlock(int32_t token)
{
    if (token == 0)
        return nullptr;
    StatusBlocks &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.blocks.find(token);
    return found == t.blocks.end() ? nullptr : found->second.get();
}

void freeStatusBlock(Halvo_DeviceInfo &device)
{
    if (device.StatusInfo == 0)
        return;
    StatusBlocks &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.blocks.erase(device.StatusInfo);
    device.StatusInfo = 0;
}

int statusBlockCount()
{
    StatusBlocks &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return int(t.blocks.size());
}

} // namespace DeviceRecord
