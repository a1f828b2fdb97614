/*
 * Hands out ports by number, creating them lazily under one mutex. The slot vector keeps the size
 * set by the constructor, so the range check needs no lock.
 */
#include "PlayerEngine.h"

namespace torvin::player {

PlayerPort *PlayerEngine::port(int number)
{
    if (number < 0 || number >= portCount())
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checking and creating under the same lock gives two racing first calls the same port.
    auto &slot = m_ports[size_t(number)];
    if (!slot)
        slot = std::make_unique<PlayerPort>(number);
    return slot.get();
}

PlayerPort *PlayerEngine::existing(int number) const
{
    if (number < 0 || number >= portCount())
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ports[size_t(number)].get();
}

std::vector<PlayerPort *> PlayerEngine::usedPorts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<PlayerPort *> used;
    for (const auto &p : m_ports)
        if (p)
            used.push_back(p.get());
    return used;
}

} // namespace torvin::player
