#pragma once

#include <QString>

// The names of the nine compression codes of an encode record, translated;
// code 7 is "H.265X" on a device that names it so.
class EncodeCompression
{
public:
    static constexpr int Count = 9;
    static constexpr int H264 = 7, H265 = 8;

    static QString name(int code, bool h265xNaming);
};
