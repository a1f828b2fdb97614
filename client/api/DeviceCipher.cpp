/*
 * Enciphers and deciphers device passwords by turning the key choice into a key and leaving the
 * cipher and hex work to StringCipher. The char-buffer functions wrap the QByteArray ones and add
 * the null and size checks, while the pair functions hold two texts in one hex string, each under
 * its own key.
 */
#include "DeviceCipher.h"

#include "CipherKeys.h"
#include "FixedText.h"
#include "StringCipher.h"

#include <cstring>

bool EncryptText(const QByteArray &text, QByteArray &out, int keyChoice)
{
    return StringCipher::encipher(CipherKeys::devicePasswordKey(keyChoice), text, out);
}

bool DecryptText(const QByteArray &hex, QByteArray &out, int keyChoice)
{
    return StringCipher::decipher(CipherKeys::devicePasswordKey(keyChoice), hex, out);
}

bool EncryptString(const char *text, char *buffer, size_t size, int keyChoice)
{
    QByteArray hex;
    // A null text is enciphered as an empty one. The extra 1 is the NUL, so 16 hex digits need a
    // buffer of at least 17 bytes.
    if (!buffer || !EncryptText(QByteArray(text ? text : ""), hex, keyChoice) || size_t(hex.size()) + 1 > size)
        return false;
    std::memcpy(buffer, hex.constData(), size_t(hex.size()) + 1);
    return true;
}

bool DecryptString(const char *hex, char *buffer, size_t size, int keyChoice)
{
    QByteArray text;
    if (hex && buffer && size > 0 && DecryptText(QByteArray(hex), text, keyChoice))
        FixedText::write(buffer, size, text);
    return true;
}

QByteArray EncryptPair(const QByteArray &first, const QByteArray &second)
{
    QByteArray hex;
    // EncryptText appends to hex, so the order of these two calls fixes which half DecryptPair
    // finds first.
    EncryptText(first.left(15), hex, 1);
    EncryptText(second.left(15), hex, 0);
    return hex;
}

bool DecryptPair(const QByteArray &hex, QByteArray &first, QByteArray &second)
{
    if (hex.size() <= 16)
        return false;
    // 16 hex digits are 8 bytes, one Blowfish block. The result of either half is not passed on:
    // true only means that the text was longer than 16 digits.
    DecryptText(hex.left(16), first, 1);
    DecryptText(hex.mid(16, 16), second, 0);
    return true;
}

bool EncryptWithKeyA(const char *text, char *buffer, size_t size)
{
    return EncryptString(text, buffer, size, 1);
}

// Unlike DecryptString, this reports a failed decipher as false, with buffer left as it was.
bool DecryptWithKeyA(const char *hex, char *buffer, size_t size)
{
    QByteArray text;
    if (!hex || !buffer || size == 0 || !DecryptText(QByteArray(hex), text, 1))
        return false;
    FixedText::write(buffer, size, text);
    return true;
}

void HexEncode(const unsigned char *bytes, size_t count, QByteArray &out)
{
    StringCipher::appendHex(bytes, count, out);
}

bool HexDecode(const QByteArray &text, QByteArray &out)
{
    return StringCipher::fromHex(text, out);
}
