/*
 * Turns a device list file into entries ready to be added. read loads the XML, fills one
 * ImportedDevice per Device element and passes it to isAcceptable, which decides between the
 * result list and the rejected count. One bad entry does not stop the others from being read.
 */
#include "DeviceListImport.h"

#include "DeviceInputCheck.h"
#include "StringCipher.h"

#include <QFile>

#include <cstring>

#include <tinyxml2.h>

namespace {

bool readInt(const tinyxml2::XMLElement *e, const char *name, int &out)
{
    return e->QueryIntAttribute(name, &out) == tinyxml2::XML_SUCCESS;
}

QString readText(const tinyxml2::XMLElement *e, const char *name)
{
    // Texts are kept as the exporter stored them: UTF-8, the program's
    // local 8-bit encoding.
    const char *value = e->Attribute(name);
    // A missing attribute becomes an empty text, which the later checks judge like any other
    // value.
    return value ? QString::fromUtf8(value) : QString();
}

bool knownVendor(int vendor)
{
    return (vendor >= 0 && vendor <= 3) || (vendor >= 8 && vendor <= 10);
}

} // namespace

bool DeviceListImport::isAcceptable(const ImportedDevice &d)
{
    using namespace DeviceInputCheck;
    if (!isValidName(d.name) || !isFieldText(d.user) || d.user.isEmpty() || !isFieldText(d.password))
        return false;
    if (!knownVendor(d.vendor) || d.group < 0 || d.channels < 0 || d.channels > MaxChannels || d.deviceType < 0 ||
        d.deviceType > 3)
        return false;
    // The login type decides which fields must hold: an address and port for -1, 0 and 5, only the
    // id text for 2 and 4.
    switch (d.loginType) {
    case -1:
    case 0:
        return (isIPv4(d.address) || isDomain(d.address)) && isPort(d.port) && isFieldText(d.idText);
    case 5:
        return isIPv6(d.address) && isPort(d.port) && isFieldText(d.idText);
    case 2:
        // endsWith comes first because chopped(13) needs at least 13 characters. What remains is
        // the bare serial, so a 12-digit serial has a key of 25 characters.
        return d.idText.endsWith(QLatin1String("_000000000000")) && isSerial(d.idText.chopped(13));
    case 4:
        return !d.idText.isEmpty() && isFieldText(d.idText);
    default:
        return false;
    }
}

DeviceListImport::Result DeviceListImport::read(const QString &path)
{
    Result result;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(QFile::encodeName(path).constData()) != tinyxml2::XML_SUCCESS)
        return result;
    const tinyxml2::XMLElement *root = doc.FirstChildElement("DeviceManager");
    if (!root)
        return result;
    // Set before the loop, so an empty list from a real device list differs from a file that could
    // not be read.
    result.isDeviceList = true;

    for (const tinyxml2::XMLElement *e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // Only device elements are devices; anything else in the list is
        // counted and left alone.
        if (std::strcmp(e->Name(), "Device") != 0) {
            ++result.rejected;
            continue;
        }
        ImportedDevice d;
        // The chain stops at the first missing or unreadable number and leaves the later ones at
        // 0. Such an entry is rejected through numbers below, so those zeros are not taken for
        // real values.
        const bool numbers = readInt(e, "GroupID", d.group) && readInt(e, "Port", d.port) &&
                             readInt(e, "LoginType", d.loginType) && readInt(e, "Vendor", d.vendor) &&
                             readInt(e, "ChanNum", d.channels) && readInt(e, "DevcType", d.deviceType);
        d.address = readText(e, "IP");
        d.name = readText(e, "Name");
        d.idText = readText(e, "SN");
        d.user = readText(e, "UserName");
        // A password that is absent, empty or fails to decrypt stays empty, and isAcceptable lets
        // an empty password through.
        char clear[256] = {};
        if (const char *hex = e->Attribute("Password"); hex && hex[0] && DecryptUserPassword(hex, clear))
            d.password = QString::fromUtf8(clear);
        // Has to run before isAcceptable, which expects the full key for login type 2 and not the
        // bare serial read from the file.
        if (d.loginType == 2)
            d.idText = QStringLiteral("%1_000000000000").arg(d.idText);
        if (!numbers || !isAcceptable(d)) {
            ++result.rejected;
            continue;
        }
        result.devices.append(d);
    }
    return result;
}
