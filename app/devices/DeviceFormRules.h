#pragma once

#include <QByteArray>
#include <QString>

// The checks and fixed tables of the device forms (the device edit dialog
// and the two address-change editors). Pure functions, any thread: the
// dialogs, and any list that brings devices from elsewhere, judge a device
// by the same rules.
namespace DeviceFormRules {

// Reads up to four numbers separated by dots the way the C pattern
// "%d.%d.%d.%d" does: each number may have leading blanks and a sign, a
// number out of int range saturates, reading stops at the first mismatch.
// Returns how many numbers were read; unread ones are left 0.
int scanDottedQuad(const QByteArray &text, int out[4]);

// Four numbers read and each in 0..255.
bool isDottedIPv4(const QString &text);

// The address as a 32-bit number, first octet most significant (unread
// octets count as 0).
quint32 ipv4Value(const QString &text);

// One bits from the top followed only by zero bits, at least one one bit.
bool isContiguousMask(quint32 mask);

// Patterns of the address fields (anchored by their validators).
QString ipv4Pattern();
QString domainPattern();
// A dotted IPv4 address in a field with the input mask "000.000.000.000",
// whose text holds blanks for the digits not yet typed.
QString maskedIPv4Pattern();
// RFC 4291 text forms, optional "%" zone, optional blanks around.
QString ipv6Pattern();

// "http://" + address for a device's own web page, built only from a plain
// IPv4 address or host name (the patterns above, whole text); empty for any
// other text.
QString webPageUrl(const QString &address);

// Characters a device name may not hold, in the order the message lists them.
QString forbiddenNameCharacters();

// The device type a device found by a network search is added with: a
// camera over IPv4 (what an ONVIF search finds); over IPv6 none is known.
int searchedDeviceType(const QString &address);
bool hasForbiddenNameCharacter(const QString &name);

// Port that a vendor's devices listen on, for a new device.
int defaultPortOfVendor(int vendor);

// Width of the group list's popup for the longest group name, in bytes of
// the local 8-bit code page.
int groupPopupWidth(int longestNameBytes);

// Text fields of the device record hold at most this many bytes of text.
constexpr int TextFieldBytes = 63;

// What the device form holds when it is saved.
struct DeviceInput
{
    int loginType = 0; // item data of the login-type entry (6 domain)
    QString name;
    QString address; // IPv4 address or host name
    QString cloudId;
    QString userName;
    QString ipv6;
};

// The outcome of the save checks: the first failed check's message (empty
// when all pass), the login type the library gets (a domain is an address
// login), the address and the device-id text to send.
struct DeviceCheck
{
    QString message;
    int loginType = 0;
    QString address;
    QString idText;
    bool ok() const { return message.isEmpty(); }
};

// The save checks in their order. Texts come translated in the context
// "CDeviceEditDlg".
DeviceCheck checkDeviceInput(const DeviceInput &input);

// The device key of a cloud serial without a MAC address.
QString cloudSerialIdText(const QString &serial);

} // namespace DeviceFormRules
