#pragma once

#include "HalvoClient.h"

#include <QDateTime>
#include <QMutex>

// The recording schedule of one live window with the mutex that guards it
// while it is checked or changed.
class SelvaneInfoHolder
{
public:
    enum class Decision
    {
        Start,
        Stop,
    };

    // The default schedule: switched off, the whole day (0 to 86399), every day.
    static Halvo_SelvaneInfo defaults(int window);

    explicit SelvaneInfoHolder(int window);

    Halvo_SelvaneInfo get() const;
    // Replaces every field but keeps the window's number as it is.
    void set(const Halvo_SelvaneInfo &info);
    // Takes a changed schedule over and saves it to the Plan table; false
    // when nothing changed or the save failed.
    bool Update(const Halvo_SelvaneInfo &info);
    // The window check: whether the window records at now (local time).
    Decision Apply(const QDateTime &now) const;

private:
    static bool sameSchedule(const Halvo_SelvaneInfo &a, const Halvo_SelvaneInfo &b);

    mutable QMutex m_mutex;
    Halvo_SelvaneInfo m_info;
};
