/*
 * Maps an account type and a user name to a folder, with forUser building on the parent that
 * parentFor picks.
 */
#include "UserFolders.h"

#include "AppPaths.h"
#include "SafePath.h"

namespace UserFolders {

QString parentFor(int accountType)
{
    switch (accountType) {
    case LocalAccount:
        return AppPaths::inDataRoot(QStringLiteral("data/users"));
    case CloudAccount:
        return AppPaths::inDataRoot(QStringLiteral("data/cloudusers"));
    default:
        return QString();
    }
}

QString forUser(int accountType, const QString &name)
{
    const QString parent = parentFor(accountType);
    // The early exit keeps distinctChild from building a path on an empty parent.
    return parent.isEmpty() ? QString() : SafePath::distinctChild(parent, name);
}

} // namespace UserFolders
