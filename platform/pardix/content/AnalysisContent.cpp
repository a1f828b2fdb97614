#include "AnalysisContent.h"

#include "DomeContent.h"
#include "FixedText.h"

#include <algorithm>

namespace pardix {

void analysisFactoryRecord(const devsim::Device &d, uint8_t *p, size_t size)
{
    constexpr size_t PerimeterOffers = 20, ObjectOffers = 152, ObjectKinds = 280, DiagnosisOffers = 284;
    constexpr size_t Diagnosis = 5772;
    // Every channel watches its perimeter and diagnoses its picture; object
    // watch needs a camera of the device's own.
    const int channels = std::min(d.analog + d.digital, 128);
    for (int c = 0; c < channels; ++c) {
        RecordField::setUInt8(p, size, PerimeterOffers + size_t(c), 1);
        RecordField::setUInt8(p, size, DiagnosisOffers + size_t(c), 1);
        RecordField::setUInt8(p, size, ObjectOffers + size_t(c), c < d.analog ? 1 : 0);
    }
    RecordField::setInt32(p, size, ObjectKinds, 4);
    // PTZ linkage is always switched on; the channels' entries say "None".
    RecordField::setUInt8(p, size, 704 + 2344, 1);
    // Middle sensitivity; brightness, sharpness, noise, freeze, signal and
    // scene change checked.
    RecordField::setInt32(p, size, Diagnosis, 1);
    for (size_t k : {4, 8, 12, 20, 24, 28})
        RecordField::setInt32(p, size, Diagnosis + k, 1);
    domeFactoryRecord(d, p, size);
}

} // namespace pardix
