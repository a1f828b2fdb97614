#pragma once

#include <QString>

class OnvifSession;

// Carries one command of the library's PTZ record to a profile of the
// camera: moves become ContinuousMove (speed 1-8 as a velocity of an eighth
// per step) and, with the stop flag, Stop; preset commands find the preset
// the camera keeps under the number's name.
class OnvifPtzCommand
{
public:
    static constexpr int MaxSpeed = 8;
    static constexpr int MaxPreset = 255;

    // The library's code of the outcome.
    static int run(OnvifSession &session, const QString &profile, int command, int value1, bool stop);

    // Direction of a move command on (pan, tilt, zoom); false for other commands.
    static bool direction(int command, int *pan, int *tilt, int *zoom);
};
