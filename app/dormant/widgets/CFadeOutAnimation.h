#pragma once

#include <QPropertyAnimation>

// The one-second fade of a side bar's "fader" property from its current
// value to 0, owned by the bar it fades.
class CFadeOutAnimation : public QPropertyAnimation
{
    Q_OBJECT
public:
    explicit CFadeOutAnimation(QObject *target);

    // The common start of a bar's collapse: without animation the fade stops
    // and the bar is at full strength again; a collapse with animation starts
    // the fade and returns true (the bar collapses when the fade ends).
    bool begin(bool collapse, bool animate);
    // Ends a running fade at once, as its end would (when the bar hides).
    void finishNow();
};
