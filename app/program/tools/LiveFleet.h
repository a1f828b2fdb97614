#pragma once

#include <functional>

// Devices of the simulated fleet in the running program's library, for the
// development tools and benchmarks that watch live video: only the exported
// interface is used, so the program's shared library and a static build of
// it serve alike. GUI thread; the event loop runs while they wait.
namespace LiveFleet {

// Adds the device at address:port (user admin, empty password, the maker's
// protocol) to the logged-in user's first group, made when there is none,
// asks for its login and waits until its stored record carries a login
// handle. The device id, or 0 when it was not added or did not log in
// within timeoutMs.
int addDevice(const char *address, int port, const char *name, int timeoutMs);

// Runs the event loop until done() holds; false after timeoutMs.
bool waitFor(const std::function<bool()> &done, int timeoutMs);

// Whether the library reports a decoded picture size for the live window.
bool hasPicture(int window);

} // namespace LiveFleet
