/*
 * Looks up a base bit rate by resolution and quality, then scales it to the stream's frame rate.
 * The result of choose selects the table that value reads, and bitRate adjusts the cell found
 * there. Only the default table is complete; the other three supply replacement rows and return
 * null where they have none.
 */
#include "PreviewBitRateTable.h"

#include <cstdint>

namespace {

constexpr int Rows = 32, Columns = 6;

// One row per resolution index, one column per quality from 1 to 6, in kb/s.
const int kDefault[Rows][Columns] = {
    {512, 768, 1024, 1536, 2048, 2560},     {384, 512, 768, 1024, 1536, 2048},
    {384, 512, 768, 1024, 1536, 2048},      {64, 192, 384, 512, 768, 1024},
    {64, 128, 192, 384, 448, 512},          {512, 768, 896, 1280, 1536, 2048},
    {256, 384, 512, 640, 768, 1024},        {512, 768, 896, 1280, 1536, 2048},
    {64, 128, 192, 384, 448, 512},          {64, 128, 256, 448, 512, 768},
    {896, 1024, 1536, 2048, 3072, 4096},    {1024, 1536, 2048, 2560, 3072, 4096},
    {1024, 1536, 2048, 3072, 4096, 5120},   {1024, 2048, 3072, 4096, 6144, 8192},
    {1024, 2048, 3072, 4096, 6144, 8192},   {1177, 2355, 3532, 4710, 7065, 10240},
    {1280, 2560, 3840, 5120, 7680, 10240},  {1536, 3072, 4096, 6144, 8192, 10240},
    {2048, 3072, 4096, 6144, 8192, 10240},  {1024, 1536, 2048, 2560, 3072, 4096},
    {1536, 3072, 4096, 6144, 8192, 10240},  {1536, 3072, 4096, 6144, 8192, 10240},
    {1536, 3072, 4096, 6144, 8192, 10240},  {1536, 3072, 4096, 6144, 8192, 10240},
    {2048, 4096, 6144, 8192, 11264, 13312}, {512, 768, 1024, 1536, 2048, 2560},
    {1024, 1536, 2048, 2560, 3072, 4096},   {512, 768, 896, 1280, 1536, 2048},
    {1024, 1536, 2048, 3072, 4096, 5120},   {1024, 2048, 3072, 4096, 6144, 8192},
    {1280, 2560, 3840, 5120, 7680, 10240},  {1536, 3072, 4096, 6144, 8192, 10240},
};

// Null and none differ: null sends value back to the default row, while none makes the rate 0 for
// that resolution. Here every row from 19 on is none.
const int *overrideA(int row)
{
    static const int d1[] = {384, 576, 768, 1152, 1536, 1920}, cif[] = {48, 144, 288, 384, 576, 768},
                     qcif[] = {48, 96, 144, 288, 336, 384}, hd720[] = {768, 1152, 1536, 1920, 2304, 3072},
                     mp[] = {640, 1024, 1536, 2048, 3072, 4096}, m5[] = {720, 1024, 1536, 2048, 3072, 5120},
                     none[] = {0, 0, 0, 0, 0, 0};
    switch (row) {
    case 0:
        return d1;
    case 3:
        return cif;
    case 4:
        return qcif;
    case 11:
        return hd720;
    case 15:
    case 16:
    case 17:
        return mp;
    case 18:
        return m5;
    default:
        return row >= 19 ? none : nullptr;
    }
}

// Rows 21 to 24 and 27 to 31 yield 0; row 11 has its own rates and the others keep the default
// ones.
const int *overrideB(int row)
{
    static const int hd720[] = {1536, 2048, 2560, 3072, 4096, 6096}, none[] = {0, 0, 0, 0, 0, 0};
    if (row == 11)
        return hd720;
    if ((row >= 21 && row <= 24) || (row >= 27 && row <= 31))
        return none;
    return nullptr;
}

const int *overrideH265(int row)
{
    static const int wsvga[] = {582, 665, 998, 1331, 1996, 2662}, nhd[] = {332, 499, 582, 832, 998, 1327},
                     k4n[] = {1331, 1996, 2665, 3993, 5324, 6656};
    switch (row) {
    case 26:
        return wsvga;
    case 27:
        return nhd;
    case 31:
        return k4n;
    default:
        return nullptr;
    }
}

} // namespace

PreviewBitRateTable::Table PreviewBitRateTable::choose(bool tableA, bool tableB, bool h265)
{
    if (tableA)
        return A;
    if (tableB)
        return B;
    return h265 ? H265 : Default;
}

int PreviewBitRateTable::value(Table table, int resolution, int quality)
{
    // Keeps both array indexes in range; quality counts from 1, the columns from 0.
    if (resolution < 0 || resolution >= Rows || quality < 1 || quality > Columns)
        return 0;
    const int column = quality - 1;
    const int *row = nullptr;
    switch (table) {
    case A:
        row = overrideA(resolution);
        break;
    case B:
        row = overrideB(resolution);
        break;
    case H265:
        row = overrideH265(resolution);
        // Without a row of its own, H.265 gets 65 percent of the default rate, truncated: 2048
        // becomes 1331. The rows from overrideH265 are used without this reduction.
        if (!row)
            return kDefault[resolution][column] * 65 / 100;
        break;
    case Default:
        break;
    }
    return row ? row[column] : kDefault[resolution][column];
}

int PreviewBitRateTable::bitRate(int value, int iFrameInterval, int fps, int fpsCap)
{
    // The 64-bit cast comes before the multiplication so that a large interval cannot overflow
    // int.
    const int64_t divisor = int64_t(iFrameInterval) * fpsCap + 9;
    if (divisor <= 0)
        return 0;
    // Multiplying before dividing keeps the fraction: interval 50, 15 of 25 fps and value 2048
    // give 759 x 2048 / 1259 = 1234. At fps equal to fpsCap the value comes back unchanged.
    return int((int64_t(iFrameInterval) * fps + 9) * value / divisor);
}
