#pragma once

#include <QByteArray>
#include <QIODevice>

#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <functional>

// What every XML model of the library shares: the result codes, loading and
// saving a document, and reading and writing attribute values.
namespace XmlModelIo {

enum Result : int
{
    Ok = 0,
    BadArgument = -1,
    NoPath = -101,
    FileError = -102,
    NoRoot = -201,
    NoAttribute = -202,
    NoNumber = -401,
    NoText = -402,
};

// Size of the path field of the models that remember their last path. A
// longer path is refused rather than cut: a cut path names another file.
constexpr size_t kPathField = 256;

// False for no path or one that does not fit the path field.
bool usablePath(const char *path);

// False when the file is missing, unreadable, empty or not well-formed.
bool load(tinyxml2::XMLDocument &doc, const char *path);

// The start of every model's load: NoPath for no path, FileError when the
// file cannot be read as a document, otherwise Ok with doc filled.
int openDocument(tinyxml2::XMLDocument &doc, const char *path);

// An empty document holding the declaration version "1.0", encoding "UTF-8".
void begin(tinyxml2::XMLDocument &doc);

// Writes the document to a temporary file beside path and renames it over
// path, so a failed or interrupted save leaves the earlier file whole.
bool save(const tinyxml2::XMLDocument &doc, const char *path);

// The bytes save writes for doc.
QByteArray print(const tinyxml2::XMLDocument &doc);

// Test seam: replaces the write of the document bytes into the temporary
// file (returns the number of bytes written, or -1). Empty: the real write.
using Writer = std::function<qint64(QIODevice &, const QByteArray &)>;
void setWriterForTesting(Writer writer);

// The decimal rule of the files: leading blanks, an optional sign and the
// leading digits; 0 when there are none. Saturates instead of overflowing.
int64_t parseDecimal(const char *text);

// Conversions of a parsed number to a field's width. Signed 32-bit fields
// clamp to their range. Fields written as unsigned decimal take any value
// from INT32_MIN up to UINT32_MAX as its 32-bit pattern and clamp beyond.
// 16-bit fields take -32768 up to 65535 as their 16-bit pattern and clamp
// beyond.
int32_t toInt32(int64_t value);
int32_t toUInt32Bits(int64_t value);
uint16_t toUInt16Bits(int64_t value);

// Attribute readers: false when the attribute is missing (out unchanged).
bool readInt32(const tinyxml2::XMLElement *element, const char *name, int32_t &out);
bool readUInt32Bits(const tinyxml2::XMLElement *element, const char *name, int32_t &out);
bool readUInt16(const tinyxml2::XMLElement *element, const char *name, uint16_t &out);
// Reads a text attribute (through fromDocument) into a fixed field: cut at
// a character boundary, always NUL-terminated. False when the attribute is
// missing.
bool readText(const tinyxml2::XMLElement *element, const char *name, char *field, size_t size);
template <size_t N> bool readText(const tinyxml2::XMLElement *element, const char *name, char (&field)[N])
{
    return readText(element, name, field, N);
}

// Text as a document may hold it. Every character that XML 1.0 forbids
// becomes U+FFFD. A byte that is not part of valid UTF-8 (text of a legacy
// encoding, such as a path) is written as the private-use character
// U+F700 + byte, which fromDocument() reads back as that byte: a load and a
// save give back the same bytes, and the file stays UTF-8.
QByteArray xmlSafe(const char *text, size_t length);
// An attribute's text as the fields hold it: each of U+F780 to U+F7FF
// becomes the byte it carries (see xmlSafe), everything else is kept.
QByteArray fromDocument(const char *text);

// Attribute writers. Texts pass through xmlSafe; a fixed field is read up to
// its NUL or its end.
void setText(tinyxml2::XMLElement *element, const char *name, const char *field, size_t size);
template <size_t N> void setText(tinyxml2::XMLElement *element, const char *name, const char (&field)[N])
{
    setText(element, name, field, N);
}
void setText(tinyxml2::XMLElement *element, const char *name, const QByteArray &text);
void setInt(tinyxml2::XMLElement *element, const char *name, int64_t value);
void setUnsigned(tinyxml2::XMLElement *element, const char *name, uint32_t value);

} // namespace XmlModelIo
