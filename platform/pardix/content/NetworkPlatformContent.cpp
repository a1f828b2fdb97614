/*
 * Supplies factory values for seven registration records until something has been written to them.
 * The exported family points to readPlatform, which picks the record by command, fills a zeroed
 * buffer through the two field setters and hands back at most the requested number of bytes. It
 * returns false, leaving the output untouched, when a stored record exists or the command is not
 * one of the seven. The write slot is null, so this family adds no handling of its own to writes.
 */
#include "NetworkPlatformContent.h"

#include "FixedText.h"

#include <algorithm>
#include <iterator>

namespace pardix {

namespace {

constexpr int Service = 6000; // + network service number
constexpr int Arsp = Service + 8;
constexpr int Das = Service + 22;
constexpr int LocalSdk = Service + 23;
constexpr int GodEye = Service + 24;
constexpr int Cloud = Service + 25;
constexpr int Spvmn = Service + 28;
constexpr int DomainServer = Service + 32;

void setInt(QByteArray &r, size_t offset, int32_t value)
{
    RecordField::setInt32(r.data(), size_t(r.size()), offset, value);
}

void setText(QByteArray &r, size_t offset, size_t width, const QString &text)
{
    RecordField::setText(r.data(), size_t(r.size()), offset, width, text);
}

// Five server entries of 344 bytes: the device knows two kinds of server and
// marks the unused entries "None"; the first one registers with a server on
// the local machine.
QByteArray arsp()
{
    QByteArray r(1720, '\0');
    const char *kinds[] = {"NanRui", "None", "Korvel", "None", "Pardix"};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const size_t e = 344 * i;
        // The name field fills e + 1 to e + 67 and ends right before the number at e + 68, so it
        // cannot be widened.
        setText(r, e + 1, 67, QString::fromLatin1(kinds[i]));
        setInt(r, e + 68, 30);
        setInt(r, e + 204, 7000 + int(i));
    }
    // Offsets 0, 136 and 208 all lie inside the first 344 bytes, so these values touch entry 0
    // alone.
    r[0] = 1;
    setText(r, 136, 64, QStringLiteral("127.0.0.1"));
    setText(r, 208, 64, QStringLiteral("arsp"));
    return r;
}

// One identifier per video channel and per alarm input, numbered after the
// device's own.
QByteArray spvmn(const devsim::Device &d)
{
    QByteArray r(9064, '\0');
    // The remainder keeps the number within seven digits and zeros pad it, which makes 20
    // characters: id 42 gives 34020000001320000042.
    const QString device = QStringLiteral("3402000000132%1").arg(d.id % 10000000, 7, 10, QLatin1Char('0'));
    setText(r, 1, 64, QStringLiteral("127.0.0.1"));
    RecordField::setUInt16(r.data(), size_t(r.size()), 66, 5060);
    RecordField::setUInt16(r.data(), size_t(r.size()), 68, 5060);
    setText(r, 134, 64, QStringLiteral("sip.local"));
    setText(r, 198, 64, device);
    setInt(r, 328, 60);
    setInt(r, 332, 3600);
    // The cap of 64 keeps the tables apart: identifiers run from 336 to 336 + 64 * 64 = 4432,
    // where the numbers per channel begin, and those end at 4688, where the alarm identifiers
    // begin.
    const int channels = std::min(d.analog + d.digital, 64);
    for (int i = 0; i < channels; ++i) {
        setText(r, 336 + 64 * size_t(i), 64, QStringLiteral("34020000001310%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        setInt(r, 4432 + 4 * size_t(i), 1);
    }
    const int alarms = std::min(d.alarmIn, 64);
    for (int i = 0; i < alarms; ++i) {
        setText(r, 4688 + 64 * size_t(i), 64, QStringLiteral("34020000001340%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        setInt(r, 8784 + 4 * size_t(i), 2);
    }
    return r;
}

bool readPlatform(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (stored)
        return false;
    QByteArray r;
    switch (command) {
    case Arsp:
        r = arsp();
        break;
    case Das:
        r = QByteArray(264, '\0');
        setInt(r, 68, 7100);
        break;
    case LocalSdk:
        r = QByteArray(144, '\0');
        setText(r, 8, 32, QStringLiteral("SDK"));
        setInt(r, 140, 9000);
        break;
    case GodEye:
        r = QByteArray(140, '\0');
        setInt(r, 68, 80);
        setInt(r, 136, 80);
        break;
    case Cloud:
        r = QByteArray(84, '\0');
        r[0] = 1;
        setInt(r, 4, 1280);
        break;
    case Spvmn:
        r = spvmn(d);
        break;
    case DomainServer:
        r = QByteArray(228, '\0');
        setInt(r, 72, 5000);
        break;
    default:
        return false;
    }
    *record = r.left(size);
    return true;
}

} // namespace

const ContentFamily kNetworkPlatformContent = {readPlatform, nullptr};

} // namespace pardix
