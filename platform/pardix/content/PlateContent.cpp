#include "PlateContent.h"

#include "AlarmContent.h"
#include "FixedText.h"

namespace pardix {

namespace {

constexpr int Command = 2000 + 72, Size = 2736, Block = 180, Plate = 24;

// Plates of 京A are read in the lower half of the picture (1/8192 units),
// between 100 and 160 pixels wide.
bool readPlate(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (stored || command != Command)
        return false;
    QByteArray b = detectionFactoryRecord(d, Size, qMax(size, Size), Block);
    auto *p = reinterpret_cast<uint8_t *>(b.data());
    const size_t n = size_t(b.size());
    RecordField::setInt32(p, n, Plate + 0, 0); // letter A
    RecordField::setInt32(p, n, Plate + 4, 0); // 京
    const int area[4] = {1024, 4096, 6144, 3072};
    for (int k = 0; k < 4; ++k)
        RecordField::setInt32(p, n, size_t(Plate + 32 + 4 * k), area[k]);
    RecordField::setInt32(p, n, Plate + 144, 160);
    RecordField::setInt32(p, n, Plate + 148, 100);
    // The linkage switch a page writes 1 on every save.
    RecordField::setUInt8(p, n, size_t(Block + 2344), 1);
    b.resize(size);
    *record = b;
    return true;
}

} // namespace

const ContentFamily kPlateContent = {&readPlate, nullptr};

} // namespace pardix
