#pragma once

#include "PlayerPort.h"

#include <memory>
#include <mutex>
#include <vector>

namespace torvin::player {

// The ports of one player library. A port, once used, lives as long as the
// engine, so a call racing a close never meets a freed port.
class PlayerEngine
{
public:
    explicit PlayerEngine(int portCount) : m_ports(size_t(portCount)) {}

    int portCount() const { return int(m_ports.size()); }
    // The port, created on first use; null outside 0..portCount-1.
    PlayerPort *port(int number);
    // The port only when it was used before.
    PlayerPort *existing(int number) const;
    // Every port that was used, for global operations.
    std::vector<PlayerPort *> usedPorts() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<PlayerPort>> m_ports;
};

} // namespace torvin::player
