/*
 * Supplies the starting contents of six service records, the same for every device, as long as
 * none is stored. readService selects by command, either calling a builder for the larger layouts
 * or filling a short record in place, then cuts the result to the requested size. A stored record
 * or any other command makes it return false without touching the output. The family registers no
 * write handler.
 */
#include "NetworkServiceContent.h"

#include "FixedText.h"

#include <QHostAddress>

namespace pardix {

namespace {

constexpr int Service = 6000; // + network service number
constexpr int IpFilter = Service + 0;
constexpr int AlarmCenter = Service + 14;
constexpr int Phone = Service + 20;
constexpr int Mms = Service + 21;
constexpr int Pms = Service + 29;
constexpr int Keyboard = Service - 1004;

void setInt(QByteArray &r, size_t offset, int32_t value)
{
    RecordField::setInt32(r.data(), size_t(r.size()), offset, value);
}

void setText(QByteArray &r, size_t offset, size_t width, const char *text)
{
    RecordField::setText(r.data(), size_t(r.size()), offset, width, QString::fromLatin1(text));
}

// An address as the records keep it: the first number at the lowest offset.
void setAddress(QByteArray &r, size_t offset, const char *dotted)
{
    const quint32 host = QHostAddress(QString::fromLatin1(dotted)).toIPv4Address();
    const char bytes[4] = {char(host >> 24), char(host >> 16), char(host >> 8), char(host)};
    r.replace(qsizetype(offset), 4, QByteArray(bytes, 4));
}

// One banned and two trusted addresses (documentation ranges), filter off.
QByteArray ipFilter()
{
    // Each list has 256 bytes, room for 64 addresses of four bytes: 4 + 256 = 260 starts the
    // second and 260 + 256 = 516 ends the record.
    QByteArray r(516, '\0');
    setAddress(r, 4, "192.0.2.14");
    setAddress(r, 260, "198.51.100.20");
    setAddress(r, 264, "198.51.100.21");
    return r;
}

// Two of the five protocol slots are offered; the others read "NONE".
QByteArray alarmCenter()
{
    QByteArray r(1380, '\0');
    const char *protocols[5] = {"NONE", "SIA-DC09", "NONE", "CONTACT-ID", "NONE"};
    for (size_t i = 0; i < 5; ++i) {
        const size_t e = 276 * i;
        setText(r, e + 1, 67, protocols[i]);
        setText(r, e + 68, 68, "0.0.0.0");
    }
    setText(r, 276 + 68, 68, "192.0.2.50");
    setInt(r, 276 + 136, 15002);
    r[276 + 272] = 1;
    return r;
}

QByteArray pms()
{
    QByteArray r(232, '\0');
    setText(r, 5, 67, "pms.lab");
    setInt(r, 72, 80);
    setText(r, 76, 152, "box-0001");
    return r;
}

QByteArray keyboard()
{
    QByteArray r(2104, '\0');
    setText(r, 1, 7, "TCP");
    setInt(r, 8, 8600);
    setText(r, 12, 32, "NETKBD");
    setInt(r, 44, 1);
    // Each list is a count followed by 32-byte names with room for 32 of them: 52 + 32 * 32 =
    // 1076, where the second count sits, and 1080 + 32 * 32 = 2104, the record's end.
    setInt(r, 48, 2);
    setText(r, 52, 32, "TCP");
    setText(r, 84, 32, "UDP");
    setInt(r, 1076, 2);
    setText(r, 1080, 32, "NETKBD");
    setText(r, 1112, 32, "SERIALKBD");
    return r;
}

bool readService(const devsim::Device &, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (stored)
        return false;
    QByteArray r;
    switch (command) {
    case IpFilter:
        r = ipFilter();
        break;
    case AlarmCenter:
        r = alarmCenter();
        break;
    case Phone:
        r = QByteArray(56, '\0');
        setInt(r, 52, 3);
        break;
    case Mms:
        r = QByteArray(140, '\0');
        setText(r, 49, 43, "10.0.0.172");
        setInt(r, 92, 80);
        setText(r, 96, 40, "mmsc.lab");
        setInt(r, 136, 80);
        break;
    case Pms:
        r = pms();
        break;
    case Keyboard:
        r = keyboard();
        break;
    default:
        return false;
    }
    *record = r.left(size);
    return true;
}

} // namespace

const ContentFamily kNetworkServiceContent = {readService, nullptr};

} // namespace pardix
