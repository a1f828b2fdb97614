/*
 * Bounds-checked access to a raw record buffer. Reads hand the view's pointer and size to the
 * RecordField routines, while writes first ask fits, so that they can report a refusal to the
 * caller. entry narrows a view to one table row, after which offsets count from the start of that
 * row.
 */
#include "ConfigRecord.h"

#include "FixedText.h"

#include <algorithm>
#include <cstring>

// The null test comes first, so a default-constructed view refuses even a range of zero width.
bool ConfigRecord::fits(size_t offset, size_t width) const
{
    return m_data && RecordField::fits(m_size, offset, width);
}

int32_t ConfigRecord::int32(size_t offset) const
{
    return RecordField::getInt32(m_data, m_size, offset);
}

uint16_t ConfigRecord::uint16(size_t offset) const
{
    return RecordField::getUInt16(m_data, m_size, offset);
}

uint8_t ConfigRecord::uint8(size_t offset) const
{
    return RecordField::getUInt8(m_data, m_size, offset);
}

QString ConfigRecord::text(size_t offset, size_t width) const
{
    return RecordField::getText(m_data, m_size, offset, width);
}

bool ConfigRecord::setInt32(size_t offset, int32_t value)
{
    if (!fits(offset, 4))
        return false;
    RecordField::setInt32(m_data, m_size, offset, value);
    return true;
}

bool ConfigRecord::setUInt16(size_t offset, uint16_t value)
{
    if (!fits(offset, 2))
        return false;
    RecordField::setUInt16(m_data, m_size, offset, value);
    return true;
}

bool ConfigRecord::setUInt8(size_t offset, uint8_t value)
{
    if (!fits(offset, 1))
        return false;
    RecordField::setUInt8(m_data, m_size, offset, value);
    return true;
}

bool ConfigRecord::setText(size_t offset, size_t width, const QString &text)
{
    if (width == 0 || !fits(offset, width))
        return false;
    RecordField::setText(m_data, m_size, offset, width, text);
    return true;
}

// The result is a deep copy, so later writes to the record don't alter it.
QByteArray ConfigRecord::bytes(size_t offset, size_t length) const
{
    if (!fits(offset, length))
        return QByteArray();
    return QByteArray(m_data + offset, qsizetype(length));
}

bool ConfigRecord::setBytes(size_t offset, const QByteArray &bytes)
{
    const size_t length = size_t(bytes.size());
    if (!fits(offset, length))
        return false;
    // An empty array at an offset that fits copies nothing and still counts as success.
    if (length)
        std::memcpy(m_data + offset, bytes.constData(), length);
    return true;
}

// For base 0, stride 344 and room 5, k = 4 gives offset 1376 and needs 1720 bytes in this view.
// The result points into the same buffer, so writes through it change the parent record.
ConfigRecord ConfigRecord::entry(const ConfigTable &table, int k) const
{
    if (k < 0 || k >= table.room || table.stride == 0)
        return ConfigRecord();
    const size_t offset = table.base + size_t(k) * table.stride;
    if (!fits(offset, table.stride))
        return ConfigRecord();
    return ConfigRecord(m_data + offset, table.stride);
}

int ConfigRecord::clampCount(int count, int room)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With
    // room 8, a count of 12 becomes 8 and -3 becomes 0.
    return std::clamp(count, 0, std::max(room, 0));
}

int ConfigRecord::count(size_t offset, int room) const
{
    return clampCount(int32(offset), room);
}
