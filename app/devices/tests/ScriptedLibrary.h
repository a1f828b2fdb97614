/*
 * Answers the model services from maps held in memory, so a test decides what the models see by
 * filling those maps. The static builders make the records, and services() wraps the maps in
 * callbacks. Most callbacks read the fields when they are called, so a device added later shows up
 * in the next lookup.
 */
#pragma once

#include "CModelManager.h"
#include "FixedText.h"

#include <QMap>

// A library of a few groups and devices that the models' services read.
struct ScriptedLibrary
{
    QMap<int, Halvo_DeviceInfo> devices;
    QMap<int, Halvo_DeviceGroupInfo> groups;
    QMap<int, DeviceStatusSummary> blocks;
    QList<long> statusQueries;
    int maxAlarms = 30000;
    int vendorCap = 0x8F;

    static Halvo_DeviceInfo device(int id, int group, const char *name, int type, int analog, int digital,
                                   int vendor = 0)
    {
        Halvo_DeviceInfo d{};
        d.ID = id;
        d.GroupID = group;
        FixedText::write(d.Name, name);
        FixedText::write(d.Address, QStringLiteral("127.0.0.%1").arg(id));
        d.Port = 34567;
        d.DeviceType = type;
        d.AnalogChan = analog;
        d.DigitalChan = digital;
        d.Vendor = vendor;
        return d;
    }
    static Halvo_DeviceGroupInfo group(int id, const char *name)
    {
        Halvo_DeviceGroupInfo g{};
        g.ID = id;
        FixedText::write(g.Name, name);
        return g;
    }

    // The callbacks hold a pointer to this object, so it must outlive every copy of the returned
    // services and stay at the same place.
    DeviceModelServices services()
    {
        DeviceModelServices s;
        s.getDeviceInfo = [this](long id, Halvo_DeviceInfo *out) {
            // Checked first because operator[] on a QMap would insert an empty device for an
            // unknown id.
            if (!devices.contains(int(id)))
                return -2;
            *out = devices[int(id)];
            return 1;
        };
        s.getGroupInfo = [this](long id, Halvo_DeviceGroupInfo *out) {
            if (!groups.contains(int(id)))
                return -6;
            *out = groups[int(id)];
            return 1;
        };
        // On entry count is the capacity of out, on return the number written: with three groups
        // and a capacity of 2, the two lowest ids are copied.
        s.getGroupList = [this](Halvo_DeviceGroupInfo *out, int *count) {
            int n = 0;
            for (const auto &g : groups)
                if (n < *count)
                    out[n++] = g;
            *count = n;
            return n;
        };
        s.getLocalDeviceList = [this](long group, Halvo_DeviceInfo *out, int *count) {
            int n = 0;
            // Devices of other groups use up no capacity.
            for (const auto &d : devices)
                if (d.GroupID == group && n < *count)
                    out[n++] = d;
            *count = n;
            return n;
        };
        // Records the id and reports success even for an id that is not in devices.
        s.getOemDeviceStatusInfo = [this](long id) {
            statusQueries << id;
            return 1;
        };
        s.getErrorText = [](int code) {
            return code == -7 ? QStringLiteral("Invalid Password") : QStringLiteral("Unknow Error");
        };
        s.getVendorCap = [this] { return vendorCap; };
        s.readStatusBlock = [this](const Halvo_DeviceInfo &d, DeviceStatusSummary *out) {
            // Without a block for the device, out stays untouched.
            if (!blocks.contains(d.ID))
                return false;
            *out = blocks[d.ID];
            return true;
        };
        s.maxAlarmInfoNum = [this] { return maxAlarms; };
        s.cloudName = [] { return QStringLiteral("CloudID"); };
        s.defaultVendor = [] { return QStringLiteral("Korvel"); };
        s.defaultUser = [] { return QStringLiteral("tirbo"); };
        return s;
    }
};
