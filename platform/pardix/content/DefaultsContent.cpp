#include "DefaultsContent.h"

#include "Pardix.h"

namespace pardix {

namespace {

constexpr int DefaultsRecord = PARDIX_CMD_MODULE_FIRST + 40;
constexpr int DefaultsSize = 14;

// Bytes 0-2 say whether the device offers the common, camera-parameter and
// encode groups: every device offers its common settings, a device with
// cameras of its own their parameters, a device that encodes its encoding.
bool readDefaults(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (command != DefaultsRecord || stored || size < DefaultsSize)
        return false;
    QByteArray r(DefaultsSize, '\0');
    r[0] = 1;
    r[1] = char(d.kind == devsim::KindIpc || d.kind == devsim::KindDvr);
    r[2] = char(d.kind != devsim::KindDecoder);
    *record = r;
    return true;
}

} // namespace

const ContentFamily kDefaultsContent = {readDefaults, nullptr};

} // namespace pardix
