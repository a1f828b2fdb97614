#pragma once

#include "OnvifSoapAnswer.h"

#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <mutex>

class OnvifXmlNode;
class QXmlStreamWriter;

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

    // Whether an operation is the PTZ service's.
    static bool handles(const QString &name);
    // channel: the profile's channel, already checked (0 for operations
    // without a profile); channels: the device's count.
    OnvifSoapAnswer::Answer handle(const OnvifXmlNode &action, int channel, int channels);
    // A channel's PTZ configuration (in a profile or on its own).
    static void writeConfiguration(QXmlStreamWriter &w, const QLatin1String &ns, const char *element, int channel);
    // A snapshot of a channel's head, its position brought up to now.
    Head head(int channel);

private:
    Head &live(int channel);
    static void advance(Head &h);

    std::mutex m_mutex;
    QMap<int, Head> m_heads;
};

} // namespace devsim
