/*
 * Judges and converts the texts a device form holds. IPv4 handling runs through scanDottedQuad,
 * whose numbers isDottedIPv4 tests for range and ipv4Value packs into 32 bits. The pattern
 * functions hand out expression text without anchors, so whoever matches with them has to add the
 * anchors, as webPageUrl does. checkDeviceInput runs the save checks in a fixed order and stops at
 * the first that fails. No state is kept between calls.
 */
#include "DeviceFormRules.h"

#include "HalvoClient.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace DeviceFormRules {

namespace {

// A free function has no translation context of its own, so the dialog's is named here. Under
// another context the lookup would miss and return the source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("CDeviceEditDlg", text);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// One "%d" at pos: blanks, a sign, at least one digit.
bool scanNumber(const QByteArray &text, int &pos, int &out)
{
    // Works on a copy of pos, so a failed read leaves both pos and out as they were.
    int p = pos;
    while (p < text.size() && isBlank(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    if (p >= text.size() || text[p] < '0' || text[p] > '9')
        return false;
    long long value = 0;
    // The cap keeps a long run of digits from overflowing long long. It lies one above INT_MAX so
    // that -2147483648 still comes out exact; a positive 99999999999 stops at 2147483648 and the
    // clamp below makes it 2147483647.
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
        value = std::min<long long>(value * 10 + (text[p] - '0'), 1LL + INT_MAX);
    value = negative ? -value : value;
    out = int(std::clamp<long long>(value, INT_MIN, INT_MAX));
    pos = p;
    return true;
}

// The ABNF of an IPv6 address: the forms with and without "::", the last
// 32 bits as two groups or as a dotted IPv4 address.
QString ipv6Core()
{
    const QString h16 = QStringLiteral("[0-9A-Fa-f]{1,4}");
    const QString octet = QStringLiteral("(?:25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)");
    const QString v4 = QStringLiteral("(?:%1\\.){3}%1").arg(octet);
    const QString ls32 = QStringLiteral("(?:%1:%1|%2)").arg(h16, v4);
    auto groups = [&](int n) { return n == 0 ? QString() : QStringLiteral("(?:%1:){%2}").arg(h16).arg(n); };
    auto head = [&](int most) {
        // [ *most( h16 ":" ) h16 ]
        return most < 0 ? QString() : QStringLiteral("(?:(?:%1:){0,%2}%1)?").arg(h16).arg(most);
    };
    // Each form with "::" leaves at least one of the eight groups for it to stand for: with k = 4,
    // up to five groups come before it and ls32 counts as two after it, seven in all. The number
    // of groups after "::" is fixed within a form, and together the forms cover 0 to 7.
    QStringList forms;
    forms << groups(6) + ls32;
    forms << QStringLiteral("::") + groups(5) + ls32;
    for (int k = 0; k <= 4; ++k) {
        // [ *k( h16 ":" ) h16 ] "::" (4-k)( h16 ":" ) ls32
        forms << head(k) + QStringLiteral("::") + groups(4 - k) + ls32;
    }
    forms << head(5) + QStringLiteral("::") + h16;
    forms << head(6) + QStringLiteral("::");
    return QStringLiteral("(?:") + forms.join(QLatin1Char('|')) + QLatin1Char(')');
}

} // namespace

int scanDottedQuad(const QByteArray &text, int out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 0;
    int pos = 0;
    int read = 0;
    while (read < 4) {
        if (read > 0) {
            if (pos >= text.size() || text[pos] != '.')
                break;
            ++pos;
        }
        if (!scanNumber(text, pos, out[read]))
            break;
        ++read;
    }
    // For "10.20" this is 2, with out holding 10, 20, 0, 0. Text after the fourth number is not
    // looked at.
    return read;
}

bool isDottedIPv4(const QString &text)
{
    int n[4];
    if (scanDottedQuad(text.toLocal8Bit(), n) != 4)
        return false;
    for (int v : n)
        if (v < 0 || v > 255)
            return false;
    return true;
}

quint32 ipv4Value(const QString &text)
{
    int n[4];
    scanDottedQuad(text.toLocal8Bit(), n);
    quint32 value = 0;
    for (int v : n)
        value = (value << 8) | (quint32(v) & 0xFF);
    return value;
}

bool isContiguousMask(quint32 mask)
{
    // Without this test zero would pass: its inverse is all ones, and adding one wraps to 0.
    if (mask == 0)
        return false;
    const quint32 inverted = ~mask;
    // The zero bits at the bottom, plus one, are a power of two.
    return (inverted & (inverted + 1)) == 0;
}

QString ipv4Pattern()
{
    return QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)");
}

QString maskedIPv4Pattern()
{
    // The digits are optional, so a field still blank matches too; a match alone does not mean
    // that four numbers were typed.
    const QString part = QStringLiteral(" *(25[0-5]|2[0-4]\\d|[01]?\\d?\\d)? *");
    return QStringLiteral("(%1\\.){3}%1").arg(part);
}

QString domainPattern()
{
    const QString label = QStringLiteral("[A-Za-z0-9][A-Za-z0-9-]{0,62}");
    return QStringLiteral("%1(\\.%1)+\\.?").arg(label);
}

QString webPageUrl(const QString &address)
{
    // The group around both alternatives makes \A and \z hold for each of them. A port, path or
    // user part has characters that neither pattern takes, so "host.example:8080" gives an empty
    // result.
    const QRegularExpression host(QStringLiteral("\\A(?:%1|%2)\\z").arg(ipv4Pattern(), domainPattern()));
    if (!host.match(address).hasMatch())
        return QString();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url.toString() : QString();
}

QString ipv6Pattern()
{
    // The zone needs at least one character after "%", as in fe80::1%eth0.
    return QStringLiteral("\\s*") + ipv6Core() + QStringLiteral("(%\\S+)?\\s*");
}

// Both the test below and the message in checkDeviceInput use this string, so a character added
// here is refused and listed at once.
QString forbiddenNameCharacters()
{
    return QStringLiteral("?\\/*\"<>|'");
}

bool hasForbiddenNameCharacter(const QString &name)
{
    for (QChar c : forbiddenNameCharacters())
        if (name.contains(c))
            return true;
    return false;
}

int defaultPortOfVendor(int vendor)
{
    switch (vendor) {
    case 1:
        return 80;
    case 2:
        return 8000;
    case 3:
        return 37777;
    default:
        return 34567;
    }
}

// The limits are inclusive: 25 bytes give 250, 26 give 350, and from 56 on the width stays at 650.
int groupPopupWidth(int longestNameBytes)
{
    if (longestNameBytes <= 25)
        return 250;
    if (longestNameBytes <= 35)
        return 350;
    if (longestNameBytes <= 45)
        return 450;
    if (longestNameBytes <= 55)
        return 550;
    return 650;
}

QString cloudSerialIdText(const QString &serial)
{
    // DeviceListImport spells out the same 13-character suffix when it builds and checks a key, so
    // the two must change together.
    return QStringLiteral("%1_000000000000").arg(serial);
}

DeviceCheck checkDeviceInput(const DeviceInput &input)
{
    DeviceCheck check;
    check.loginType = input.loginType;
    check.address = input.address;
    // Returns a copy of check with the message set. The login type and address may already be
    // filled in by then, so callers go by ok().
    auto fail = [&check](const QString &message) {
        check.message = message;
        return check;
    };

    if (input.name.isEmpty())
        return fail(tr("Device name is Empty!"));
    // The limit counts bytes, not characters: in UTF-8, 32 two-byte letters make 64 bytes and
    // fail.
    if (input.name.toLocal8Bit().size() > TextFieldBytes)
        return fail(QStringLiteral("%1 %2 %3")
                        .arg(tr("Device name"), tr("Maximum character limit is"))
                        .arg(TextFieldBytes + 1));
    // Typing cannot bring these in; a name from elsewhere can.
    if (hasForbiddenNameCharacter(input.name))
        return fail(tr("Device name can't contains ") + forbiddenNameCharacters());

    switch (input.loginType) {
    case 2: {
        const int n = int(input.cloudId.size());
        if (n != 10 && n != 12 && n != 16)
            return fail(tr("Wrong serial format!"));
        check.idText = cloudSerialIdText(input.cloudId);
        break;
    }
    case 0:
        if (input.address.isEmpty())
            return fail(tr("Input IP!"));
        if (!isDottedIPv4(input.address))
            return fail(tr("IP format is incorrect !"));
        break;
    case 6:
        if (input.address.size() < 3)
            return fail(tr("The length of the domain name can not be less than 3!"));
        // From here on a domain travels as an address login, with the host name left in
        // check.address.
        check.loginType = 0;
        break;
    case 5:
        if (input.ipv6.trimmed().isEmpty())
            return fail(tr("Input ipv6 address!"));
        // ipv6Pattern allows blanks around the address; they are dropped here.
        check.address = input.ipv6.trimmed();
        break;
    default:
        break;
    }

    if (input.userName.isEmpty())
        return fail(tr("User name is Empty!"));
    return check;
}

int searchedDeviceType(const QString &address)
{
    return address.indexOf(QLatin1Char(':')) > 0 ? HalvoDevice_DVR : HalvoDevice_IPC;
}

} // namespace DeviceFormRules
