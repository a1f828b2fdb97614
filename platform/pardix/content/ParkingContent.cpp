#include "ParkingContent.h"

#include "FixedText.h"

#include <algorithm>

namespace pardix {

namespace {

// The parking record is the device's command of its own, one record of 64
// channel entries for the whole device.
constexpr int Command = 328;
constexpr int Size = 9216, Entry = 144;

QByteArray parkingRecord(const devsim::Device &d, int size)
{
    QByteArray b(std::max(size, Size), '\0');
    auto *p = reinterpret_cast<uint8_t *>(b.data());
    const size_t n = size_t(b.size());
    for (int c = 0; c < std::min(d.analog, 64); ++c) {
        const size_t e = size_t(c) * Entry;
        RecordField::setInt32(p, n, e + 8, 1);     // province: the capital
        RecordField::setInt32(p, n, e + 128, 220); // largest plate
        RecordField::setInt32(p, n, e + 132, 80);  // smallest plate
        RecordField::setInt32(p, n, e + 136, 2);   // spaces in use
        const int areas[2][4] = {{512, 2048, 2048, 4096}, {3072, 2048, 2048, 4096}};
        for (int a = 0; a < 2; ++a)
            for (int k = 0; k < 4; ++k)
                RecordField::setInt32(p, n, e + 16 + size_t(a) * 16 + size_t(k) * 4, areas[a][k]);
    }
    b.resize(size);
    return b;
}

} // namespace

const ContentFamily kParkingContent = {
    [](const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record) {
        if (command != Command || stored)
            return false;
        *record = parkingRecord(d, size);
        return true;
    },
    nullptr,
};

} // namespace pardix
