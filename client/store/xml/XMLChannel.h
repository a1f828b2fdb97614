/*
 * Holds the numbers of one channel entry as plain public fields, each with a default.
 */
#pragma once

#include <cstdint>
#include <memory>

// A channel that a monitor window shows in turn.
class XMLChannel
{
public:
    XMLChannel(int32_t id = 0, int32_t no = -1, int32_t subStream = 0, int32_t timeSpan = 0, int32_t presetPos = -1)
        : id(id), no(no), subStream(subStream), timeSpan(timeSpan), presetPos(presetPos)
    {
    }
    virtual ~XMLChannel() = default;

    // The copy is a plain XMLChannel, whatever subclass this is called on.
    std::unique_ptr<XMLChannel> clone() const { return std::make_unique<XMLChannel>(*this); }

    int32_t id;
    int32_t no;
    int32_t subStream;
    int32_t timeSpan;
    int32_t presetPos;
};
