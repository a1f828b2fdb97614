#include "FaceContent.h"

#include "AlarmContent.h"
#include "FixedText.h"

namespace pardix {

namespace {

constexpr int Command = 2000 + 74, Size = 2596, Block = 40, Area = 24;

// Faces are looked for in the middle quarter of the picture (1/8192 units).
bool readFace(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (stored || command != Command)
        return false;
    QByteArray b = detectionFactoryRecord(d, Size, qMax(size, Size), Block);
    auto *p = reinterpret_cast<uint8_t *>(b.data());
    const size_t n = size_t(b.size());
    const int area[4] = {2048, 2048, 4096, 4096};
    for (int k = 0; k < 4; ++k)
        RecordField::setInt32(p, n, size_t(Area + 4 * k), area[k]);
    // The linkage switch a page writes 1 on every save.
    RecordField::setUInt8(p, n, size_t(Block + 2344), 1);
    b.resize(size);
    *record = b;
    return true;
}

} // namespace

const ContentFamily kFaceContent = {&readFace, nullptr};

} // namespace pardix
