#pragma once

#include <QString>

#include <functional>
#include <memory>

// One alarm sound file, played on demand. GUI thread only.
class IAlarmSound
{
public:
    virtual ~IAlarmSound() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    // True while the sound is being played; a finished sound can play again.
    virtual bool isPlaying() const = 0;
};

// Makes the player of one sound file (the full path).
using AlarmSoundFactory = std::function<std::unique_ptr<IAlarmSound>(const QString &path)>;
