#pragma once

#include <QString>

// The words of a device's own log entry: the Type column from the main type,
// and the Remark column from the sub-code and the entry's detail text. Every
// word is translated in the device log page's context. Codes outside the
// tables give empty words, never a text of another row.
class CDeviceLogText
{
public:
    struct Texts
    {
        QString type;
        QString subType;
        QString remark;
    };

    static Texts translate(int mainType, int subCode, const QString &info);
};
