/*
 * Static lookup tables for configuration types, with no state that changes. One table gives record
 * sizes and whether an answer's length is checked, and the other gives the names used in notices.
 * The public methods search these tables and translate a missing row into a neutral value: 0, -1
 * or an empty string. writeRoom stands apart, with its own list of minimum sizes.
 */
#include "ConfigTypes.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

struct TypeRow
{
    int type;
    int size;
    // When false, the size is still reported by recordSize, but expectedAnswerLength returns -1
    // for the type.
    bool lengthCompared;
};

// Every type a page reads, and the types with a signal of their own whose
// answer length is known.
constexpr TypeRow Types[] = {
    {0, 204, true},      {1, 1076, true},     {2, 3024, true},     {3, 264, true},      {4, 84, true},
    {5, 716, true},      {7, 472, true},      {8, 2048, true},     {11, 212, true},     {12, 3024, true},
    {13, 516, true},     {16, 216, true},     {17, 1720, true},    {18, 464, true},     {19, 208, true},
    {20, 16, true},      {21, 452, true},     {22, 4484, true},    {23, 1380, true},    {24, 232, true},
    {26, 56, true},      {27, 140, true},     {28, 228, true},     {29, 140, true},     {30, 2104, true},
    {31, 144, true},     {32, 9064, true},    {33, 212, true},     {34, 168, true},     {35, 392, false},
    {36, 5224, true},    {37, 1372, true},    {38, 1356, true},    {39, 8812, true},    {40, 14, true},
    {41, 3917152, true}, {42, 1376640, true}, {43, 3917152, true}, {44, 17172, true},   {45, 90872, true},
    {46, 12848, true},   {47, 88220, true},   {48, 2584, true},    {49, 2580, true},    {50, 166692, true},
    {51, 528, true},     {54, 721972, true},  {62, 721972, true},  {63, 1239336, true}, {64, 216, true},
    {67, 3308, true},    {68, 3084, true},    {69, 65604, true},   {70, 13696, true},   {71, 4696, false},
    {72, 2736, true},    {73, 2588, true},    {74, 2596, true},    {75, 4016, false},   {76, 14176, true},
    {188, 84, false},    {252, 591112, true}, {344, 2596, false},  {345, 9216, false},
};

// A linear search, so the rows need no particular order, though the first match wins if a type is
// listed twice. The pointer refers to the static table and stays valid; null means the type has no
// row.
const TypeRow *find(int type)
{
    const auto it =
        std::find_if(std::begin(Types), std::end(Types), [type](const TypeRow &r) { return r.type == type; });
    return it == std::end(Types) ? nullptr : it;
}

// Either text may be null when a type has a name for one direction only: type 32 has just a save
// name, type 54 just a read name.
struct NameRow
{
    int type;
    const char *read;
    const char *save;
};

