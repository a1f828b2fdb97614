/*
 * Carries data between XML files and the fixed-size fields of the model classes. load() parses a
 * whole file into a document, and save() prints a document and replaces the file with it.
 * Attribute readers return false when the attribute is absent and leave the output alone; numbers
 * are parsed to 64 bits first and then narrowed to the field. Text passes through xmlSafe() on the
 * way out and fromDocument() on the way in, so bytes that are not UTF-8 survive the round trip.
 */
#include "XmlModelIo.h"

#include "FixedText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <limits>
#include <mutex>

namespace XmlModelIo {

namespace {

// A byte b (0x80 to 0xFF) that is not part of UTF-8 text is written as
// U+F700 + b.
constexpr uint32_t kByteCarrier = 0xF700;

// Guards g_writer, which is shared by the whole process.
std::mutex g_writerMutex;
Writer g_writer;

// Returns by value, so the lock is released before the writer runs.
Writer currentWriter()
{
    std::lock_guard<std::mutex> lock(g_writerMutex);
    return g_writer;
}

// Attribute values keep tabs and line breaks only as character references:
// a raw one is turned into a space by every reader that normalises
// attribute values. The printer escapes '"' inside values, so each '"' it
// writes opens or closes a quoted value.
QByteArray referenceWhitespaceInValues(const char *printed, size_t length)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(length));
    bool inValue = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = printed[i];
        if (c == '"')
            inValue = !inValue;
        // Only inside a value: the line breaks and indents between elements are layout and stay
        // raw.
        if (inValue && c == '\t')
            out.append("&#9;");
        else if (inValue && c == '\n')
            out.append("&#10;");
        else if (inValue && c == '\r')
            out.append("&#13;");
        else
            out.append(c);
    }
    return out;
}

// The character ranges of XML 1.0: control characters below 0x20 other than tab, line feed and
// carriage return are out, as are surrogates, U+FFFE and U+FFFF.
bool allowedInXml(uint32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Length of the well-formed UTF-8 sequence at p (at most n bytes), its code
// point in cp; 0 when the bytes there are not one.
size_t decodeUtf8(const unsigned char *p, size_t n, uint32_t &cp)
{
    // Read before n is looked at, so the caller must have at least one byte left.
    const unsigned char b = p[0];
    size_t len = 0;
    uint32_t min = 0;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    // The high bits of the lead byte give the length; min is the smallest code point that needs
    // that length.
    if ((b & 0xE0) == 0xC0) {
        len = 2;
        cp = b & 0x1F;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        cp = b & 0x0F;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        cp = b & 0x07;
        min = 0x10000;
    } else {
        // A continuation byte without a lead, or 0xF8 and above.
        return 0;
    }
    // The text ends in the middle of the sequence.
    if (len > n)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 * 64 + 0x29 = 0xE9.
        cp = cp << 6 | (p[i] & 0x3F);
    }
    // Refuses overlong forms, values past the Unicode range and surrogates. C0 80 decodes to 0,
    // which is below its min of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

bool usablePath(const char *path)
{
    // Strictly shorter, which leaves room for the terminating NUL in a field of kPathField bytes.
    return path && path[0] != '\0' && std::strlen(path) < kPathField;
}

int openDocument(tinyxml2::XMLDocument &doc, const char *path)
{
    if (!path || path[0] == '\0')
        return NoPath;
    return load(doc, path) ? Ok : FileError;
}

bool load(tinyxml2::XMLDocument &doc, const char *path)
{
    // isFile() turns away directories as well as paths that do not exist.
    if (!path || !QFileInfo(QString::fromLocal8Bit(path)).isFile())
        return false;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    // readAll() returns what it got before an error, so the error state has to be asked for
    // separately or a cut-off file would go to the parser.
    if (file.error() != QFileDevice::NoError)
        return false;
    // A document without an element is not well-formed, though the parser
    // takes one that holds only a declaration or comments.
    return doc.Parse(data.constData(), static_cast<size_t>(data.size())) == tinyxml2::XML_SUCCESS &&
           doc.RootElement() != nullptr;
}

void begin(tinyxml2::XMLDocument &doc)
{
    // Deletes the nodes of the document, so element pointers taken from it earlier are no longer
    // valid.
    doc.Clear();
    doc.InsertEndChild(doc.NewDeclaration()); // version="1.0" encoding="UTF-8"
}

QByteArray print(const tinyxml2::XMLDocument &doc)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const int size = printer.CStrSize(); // includes the terminating NUL
    // The NUL is left off so that it does not end up in the file.
    return referenceWhitespaceInValues(printer.CStr(), size > 0 ? size_t(size - 1) : 0);
}

