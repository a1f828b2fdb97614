#pragma once

#include <QtGlobal>

#include <cstdint>

// What a video window shows, as one value: the device id in the low 24 bits
// and the channel above them. The value is 64 bits wide, so a channel of 128
// or more (recorders offer up to 256) keeps it positive; 0 is an idle window.
namespace WindowBinding {

using Value = qint64;

constexpr Value pack(long device, int channel)
{
    return Value(uint64_t(device) & 0xFFFFFF) | Value(uint64_t(uint32_t(channel)) << 24);
}
constexpr long device(Value value)
{
    return long(value & 0xFFFFFF);
}
constexpr int channel(Value value)
{
    return int(uint32_t(uint64_t(value) >> 24));
}
constexpr bool shows(Value value, long device, int channel)
{
    return value > 0 && WindowBinding::device(value) == device && WindowBinding::channel(value) == channel;
}

} // namespace WindowBinding
