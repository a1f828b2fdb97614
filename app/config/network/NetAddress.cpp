/*
 * Converts IPv4 addresses between dotted text, host-order numbers and record fields in network
 * byte order. Text enters a record through parse; a field is turned to host order before it is
 * formatted.
 */
#include "NetAddress.h"

#include "CConfigPageBase.h"
#include "CMyIpAddrEdit.h"
#include "ConfigRecord.h"

#include <QHostAddress>
#include <QStringList>

bool NetAddress::parse(const QString &text, uint32_t *hostOrder)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    uint32_t value = 0;
    for (const QString &part : parts) {
        // "0" passes but "010" is refused, and three characters at most keep toUInt far from
        // overflow.
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        const uint32_t number = part.toUInt();
        if (number > 255)
            return false;
        value = value << 8 | number;
    }
    if (hostOrder)
        *hostOrder = value;
    return true;
}

uint32_t NetAddress::hostOrder(const ConfigRecord &record, size_t offset)
{
    return uint32_t(toNetworkByteOrder(record.int32(offset)));
}

QString NetAddress::text(const ConfigRecord &record, size_t offset)
{
    return QHostAddress(hostOrder(record, offset)).toString();
}

void NetAddress::show(CMyIpAddrEdit *edit, const ConfigRecord &record, size_t offset)
{
    edit->setText(text(record, offset));
}

bool NetAddress::store(ConfigRecord &record, size_t offset, const QString &text)
{
    uint32_t value = 0;
    const bool ok = parse(text, &value);
    // Refused text overwrites the old address with zero, so the caller must heed the result.
    record.setInt32(offset, toNetworkByteOrder(int(ok ? value : 0)));
    return ok;
}

bool NetAddress::isContiguousMask(uint32_t hostOrder)
{
    // Zero would pass the test below, since its inverse plus one wraps to 0.
    if (hostOrder == 0)
        return false;
    const uint32_t inverted = ~hostOrder;
    // The zero bits of a contiguous mask are one run at the bottom.
    return (inverted & (inverted + 1)) == 0;
}
