#pragma once

#include <QStringList>

// The right names the program knows, as the device spells them, and the
// text shown for each (the name through the translation files). A right the
// list does not hold is shown by its own name.
struct UserAuthorityList
{
    QStringList names;
    QStringList display;

    // The 100 names, each translated in the device users page's context.
    static UserAuthorityList build();
    QString displayOf(const QString &name) const;
};
