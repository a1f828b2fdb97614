#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

class ConfigRecord;

// The texts of device records: fixed-width fields in the device's 8-bit code
// page (UTF-8 unless another one is set). Reads never go past the field and
// stop at its first NUL; writes cut the text at a character boundary of the
// code page, so no half character reaches the device and nothing spills into
// the next field. GUI thread only (the code page is one for the program).
class DeviceText
{
public:
    // How a write ends inside its field.
    enum Fill
    {
        // At most width - 1 bytes, a NUL, zeros to the end of the field.
        NulPadded,
        // At most width bytes, zeros to the end; a text that fills the field
        // has no NUL.
        FullWidth,
        // At most width - 1 bytes and one NUL; the bytes after the NUL keep
        // what the device sent.
        NulOnly
    };

    // The code page by its name (as iconv names it: "GBK", "Shift_JIS",
    // "windows-1251"...); false for a name no codec knows, which keeps the one
    // in use.
    static bool setCodePage(const QByteArray &name);
    static QByteArray codePage();

    static QByteArray encode(const QString &text);
    static QString decode(const QByteArray &bytes);
    // The encoded text cut to at most maxBytes at a character boundary.
    static QByteArray fit(const QString &text, size_t maxBytes);

    // The bytes of a field up to its first NUL, at most width.
    static QByteArray bytes(const ConfigRecord &record, size_t offset, size_t width);
    static QString read(const ConfigRecord &record, size_t offset, size_t width);
    // false when the field does not lie inside the record (nothing written).
    static bool write(ConfigRecord &record, size_t offset, size_t width, const QString &text, Fill fill = NulPadded);
};
