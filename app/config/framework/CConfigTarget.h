#pragma once

#include "HalvoClient.h"

// The device and channel the configuration window works on, with the
// counts and type of the device's record and its ability record. One for the
// whole program: the function panel's binding writes it, every page reads it
// to recognise its answers. GUI thread only.
class CConfigTarget
{
public:
    static constexpr int AbilitySize = 204;

    long lDeviceID = 0;
    int nChannel = 0; // -1: the device itself
    int nDeviceType = 2;
    int nAnalogChannels = 0;
    int nDigitalChannels = 0;
    int nAlarmInputs = 0;
    int nAlarmOutputs = 0;
    char szCloudID[64] = {};
    // The ability record: the function panel's page buffer (null until the
    // panel exists).
    char *pAbility = nullptr;

    static const CConfigTarget &current();
    // Back to the start, keeping the ability buffer (tests; the program
    // never does).
    static void reset();
    // Byte k of the ability record is set (not 0); false outside it.
    bool ability(int k) const;

    // The library's record of a device; when it cannot be read, the default
    // record (an IPC of the maker without channels) and ok false.
    static Halvo_DeviceInfo deviceRecord(long lDeviceID, bool *ok = nullptr);
    // Vendor types 0, 8, 9 and 10 are the maker's own devices.
    static bool isMakerVendor(int vendor);

private:
    friend class CDeviceConfigPanel;
    static CConfigTarget &writable();
};
