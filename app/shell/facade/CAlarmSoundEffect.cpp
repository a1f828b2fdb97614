/*
 * Plays one local alarm sound file through a QSoundEffect member, and supplies a factory that
 * hands out such players behind the alarm sound interface.
 */
#include "CAlarmSoundEffect.h"

#include <QUrl>

CAlarmSoundEffect::CAlarmSoundEffect(const QString &path)
{
    m_effect.setSource(QUrl::fromLocalFile(path));
}

void CAlarmSoundEffect::play()
{
    m_effect.play();
}

void CAlarmSoundEffect::stop()
{
    m_effect.stop();
}

bool CAlarmSoundEffect::isPlaying() const
{
    return m_effect.isPlaying();
}

AlarmSoundFactory CAlarmSoundEffect::factory()
{
    return [](const QString &path) { return std::make_unique<CAlarmSoundEffect>(path); };
}
