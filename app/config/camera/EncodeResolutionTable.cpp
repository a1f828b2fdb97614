/*
 * Answers questions about resolutions from one constant table whose row number is the resolution
 * index. Only the pixel counts depend on the standard given at construction, so the names and
 * extra masks are static. The two searches go through all rows because the table is not sorted by
 * size.
 */
#include "EncodeResolutionTable.h"

#include <algorithm>

namespace {

// Bit n of extra stands for row n: 27 is bits 0, 1, 3 and 4, so D1, HD1, CIF and QCIF. hasExtra
// tells a row without a mask from one whose mask allows nothing.
struct Row
{
    const char *name;
    int64_t pal;
    int64_t ntsc;
    uint32_t extra;
    bool hasExtra;
};

// D1 1, HD1 2, BCIF 4, CIF 8, QCIF 16, ..., 960H 1024, 720P 2048.
const Row kRows[EncodeResolutionTable::Count] = {
    {"D1", 405504, 337920, 27, true},        {"HD1", 202752, 168960, 26, true},
    {"BCIF", 202752, 168960, 28, true},      {"CIF", 101376, 84480, 24, true},
    {"QCIF", 25344, 21120, 16, true},        {"VGA", 307200, 307200, 96, true},
    {"QVGA", 76800, 76800, 64, true},        {"SVCD", 230400, 230400, 128, true},
    {"QQVGA", 20480, 20480, 256, true},      {"ND1", 46080, 46080, 512, true},
    {"960H", 534528, 445440, 27, true},      {"720P", 921600, 921600, 27, true},
    {"960P", 1228800, 1228800, 27, true},    {"UXGA", 1920000, 1920000, 27, true},
    {"1080P", 2073600, 2073600, 2075, true}, {"WUXGA", 2304000, 2304000, 2075, true},
    {"2.5M", 2635776, 2635776, 2075, true},  {"3M", 3145728, 3145728, 2075, true},
    {"5M", 5271552, 5271552, 27, true},      {"1080N", 1019520, 1019520, 3097, true},
    {"4M", 3939840, 3939840, 2075, true},    {"6M", 6291456, 6291456, 0, false},
    {"8M", 7990272, 7990272, 0, false},      {"12M", 12000000, 12000000, 0, false},
    {"4K", 8847360, 8847360, 0, false},      {"720N", 460800, 460800, 24, true},
    {"WSVGA", 589824, 589824, 0, false},     {"NHD", 230400, 230400, 0, false},
    {"3M_N", 1572864, 1572864, 0, false},    {"4M_N", 1969920, 1969920, 0, false},
    {"5M_N", 2635776, 2635776, 0, false},    {"4K_N", 4423680, 4423680, 0, false},
};

} // namespace

EncodeResolutionTable::EncodeResolutionTable(bool ntsc) : m_ntsc(ntsc) {}

const char *EncodeResolutionTable::name(int r)
{
    return isIndex(r) ? kRows[r].name : "";
}

int64_t EncodeResolutionTable::pixels(int r) const
{
    if (!isIndex(r))
        return 0;
    return m_ntsc ? kRows[r].ntsc : kRows[r].pal;
}

uint32_t EncodeResolutionTable::allowedExtra(int r)
{
    return isIndex(r) ? kRows[r].extra : 0;
}

bool EncodeResolutionTable::hasAllowedExtra(int r)
{
    return isIndex(r) && kRows[r].hasExtra;
}

void EncodeResolutionTable::fitToBudget(int &r, int &fps, int64_t budget, int fpsCap) const
{
    if (budget <= 0 || !isIndex(r))
        return;
    if (budget < pixels(r)) {
        r = -1;
        fps = -1;
        return;
    }
    // The rate belongs to the row passed in, so it is computed before r changes. For 1080N and a
    // budget of 18478080, 18478080 / 1019520 gives 18 frames, while r moves to row 23, the largest
    // row.
    fps = int(std::min<int64_t>(budget / pixels(r), fpsCap));
    int best = r;
    for (int i = 0; i < Count; ++i)
        if (pixels(i) <= budget && pixels(i) > pixels(best))
            best = i;
    r = best;
}

int EncodeResolutionTable::largestOf(uint32_t mask) const
{
    // Mask 27 gives row 0, since D1 has more pixels than HD1, CIF and QCIF.
    int best = -1;
    for (int i = 0; i < Count; ++i)
        if ((mask >> i) & 1u)
            if (best < 0 || pixels(i) > pixels(best))
                best = i;
    return best;
}
