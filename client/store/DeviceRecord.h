#pragma once

#include "HalvoClient.h"

#include <cstdint>

// The device record's default form, its holders count and the status block
// that its StatusInfo token names. The block lives in the library; the record
// carries only a 32-bit token, so copies that cross the interface carry the
// token, never the block.
namespace DeviceRecord {

// Every field 0 or empty, except UserName (the superuser name setting),
// Port 34567, DeviceType IPC and RefCount 1.
Halvo_DeviceInfo makeDefault();
void initDefault(Halvo_DeviceInfo &device);

// Adds a holder.
void acquire(Halvo_DeviceInfo &device);
// Marks the record removed and drops a holder; with no holder left the
// status block is freed and the token cleared.
void release(Halvo_DeviceInfo &device);

// The device's status block (HALVO_DEVICE_STATUS_BLOCK_SIZE bytes), made
// zeroed on first use; null only for a null device.
uint8_t *ensureStatusBlock(Halvo_DeviceInfo *device);
// The block of a token, or null for 0 and for a freed token.
uint8_t *statusBlock(int32_t token);
// Copies a whole block in (making the device's block when it has none) or
// out of the block of a token, under the table's lock, so that a reader
// never sees a block half written or one freed under it. The copy-out is
// false, and out untouched, for 0 and for a freed token.
bool storeStatusBlock(Halvo_DeviceInfo *device, const void *block);
bool copyStatusBlock(int32_t token, void *out);
// Frees the block of the device's token and clears the token.
void freeStatusBlock(Halvo_DeviceInfo &device);
// Number of live blocks (for leak checks).
int statusBlockCount();

} // namespace DeviceRecord
