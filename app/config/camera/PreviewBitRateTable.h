#pragma once

// The bit rates (kb/s) the Remote Preview stream gets for a resolution and a
// quality from four fixed tables, and the rate for its frame rate and
// I-frame interval.
class PreviewBitRateTable
{
public:
    enum Table
    {
        Default,
        A,
        B,
        H265
    };

    // The table the settings choose: A before B before H.265.
    static Table choose(bool tableA, bool tableB, bool h265);
    // The cell of resolution 0..31 and quality 1..6; 0 outside the table.
    static int value(Table table, int resolution, int quality);
    // ((interval x fps + 9) x value) / (interval x fpsCap + 9), truncating;
    // 0 when the divisor is not positive.
    static int bitRate(int value, int iFrameInterval, int fps, int fpsCap);
};
