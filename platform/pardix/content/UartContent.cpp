#include "UartContent.h"

#include "FixedText.h"
#include "Pardix.h"

namespace pardix {

namespace {

constexpr int UartRecord = PARDIX_CMD_MODULE_FIRST + 67;
constexpr int UartSize = 3308;

// A camera's port drives a PTZ head or passes data through; a recorder's can
// also take a GPS receiver or serve as a general port. The line starts at
// 9600 bit/s, 8 data bits, 1 stop bit, no parity.
bool readUart(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (command != UartRecord || stored || size < UartSize)
        return false;
    const QStringList names =
        d.kind == devsim::KindIpc
            ? QStringList{QStringLiteral("None"), QStringLiteral("PTZ"), QStringLiteral("Transparent")}
            : QStringList{QStringLiteral("None"), QStringLiteral("GPS"), QStringLiteral("General"),
                          QStringLiteral("Transparent")};
    QByteArray r(UartSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    RecordField::setText(p, UartSize, 0, 32, names.value(1));
    RecordField::setInt32(p, UartSize, 36, 8);
    RecordField::setInt32(p, UartSize, 40, 1);
    RecordField::setInt32(p, UartSize, 44, 0);
    RecordField::setInt32(p, UartSize, 48, 9600);
    RecordField::setInt32(p, UartSize, 104, int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        RecordField::setText(p, UartSize, 108 + size_t(i) * 32, 32, names[i]);
    *record = r;
    return true;
}

} // namespace

const ContentFamily kUartContent = {readUart, nullptr};

} // namespace pardix
