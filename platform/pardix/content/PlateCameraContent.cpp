#include "PlateCameraContent.h"

#include "FixedText.h"
#include "Pardix.h"
#include "PlateListFile.h"

namespace pardix {

namespace {

constexpr int First = PARDIX_CMD_PLATE_FUNCTION_FIRST;

// Factory state: the white list always works and the black list is closed,
// both matching exactly with one misread character allowed; the entry gate
// opens by itself, the exit gate does not; the camera watches an entry and
// its LED screen shows 100 free spaces on the first line every 5 seconds;
// both lists are empty.
QByteArray factoryRecord(int code, int size)
{
    QByteArray r(size, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const size_t n = size_t(size);
    switch (code) {
    case 5:
        RecordField::setUInt8(p, n, 0, 0);
        RecordField::setUInt8(p, n, 2, 1);
        RecordField::setUInt8(p, n, 3, 1);
        RecordField::setUInt8(p, n, 4, 1);
        RecordField::setUInt8(p, n, 5, 2);
        RecordField::setUInt8(p, n, 6, 1);
        RecordField::setUInt8(p, n, 7, 1);
        break;
    case 6:
        RecordField::setUInt8(p, n, 0, 1);
        break;
    case 8:
        RecordField::setUInt8(p, n, 1, 1);
        RecordField::setUInt8(p, n, 2, 5);
        RecordField::setInt32(p, n, 4, 100);
        break;
    case 10:
        RecordField::setText(p, n, 1, 24, QStringLiteral("LPR Camera"));
        break;
    default:
        break;
    }
    return r;
}

bool readFunctionRecord(const devsim::Device &d, int command, int, int size, const QByteArray *stored,
                        QByteArray *record)
{
    if (!d.plateCamera || stored || command < First || command > PARDIX_CMD_PLATE_FUNCTION_LAST)
        return false;
    *record = factoryRecord(command - First, size);
    return true;
}

// A list arrives whole, as a block of entries with their count; anything
// else is refused and the list kept as it was.
int writeList(devsim::Device &d, int command, int, const QByteArray &record)
{
    if (!d.plateCamera || (command != PARDIX_CMD_PLATE_LIST_FIRST && command != PARDIX_CMD_PLATE_LIST_FIRST + 1))
        return 0;
    const int count = RecordField::getInt32(record.constData(), size_t(record.size()), PlateListFile::BlockSize - 4);
    if (size_t(record.size()) != PlateListFile::BlockSize || count < 0 || count > PlateListFile::MaxEntries)
        return PARDIX_E_ILLEGAL_PARAM;
    return 0;
}

} // namespace

const ContentFamily kPlateCameraContent = {&readFunctionRecord, &writeList};

} // namespace pardix
