#pragma once

#include <QMap>

// Which functions the configuration panel offers for a device or channel:
// at binding from the device record and the ability record the last answer
// left, and again on the ability answer, which also knows whether the
// selected channel is an offline digital channel. Pure logic.
class ConfigPanelRules
{
public:
    struct Input
    {
        int channel = -1; // -1: the device itself
        int deviceType = 2;
        int analog = 0;
        int digital = 0;
        int alarmInputs = 0;
        int alarmOutputs = 0;
        const char *ability = nullptr; // 204 bytes, or null (no byte set)
        // On the answer only: the channel's state in the device tree
        // (isChannelOnline), ignored for the device itself.
        int online = 1;
    };

    // Visibility of every function at binding.
    static QMap<int, bool> atBinding(const Input &in);
    // The functions the answer rules decide, applied over the binding's.
    static QMap<int, bool> onAnswer(const Input &in, QMap<int, bool> shown);
};
