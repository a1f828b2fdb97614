#pragma once

#include <QString>

// The checks a device's name and address pass before they reach the
// library when they come from a search answer or a device list file: the
// device form's rules, applied to the whole text.
namespace DeviceInputCheck {

bool hasForbiddenCharacter(const QString &name);
// Not empty, no forbidden or control character, and room in the record's
// field.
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
