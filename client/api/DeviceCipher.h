#pragma once

#include <QByteArray>

#include <cstddef>

// The library's string cipher for device passwords: hex text of the Blowfish
// cipher under one of the two device-password keys (choice 1 key A, choice 0
// key B), both installation settings (CipherKeys).

// Appends the hex cipher text of text to out; false when the cipher fails.
bool EncryptText(const QByteArray &text, QByteArray &out, int keyChoice);
// out = the clear text; false for malformed hex, a byte count that is not
// whole blocks, or a cipher failure (out untouched).
bool DecryptText(const QByteArray &hex, QByteArray &out, int keyChoice);

// The hex text and its NUL into buffer[size] on success; false, buffer
// untouched, when the cipher fails or the text does not fit.
bool EncryptString(const char *text, char *buffer, size_t size, int keyChoice);
// Always true; the clear text (cut to size - 1 bytes, NUL-terminated) is
// written only when the hex text deciphers, else buffer stays as it was.
bool DecryptString(const char *hex, char *buffer, size_t size, int keyChoice);

template <size_t N> bool EncryptString(const char *text, char (&buffer)[N], int keyChoice)
{
    return EncryptString(text, buffer, N, keyChoice);
}
template <size_t N> bool DecryptString(const char *hex, char (&buffer)[N], int keyChoice)
{
    return DecryptString(hex, buffer, N, keyChoice);
}

// First text (cut to 15 bytes) under key A followed by the second under key
// B, as one hex text.
QByteArray EncryptPair(const QByteArray &first, const QByteArray &second);
// False for a hex text of 16 digits or fewer; else the first 16 digits under
// key A and the following (at most 16) under key B.
bool DecryptPair(const QByteArray &hex, QByteArray &first, QByteArray &second);

bool EncryptWithKeyA(const char *text, char *buffer, size_t size);
bool DecryptWithKeyA(const char *hex, char *buffer, size_t size);

// Upper-case hex, appended; decode refuses odd lengths and anything but
// "0"-"9", "A"-"F".
void HexEncode(const unsigned char *bytes, size_t count, QByteArray &out);
bool HexDecode(const QByteArray &text, QByteArray &out);
