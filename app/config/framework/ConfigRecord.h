#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// A table inside a record: entry k starts at base + k * stride and there is
// room for `room` entries of `stride` bytes each.
struct ConfigTable
{
    size_t base = 0;
    size_t stride = 0;
    int room = 0;
};

// The one way a configuration page reaches its record: a view of the page's
// buffer and size, with named-offset reads and writes that never leave it
// (over the client's bounds-checked field routines), byte ranges, the entry
// of a per-channel or per-item table, and counts clamped to the room of the
// list they count. An access outside the view reads as 0 (or empty) and
// writes nothing. The view does not own the buffer.
class ConfigRecord
{
public:
    ConfigRecord() = default;
    ConfigRecord(char *data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    // False for the view of a refused entry (index outside its table's room)
    // or of no buffer at all.
    bool isValid() const { return m_data != nullptr; }
    char *data() const { return m_data; }
    size_t size() const { return m_size; }

    int32_t int32(size_t offset) const;
    uint16_t uint16(size_t offset) const;
    uint8_t uint8(size_t offset) const;
    QString text(size_t offset, size_t width) const;
    // false when the field does not lie inside the view (nothing written).
    bool setInt32(size_t offset, int32_t value);
    bool setUInt16(size_t offset, uint16_t value);
    bool setUInt8(size_t offset, uint8_t value);
    // Cut at a character boundary, NUL-terminated inside the field.
    bool setText(size_t offset, size_t width, const QString &text);

    // length bytes from offset; empty when the range leaves the view.
    QByteArray bytes(size_t offset, size_t length) const;
    bool setBytes(size_t offset, const QByteArray &bytes);
    bool fits(size_t offset, size_t width) const;

    // Entry k of the table, a view of stride bytes; an invalid view when k is
    // negative, not below the table's room, or the entry leaves this view.
    ConfigRecord entry(const ConfigTable &table, int k) const;
    // A count a device reported, limited to 0..room.
    static int clampCount(int count, int room);
    // The count stored at offset, limited to the room of the list it counts.
    int count(size_t offset, int room) const;

private:
    char *m_data = nullptr;
    size_t m_size = 0;
};
