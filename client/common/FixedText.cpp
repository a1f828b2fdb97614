/*
 * Stores UTF-8 text in fixed-size char fields and reads it back. The write overloads all end in
 * the pointer form, which zero-fills the field and keeps at least one NUL at its end. The readers
 * go through length, which also accepts a field filled to its last byte without a NUL.
 */
#include "FixedText.h"

namespace FixedText {

size_t boundaryCut(const char *utf8, size_t len, size_t maxBytes)
{
    if (!utf8 || len <= maxBytes)
        return utf8 ? len : 0;
    // For the bytes 61 C3 A9 and a limit of 2, position 2 holds a continuation byte, so the cut
    // moves back to 1 and drops the whole two-byte character.
    size_t cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

size_t write(char *field, size_t size, const char *utf8, size_t len)
{
    if (!field || size == 0)
        return 0;
    std::memset(field, 0, size);
    if (!utf8)
        return 0;
    // A text handed in with an embedded NUL ends there.
    const void *nul = std::memchr(utf8, 0, len);
    if (nul)
        len = static_cast<size_t>(static_cast<const char *>(nul) - utf8);
    const size_t n = boundaryCut(utf8, len, size - 1);
    std::memcpy(field, utf8, n);
    return n;
}

size_t write(char *field, size_t size, const QByteArray &utf8)
{
    return write(field, size, utf8.constData(), static_cast<size_t>(utf8.size()));
}

size_t write(char *field, size_t size, const QString &text)
{
    return write(field, size, text.toUtf8());
}

size_t length(const char *field, size_t size)
{
    if (!field)
        return 0;
    const void *nul = std::memchr(field, 0, size);
    return nul ? static_cast<size_t>(static_cast<const char *>(nul) - field) : size;
}

QByteArray bytes(const char *field, size_t size)
{
    return QByteArray(field, static_cast<qsizetype>(length(field, size)));
}

QString read(const char *field, size_t size)
{
    return QString::fromUtf8(field, static_cast<qsizetype>(length(field, size)));
}

} // namespace FixedText
