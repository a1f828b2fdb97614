#pragma once

// The simulated device's side of a page's round trip through the real
// library: the records the device keeps, and the bytes a save changed.
#include "CConfigPageBase.h"
#include "DevSimFleet.h"

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace fleetrecords {

// A copy of the record a page holds now.
inline QByteArray bufferOf(const CConfigPageBase *page)
{
    return QByteArray(page->configBuffer(), page->configLength());
}

inline int fleetId(const char *address)
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(address))
            return d.id;
    return 0;
}

// The record of a configuration command the device keeps for the channel
// (-1: the device itself), empty before a write.
inline QByteArray stored(const char *address, int command, int channel)
{
    devsim::Device d;
    devsim::Fleet::instance().device(fleetId(address), &d);
    return d.configs.value({command, channel});
}

// The last record the device keeps for a configuration command whatever
// the channel or the flags the library adds to the command, empty before a
// write.
inline QByteArray storedAny(const char *address, int command)
{
    devsim::Device d;
    devsim::Fleet::instance().device(fleetId(address), &d);
    QByteArray out;
    for (auto it = d.configs.cbegin(); it != d.configs.cend(); ++it)
        if ((it.key().first & 0xFFFF) == command)
            out = it.value();
    return out;
}

// The bytes of saved that differ from before outside the edited ranges
// (offset, length), named; empty when there are none.
inline std::string changedOutside(const QByteArray &before, const QByteArray &saved,
                                  const std::vector<std::pair<int, int>> &edited)
{
    if (before.size() != saved.size())
        return "sizes " + std::to_string(before.size()) + " and " + std::to_string(saved.size());
    std::string out;
    int listed = 0;
    for (int i = 0; i < saved.size() && listed < 8; ++i) {
        if (saved[i] == before[i])
            continue;
        bool mine = false;
        for (auto [offset, length] : edited)
            mine = mine || (i >= offset && i < offset + length);
        if (!mine) {
            out += "byte " + std::to_string(i) + ": " + std::to_string(uint8_t(before[i])) + " -> " +
                   std::to_string(uint8_t(saved[i])) + "; ";
            ++listed;
        }
    }
    return out;
}

} // namespace fleetrecords
