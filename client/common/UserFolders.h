#pragma once

#include <QString>

// Where a user's own data lives below the data root: local accounts under
// "data/users", cloud accounts under "data/cloudusers", one folder per user
// name. The library and the programs all find a user's files through here.
namespace UserFolders {

// The account types of the login record.
enum AccountType : int
{
    LocalAccount = 0,
    CloudAccount = 1,
};

// Data root + "/data/users" or "/data/cloudusers"; empty for any other type.
QString parentFor(int accountType);

// parentFor(accountType) + "/" + the name as one safe path component, so no
// name leads out of the data root, and no two names share a folder (one user
// would see another's devices); empty for another account type. A name of
// plain characters keeps the folder it always had.
QString forUser(int accountType, const QString &name);

} // namespace UserFolders
