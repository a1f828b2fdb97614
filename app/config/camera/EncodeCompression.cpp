/*
 * Turns a compression code into the text shown to the user: a range check, one special case for
 * H.264, then a table lookup.
 */
#include "EncodeCompression.h"

#include <QCoreApplication>

QString EncodeCompression::name(int code, bool h265xNaming)
{
    // The index is the code itself, so the order must stay. The macro only marks each literal for
    // translation; the lookup happens on return.
    static const char *const names[Count] = {
        QT_TRANSLATE_NOOP("EncodeCompression", "DIVX MPEG4"), QT_TRANSLATE_NOOP("EncodeCompression", "MS MPEG4"),
        QT_TRANSLATE_NOOP("EncodeCompression", "MPEG2"),      QT_TRANSLATE_NOOP("EncodeCompression", "MPEG1"),
        QT_TRANSLATE_NOOP("EncodeCompression", "H.263"),      QT_TRANSLATE_NOOP("EncodeCompression", "MJPG"),
        QT_TRANSLATE_NOOP("EncodeCompression", "FCC MPEG4"),  QT_TRANSLATE_NOOP("EncodeCompression", "H.264"),
        QT_TRANSLATE_NOOP("EncodeCompression", "H.265"),
    };
    if (code < 0 || code >= Count)
        return QString();
    if (code == H264 && h265xNaming)
        return QCoreApplication::translate("EncodeCompression", "H.265X");
    return QCoreApplication::translate("EncodeCompression", names[code]);
}
