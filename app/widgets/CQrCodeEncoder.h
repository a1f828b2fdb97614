#pragma once

#include <cstdint>

// Turns a byte string into the module matrix of a QR Code symbol (Model 2),
// versions 1 to 40, error-correction levels L, M, Q and H. A plain class
// without Qt that allocates nothing while encoding: every work area is a
// fixed member sized for version 40, so an object is large (about 52 KB) and
// callers create it once on the heap and reuse it. One thread at a time.
class CQrCodeEncoder
{
public:
    static constexpr int MaxVersion = 40;
    static constexpr int MaxSymbolSize = 4 * MaxVersion + 17;
    // Data capacity of version 40-L, in bytes and bits.
    static constexpr int MaxDataBytes = 2956;
    static constexpr int MaxDataBits = MaxDataBytes * 8;
    static constexpr int MaxCodewords = 3706;
    static constexpr int MaxBlockLength = 153;

    enum Mode : uint8_t
    {
        Numeric = 0,
        Alphanumeric = 1,
        Byte = 2,
        Kanji = 3
    };

    CQrCodeEncoder() {}
    ~CQrCodeEncoder() {}

    // level 0 L, 1 M, 2 Q, 3 H; version 0 picks the smallest that holds the
    // text, 1 to 40 asks for that one (autoExtend takes a larger one when it
    // is too small, else encoding fails); mask -1 picks the mask of lowest
    // penalty, 0 to 7 uses that one; length 0 or less means the text is
    // NUL-terminated. False when no symbol was built; the results are then
    // not to be read. Arguments out of their ranges are refused the same way.
    bool encode(int level, int version, bool autoExtend, int mask, const unsigned char *text, int length);

    // Results, valid after encode answered true.
    int level = 0;
    int version = 0;
    int maskPattern = 0;
    int symbolSize = 0;
    // [x][y]: x the column from the left, y the row from the top; 1 dark,
    // 0 light; 0 beyond symbolSize. No quiet zone.
    uint8_t modules[MaxSymbolSize][MaxSymbolSize] = {};

    // Segments of the last successful encode (and of the last attempt of a
    // failed one), in input order.
    int segmentCount() const { return m_segmentCount; }
    Mode segmentMode(int i) const { return Mode(m_segmentModes[i]); }
    int segmentLength(int i) const { return m_segmentLengths[i]; }
    // The data codewords before the split into blocks, and the final
    // codeword sequence, of the last successful encode.
    const uint8_t *dataCodewords() const { return m_data; }
    int codewordCount() const { return m_codewordCount; }
    const uint8_t *codewords() const { return m_codewords; }

    // Penalty of the symbol as it stands in modules (every module counts).
    int penalty() const;

private:
    bool chooseVersion(const unsigned char *text, int length, int startVersion, int &found);
    bool buildSegments(const unsigned char *text, int length, int group);
    bool writeBits(uint32_t value, int count);
    bool writeSegments(const unsigned char *text, int group);
    void finishData(int capacity);
    void buildCodewords();
    void buildMatrix();
    void placeFunctionPatterns();
    void placeFinder(int x, int y);
    void placeAlignment(int cx, int cy);
    void placeFormat(int mask);
    void placeVersion();
    void placeCodewords();
    void applyMask(int mask);
    void setFunction(int x, int y, bool dark);

    void mergeInto(int target, int source);

    // Data bit stream, most significant bit first.
    int m_bitCount = 0;
    uint8_t m_data[MaxDataBytes] = {};

    // Segment table: modes and lengths in input bytes (a Kanji character
    // counts 2).
    int m_segmentCount = 0;
    uint8_t m_segmentModes[MaxDataBytes] = {};
    int m_segmentLengths[MaxDataBytes] = {};

    int m_codewordCount = 0;
    uint8_t m_codewords[MaxCodewords] = {};
    uint8_t m_block[MaxBlockLength] = {};
};
