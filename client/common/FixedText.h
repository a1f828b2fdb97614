#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Text fields of public records are NUL-terminated arrays in the local 8-bit
// code page (UTF-8 here). These are the only routines that write or read them.
namespace FixedText {

// Writes utf8 into field[0..size): cut at a character boundary so at most
// size-1 bytes are used, always NUL-terminated, rest of the field zeroed.
// Returns the number of text bytes written.
size_t write(char *field, size_t size, const char *utf8, size_t len);
size_t write(char *field, size_t size, const QByteArray &utf8);
size_t write(char *field, size_t size, const QString &text);

template <size_t N> size_t write(char (&field)[N], const QString &text) { return write(field, N, text); }
template <size_t N> size_t write(char (&field)[N], const QByteArray &utf8) { return write(field, N, utf8); }
template <size_t N> size_t write(char (&field)[N], const char *utf8)
{
    return write(field, N, utf8, utf8 ? std::strlen(utf8) : 0);
}

// Length of the text in a field, never reading past size.
size_t length(const char *field, size_t size);

QByteArray bytes(const char *field, size_t size);
QString read(const char *field, size_t size);
template <size_t N> QString read(const char (&field)[N]) { return read(field, N); }
template <size_t N> QByteArray bytes(const char (&field)[N]) { return bytes(field, N); }

// Largest prefix of utf8 that is at most maxBytes long and ends on a
// character boundary.
size_t boundaryCut(const char *utf8, size_t len, size_t maxBytes);

} // namespace FixedText

// Fields of binary records at named offsets: bounds-checked, little-endian.
// Out-of-range accesses read as 0 and write nothing.
namespace RecordField {

inline bool fits(size_t recordSize, size_t offset, size_t width)
{
    return offset <= recordSize && width <= recordSize - offset;
}

inline int32_t getInt32(const void *rec, size_t recordSize, size_t offset)
{
    if (!rec || !fits(recordSize, offset, 4))
        return 0;
    const auto *p = static_cast<const uint8_t *>(rec) + offset;
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

inline void setInt32(void *rec, size_t recordSize, size_t offset, int32_t value)
{
    if (!rec || !fits(recordSize, offset, 4))
        return;
    auto *p = static_cast<uint8_t *>(rec) + offset;
    const auto v = static_cast<uint32_t>(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline uint16_t getUInt16(const void *rec, size_t recordSize, size_t offset)
{
    if (!rec || !fits(recordSize, offset, 2))
        return 0;
    const auto *p = static_cast<const uint8_t *>(rec) + offset;
    return uint16_t(p[0] | p[1] << 8);
}

inline void setUInt16(void *rec, size_t recordSize, size_t offset, uint16_t value)
{
    if (!rec || !fits(recordSize, offset, 2))
        return;
    auto *p = static_cast<uint8_t *>(rec) + offset;
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

inline uint8_t getUInt8(const void *rec, size_t recordSize, size_t offset)
{
    if (!rec || !fits(recordSize, offset, 1))
        return 0;
    return static_cast<const uint8_t *>(rec)[offset];
}

inline void setUInt8(void *rec, size_t recordSize, size_t offset, uint8_t value)
{
    if (!rec || !fits(recordSize, offset, 1))
        return;
    static_cast<uint8_t *>(rec)[offset] = value;
}

inline QString getText(const void *rec, size_t recordSize, size_t offset, size_t width)
{
    if (!rec || !fits(recordSize, offset, width))
        return QString();
    return FixedText::read(static_cast<const char *>(rec) + offset, width);
}

inline void setText(void *rec, size_t recordSize, size_t offset, size_t width, const QString &text)
{
    if (!rec || !fits(recordSize, offset, width))
        return;
    FixedText::write(static_cast<char *>(rec) + offset, width, text);
}

} // namespace RecordField
