#pragma once

// Records of the digital channel page and the remote channel dialog built
// field by field for the family's tests.
#include "DeviceText.h"
#include "RecordBytes.h"

#include <QByteArray>
#include <QString>

namespace digitalrecord {

constexpr int Length = 1239336;
constexpr size_t ItemBase = 296;
constexpr size_t ItemSize = 19356;
constexpr size_t SlotSize = 604;
constexpr size_t TimeModes = 1239080;

inline size_t item(int k)
{
    return ItemBase + size_t(k) * ItemSize;
}

inline size_t slot(int k, int i)
{
    return item(k) + 20 + size_t(i) * SlotSize;
}

inline void putText(QByteArray &r, size_t at, size_t width, const QString &text)
{
    const QByteArray bytes = text.toUtf8().left(int(width) - 1);
    r.replace(int(at), bytes.size(), bytes);
    r[int(at) + bytes.size()] = '\0';
}

inline QString getText(const QByteArray &r, size_t at, size_t width)
{
    const QByteArray field = r.mid(int(at), int(width));
    const int nul = field.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? field : field.left(nul));
}

// count digital channels from first + 1 on; decode levels 10, 20 ... 70,
// every channel on, single link, tour 10 s, decode value 30.
inline QByteArray record(int count, int first)
{
    QByteArray r(Length, '\0');
    r[3] = 1;
    put32(r, 4, count);
    put32(r, 8, first);
    for (int i = 0; i < 7; ++i)
        put32(r, 12 + 4 * size_t(i), 10 * (i + 1));
    for (int k = 0; k < 64; ++k) {
        put32(r, 40 + 4 * size_t(k), 30);
        r[int(item(k))] = 1;
        put32(r, item(k) + 8, 10);
    }
    return r;
}

struct Remote
{
    QString address;
    int type = 0;
    bool enabled = false;
    int protocol = 0;
    int port = 34567;
    QString name = QStringLiteral("cam");
    int channel = 0;
};

inline void putRemote(QByteArray &r, size_t at, const Remote &d)
{
    r[int(at)] = d.enabled ? 1 : 0;
    putText(r, at + 1, 64, QStringLiteral("admin"));
    putText(r, at + 65, 64, QStringLiteral("secret"));
    putText(r, at + 129, 64, d.address);
    put32(r, at + 260, d.protocol);
    put32(r, at + 264, d.port);
    put32(r, at + 268, d.channel);
    putText(r, at + 276, 64, d.name);
    put32(r, at + 340, d.type);
}

// 4 address bytes at offset, first octet first.
inline void putAddress(QByteArray &r, size_t at, int a, int b, int c, int d)
{
    r[int(at)] = char(a);
    r[int(at) + 1] = char(b);
    r[int(at) + 2] = char(c);
    r[int(at) + 3] = char(d);
}

} // namespace digitalrecord
