#pragma once

#include "PardixContent.h"

namespace pardix {

// A device's user accounts and groups with their rights: the record the
// device lists them in, the changes it takes (adding, changing and deleting
// users and groups, password changes) with its refusals, and the accounts
// its logins accept, which follow every change.
extern const ContentFamily kUsersContent;

} // namespace pardix
