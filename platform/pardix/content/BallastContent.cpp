#include "BallastContent.h"

#include "FixedText.h"
#include "Pardix.h"

#include <QDateTime>

#include <cmath>

namespace pardix {

namespace {

constexpr int ChannelsCommand = PARDIX_CMD_MODULE_FIRST + 308;
constexpr int SensorsCommand = PARDIX_CMD_MODULE_FIRST + 309;
constexpr int ChannelsSize = 516;
constexpr int SensorsSize = 168;
constexpr int ChannelCount = 4;
constexpr size_t ChannelSize = 96;
constexpr size_t ChannelBase = 104;
constexpr size_t ChannelIndexAt = 96;
constexpr size_t PowerCmdAt = 100;
constexpr int Missing = -1000;

// Offsets inside one channel record.
enum : size_t
{
    Name = 0,
    BootHour = 32,
    BootMinute = 33,
    ShutdownHour = 36,
    ShutdownMinute = 37,
    AlarmState = 40,
    ControlMode = 44,
    ProtectTemperature = 48,
    IllSet = 52,
    GearA = 56,
    PowerValue = 72,
    TempModel = 76,
    IllModel = 80,
};

size_t channelAt(int k)
{
    return ChannelBase + ChannelSize * size_t(k);
}

int get(const QByteArray &r, size_t offset)
{
    return RecordField::getInt32(r.constData(), size_t(r.size()), offset);
}

void set(QByteArray &r, size_t offset, int value)
{
    RecordField::setInt32(r.data(), size_t(r.size()), offset, value);
}

// Five header ints: year - 2000, month, day, hour, minute.
void setClock(QByteArray &r, size_t at, const devsim::Device &d)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + d.clockOffset);
    const int values[5] = {now.date().year() - 2000, now.date().month(), now.date().day(), now.time().hour(),
                           now.time().minute()};
    for (int i = 0; i < 5; ++i)
        set(r, at + 4 * size_t(i), values[i]);
}

// What the controller holds when it leaves the factory: a remote-controlled
// channel at full power, a time and temperature controlled one at half, a
// time and illumination controlled one, and a fourth bus line without a
// ballast (mode 0).
QByteArray factoryChannels()
{
    QByteArray r(ChannelsSize, '\0');
    r[64] = '1';
    r[65] = '0';
    r[66] = '2';
    set(r, ChannelIndexAt, -1);
    struct Channel
    {
        const char *name;
        int mode, power, boot, shutdown, protect, ill;
    } channels[ChannelCount] = {
        {"", 1, 10000, 1800, 600, 55, 1000},
        {"Yard", 6, 5000, 1800, 630, 60, 1000},
        {"", 10, 8000, 1900, 500, 55, 800},
        {"", 0, 0, 0, 0, 0, 0},
    };
    for (int k = 0; k < ChannelCount; ++k) {
        const Channel &c = channels[k];
        const size_t at = channelAt(k);
        RecordField::setText(r.data(), size_t(r.size()), at + Name, 32, QString::fromLatin1(c.name));
        r[int(at + BootHour)] = char(c.boot / 100);
        r[int(at + BootMinute)] = char(c.boot % 100);
        r[int(at + ShutdownHour)] = char(c.shutdown / 100);
        r[int(at + ShutdownMinute)] = char(c.shutdown % 100);
        set(r, at + ControlMode, c.mode);
        set(r, at + ProtectTemperature, c.protect);
        set(r, at + IllSet, c.ill);
        const int gears[4] = {100, 80, 50, 20};
        for (int g = 0; g < 4; ++g)
            set(r, at + GearA + 4 * size_t(g), c.mode ? gears[g] : 0);
        set(r, at + PowerValue, c.power);
    }
    return r;
}

QByteArray channelsOf(const devsim::Device &d)
{
    const QByteArray kept = d.configs.value({ChannelsCommand, -1});
    return kept.size() == ChannelsSize ? kept : factoryChannels();
}

