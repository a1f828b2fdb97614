#include "MaintenanceContent.h"

#include "FixedText.h"
#include "Pardix.h"

namespace pardix {

namespace {

constexpr int MaintainRecord = PARDIX_CMD_MODULE_FIRST + 68, MaintainSize = 96;
constexpr int UpgradeRecord = PARDIX_CMD_MODULE_FIRST + 168, UpgradeSize = 2988;
constexpr int TransferRecord = PARDIX_CMD_MODULE_FIRST + 69, TransferSize = 65604;

// Rebooting every Monday at 03:00, keeping files for ever, automatic online
// upgrade offered and off.
QByteArray maintainRecord()
{
    QByteArray r(MaintainSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    p[0] = 1;
    RecordField::setInt32(p, MaintainSize, 4, 3);
    RecordField::setInt32(p, MaintainSize, 8, 3);
    p[16] = 1;
    return r;
}

// The board and firmware build date, and a newer version found online.
QByteArray upgradeRecord(const devsim::Device &d)
{
    QByteArray r(UpgradeSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    RecordField::setText(p, UpgradeSize, 0, 64, QStringLiteral("HI3536_%1CH").arg(d.channels()));
    RecordField::setInt32(p, UpgradeSize, 64, 2023);
    RecordField::setInt32(p, UpgradeSize, 68, 5);
    RecordField::setInt32(p, UpgradeSize, 72, 17);
    RecordField::setInt32(p, UpgradeSize, 96, 1);
    p[100] = 1;
    RecordField::setInt32(p, UpgradeSize, 104, 1);
    RecordField::setText(p, UpgradeSize, 108, 128, QStringLiteral("DVR_V4.10.R02"));
    RecordField::setText(p, UpgradeSize, 236, 16, QStringLiteral("2024-02-01"));
    return r;
}

// What the device exports: its own settings text under its name until an
// import gave it other data; an imported record (which carries no name) is
// exported under the device's name, any other record as it was written.
QByteArray exportRecord(const devsim::Device &d, const QByteArray *stored)
{
    if (stored && stored->size() == TransferSize) {
        QByteArray r = *stored;
        if (r.mid(4, 64) == QByteArray(64, '\0'))
            RecordField::setText(r.data(), TransferSize, 4, 64, d.name);
        return r;
    }
    QByteArray r(TransferSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const QByteArray data = QStringLiteral("[General]\nName=%1\nChannels=%2\nSerial=%3\n")
                                .arg(d.name)
                                .arg(d.channels())
                                .arg(d.serial)
                                .toUtf8();
    RecordField::setInt32(p, TransferSize, 0, int(data.size()));
    RecordField::setText(p, TransferSize, 4, 64, d.name);
    r.replace(68, int(data.size()), data);
    return r;
}

bool readMaintenance(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (command == TransferRecord && size >= TransferSize) {
        *record = exportRecord(d, stored);
        return true;
    }
    if (stored)
        return false;
    if (command == MaintainRecord && size >= MaintainSize) {
        *record = maintainRecord();
        return true;
    }
    if (command == UpgradeRecord && size >= UpgradeSize) {
        *record = upgradeRecord(d);
        return true;
    }
    return false;
}

} // namespace

const ContentFamily kMaintenanceContent = {readMaintenance, nullptr};

} // namespace pardix
