/*
 * Turns a numeric result code into translated text by searching one of two tables. The tables are
 * separate because the same number can mean different things: -1 is "Invalid Param" for general()
 * but "Device is not connected" for upgrade(). A code without a row gets the table's unknown-error
 * text, so callers receive a text for any number.
 */
#include "ResultText.h"

#include <QCoreApplication>

#include <iterator>

namespace ResultText {

namespace {

// Holds the untranslated source text; QT_TRANSLATE_NOOP only marks it for the translation tools,
// which lets the tables be constexpr.
struct Row
{
    int code;
    const char *text;
};

QString tr(const char *text)
{
    // Translating at each call rather than in the table makes a text follow the translator
    // installed at that moment.
    return QCoreApplication::translate("CGlobalLogic", text);
}

QString lookup(const Row *rows, size_t count, int code, const char *fallback)
{
    // The first matching row wins, so a code should appear once per table; the order of rows has
    // no other effect.
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].code == code)
            return tr(rows[i].text);
    }
    return tr(fallback);
}

// The texts are the translation sources as the translators have them,
// misspellings included.
constexpr Row GeneralRows[] = {
    {1, QT_TRANSLATE_NOOP("CGlobalLogic", "Success")},
    {0, QT_TRANSLATE_NOOP("CGlobalLogic", "Unknow Error")},
    {-1, QT_TRANSLATE_NOOP("CGlobalLogic", "Invalid Param")},
    {-2, QT_TRANSLATE_NOOP("CGlobalLogic", "Device Not Exist")},
    {-3, QT_TRANSLATE_NOOP("CGlobalLogic", "Offline")},
    {-4, QT_TRANSLATE_NOOP("CGlobalLogic", "Timeout")},
    {-5, QT_TRANSLATE_NOOP("CGlobalLogic", "Connect Server Error!")},
    {-6, QT_TRANSLATE_NOOP("CGlobalLogic", "Group Not Exist")},
    {-7, QT_TRANSLATE_NOOP("CGlobalLogic", "Invalid Password")},
    {-8, QT_TRANSLATE_NOOP("CGlobalLogic", "User Not Exist")},
    {-12, QT_TRANSLATE_NOOP("CGlobalLogic", "Device Name Is Exist")},
    {-13, QT_TRANSLATE_NOOP("CGlobalLogic", "Device IP Is Exist")},
    {-14, QT_TRANSLATE_NOOP("CGlobalLogic", "Group Is Exist")},
    {-15, QT_TRANSLATE_NOOP("CGlobalLogic", "No power")},
    {-25, QT_TRANSLATE_NOOP("CGlobalLogic", "Function is not supported")},
    {-27, QT_TRANSLATE_NOOP("CGlobalLogic", "User is Locked")},
    {-28, QT_TRANSLATE_NOOP("CGlobalLogic", "In BlackList")},
};

constexpr Row UpgradeRows[] = {
    {1, QT_TRANSLATE_NOOP("CGlobalLogic", "Success")},
    {0, QT_TRANSLATE_NOOP("CGlobalLogic", "Unkown error")},
    {-1, QT_TRANSLATE_NOOP("CGlobalLogic", "Device is not connected")},
    {-2, QT_TRANSLATE_NOOP("CGlobalLogic", "Device is not existing")},
    {-10008, QT_TRANSLATE_NOOP("CGlobalLogic", "Open file error")},
    {-11804, QT_TRANSLATE_NOOP("CGlobalLogic", "No enough Memory")},
    {-11805, QT_TRANSLATE_NOOP("CGlobalLogic", "Invalid Format")},
    {-11806, QT_TRANSLATE_NOOP("CGlobalLogic", "Update part fail")},
    {-11807, QT_TRANSLATE_NOOP("CGlobalLogic", "Invalid hardware")},
    {-11808, QT_TRANSLATE_NOOP("CGlobalLogic", "Invalid vendor")},
    {-11809, QT_TRANSLATE_NOOP("CGlobalLogic", "Invalid compalible")},
    {-11810, QT_TRANSLATE_NOOP("CGlobalLogic", "Invalid version")},
    {-11811, QT_TRANSLATE_NOOP("CGlobalLogic", "Invalid wifi drive")},
};

// Has no row in GeneralRows because its text is put together from two translations; upgrade() does
// not know it and answers -100 with its fallback.
constexpr int NeedsRebootCode = -100;

} // namespace

QString general(int code)
{
    // The change succeeded but takes effect only after the device reboots.
    if (code == NeedsRebootCode)
        return tr(QT_TRANSLATE_NOOP("CGlobalLogic", "Success")) + QLatin1Char(',') +
               tr(QT_TRANSLATE_NOOP("CGlobalLogic", "Take effect affter reboot device"));
    // The fallback equals the text of code 0, so a code without a row, such as -9, reads the same
    // as 0.
    return lookup(GeneralRows, std::size(GeneralRows), code, QT_TRANSLATE_NOOP("CGlobalLogic", "Unknow Error"));
}

QString upgrade(int code)
{
    return lookup(UpgradeRows, std::size(UpgradeRows), code, QT_TRANSLATE_NOOP("CGlobalLogic", "Unkown error"));
}

} // namespace ResultText
