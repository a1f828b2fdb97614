/*
 * Builds a device's version record afresh on each read, from the device's own fields, its log and
 * fixed values. readVersion fills a zeroed buffer at fixed offsets, with runSeconds and model
 * supplying the two derived values, and nothing can be written through this family.
 */
#include "VersionContent.h"

#include "FixedText.h"
#include "Pardix.h"

#include <QDateTime>

namespace pardix {

namespace {

constexpr int VersionRecord = PARDIX_CMD_MODULE_FIRST + 1;
constexpr int VersionSize = 1076;

// Seconds since the device's last start in its log (0 when it has none).
int runSeconds(const devsim::Device &d)
{
    // The search runs from the end of the log, so the last Reboot entry counts. A start time in
    // the future gives 0, and a very long run stops at INT32_MAX.
    for (auto it = d.log.crbegin(); it != d.log.crend(); ++it)
        if (it->type == QLatin1String("Reboot"))
            return int(qBound(qint64(0), QDateTime::currentSecsSinceEpoch() - it->time, qint64(INT32_MAX)));
    return 0;
}

QString model(const devsim::Device &d)
{
    // A camera and any kind not named here share the default.
    switch (d.kind) {
    case devsim::KindDvr:
        return QStringLiteral("HDVR");
    case devsim::KindNvr:
        return QStringLiteral("HNVR");
    case devsim::KindDecoder:
        return QStringLiteral("HDEC");
    default:
        return QStringLiteral("HIPC");
    }
}

bool readVersion(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    // Declines when a stored record is passed in, or when the caller's room is below the full 1076
    // bytes.
    if (command != VersionRecord || stored || size < VersionSize)
        return false;
    QByteArray r(VersionSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const auto put = [p](size_t offset, int v) { RecordField::setInt32(p, VersionSize, offset, v); };
    RecordField::setText(p, VersionSize, 0, 64, d.firmware);
    put(64, d.analog);
    put(68, d.digital);
    put(72, 0);
    put(76, d.alarmIn);
    put(80, d.alarmOut);
    put(84, runSeconds(d));
    p[88] = 1;
    const int build[] = {2023, 5, 17, 0, 14, 32, 8};
    // Seven 4-byte values fill offsets 92 to 119.
    for (int i = 0; i < 7; ++i)
        put(92 + size_t(i) * 4, build[i]);
    put(124, 3);
    RecordField::setText(p, VersionSize, 128, 256, QStringLiteral("2:relay"));
    RecordField::setText(p, VersionSize, 384, 128, d.cloudSerial);
    RecordField::setText(p, VersionSize, 512, 128, QStringLiteral("online"));
    put(640, 1);
    RecordField::setText(p, VersionSize, 644, 32, model(d));
    put(676, 0x04010203); // V4.1.2.3
    put(680, d.uuid.isEmpty() ? 0 : 1);
    RecordField::setText(p, VersionSize, 756, 320, d.uuid);
    *record = r;
    return true;
}

} // namespace

const ContentFamily kVersionContent = {readVersion, nullptr};

} // namespace pardix
