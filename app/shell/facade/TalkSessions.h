#pragma once

// The devices whose talk started, per facade. The library also reports a
// talk stop for a device that never talked (its removal, its logout), which
// is no operation of the user's and goes into no log. Callable on any thread.
namespace TalkSessions {

void started(const void *facade, long device);
// True when a talk of the device had started: it is over now.
bool stopped(const void *facade, long device);
// The facade is gone: its talks with it.
void forget(const void *facade);

} // namespace TalkSessions
