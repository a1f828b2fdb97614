#pragma once

#include <functional>

class CDeviceTree;

// Devices of the simulated fleet in the running program's library, for the
// development tools and benchmarks that watch live video. The library is
// reached through its exported interface only, so the program's shared
// library and a static build of it serve alike. GUI thread; the event loop
// runs while they wait.
namespace LiveFleet {

// Adds the device at address:port (the default user name, empty password, the maker's
// protocol) to the logged-in user's first group, made when there is none.
// The device id, or 0.
int addDevice(const char *address, int port, const char *name);
// Asks for the device's login and waits until its stored record carries a
// login handle; false after timeoutMs.
bool logIn(int device, int timeoutMs);

// Double-clicks the channel's row in the device tree (the view's
// doubleClicked signal on that row), as the user opens a channel in the live
// view; false when the tree has shown no such row
// within timeoutMs.
bool doubleClickChannel(CDeviceTree &tree, int device, int channel, int timeoutMs);

// Runs the event loop until done() holds; false after timeoutMs.
bool waitFor(const std::function<bool()> &done, int timeoutMs);

// Whether the library reports a decoded picture size for the live window.
bool hasPicture(int window);

} // namespace LiveFleet
