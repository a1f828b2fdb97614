#include "DeviceInputCheck.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <cstring>

namespace DeviceInputCheck {

bool hasForbiddenCharacter(const QString &name)
{
    for (const QChar c : name)
        if (c.unicode() < 128 && std::strchr(ForbiddenNameCharacters, char(c.unicode())) && c.unicode() != 0)
            return true;
    return false;
}

bool isFieldText(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return text.toUtf8().size() < TextFieldSize;
}

bool isValidName(const QString &name)
{
    return !name.isEmpty() && !hasForbiddenCharacter(name) && isFieldText(name);
}

bool isIPv4(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\z"));
    return pattern.match(text).hasMatch();
}

bool isDomain(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A[A-Za-z0-9][A-Za-z0-9-]{0,62}(\\.[A-Za-z0-9][A-Za-z0-9-]{0,62})+\\.?\\z"));
    // A name whose last label is all digits is a malformed address, never a
    // host name.
    static const QRegularExpression numericTop(QStringLiteral("(\\A|\\.)[0-9]+\\.?\\z"));
    return text.size() < TextFieldSize && pattern.match(text).hasMatch() && !numericTop.match(text).hasMatch();
}

bool isIPv6(const QString &text)
{
    const QString trimmed = text.trimmed();
    const int zone = trimmed.indexOf(QLatin1Char('%'));
    const QString address = zone < 0 ? trimmed : trimmed.left(zone);
    if (zone >= 0 && zone == trimmed.size() - 1)
        return false;
    if (!address.contains(QLatin1Char(':')) || trimmed.toUtf8().size() >= TextFieldSize)
        return false;
    for (const QChar c : trimmed.mid(zone < 0 ? trimmed.size() : zone + 1))
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('_') && c != QLatin1Char('-'))
            return false;
    QHostAddress parsed;
    return parsed.setAddress(address) && parsed.protocol() == QAbstractSocket::IPv6Protocol;
}

bool isSerial(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("\\A[0-9a-fA-F]+\\z"));
    return (text.size() == 10 || text.size() == 12 || text.size() == 16) && hex.match(text).hasMatch();
}

bool isPort(int port)
{
    return port > 0 && port <= 65535;
}

} // namespace DeviceInputCheck
