/*
 * Converts between QString and the fixed-width 8-bit text fields of a record. The code page is
 * shared static state: a codec pointer and its name, which setCodePage changes together. Reading
 * takes the field's bytes and decodes them; writing encodes and shortens the text through fit
 * before it touches the field.
 */
#include "DeviceText.h"

#include "ConfigRecord.h"
#include "FixedText.h"

#include <QTextCodec>

#include <cstring>

namespace {

// Null while the code page is UTF-8, which needs no codec.
QTextCodec *s_codec = nullptr;
QByteArray s_name = QByteArrayLiteral("UTF-8");

// Both spellings match in any letter case, and setCodePage then stores the one form "UTF-8".
bool isUtf8(const QByteArray &name)
{
    const QByteArray n = name.toLower();
    return n == "utf-8" || n == "utf8";
}

} // namespace

bool DeviceText::setCodePage(const QByteArray &name)
{
    if (isUtf8(name)) {
        s_codec = nullptr;
        s_name = QByteArrayLiteral("UTF-8");
        return true;
    }
    QTextCodec *codec = QTextCodec::codecForName(name);
    // Leaves before either static is touched, so codec and name stay a matching pair.
    if (!codec)
        return false;
    s_codec = codec;
    s_name = name;
    return true;
}

QByteArray DeviceText::codePage()
{
    return s_name;
}

QByteArray DeviceText::encode(const QString &text)
{
    return s_codec ? s_codec->fromUnicode(text) : text.toUtf8();
}

QString DeviceText::decode(const QByteArray &bytes)
{
    return s_codec ? s_codec->toUnicode(bytes) : QString::fromUtf8(bytes);
}

// With a codec, maxBytes 5 and three characters of two bytes each, the whole text needs 6 bytes;
// the loop keeps the 4-byte prefix and stops at the third character.
QByteArray DeviceText::fit(const QString &text, size_t maxBytes)
{
    QByteArray all = encode(text);
    if (size_t(all.size()) <= maxBytes)
        return all;
    if (!s_codec) {
        all.truncate(qsizetype(FixedText::boundaryCut(all.constData(), size_t(all.size()), maxBytes)));
        return all;
    }
    // A multi-byte code page has no self-describing boundaries: grow the
    // text one character (surrogate pairs kept whole) at a time.
    QByteArray best;
    for (qsizetype end = 1; end <= text.size(); ++end) {
        // Ending here would split a surrogate pair, so the prefix waits for the next end.
        if (end < text.size() && text.at(end).isLowSurrogate())
            continue;
        const QByteArray prefix = s_codec->fromUnicode(text.left(end));
        if (size_t(prefix.size()) > maxBytes)
            break;
        best = prefix;
    }
    return best;
}

QByteArray DeviceText::bytes(const ConfigRecord &record, size_t offset, size_t width)
{
    if (!record.fits(offset, width))
        return QByteArray();
    return FixedText::bytes(record.data() + offset, width);
}

QString DeviceText::read(const ConfigRecord &record, size_t offset, size_t width)
{
    return decode(bytes(record, offset, width));
}

bool DeviceText::write(ConfigRecord &record, size_t offset, size_t width, const QString &text, Fill fill)
{
    if (width == 0 || !record.fits(offset, width))
        return false;
    // A field of width 64 takes up to 64 bytes with FullWidth and up to 63 with the other modes,
    // which keeps a byte free for the NUL.
    QByteArray encoded = fit(text, fill == FullWidth ? width : width - 1);
    // A text handed in with an embedded NUL ends there.
    if (const qsizetype nul = encoded.indexOf('\0'); nul >= 0)
        encoded.truncate(nul);
    char *field = record.data() + offset;
    if (fill == NulOnly) {
        std::memcpy(field, encoded.constData(), size_t(encoded.size()));
        field[encoded.size()] = '\0';
        return true;
    }
    // Clearing the whole field first supplies the padding and, for a text shorter than the field,
    // the terminating NUL.
    std::memset(field, 0, width);
    std::memcpy(field, encoded.constData(), size_t(encoded.size()));
    return true;
}
