#pragma once

#include "ListCursor.h"
#include "XMLChannel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One window of a monitor task: the channels it shows in turn.
class XMLWindow
{
public:
    explicit XMLWindow(int32_t index = 0) : index(index) {}
    virtual ~XMLWindow() = default;

    XMLChannel *addChannel(int32_t id, int32_t no, int32_t subStream, int32_t timeSpan, int32_t presetPos);
    int addChannelObject(std::unique_ptr<XMLChannel> channel);
    int removeChannel(int32_t id, int32_t no);
    void clearChannels();
    XMLChannel *firstChannel() { return m_walk.first(m_channels); }
    XMLChannel *nextChannel() { return m_walk.next(m_channels); }
    // The channel to show next: the first one on a fresh window, then each
    // following one with advance set, and the first again after the last.
    XMLChannel *cycleChannel(bool advance);
    void resetCursors();
    std::unique_ptr<XMLWindow> clone() const;
    const std::vector<std::unique_ptr<XMLChannel>> &channels() const { return m_channels; }

    int32_t index; // 0 to 63

private:
    std::vector<std::unique_ptr<XMLChannel>> m_channels;
    ListCursor m_walk;
    size_t m_rotation = kEnd;
    static constexpr size_t kEnd = static_cast<size_t>(-1);
};
