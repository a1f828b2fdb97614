#pragma once

// Little-endian 32-bit fields of a record held in a QByteArray, for the page
// tests' fixtures: the client's bounds-checked field routines, so a fixture
// offset past the record reads 0 and writes nothing.
#include "FixedText.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

inline int32_t get32(const QByteArray &r, size_t at)
{
    return RecordField::getInt32(r.constData(), size_t(r.size()), at);
}

inline void put32(QByteArray &r, size_t at, int32_t v)
{
    RecordField::setInt32(r.data(), size_t(r.size()), at, v);
}
