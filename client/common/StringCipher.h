#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Passwords that must come back in clear are kept as upper-case hex text of
// their Blowfish (ECB, zero chain block) cipher: the text zero-padded to the
// next whole block, always with at least one zero byte.
namespace StringCipher {

// Two upper-case hex digits per byte, high nibble first, appended to out.
void appendHex(const uint8_t *bytes, size_t count, QByteArray &out);

// Only an even number of "0"-"9" and "A"-"F" is accepted (lower case is
// refused); out is replaced only on success.
bool fromHex(const char *hex, size_t length, QByteArray &out);
bool fromHex(const QByteArray &hex, QByteArray &out);

// Appends the hex cipher text of text to hexOut; false (hexOut untouched)
// when the cipher refuses the key.
bool encipher(const QByteArray &key, const QByteArray &text, QByteArray &hexOut);

// The clear text up to its first zero byte. False, textOut untouched, for a
// malformed hex text, a byte count that is not a whole number of blocks, more
// than maxCipherBytes bytes (checked before anything is decoded; negative
// means no limit), or a key the cipher refuses.
bool decipher(const QByteArray &key, const QByteArray &hex, QByteArray &textOut, int maxCipherBytes = -1);

} // namespace StringCipher

// The hex helpers under the names the programs use. BytesToHex appends.
bool BytesToHex(const uint8_t *bytes, size_t count, QByteArray &out);
bool HexToBytes(const char *hex, QByteArray &out);

// The user-password cipher under the installation's user-password key.
// EncryptUserPassword writes the NUL-terminated hex text into out; false, out
// untouched, when the cipher fails or the text does not fit in outSize.
bool EncryptUserPassword(const char *text, char *out, size_t outSize);
// Accepts at most 96 cipher bytes (192 digits). On success the clear text is
// written into out (cut to outSize - 1 bytes at a character boundary, NUL
// terminated); on any failure out is left unchanged.
bool DecryptUserPassword(const char *hex, char *out, size_t outSize);

template <size_t N> bool EncryptUserPassword(const char *text, char (&out)[N])
{
    return EncryptUserPassword(text, out, N);
}
template <size_t N> bool DecryptUserPassword(const char *hex, char (&out)[N])
{
    return DecryptUserPassword(hex, out, N);
}

// Qt forms for the programs' own code (UTF-8 in and out).
bool EncryptUserPassword(const QString &text, QString &hexOut);
bool DecryptUserPassword(const QString &hex, QString &textOut);
