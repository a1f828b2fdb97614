#include "SystemContent.h"

#include "FixedText.h"
#include "Pardix.h"
#include "PardixState.h"

#include <QDateTime>
#include <QTimeZone>

namespace pardix {

namespace {

constexpr int SystemRecord = PARDIX_CMD_MODULE_FIRST + 39;
constexpr int SystemSize = 8812;
constexpr size_t ClockOffset = 8620; // year, month, day, weekday, hour, minute, second

// The device's clock runs on from whatever it was last set to.
void putClock(const devsim::Device &d, uint8_t *p)
{
    int32_t t[8];
    toDateTime8(QDateTime::currentSecsSinceEpoch() + d.clockOffset, t, true);
    for (int i = 0; i < 7; ++i)
        RecordField::setInt32(p, SystemSize, ClockOffset + size_t(i) * 4, t[i]);
}

// Out of the factory: the time zone shown (UTC+01:00), English of the
// languages below, the first video standard, overwriting when the disk is
// full, ten minutes to standby, no daylight saving (its points on the last
// Sundays of March and October).
QByteArray factoryRecord(const devsim::Device &d)
{
    QByteArray r(SystemSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    p[0] = 1;
    RecordField::setInt32(p, SystemSize, 220, -60);
    const QStringList languages =
        d.kind == devsim::KindIpc
            ? QStringList{QStringLiteral("English"), QStringLiteral("SimpChinese"), QStringLiteral("Russian")}
            : QStringList{QStringLiteral("English"),  QStringLiteral("SimpChinese"), QStringLiteral("TradChinese"),
                          QStringLiteral("Russian"),  QStringLiteral("French"),      QStringLiteral("German"),
                          QStringLiteral("Portugal"), QStringLiteral("Spanish")};
    RecordField::setInt32(p, SystemSize, 228, int(languages.size()));
    for (int j = 0; j < languages.size(); ++j)
        RecordField::setText(p, SystemSize, 232 + size_t(j) * 64, 64, languages[j]);
    RecordField::setInt32(p, SystemSize, 8424, 2);
    RecordField::setText(p, SystemSize, 8428, 64, QStringLiteral("PAL"));
    RecordField::setText(p, SystemSize, 8492, 64, QStringLiteral("NTSC"));
    RecordField::setInt32(p, SystemSize, 8656, 1);
    RecordField::setInt32(p, SystemSize, 8732, 10);
    const int year = QDate::currentDate().year();
    const int32_t start[] = {year, 3, 5, 0, 2, 0};
    const int32_t end[] = {year, 10, 5, 0, 3, 0};
    for (int i = 0; i < 6; ++i) {
        RecordField::setInt32(p, SystemSize, 8764 + size_t(i) * 4, start[i]);
        RecordField::setInt32(p, SystemSize, 8788 + size_t(i) * 4, end[i]);
    }
    return r;
}

bool hasClock(const QByteArray &r)
{
    const auto *p = reinterpret_cast<const uint8_t *>(r.constData());
    const auto at = [p](size_t offset) { return RecordField::getInt32(p, SystemSize, offset); };
    return QDate(at(8620), at(8624), at(8628)).isValid() && QTime(at(8636), at(8640), at(8644)).isValid();
}

// A record written with a date and time reads with the clock running on
// from it; one whose clock fields hold no date is kept as it was written.
bool readSystem(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (command != SystemRecord || size < SystemSize)
        return false;
    const bool kept = stored && stored->size() == SystemSize;
    QByteArray r = kept ? *stored : factoryRecord(d);
    if (!kept || hasClock(r))
        putClock(d, reinterpret_cast<uint8_t *>(r.data()));
    *record = r;
    return true;
}

// A written date and time sets the clock; the record itself is kept as sent.
int writeSystem(devsim::Device &d, int command, int, const QByteArray &record)
{
    if (command != SystemRecord || record.size() < SystemSize)
        return 0;
    const auto *p = reinterpret_cast<const uint8_t *>(record.constData());
    const auto at = [p](size_t offset) { return RecordField::getInt32(p, SystemSize, offset); };
    const QDate date(at(8620), at(8624), at(8628));
    const QTime time(at(8636), at(8640), at(8644));
    if (date.isValid() && time.isValid())
        d.clockOffset = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch();
    return 0;
}

} // namespace

const ContentFamily kSystemContent = {readSystem, writeSystem};

} // namespace pardix