// Sensor readings that drift with the wall clock, so a poll every two
// seconds sees them change: illumination on a one-minute cycle, the
// temperatures and humidity on slower ones.
QByteArray sensors(const devsim::Device &d)
{
    QByteArray r(SensorsSize, '\0');
    const QByteArray channels = channelsOf(d);
    const qint64 t = QDateTime::currentSecsSinceEpoch();
    const int ill1 = 600 + int(t % 60) * 10;
    const int ill2 = 400 + int((t / 2) % 60) * 5;
    const int temp1 = 20 + int((t / 4) % 15);
    const int temp2 = 18 + int((t / 6) % 12);
    set(r, 0, ill1);
    set(r, 4, ill2);
    set(r, 8, temp1);
    set(r, 12, temp2);
    set(r, 16, 40 + int((t / 3) % 30));
    r[20] = 1; // the bus answers
    for (int k = 0; k < ChannelCount; ++k) {
        const size_t at = channelAt(k);
        const int mode = get(channels, at + ControlMode);
        set(r, 24 + 4 * size_t(k), mode);
        set(r, 40 + 4 * size_t(k), get(channels, at + PowerValue));
        set(r, 56 + 4 * size_t(k), get(channels, at + AlarmState));
        set(r, 72 + 4 * size_t(k), channels[int(at + BootHour)] * 100 + channels[int(at + BootMinute)]);
        set(r, 88 + 4 * size_t(k), channels[int(at + ShutdownHour)] * 100 + channels[int(at + ShutdownMinute)]);
        set(r, 104 + 4 * size_t(k), k % 2 ? temp2 : temp1);
        set(r, 120 + 4 * size_t(k), k % 2 ? ill2 : ill1);
    }
    setClock(r, 136, d);
    return r;
}

// A device without a controller reads as a bus without ballasts: every
// channel mode 0, the sensors missing and the bus abnormal.
QByteArray absent(int command)
{
    QByteArray r(command == ChannelsCommand ? ChannelsSize : SensorsSize, '\0');
    if (command == SensorsCommand)
        for (size_t at = 0; at < 20; at += 4)
            set(r, at, Missing);
    return r;
}

bool readBallast(const devsim::Device &d, int command, int, int size, const QByteArray *, QByteArray *record)
{
    if (command != ChannelsCommand && command != SensorsCommand)
        return false;
    if (size < (command == ChannelsCommand ? ChannelsSize : SensorsSize))
        return false;
    if (!d.ballast) {
        *record = absent(command);
        return true;
    }
    if (command == SensorsCommand) {
        *record = sensors(d);
        return true;
    }
    QByteArray r = channelsOf(d);
    setClock(r, 0, d);
    *record = r;
    return true;
}

// A write takes the channel the request names (all four for -1): a power
// command only its output, a parameter write its settings; the alarm state
// stays the controller's own. The header's clock sets the controller clock.
int writeBallast(devsim::Device &d, int command, int, const QByteArray &record)
{
    if (command == SensorsCommand)
        return PARDIX_E_SDK_NOTSUPPORT;
    if (command != ChannelsCommand)
        return 0;
    if (!d.ballast)
        return PARDIX_E_SDK_NOTSUPPORT;
    if (record.size() < ChannelsSize)
        return PARDIX_E_ILLEGAL_PARAM;
    const int index = get(record, ChannelIndexAt);
    if (index < -1 || index >= ChannelCount)
        return PARDIX_E_ILLEGAL_PARAM;
    const bool power = record[int(PowerCmdAt)] != 0;
    QByteArray kept = channelsOf(d);
    for (int k = 0; k < ChannelCount; ++k) {
        if (index != -1 && k != index)
            continue;
        const size_t at = channelAt(k);
        if (power) {
            set(kept, at + PowerValue, get(record, at + PowerValue));
            continue;
        }
        const int alarm = get(kept, at + AlarmState);
        const int output = get(kept, at + PowerValue);
        kept.replace(int(at), int(ChannelSize), record.mid(int(at), int(ChannelSize)));
        set(kept, at + AlarmState, alarm);
        set(kept, at + PowerValue, output);
    }
    const QDate date(2000 + get(record, 0) % 100, get(record, 4), get(record, 8));
    const QTime time(get(record, 12), get(record, 16));
    if (date.isValid() && time.isValid()) {
        const qint64 secs = QDateTime(date, time).toSecsSinceEpoch();
        // Minutes only: the seconds of the controller clock stay as they were.
        const qint64 now = QDateTime::currentSecsSinceEpoch() + d.clockOffset;
        if (std::llabs(secs - (now - now % 60)) >= 60)
            d.clockOffset = secs - QDateTime::currentSecsSinceEpoch();
    }
    d.configs.insert({ChannelsCommand, -1}, kept);
    return 1;
}

} // namespace

const ContentFamily kBallastContent = {readBallast, writeBallast};

} // namespace pardix
