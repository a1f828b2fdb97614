#pragma once

// A function page that can be opened on one device: the main window hands it
// the device after opening it (the device tree's configuration request).
class IDeviceSelectable
{
public:
    virtual ~IDeviceSelectable() = default;
    // Selects the device in the page's own tree as a click on its row would.
    virtual void selectDevice(long lDeviceID) = 0;
};
