#include "AlarmContent.h"

#include "AnalysisContent.h"
#include "FixedText.h"
#include "HumanoidContent.h"

namespace pardix {

namespace {

constexpr int RecordBase = 2000; // the configuration module's record commands
constexpr int PeriodSize = 1176;
// A write of these records answers this maker code after keeping the record
// when the fleet asks for it: "saved, the device must restart".
const char *const RestartKnob = "setconfig-restart";

struct Layout
{
    int type;
    int size;
    int block;     // linkage block
    int enable;    // enable byte
    int channelsA; // analog channels
    int channelsB; // digital channels
    int alarmOuts; // alarm-output count
    int offers[6]; // phone report, record, snapshot, FTP, PTZ, write log
};

constexpr Layout Layouts[] = {
    {47, 88220, 168, 32, 12, 16, 20, {0, 1, 2, 3, 4, 5}},  {48, 2584, 28, 20, 8, 12, 16, {0, 1, 2, 3, 4, 5}},
    {49, 2580, 24, 20, 8, 12, 16, {0, 1, 2, 3, 4, 5}},     {73, 2588, 32, 20, 8, 12, 16, {0, 1, 2, 3, 4, 5}},
    {344, 2596, 40, 20, 8, 12, -1, {0, -1, -1, -1, 4, 5}}, {76, 14176, 704, 696, 8, 12, 16, {0, 1, 2, 3, 4, -1}},
};

const Layout *layoutOf(int command)
{
    for (const Layout &l : Layouts)
        if (command == RecordBase + l.type)
            return &l;
    return nullptr;
}

bool isAlarmIn(int command)
{
    return (command & 0xFFFF) == RecordBase + 50;
}

bool isException(int command)
{
    return command == RecordBase + 46;
}

// A linkage block as a device leaves the factory: the delays at their
// lowest, armed all day every day (first section 00:00 to 24:00).
void factoryBlock(uint8_t *p, size_t size, size_t block)
{
    RecordField::setInt32(p, size, block + 128, 10);
    RecordField::setInt32(p, size, block + 648, 10);
    for (int day = 0; day < 7; ++day) {
        const size_t s = block + 1164 + size_t(day) * 168;
        RecordField::setInt32(p, size, s, 1);
        RecordField::setInt32(p, size, s + 16, 24);
    }
}

void offers(uint8_t *p, size_t size, const int (&at)[6])
{
    for (int k : at)
        if (k >= 0)
            RecordField::setUInt8(p, size, size_t(k), 1);
}

QByteArray eventRecord(const devsim::Device &d, const Layout &l, int size, int channel)
{
    QByteArray b(qMax(size, l.size), '\0');
    auto *p = reinterpret_cast<uint8_t *>(b.data());
    const size_t n = size_t(b.size());
    offers(p, n, l.offers);
    RecordField::setInt32(p, n, size_t(l.channelsA), d.analog);
    RecordField::setInt32(p, n, size_t(l.channelsB), d.digital);
    if (l.alarmOuts >= 0)
        RecordField::setInt32(p, n, size_t(l.alarmOuts), d.alarmOut);
    RecordField::setUInt8(p, n, size_t(l.enable), 1);
    factoryBlock(p, n, size_t(l.block));
    if (l.type == 47) {
        RecordField::setInt32(p, n, 36, 3);   // sensitivity "Middle"
        RecordField::setInt32(p, n, 24, 18);  // a grid of 18 rows
        RecordField::setInt32(p, n, 28, 22);  // of 22 cells
        RecordField::setUInt8(p, n, 2724, 1); // the region grid is valid
        humanoidFactoryRecord(d, channel, p, n);
    } else if (l.type == 48 || l.type == 73) {
        RecordField::setInt32(p, n, 24, 3);
    } else if (l.type == 76) {
        analysisFactoryRecord(d, p, n);
    }
    b.resize(size);
    return b;
}

QByteArray alarmInRecord(const devsim::Device &d, int size)
{
    constexpr int Size = 166692, Entry = 2564;
    QByteArray b(qMax(size, Size), '\0');
    auto *p = reinterpret_cast<uint8_t *>(b.data());
    const size_t n = size_t(b.size());
    offers(p, n, {0, 9, 10, 4, 8, 5});
    RecordField::setUInt8(p, n, 2, 1); // the alarm type row
    RecordField::setUInt8(p, n, 11, 1);
    RecordField::setInt32(p, n, 12, d.alarmIn);
    RecordField::setInt32(p, n, 16, d.digital);
    RecordField::setInt32(p, n, 20, d.analog);
    RecordField::setInt32(p, n, 24, d.alarmOut);
    for (int e = 0; e <= 64; ++e)
        factoryBlock(p, n, 28 + size_t(e) * Entry + 8);
    b.resize(size);
    return b;
}

// The device's exception events: a recorder with storage offers all five
// kinds and the phone, e-mail and buzzer reactions, with the low-space limit
// at 10 percent; every kind is off until the user sets it.
QByteArray exceptionRecord(int size)
{
    constexpr int Size = 12848;
    QByteArray b(qMax(size, Size), '\0');
    auto *p = reinterpret_cast<uint8_t *>(b.data());
    const size_t n = size_t(b.size());
    for (size_t k : {0, 1, 2, 3, 5, 6, 7, 8, 9})
        RecordField::setUInt8(p, n, k, 1);
    RecordField::setInt32(p, n, 5152, 10);
    for (size_t block : {20, 2580, 5156, 7732, 10292})
        factoryBlock(p, n, block);
    b.resize(size);
    return b;
}

bool readAlarm(const devsim::Device &d, int command, int channel, int size, const QByteArray *stored,
               QByteArray *record)
{
    if (stored)
        return false; // what was written is kept as it came
    if (const Layout *l = layoutOf(command)) {
        *record = eventRecord(d, *l, size, channel);
        return true;
    }
    if (isAlarmIn(command)) {
        *record = alarmInRecord(d, size);
        return true;
    }
    if (isException(command)) {
        *record = exceptionRecord(size);
        return true;
    }
    return false;
}

int writeAlarm(devsim::Device &d, int command, int channel, const QByteArray &record)
{
    if (!layoutOf(command) && !isAlarmIn(command) && !isException(command))
        return 0;
    const int restart = d.faults.forcedErrors.value(QString::fromLatin1(RestartKnob), 0);
    if (restart >= 0)
        return 0;
    d.configs.insert({command, channel}, record);
    return restart;
}

} // namespace

const ContentFamily kAlarmContent = {&readAlarm, &writeAlarm};

QByteArray detectionFactoryRecord(const devsim::Device &d, int recordSize, int size, int block)
{
    const Layout l{0, recordSize, block, 20, 8, 12, 16, {0, 1, 2, 3, 4, 5}};
    return eventRecord(d, l, size, -1);
}

} // namespace pardix
