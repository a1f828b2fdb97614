#pragma once

#include "OnvifSoapAnswer.h"

#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <mutex>

class OnvifXmlNode;

namespace devsim {

// The simulated camera's PTZ service: one head per channel that moves while a
// continuous move is on (position in -1..1 on each axis), and its presets.
class OnvifPtzService
{
public:
    struct Preset
    {
        QString token;
        QString name;
        double pan = 0, tilt = 0, zoom = 0;
    };
    struct Head
    {
        double pan = 0, tilt = 0, zoom = 0;
        double vPan = 0, vTilt = 0, vZoom = 0; // velocity of the move in progress
        std::chrono::steady_clock::time_point since;
        int moves = 0; // continuous moves received
        int stops = 0;
        QList<Preset> presets;
        int nextPreset = 1;
    };

    // channel: the profile's channel, already checked.
    OnvifSoapAnswer::Answer handle(const OnvifXmlNode &action, int channel);
    // A snapshot of a channel's head, its position brought up to now.
    Head head(int channel);

private:
    Head &live(int channel);
    static void advance(Head &h);

    std::mutex m_mutex;
    QMap<int, Head> m_heads;
};

} // namespace devsim
