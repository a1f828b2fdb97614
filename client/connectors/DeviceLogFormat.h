#pragma once

#include <QByteArray>

// How one item of a device's own log reads as a client log entry: its
// group and code, the name part and the text. Texts of the device are
// copied literally (UTF-8 bytes), never interpreted.
namespace DeviceLogFormat {

struct Entry
{
    int subType = 8;
    int subCode = 0;
    QByteArray name; // at most NameBytes
    QByteArray info; // at most InfoBytes
};

constexpr int NameBytes = 63;
constexpr int InfoBytes = 255;

// type: the item's type text; data: its data text.
Entry Format(const QByteArray &type, const QByteArray &data);

// The alarm names of the event items, in the order of their index.
extern const char *const kAlarmNames[15];

} // namespace DeviceLogFormat
