/*
 * Enciphers text into upper-case hex with Blowfish in ECB mode and back again, and wraps this for
 * user passwords under one key from CipherKeys. encipher() pads with zero bytes and decipher()
 * ends the text at the first zero byte, so a text with a NUL inside comes back cut there. The
 * cipher's errors are caught here and become a false return, and the output is written only once
 * the result is complete.
 */
#include "StringCipher.h"

#include "BlowfishCipher.h"
#include "CipherKeys.h"
#include "FixedText.h"

#include <cstring>
#include <vector>

namespace {

// Work area of the user-password decipher: at most 96 cipher bytes.
constexpr int kUserPasswordMaxCipherBytes = 96;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Upper case only, as appendHex() writes it; lower-case digits make fromHex() fail.
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

namespace StringCipher {

void appendHex(const uint8_t *bytes, size_t count, QByteArray &out)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (!bytes)
        return;
    // The digits are added after whatever out already holds.
    out.reserve(out.size() + qsizetype(count * 2));
    for (size_t i = 0; i < count; ++i) {
        out.append(kDigits[bytes[i] >> 4]);
        out.append(kDigits[bytes[i] & 0x0F]);
    }
}

bool fromHex(const char *hex, size_t length, QByteArray &out)
{
    // A null pointer is accepted only with length 0, which gives an empty result.
    if ((!hex && length) || length % 2)
        return false;
    // Decoded into a local array so that a bad digit halfway leaves out unchanged.
    QByteArray bytes(qsizetype(length / 2), Qt::Uninitialized);
    for (size_t i = 0; i < length; i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[qsizetype(i / 2)] = char(high << 4 | low);
    }
    out = bytes;
    return true;
}

bool fromHex(const QByteArray &hex, QByteArray &out)
{
    return fromHex(hex.constData(), size_t(hex.size()), out);
}

bool encipher(const QByteArray &key, const QByteArray &text, QByteArray &hexOut)
{
    const size_t n = size_t(text.size());
    // Rounds up to the next whole block and adds a full one when the text already fills its last:
    // with 8-byte blocks, 5 bytes become 8, and 8 become 16. At least one zero byte therefore
    // follows the text and marks its end.
    const size_t padded = n - n % BlowfishCipher::kBlockBytes + BlowfishCipher::kBlockBytes;
    std::vector<uint8_t> buffer(padded, 0);
    std::memcpy(buffer.data(), text.constData(), n);
    try {
        const BlowfishCipher cipher(reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size()));
        cipher.encrypt(buffer.data(), buffer.size(), BlowfishCipher::Ecb);
    } catch (const BlowfishCipher::Error &) {
        return false;
    }
    appendHex(buffer.data(), buffer.size(), hexOut);
    return true;
}

bool decipher(const QByteArray &key, const QByteArray &hex, QByteArray &textOut, int maxCipherBytes)
{
    // A negative limit means none; otherwise it counts bytes, each taking two hex digits.
    if (maxCipherBytes >= 0 && hex.size() > qsizetype(maxCipherBytes) * 2)
        return false;
    QByteArray bytes;
    if (!fromHex(hex, bytes) || bytes.size() % qsizetype(BlowfishCipher::kBlockBytes))
        return false;
    try {
        const BlowfishCipher cipher(reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size()));
        cipher.decrypt(reinterpret_cast<uint8_t *>(bytes.data()), size_t(bytes.size()), BlowfishCipher::Ecb);
    } catch (const BlowfishCipher::Error &) {
        return false;
    }
    // Without a zero byte the whole deciphered buffer is the text.
    const qsizetype end = bytes.indexOf('\0');
    textOut = end < 0 ? bytes : bytes.left(end);
    return true;
}

} // namespace StringCipher

bool BytesToHex(const uint8_t *bytes, size_t count, QByteArray &out)
{
    StringCipher::appendHex(bytes, count, out);
    return true;
}

bool HexToBytes(const char *hex, QByteArray &out)
{
    return StringCipher::fromHex(hex, hex ? std::strlen(hex) : 0, out);
}

bool EncryptUserPassword(const char *text, char *out, size_t outSize)
{
    QByteArray hex;
    if (!out || !StringCipher::encipher(CipherKeys::userPasswordKey(), QByteArray(text ? text : ""), hex))
        return false;
    // The extra byte is for the NUL, which the copy below takes along from the QByteArray. An
    // 8-byte text gives 32 digits and needs 33 bytes.
    if (size_t(hex.size()) + 1 > outSize)
        return false;
    std::memcpy(out, hex.constData(), size_t(hex.size()) + 1);
    return true;
}

bool DecryptUserPassword(const char *hex, char *out, size_t outSize)
{
    if (!hex || !out || outSize == 0)
        return false;
    // Bounded scan: a text longer than the work area is refused unread.
    const size_t limit = size_t(kUserPasswordMaxCipherBytes) * 2;
    // Scanning one character past the limit tells a text of exactly 192 digits from a longer one.
    const size_t length = strnlen(hex, limit + 1);
    if (length > limit)
        return false;
    QByteArray text;
    if (!StringCipher::decipher(CipherKeys::userPasswordKey(), QByteArray(hex, qsizetype(length)), text,
                                kUserPasswordMaxCipherBytes))
        return false;
    // A text too long for out is cut at a character boundary, and the call still returns true.
    FixedText::write(out, outSize, text);
    return true;
}

// No length limit applies here, but DecryptUserPassword() takes at most 96 cipher bytes. With the
// padding, a text of up to 95 UTF-8 bytes can be read back.
bool EncryptUserPassword(const QString &text, QString &hexOut)
{
    QByteArray hex;
    if (!StringCipher::encipher(CipherKeys::userPasswordKey(), text.toUtf8(), hex))
        return false;
    hexOut = QString::fromLatin1(hex);
    return true;
}

bool DecryptUserPassword(const QString &hex, QString &textOut)
{
    QByteArray text;
    if (!StringCipher::decipher(CipherKeys::userPasswordKey(), hex.toLatin1(), text, kUserPasswordMaxCipherBytes))
        return false;
    textOut = QString::fromUtf8(text);
    return true;
}
