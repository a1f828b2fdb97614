#pragma once

#include <QString>

#include <cstdint>

// The 32 resolutions an encode record indexes: name, pixel count for the
// chosen video standard (six rows differ between PAL and NTSC) and the extra
// stream resolutions a main resolution allows. Built for one standard.
class EncodeResolutionTable
{
public:
    static constexpr int Count = 32;

    // ntsc: the pixel counts of NTSC, else those of PAL.
    explicit EncodeResolutionTable(bool ntsc = false);

    bool isNtsc() const { return m_ntsc; }
    static bool isIndex(int r) { return r >= 0 && r < Count; }
    // The untranslated name ("4K_N" for row 31).
    static const char *name(int r);
    // Pixels of row r, 0 outside the table.
    int64_t pixels(int r) const;
    // Bit e set: row e may be the extra resolution while r is the main one.
    // hasAllowedExtra is false for the rows that define no mask.
    static uint32_t allowedExtra(int r);
    static bool hasAllowedExtra(int r);

    // The frame rate and largest resolution a budget of pixels x frames per
    // second allows: a budget of 0 or less changes nothing; a budget below
    // the given resolution's pixels fits nothing (both -1); otherwise fps is
    // budget / pixels capped at fpsCap, and r the row of the most pixels not
    // above the budget (the given row wins a tie, else the lower index).
    void fitToBudget(int &r, int &fps, int64_t budget, int fpsCap) const;
    // The largest pixel count among the rows whose bit is set in mask, or -1
    // without any (the lower index wins a tie).
    int largestOf(uint32_t mask) const;

    // 25 frames per second for PAL (0), 30 for any other standard.
    static int fpsCap(int videoStandard) { return videoStandard == 0 ? 25 : 30; }

private:
    bool m_ntsc = false;
};
