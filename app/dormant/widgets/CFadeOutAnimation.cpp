/*
 * Drives the target's "fader" property to 0, starting from its value at that moment because no
 * start value is set.
 */
#include "CFadeOutAnimation.h"

CFadeOutAnimation::CFadeOutAnimation(QObject *target) : QPropertyAnimation(target, "fader", target)
{
    setDuration(1000);
    setEndValue(0.0f);
}

bool CFadeOutAnimation::begin(bool collapse, bool animate)
{
    if (!animate) {
        stop();
        targetObject()->setProperty("fader", 1.0f);
        return false;
    }
    if (collapse) {
        start(QAbstractAnimation::KeepWhenStopped);
        return true;
    }
    return false;
}

void CFadeOutAnimation::finishNow()
{
    // Jumping to the end sets 0 and emits finished; stop() partway would skip that signal.
    if (state() == QAbstractAnimation::Running)
        setCurrentTime(totalDuration());
}
