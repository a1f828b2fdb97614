/*
 * Owns the channels of one window and offers two independent positions in them: a plain walk that
 * ends after the last channel, and a rotation that starts over.
 */
#include "XMLWindow.h"

XMLChannel *XMLWindow::addChannel(int32_t id, int32_t no, int32_t subStream, int32_t timeSpan, int32_t presetPos)
{
    m_channels.push_back(std::make_unique<XMLChannel>(id, no, subStream, timeSpan, presetPos));
    return m_channels.back().get();
}

int XMLWindow::addChannelObject(std::unique_ptr<XMLChannel> channel)
{
    if (!channel)
        return -1;
    m_channels.push_back(std::move(channel));
    return 0;
}

int XMLWindow::removeChannel(int32_t id, int32_t no)
{
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        if ((*it)->id == id && (*it)->no == no) {
            m_channels.erase(it);
            return 0;
        }
    }
    return -1;
}

void XMLWindow::clearChannels()
{
    m_channels.clear();
    resetCursors();
}

// With three channels and advance set, a fresh window gives the first, second, third and then the
// first again. Without advance it goes back to the first channel.
XMLChannel *XMLWindow::cycleChannel(bool advance)
{
    if (m_channels.empty())
        return nullptr;
    // The fresh value kEnd fails this test, so the first call falls through to the first channel
    // instead of skipping it.
    if (advance && m_rotation < m_channels.size()) {
        ++m_rotation;
        if (m_rotation < m_channels.size())
            return m_channels[m_rotation].get();
    }
    m_rotation = 0;
    return m_channels.front().get();
}

void XMLWindow::resetCursors()
{
    m_walk.toEnd();
    m_rotation = kEnd;
}

// Channels are copied one by one; both positions start fresh in the copy.
std::unique_ptr<XMLWindow> XMLWindow::clone() const
{
    auto copy = std::make_unique<XMLWindow>(index);
    for (const auto &channel : m_channels)
        copy->m_channels.push_back(channel->clone());
    return copy;
}