bool save(const tinyxml2::XMLDocument &doc, const char *path)
{
    if (!path || path[0] == '\0')
        return false;
    const QByteArray bytes = print(doc);
    // QSaveFile writes to a temporary file and puts it in place of the target on commit(), so a
    // failed save leaves the old file whole.
    QSaveFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const Writer writer = currentWriter();
    const qint64 written = writer ? writer(file, bytes) : file.write(bytes);
    // Covers a short write as well as the -1 of a failed one.
    if (written != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// An empty writer brings back the plain file write in save().
void setWriterForTesting(Writer writer)
{
    std::lock_guard<std::mutex> lock(g_writerMutex);
    g_writer = std::move(writer);
}

// Skips leading white space, takes one optional sign and reads digits up to the first other
// character: " -12px" gives -12. Null, empty text and text without leading digits give 0, which a
// caller cannot tell from a real 0.
int64_t parseDecimal(const char *text)
{
    if (!text)
        return 0;
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    // The pointer moves past either sign, but only '-' makes the number negative.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    constexpr uint64_t kLimit = uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + uint64_t(*p - '0');
        if (value > kLimit) {
            value = kLimit + 1; // saturated: beyond every field's range
            for (; *p >= '0' && *p <= '9'; ++p) {
            }
            break;
        }
    }
    if (negative)
        return value > kLimit ? std::numeric_limits<int64_t>::min() : -int64_t(value);
    return value > kLimit ? std::numeric_limits<int64_t>::max() : int64_t(value);
}

// Clamps instead of cutting off high bits: 3000000000 becomes 2147483647.
int32_t toInt32(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// Accepts signed and unsigned spellings of the same 32 bits: -1 and 4294967295 both give -1.
// Values outside both ranges are clamped first, so 5000000000 gives -1 too.
int32_t toUInt32Bits(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min())
        value = std::numeric_limits<int32_t>::min();
    if (value > int64_t(std::numeric_limits<uint32_t>::max()))
        value = std::numeric_limits<uint32_t>::max();
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The same idea in 16 bits: -1 gives 65535, 70000 is clamped to 65535, and -40000 is clamped to
// -32768, which gives 32768.
uint16_t toUInt16Bits(int64_t value)
{
    if (value < std::numeric_limits<int16_t>::min())
        value = std::numeric_limits<int16_t>::min();
    if (value > std::numeric_limits<uint16_t>::max())
        value = std::numeric_limits<uint16_t>::max();
    return static_cast<uint16_t>(value);
}

// False means only that the attribute or element is absent; text that is not a number gives true
// and 0.
bool readInt32(const tinyxml2::XMLElement *element, const char *name, int32_t &out)
{
    const char *text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return false;
    out = toInt32(parseDecimal(text));
    return true;
}

bool readUInt32Bits(const tinyxml2::XMLElement *element, const char *name, int32_t &out)
{
    const char *text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return false;
    out = toUInt32Bits(parseDecimal(text));
    return true;
}

bool readUInt16(const tinyxml2::XMLElement *element, const char *name, uint16_t &out)
{
    const char *text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return false;
    out = toUInt16Bits(parseDecimal(text));
    return true;
}

bool readText(const tinyxml2::XMLElement *element, const char *name, char *field, size_t size)
{
    const char *text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return false;
    const QByteArray bytes = fromDocument(text);
    FixedText::write(field, size, bytes.constData(), size_t(bytes.size()));
    return true;
}

QByteArray fromDocument(const char *text)
{
    QByteArray out;
    if (!text)
        return out;
    const size_t length = std::strlen(text);
    out.reserve(static_cast<qsizetype>(length));
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    for (size_t i = 0; i < length; ++i) {
        // EF 9E 80 to EF 9F BF: U+F780 to U+F7FF, the byte 0x80 to 0xFF.
        if (p[i] == 0xEF && i + 2 < length && (p[i + 1] == 0x9E || p[i + 1] == 0x9F) && (p[i + 2] & 0xC0) == 0x80) {
            // EF 9E 80 gives 0xF000 + 0x780 + 0 = U+F780, and taking off 0xF700 leaves the byte
            // 0x80.
            const uint32_t cp = 0xF000u | uint32_t(p[i + 1] & 0x3F) << 6 | uint32_t(p[i + 2] & 0x3F);
            out.append(char(cp - kByteCarrier));
            // Together with the loop's own step this passes all three bytes.
            i += 2;
            continue;
        }
        out.append(char(p[i]));
    }
    return out;
}

// Well-formed characters that XML allows pass unchanged, well-formed ones it forbids become
// U+FFFD, and other bytes are carried one at a time.
QByteArray xmlSafe(const char *text, size_t length)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    QByteArray out;
    if (!text)
        return out;
    out.reserve(static_cast<qsizetype>(length));
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    while (i < length) {
        uint32_t cp = 0;
        const size_t len = decodeUtf8(p + i, length - i, cp);
        if (len == 0) {
            // A byte of another encoding (a legacy path) is carried as a
            // private-use character that fromDocument() turns back into it.
            const uint32_t carrier = kByteCarrier + p[i];
            // The three-byte UTF-8 form of the carrier: byte E9 becomes U+F7E9, written as EF 9F
            // A9.
            out.append(char(0xE0 | (carrier >> 12)));
            out.append(char(0x80 | ((carrier >> 6) & 0x3F)));
            out.append(char(0x80 | (carrier & 0x3F)));
            // Only one byte is passed, so decoding starts afresh at the next one and good text
            // after a stray byte is kept.
            ++i;
            continue;
        }
        if (allowedInXml(cp))
            out.append(text + i, static_cast<qsizetype>(len));
        else
            out.append(kReplacement);
        i += len;
    }
    return out;
}

void setText(tinyxml2::XMLElement *element, const char *name, const char *field, size_t size)
{
    // The converted text is a temporary that lasts to the end of the statement, which is enough
    // because SetAttribute() makes its own copy.
    element->SetAttribute(name, xmlSafe(field, FixedText::length(field, size)).constData());
}

void setText(tinyxml2::XMLElement *element, const char *name, const QByteArray &text)
{
    element->SetAttribute(
        name, xmlSafe(text.constData(), FixedText::length(text.constData(), size_t(text.size()))).constData());
}

void setInt(tinyxml2::XMLElement *element, const char *name, int64_t value)
{
    element->SetAttribute(name, value);
}

// Keeps values above the signed range positive in the file; readUInt32Bits() turns them back into
// the same 32 bits.
void setUnsigned(tinyxml2::XMLElement *element, const char *name, uint32_t value)
{
    element->SetAttribute(name, static_cast<unsigned>(value));
}

} // namespace XmlModelIo
