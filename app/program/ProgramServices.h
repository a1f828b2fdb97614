#pragma once

// Binds the client table of the program's frame to the library.
void bindProgramServices();

#include <QString>

// The device's address as the facade knows it (upgrade results name devices
// by it); empty for a device it does not know.
QString programDeviceAddress(long device);
