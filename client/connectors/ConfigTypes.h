#pragma once

#include <cstdint>

// The configuration types served through one configuration-module record
// each, and the network services. Composite types (the encode, display,
// digital-channel, DDNS, RTSP, maintenance, search, bit-rate, motion,
// volume and alarm-output cases) are the configure module's own.
namespace ConfigTypes {

using ReadFn = int (*)(void *record, int channel, int deviceId);
using WriteFn = int (*)(const void *record, int channel, int deviceId);

struct Typed
{
    int type;
    int size;      // the module's record
    ReadFn read;   // null: not served
    WriteFn write; // null: not served
};

struct NetService
{
    int type;
    int service; // its record's size is the module's (Tressa_NetServiceSize)
    bool readable;
};

const Typed *FindTyped(int type);
const NetService *FindService(int type);

} // namespace ConfigTypes
