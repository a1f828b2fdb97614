/*
 * Turns a numeric PTZ command into calls on a session. run first tries the command as a move,
 * through a table of directions, and otherwise treats it as a preset command, which needs the
 * camera's preset list to get from a number to a token.
 */
#include "OnvifPtzCommand.h"

#include "OnvifClient.h"
#include "OnvifSession.h"

// The three outputs are left untouched when the command is not a move.
bool OnvifPtzCommand::direction(int command, int *pan, int *tilt, int *zoom)
{
    struct Move
    {
        int command, pan, tilt, zoom;
    } static const moves[] = {{ONVIF_PTZ_UP, 0, 1, 0},          {ONVIF_PTZ_DOWN, 0, -1, 0},
                              {ONVIF_PTZ_LEFT, -1, 0, 0},       {ONVIF_PTZ_RIGHT, 1, 0, 0},
                              {ONVIF_PTZ_ZOOM_IN, 0, 0, 1},     {ONVIF_PTZ_ZOOM_OUT, 0, 0, -1},
                              {ONVIF_PTZ_UP_LEFT, -1, 1, 0},    {ONVIF_PTZ_UP_RIGHT, 1, 1, 0},
                              {ONVIF_PTZ_DOWN_LEFT, -1, -1, 0}, {ONVIF_PTZ_DOWN_RIGHT, 1, -1, 0}};
    for (const Move &m : moves)
        if (m.command == command) {
            *pan = m.pan;
            *tilt = m.tilt;
            *zoom = m.zoom;
            return true;
        }
    return false;
}

int OnvifPtzCommand::run(OnvifSession &session, const QString &profile, int command, int value1, bool stop)
{
    int pan = 0, tilt = 0, zoom = 0;
    if (direction(command, &pan, &tilt, &zoom)) {
        if (stop)
            return session.stopMove(profile);
        // Value 4 gives 0.5; 0 is raised to 1 and gives 0.125, and 20 is cut to 8 and gives 1.0.
        const double speed = double(qBound(1, value1, MaxSpeed)) / MaxSpeed;
        return session.continuousMove(profile, pan * speed, tilt * speed, zoom * speed);
    }
    // The stop flag still stops the camera when the command is unknown.
    if (command != ONVIF_PTZ_SET_PRESET && command != ONVIF_PTZ_REMOVE_PRESET && command != ONVIF_PTZ_GOTO_PRESET)
        return stop ? session.stopMove(profile) : ONVIF_E_NOTSUPPORT;
    if (value1 < 1 || value1 > MaxPreset)
        return ONVIF_E_PARAM;
    // The camera's presets carry our number as their name.
    const QString name = QString::number(value1);
    QList<OnvifSession::Preset> list;
    const int rc = session.presets(profile, &list);
    if (rc != ONVIF_OK)
        return rc;
    QString token;
    for (const auto &p : list)
        if (p.name == name) {
            token = p.token;
            break;
        }
    switch (command) {
    case ONVIF_PTZ_SET_PRESET:
        // An empty token makes a new preset; a found one is passed on so that the preset is
        // overwritten instead of doubled.
        return session.setPreset(profile, name, token, nullptr);
    case ONVIF_PTZ_REMOVE_PRESET:
        return token.isEmpty() ? ONVIF_E_NOTFOUND : session.removePreset(profile, token);
    default:
        return token.isEmpty() ? ONVIF_E_NOTFOUND : session.gotoPreset(profile, token);
    }
}
