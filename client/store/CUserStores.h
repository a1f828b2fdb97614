#pragma once

#include <functional>

// The stores of the library register how they are released, so that the data
// center can release them in one fixed order at shut-down and reopen the
// per-user ones when another user logs in (they read the user folder only
// when they are created).
namespace CUserStores {

// Release order at shut-down, lowest first.
enum Rank
{
    Devices = 0,
    AlarmSettings = 1,
    ViewProjects = 2,
    Schedule = 3,
    Storage = 4,
    Tours = 5,
    Users = 6,
    Other = 7,
};

// Called by a store's Instance when it creates the store; key identifies the
// store (the address of its instance pointer), so registering again replaces
// the entry. unInstance must delete the store, clear its instance pointer and
// do nothing when there is no store. perUser: the store lives in the user
// folder (every store but the users').
void registerStore(const void *key, Rank rank, bool perUser, std::function<void()> unInstance);

// Releases the per-user stores that exist (a later Instance reopens them in
// the current user folder).
void releasePerUser();
// Releases every store that exists, in rank order.
void releaseAll();

} // namespace CUserStores