// QT_TRANSLATE_NOOP leaves the plain literal in the table and marks it for the translation tools.
// The translation itself happens in name at each call, so a translator installed later still takes
// effect.
constexpr NameRow Names[] = {
    {2, QT_TRANSLATE_NOOP("CConfigPageBase", "TCP/IP"), QT_TRANSLATE_NOOP("CConfigPageBase", "TCP/IP")},
    {3, QT_TRANSLATE_NOOP("CConfigPageBase", "DAS"), QT_TRANSLATE_NOOP("CConfigPageBase", "DAS")},
    {4, QT_TRANSLATE_NOOP("CConfigPageBase", "Cloud"), QT_TRANSLATE_NOOP("CConfigPageBase", "Cloud")},
    {5, QT_TRANSLATE_NOOP("CConfigPageBase", "Email"), QT_TRANSLATE_NOOP("CConfigPageBase", "Email")},
    {7, QT_TRANSLATE_NOOP("CConfigPageBase", "FTP"), QT_TRANSLATE_NOOP("CConfigPageBase", "FTP")},
    {8, QT_TRANSLATE_NOOP("CConfigPageBase", "DDNS"), QT_TRANSLATE_NOOP("CConfigPageBase", "DDNS")},
    {11, QT_TRANSLATE_NOOP("CConfigPageBase", "PPPoE"), QT_TRANSLATE_NOOP("CConfigPageBase", "PPPoE")},
    {12, QT_TRANSLATE_NOOP("CConfigPageBase", "RTSP"), QT_TRANSLATE_NOOP("CConfigPageBase", "RTSP")},
    {32, nullptr, QT_TRANSLATE_NOOP("CConfigPageBase", "SPVMN")},
    {37, nullptr, QT_TRANSLATE_NOOP("CConfigPageBase", "Record Config")},
    {39, QT_TRANSLATE_NOOP("CConfigPageBase", "System"), QT_TRANSLATE_NOOP("CConfigPageBase", "System")},
    {41, QT_TRANSLATE_NOOP("CConfigPageBase", "Encode"), QT_TRANSLATE_NOOP("CConfigPageBase", "Encode")},
    {44, QT_TRANSLATE_NOOP("CConfigPageBase", "PTZ"), QT_TRANSLATE_NOOP("CConfigPageBase", "PTZ")},
    {45, QT_TRANSLATE_NOOP("CConfigPageBase", "Camera"), QT_TRANSLATE_NOOP("CConfigPageBase", "Camera")},
    {46, QT_TRANSLATE_NOOP("CConfigPageBase", "Exception"), QT_TRANSLATE_NOOP("CConfigPageBase", "Exception")},
    {47, QT_TRANSLATE_NOOP("CConfigPageBase", "Motion Detect"), QT_TRANSLATE_NOOP("CConfigPageBase", "Motion Detect")},
    {48, QT_TRANSLATE_NOOP("CConfigPageBase", "Camera Masking"),
     QT_TRANSLATE_NOOP("CConfigPageBase", "Camera Masking")},
    {49, QT_TRANSLATE_NOOP("CConfigPageBase", "Video Loss Detect"),
     QT_TRANSLATE_NOOP("CConfigPageBase", "Video Loss Detect")},
    {54, QT_TRANSLATE_NOOP("CConfigPageBase", "User Manager"), nullptr},
    {67, QT_TRANSLATE_NOOP("CConfigPageBase", "UART"), QT_TRANSLATE_NOOP("CConfigPageBase", "UART")},
    {68, QT_TRANSLATE_NOOP("CConfigPageBase", "Config"), QT_TRANSLATE_NOOP("CConfigPageBase", "Auto Maintain")},
    {69, QT_TRANSLATE_NOOP("CConfigPageBase", "Export Config"), QT_TRANSLATE_NOOP("CConfigPageBase", "Import Config")},
    {76, QT_TRANSLATE_NOOP("CConfigPageBase", "Video Intelligent Analyse"),
     QT_TRANSLATE_NOOP("CConfigPageBase", "Video Intelligent Analyse")},
    {344, QT_TRANSLATE_NOOP("CConfigPageBase", "Face Detect"), QT_TRANSLATE_NOOP("CConfigPageBase", "Face Detect")},
};

// The context passed to translate has to match the one in the table's macros, otherwise the lookup
// finds no translation and the English text comes back.
QString name(int type, bool read)
{
    for (const NameRow &r : Names) {
        if (r.type != type)
            continue;
        // A null text ends the search with an empty string and doesn't fall back to the other
        // direction's name.
        const char *text = read ? r.read : r.save;
        return text ? QCoreApplication::translate("CConfigPageBase", text) : QString();
    }
    return QString();
}

} // namespace

int ConfigTypes::recordSize(int type)
{
    const TypeRow *row = find(type);
    return row ? row->size : 0;
}

// Type 18 yields 464. Type 35 has a row but is not compared, so it yields -1, and so does a type
// without a row. Use recordSize to tell those two apart.
int ConfigTypes::expectedAnswerLength(int type)
{
    const TypeRow *row = find(type);
    return row && row->lengthCompared ? row->size : -1;
}

// The fixed size is a lower bound, not a replacement: type 55 with length 100 gives 6536, while
// type 59 with length 200 gives 200.
int ConfigTypes::writeRoom(int type, int length)
{
    int fixed = 0;
    switch (type) {
    case 55:
    case 60:
        fixed = 6536;
        break;
    case 56:
    case 61:
        fixed = 6468;
        break;
    case 57:
        fixed = 6568;
        break;
    case 58:
        fixed = 6500;
        break;
    case 59:
        fixed = 96;
        break;
    // Equals the size in the type table for 75; the two numbers have to be changed together.
    case 75:
        fixed = 4016;
        break;
    default:
        break;
    }
    // For a type outside the switch fixed stays 0, so the caller's length passes through and a
    // negative one becomes 0.
    return std::max(fixed, length);
}

QString ConfigTypes::readName(int type)
{
    return name(type, true);
}

QString ConfigTypes::saveName(int type)
{
    return name(type, false);
}
