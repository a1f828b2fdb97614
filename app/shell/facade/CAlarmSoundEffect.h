#pragma once

#include "IAlarmSound.h"

#include <QSoundEffect>

// An alarm sound on the system's audio output. A missing or unreadable file
// gives a silent player that stays usable.
class CAlarmSoundEffect : public IAlarmSound
{
public:
    explicit CAlarmSoundEffect(const QString &path);

    void play() override;
    void stop() override;
    bool isPlaying() const override;

    static AlarmSoundFactory factory();

private:
    QSoundEffect m_effect;
};
