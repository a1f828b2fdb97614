#pragma once

#include "DevSimDevice.h"
#include "PardixContent.h"

#include <QByteArray>

namespace pardix {

// The alarm and detection records of a simulated device (exceptions, motion,
// camera masking, video loss, alarm inputs, blur, face motion).
extern const ContentFamily kAlarmContent;

// A detection record as it leaves the factory in the common layout: the six
// linkage offers at 0 to 5, the channel counts at 8 and 12, the alarm
// outputs at 16, the detector on at 20 and the linkage block at block (delays
// at their lowest, armed all day). size bytes of a record of recordSize.
QByteArray detectionFactoryRecord(const devsim::Device &d, int recordSize, int size, int block);

} // namespace pardix
