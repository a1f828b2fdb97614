/*
 * Looks up a simulated device's accounts and makes up its recordings on request. recordFiles
 * stores nothing: it derives each file from the channel, day and slot number, with kindOfSlot and
 * tagOf supplying the kind and its tag, so a slot has the same name and times in each query that
 * lists it.
 */
#include "DevSimDevice.h"

#include "AppPaths.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace devsim {

QList<User> Device::factoryUsers()
{
    return {{QStringLiteral("admin"), QString(), false, 0}, {QStringLiteral("tirbo"), QString(), false, 0}};
}

const User *Device::findUser(const QString &n) const
{
    for (const auto &u : users)
        if (u.name == n)
            return &u;
    return nullptr;
}

// The pointer goes into users and holds until that list changes. Looping over the non-const list
// detaches it, so edits through the pointer do not reach snapshots that shared its data.
User *Device::findUser(const QString &n)
{
    for (auto &u : users)
        if (u.name == n)
            return &u;
    return nullptr;
}

namespace {

// The three remainders never coincide, so the order of the tests does not matter. A day of 96
// quarter-hour slots gets 2 manual, 4 alarm, 8 motion and 82 regular files.
int kindOfSlot(int slot)
{
    if (slot % 48 == 20)
        return RecordManual;
    if (slot % 24 == 7)
        return RecordAlarm;
    if (slot % 12 == 3)
        return RecordMotion;
    return RecordRegular;
}

const char *tagOf(int kind)
{
    switch (kind) {
    case RecordAlarm:
        return "[A]";
    case RecordMotion:
        return "[M]";
    case RecordManual:
        return "[H]";
    default:
        return "[R]";
    }
}

} // namespace

QList<RecordFile> Device::recordFiles(int channel, qint64 from, qint64 to, int kindFilter) const
{
    QList<RecordFile> out;
    // A device without channels still answers for channel 0.
    if (channel < 0 || channel >= qMax(1, channels()) || recordDays <= 0 || to <= from)
        return out;
    const qint64 now = QDateTime::currentSecsSinceEpoch() + clockOffset;
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    const int slotSeconds = qBound(1, recordFileSeconds, 24 * 3600);
    // Rounds up to cover the whole day: 7000-second files give 13 slots, the last cut to 2400
    // seconds by the qMin below.
    const int slotsPerDay = (24 * 3600 + slotSeconds - 1) / slotSeconds;
    for (int d = recordDays - 1; d >= 0; --d) {
        const QDate day = today.addDays(-d);
        const qint64 midnight = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
        if (midnight >= to || midnight + 24 * 3600 <= from)
            continue;
        for (int slot = 0; slot < slotsPerDay; ++slot) {
            const qint64 b = midnight + qint64(slot) * slotSeconds;
            const qint64 e = qMin(b + slotSeconds, midnight + 24 * 3600);
            // A slot that has not ended by the device clock is not listed, and later ones cannot
            // have ended either.
            if (e > now)
                break;
            if (e <= from || b >= to)
                continue;
            const int kind = kindOfSlot(slot);
            if (kindFilter != 0 && kindFilter != kind)
                continue;
            RecordFile f;
            f.channel = channel;
            f.begin = b;
            f.end = e;
            f.kind = kind;
            f.sizeKB = int(e - b) * 128;
            const QDateTime lb = QDateTime::fromSecsSinceEpoch(b), le = QDateTime::fromSecsSinceEpoch(e);
            // The slot number is hexadecimal: on channel 0, slot 20 of a quarter-hour day gives
            // 001/05.00.00-05.15.00[H][@14][0].h264 after the date.
            f.name = QStringLiteral("/idea0/%1/%2/%3-%4%5[@%6][0].h264")
                         .arg(lb.toString(QStringLiteral("yyyy-MM-dd")))
                         .arg(channel + 1, 3, 10, QLatin1Char('0'))
                         .arg(lb.toString(QStringLiteral("HH.mm.ss")), le.toString(QStringLiteral("HH.mm.ss")),
                              QLatin1String(tagOf(kind)))
                         .arg(slot, 0, 16);
            out.append(f);
        }
    }
    return out;
}

QString clipPath(bool h265, int stream)
{
    return AppPaths::inAppDir(QStringLiteral("media/%1.%2")
                                  .arg(stream == 0 ? QStringLiteral("main") : QStringLiteral("sub"),
                                       h265 ? QStringLiteral("h265") : QStringLiteral("h264")));
}

QString audioPath()
{
    return AppPaths::inAppDir(QStringLiteral("media/audio.alaw"));
}

} // namespace devsim
