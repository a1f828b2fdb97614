#pragma once

#include "DevSimDevice.h"

#include <QByteArray>

namespace pardix {

// What the simulated maker's devices answer beyond keeping every record they
// are sent: the content of a device that has never been written to, values a
// real device computes (its clock, states, searches) and the effects of a
// write (users that can log in afterwards, refusals). Each family of records
// is one entry of the table in PardixContent.cpp, tried in order.
struct ContentFamily
{
    // A read of (command, channel) asking for size bytes. stored is the record
    // the device keeps for the pair, null when it was never written. Returns
    // true with *record filled when this family answers the read.
    bool (*read)(const devsim::Device &d, int command, int channel, int size, const QByteArray *stored,
                 QByteArray *record);
    // A write of record to (command, channel), inside the fleet's update of
    // the device. Returns 0 to leave the write to the next family (and at the
    // end to the default of keeping the record), 1 when it was carried out
    // here (nothing more is kept), or a negative maker error code to refuse it.
    int (*write)(devsim::Device &d, int command, int channel, const QByteArray &record);
};

bool contentRead(const devsim::Device &d, int command, int channel, int size, const QByteArray *stored,
                 QByteArray *record);
int contentWrite(devsim::Device &d, int command, int channel, const QByteArray &record);

} // namespace pardix
