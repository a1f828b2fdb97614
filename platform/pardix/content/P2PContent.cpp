#include "P2PContent.h"

#include "Pardix.h"

#include <cstring>

namespace pardix {

namespace {

// The peer-to-peer service is network service 35.
constexpr int P2PRecord = 6000 + 35;
constexpr int P2PSize = 392;
constexpr int UidOffset = 72;
constexpr int UidSize = 320;

// Until something is written the service is on and the UID is the device's
// cloud serial (its serial where it has none).
bool readP2P(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (command != P2PRecord || stored || size < P2PSize)
        return false;
    QByteArray r(P2PSize, '\0');
    r[0] = 1;
    const QByteArray uid = (d.cloudSerial.isEmpty() ? d.serial : d.cloudSerial).toLatin1().left(UidSize - 1);
    std::memcpy(r.data() + UidOffset, uid.constData(), size_t(uid.size()));
    *record = r;
    return true;
}

} // namespace

const ContentFamily kP2PContent = {readP2P, nullptr};

} // namespace pardix
