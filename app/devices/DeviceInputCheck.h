#pragma once

#include <QString>

// The checks a device's name and address pass before they reach the
// library, whether typed, found by a search or read from a device list file.
namespace DeviceInputCheck {

// The nine characters a device name may not contain, in the order the
// message lists them.
inline constexpr char ForbiddenNameCharacters[] = "?\\/*\"<>|'";
// Room of a text field of the device record, terminating zero included.
inline constexpr int TextFieldSize = 64;

bool hasForbiddenCharacter(const QString &name);
// Empty, a forbidden character, a control character, or no room in the
// record's field.
bool isValidName(const QString &name);
// Four decimal numbers 0 to 255 separated by dots.
bool isIPv4(const QString &text);
// Labels of a letter or digit and up to 62 letters, digits or hyphens,
// separated by dots; at least two labels; an optional final dot.
bool isDomain(const QString &text);
// The IPv6 text forms, with an optional zone after "%".
bool isIPv6(const QString &text);
// A cloud serial: 10, 12 or 16 hexadecimal digits.
bool isSerial(const QString &text);
// Printable text that fits the record's field (user names, UUIDs).
bool isFieldText(const QString &text);
bool isPort(int port);

} // namespace DeviceInputCheck
