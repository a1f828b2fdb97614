/*
 * Applies the form's patterns and limits to whole texts. The address and name checks combine a
 * pattern or character test with isFieldText, which bounds the length, while the patterns
 * themselves come from DeviceFormRules so that both places follow one definition.
 */
#include "DeviceInputCheck.h"

#include "DeviceFormRules.h"

#include <QRegularExpression>

namespace DeviceInputCheck {

namespace {
bool matchesWhole(const QString &pattern, const QString &text)
{
    // anchoredPattern wraps the pattern in a group between \A and \z, so a valid address inside a
    // longer text does not match.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}
} // namespace

bool hasForbiddenCharacter(const QString &name)
{
    return DeviceFormRules::hasForbiddenNameCharacter(name);
}

// An empty text passes, so callers that need content test for it themselves. The size is in UTF-8
// bytes: 21 three-byte characters fill the 63.
bool isFieldText(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return text.toUtf8().size() <= DeviceFormRules::TextFieldBytes;
}

bool isValidName(const QString &name)
{
    return !name.isEmpty() && !hasForbiddenCharacter(name) && isFieldText(name);
}

bool isIPv4(const QString &text)
{
    static const QString pattern = DeviceFormRules::ipv4Pattern();
    return matchesWhole(pattern, text);
}

bool isDomain(const QString &text)
{
    // A name whose last label is all digits is a malformed address, never a
    // host name.
    static const QRegularExpression numericTop(QStringLiteral("(\\A|\\.)[0-9]+\\.?\\z"));
    static const QString pattern = DeviceFormRules::domainPattern();
    return isFieldText(text) && matchesWhole(pattern, text) && !numericTop.match(text).hasMatch();
}

bool isIPv6(const QString &text)
{
    static const QString pattern = DeviceFormRules::ipv6Pattern();
    return isFieldText(text) && matchesWhole(pattern, text);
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
