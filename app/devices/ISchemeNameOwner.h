#pragma once

#include <QString>

// The page that owns the scheme names a name input dialog checks against
// (the decoder page). Exact, case-sensitive match.
class ISchemeNameOwner
{
public:
    virtual ~ISchemeNameOwner() = default;
    virtual bool isSchemeNameExist(const QString &name) const = 0;
};
