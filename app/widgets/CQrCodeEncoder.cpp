#include "CQrCodeEncoder.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Constant tables, equal to the standard's. They are built at compile time
// from the block structure (error-correction codewords per block and block
// count per level), which fixes the data codewords and the two block groups.

constexpr int Versions = CQrCodeEncoder::MaxVersion;

// Total codewords per version.
constexpr std::array<int, Versions + 1> TotalCodewords = {
    0,    26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,
    581,  655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828,
    1921, 2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};

// Error-correction codewords per block, per level (L, M, Q, H) and version.
constexpr int EcPerBlock[4][Versions + 1] = {
    {0,  7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0,  13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};

// Error-correction blocks per level and version.
constexpr int BlockCount[4][Versions + 1] = {
    {0, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0,  1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0,  1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

// Alignment-pattern centre coordinates other than 6.
constexpr int AlignmentCoordinates[Versions + 1][6] = {
    {},
    {},
    {18},
    {22},
    {26},
    {30},
    {34},
    {22, 38},
    {24, 42},
    {26, 46},
    {28, 50},
    {30, 54},
    {32, 58},
    {34, 62},
    {26, 46, 66},
    {26, 48, 70},
    {26, 50, 74},
    {30, 54, 78},
    {30, 56, 82},
    {30, 58, 86},
    {34, 62, 90},
    {28, 50, 72, 94},
    {26, 50, 74, 98},
    {30, 54, 78, 102},
    {28, 54, 80, 106},
    {32, 58, 84, 110},
    {30, 58, 86, 114},
    {34, 62, 90, 118},
    {26, 50, 74, 98, 122},
    {30, 54, 78, 102, 126},
    {26, 52, 78, 104, 130},
    {30, 56, 82, 108, 134},
    {34, 60, 86, 112, 138},
    {30, 58, 86, 114, 142},
    {34, 62, 90, 118, 146},
    {30, 54, 78, 102, 126, 150},
    {24, 50, 76, 102, 128, 154},
    {28, 54, 80, 106, 132, 158},
    {32, 58, 84, 110, 136, 162},
    {26, 54, 82, 110, 138, 166},
    {30, 58, 86, 114, 142, 170},
};

// One version: its number, total codewords, data codewords for L, M, Q, H,
// the alignment coordinates other than 6 (count, then up to six), and for
// each level the two block groups as (blocks, codewords per block, data
// codewords per block).
struct VersionEntry
{
    int number;
    int total;
    int data[4];
    int alignmentCount;
    int alignment[6];
    int groups[4][2][3];
};

constexpr std::array<VersionEntry, Versions + 1> makeVersionTable()
{
    std::array<VersionEntry, Versions + 1> table{};
    for (int v = 1; v <= Versions; ++v) {
        VersionEntry &e = table[size_t(v)];
        e.number = v;
        e.total = TotalCodewords[size_t(v)];
        for (int i = 0; i < 6; ++i) {
            e.alignment[i] = AlignmentCoordinates[v][i];
            if (AlignmentCoordinates[v][i] != 0)
                e.alignmentCount = i + 1;
        }
        for (int l = 0; l < 4; ++l) {
            const int blocks = BlockCount[l][v];
            const int ec = EcPerBlock[l][v];
            const int data = e.total - blocks * ec;
            e.data[l] = data;
            // The second group's blocks hold one more data codeword.
            const int longBlocks = data % blocks;
            const int shortData = data / blocks;
            e.groups[l][0][0] = blocks - longBlocks;
            e.groups[l][0][1] = shortData + ec;
            e.groups[l][0][2] = shortData;
            e.groups[l][1][0] = longBlocks;
            e.groups[l][1][1] = longBlocks ? shortData + 1 + ec : 0;
            e.groups[l][1][2] = longBlocks ? shortData + 1 : 0;
        }
    }
    return table;
}

constexpr std::array<VersionEntry, Versions + 1> VersionTable = makeVersionTable();

static_assert(VersionTable[1].data[0] == 19 && VersionTable[1].data[3] == 9, "version 1 capacities");
static_assert(VersionTable[40].data[0] == CQrCodeEncoder::MaxDataBytes, "version 40-L capacity");
static_assert(VersionTable[40].total == CQrCodeEncoder::MaxCodewords, "version 40 total codewords");
static_assert(VersionTable[5].groups[2][0][0] == 2 && VersionTable[5].groups[2][0][2] == 15 &&
                  VersionTable[5].groups[2][1][0] == 2 && VersionTable[5].groups[2][1][2] == 16,
              "version 5-Q blocks");

// Character-count field widths per mode and version group (1-9, 10-26, 27-40).
constexpr int CountWidth[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
constexpr int GroupFirstVersion[3] = {1, 10, 27};
constexpr int GroupLastVersion[3] = {9, 26, 40};

// GF(256) with the primitive polynomial x^8 + x^4 + x^3 + x^2 + 1.
struct GaloisTables
{
    uint8_t exp[256];
    uint8_t log[256];
};

constexpr GaloisTables makeGalois()
{
    GaloisTables t{};
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        t.exp[i] = uint8_t(x);
        t.log[x] = uint8_t(i);
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    t.exp[255] = t.exp[0];
    return t;
}

constexpr GaloisTables Galois = makeGalois();

constexpr int MaxEc = 68;

// Generator polynomials by error-correction codewords per block: the
// exponents of the coefficients below the leading one, highest power first.
struct GeneratorTables
{
    uint8_t exponents[MaxEc + 1][MaxEc];
};

constexpr GeneratorTables makeGenerators()
{
    GeneratorTables t{};
    for (int n = 1; n <= MaxEc; ++n) {
        // Coefficients of the product of (x - a^i), i = 0..n-1, highest
        // power first; the leading one is implicit.
        uint8_t c[MaxEc + 1] = {};
        c[0] = 1;
        int degree = 0;
        for (int i = 0; i < n; ++i) {
            const int root = Galois.exp[i];
            // c(x) * (x + root)
            uint8_t next[MaxEc + 1] = {};
            for (int k = 0; k <= degree; ++k) {
                next[k] ^= c[k];
                if (c[k])
                    next[k + 1] ^= Galois.exp[(Galois.log[c[k]] + Galois.log[root]) % 255];
            }
            ++degree;
            for (int k = 0; k <= degree; ++k)
                c[k] = next[k];
        }
        for (int k = 0; k < n; ++k)
            t.exponents[n][k] = Galois.log[c[k + 1]];
    }
    return t;
}

constexpr GeneratorTables Generators = makeGenerators();

// The standard lists degree 7 as a^87, a^229, a^146, a^149, a^238, a^102, a^21.
static_assert(Generators.exponents[7][0] == 87 && Generators.exponents[7][6] == 21, "generator of degree 7");

constexpr uint8_t FinderRows[7] = {127, 65, 93, 93, 93, 65, 127};
constexpr uint8_t AlignmentRows[5] = {31, 17, 21, 17, 31};

constexpr uint8_t Dark = 1;
constexpr uint8_t Function = 2;

int alphanumericValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
    case ' ':
        return 36;
    case '$':
        return 37;
    case '%':
        return 38;
    case '*':
        return 39;
    case '+':
        return 40;
    case '-':
        return 41;
    case '.':
        return 42;
    case '/':
        return 43;
    case ':':
        return 44;
    default:
        return -1;
    }
}

bool isKanjiPair(unsigned char a, unsigned char b)
{
    if (!((a >= 0x81 && a <= 0x9F) || (a >= 0xE0 && a <= 0xEB)) || b < 0x40)
        return false;
    if (a == 0x9F && b > 0xFC)
        return false;
    if (a == 0xEB && b >= 0xC0)
        return false;
    return true;
}

// UTF-8 text holds no Shift JIS pairs: its lead and continuation bytes only
// look like them, and reading them as Kanji would change the text.
bool isValidUtf8(const unsigned char *s, int n)
{
    for (int i = 0; i < n;) {
        const unsigned char c = s[i];
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

// Bits that a segment of n input bytes costs in the given version group.
int64_t segmentBits(int mode, int64_t n, int group)
{
    const int64_t head = 4 + CountWidth[mode][group];
    switch (mode) {
    case CQrCodeEncoder::Numeric:
        return head + 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
    case CQrCodeEncoder::Alphanumeric:
        return head + 11 * (n / 2) + 6 * (n % 2);
    case CQrCodeEncoder::Byte:
        return head + 8 * n;
    default:
        return head + 13 * (n / 2);
    }
}

bool maskCondition(int mask, int i, int j)
{
    switch (mask) {
    case 0:
        return (i + j) % 2 == 0;
    case 1:
        return i % 2 == 0;
    case 2:
        return j % 3 == 0;
    case 3:
        return (i + j) % 3 == 0;
    case 4:
        return (i / 2 + j / 3) % 2 == 0;
    case 5:
        return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
        return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default:
        return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// The remainder of value * x^degree(generator) divided by the generator.
uint32_t bchRemainder(uint32_t value, uint32_t generator, int degree)
{
    uint32_t r = value << degree;
    for (int bit = 31; bit >= degree; --bit)
        if (r & (1u << bit))
            r ^= generator << (bit - degree);
    return r;
}

} // namespace

bool CQrCodeEncoder::encode(int level, int version, bool autoExtend, int mask, const unsigned char *text, int length)
{
    if (level < 0 || level > 3 || version < 0 || version > MaxVersion || mask < -1 || mask > 7 || !text)
        return false;
    this->level = level;
    maskPattern = mask;
    if (length <= 0)
        length = int(strnlen(reinterpret_cast<const char *>(text), size_t(INT32_MAX)));
    if (length == 0)
        return false;

    int found = 0;
    if (!chooseVersion(text, length, version, found))
        return false;
    if (version > 0) {
        if (found > version && !autoExtend)
            return false;
        if (found <= version)
            found = version;
    }
    this->version = found;

    finishData(VersionTable[size_t(found)].data[level]);
    buildCodewords();
    symbolSize = 4 * found + 17;
    buildMatrix();
    return true;
}

bool CQrCodeEncoder::chooseVersion(const unsigned char *text, int length, int startVersion, int &found)
{
    const int startGroup = startVersion <= 9 ? 0 : startVersion <= 26 ? 1 : 2;
    for (int group = startGroup; group < 3; ++group) {
        if (!buildSegments(text, length, group) || !writeSegments(text, group))
            continue;
        const int needed = (m_bitCount + 7) / 8;
        for (int v = GroupFirstVersion[group]; v <= GroupLastVersion[group]; ++v) {
            if (VersionTable[size_t(v)].data[level] >= needed) {
                found = v;
                return true;
            }
        }
    }
    return false;
}

void CQrCodeEncoder::mergeInto(int target, int source)
{
    m_segmentLengths[target] += m_segmentLengths[source];
    for (int k = source; k + 1 < m_segmentCount; ++k) {
        m_segmentModes[k] = m_segmentModes[k + 1];
        m_segmentLengths[k] = m_segmentLengths[k + 1];
    }
    --m_segmentCount;
}

bool CQrCodeEncoder::buildSegments(const unsigned char *text, int length, int group)
{
    // 1. Classify the bytes; consecutive bytes of one class form a segment.
    const bool kanjiAllowed = !isValidUtf8(text, length);
    m_segmentCount = 0;
    for (int i = 0; i < length;) {
        int mode;
        int take = 1;
        if (kanjiAllowed && i + 1 < length && isKanjiPair(text[i], text[i + 1])) {
            mode = Kanji;
            take = 2;
        } else if (text[i] >= '0' && text[i] <= '9') {
            mode = Numeric;
        } else if (alphanumericValue(text[i]) >= 0) {
            mode = Alphanumeric;
        } else {
            mode = Byte;
        }
        if (m_segmentCount > 0 && m_segmentModes[m_segmentCount - 1] == mode) {
            m_segmentLengths[m_segmentCount - 1] += take;
        } else {
            // More segments than data bytes can never fit.
            if (m_segmentCount == MaxDataBytes)
                return false;
            m_segmentModes[m_segmentCount] = uint8_t(mode);
            m_segmentLengths[m_segmentCount] = take;
            ++m_segmentCount;
        }
        i += take;
    }

    auto B = [group](int mode, int64_t n) { return segmentBits(mode, n, group); };
    uint8_t *M = m_segmentModes;
    int *L = m_segmentLengths;

    // 2. Numeric and alphanumeric neighbours become one alphanumeric segment,
    // or join a byte segment beside them, where that is shorter.
    for (int i = 0; i + 1 < m_segmentCount;) {
        const bool pair =
            (M[i] == Numeric && M[i + 1] == Alphanumeric) || (M[i] == Alphanumeric && M[i + 1] == Numeric);
        const int64_t joined = B(Alphanumeric, int64_t(L[i]) + L[i + 1]);
        if (!pair || joined >= B(M[i], L[i]) + B(M[i + 1], L[i + 1])) {
            ++i;
            continue;
        }
        int64_t P = 0;
        if (i > 0 && M[i - 1] == Byte) {
            P = B(Byte, int64_t(L[i - 1]) + L[i]) + B(M[i + 1], L[i + 1]);
            if (P > B(Byte, L[i - 1]) + joined)
                P = 0;
        }
        int64_t N = 0;
        if (i + 2 < m_segmentCount && M[i + 2] == Byte) {
            N = B(M[i], L[i]) + B(Byte, int64_t(L[i + 1]) + L[i + 2]);
            if (N > B(Byte, L[i + 2]) + joined)
                N = 0;
        }
        const bool towardFollowing = N != 0 && (P == 0 || P >= N);
        const bool towardPreceding = P != 0 && !towardFollowing;
        if (towardPreceding) {
            mergeInto(i - 1, i);
        } else if (towardFollowing) {
            M[i + 1] = Byte;
            mergeInto(i + 1, i + 2);
        } else {
            if (i + 2 < m_segmentCount && M[i + 2] == Alphanumeric)
                mergeInto(i + 1, i + 2);
            M[i] = Alphanumeric;
            mergeInto(i, i + 1);
            if (i > 0 && M[i - 1] == Alphanumeric)
                mergeInto(i - 1, i);
        }
    }

    // 3. Neighbours that cost less as one byte segment become one.
    const int byteHead = CountWidth[Byte][group] + 4;
    for (int i = 0; i + 1 < m_segmentCount;) {
        int64_t C = B(Byte, int64_t(L[i]) + L[i + 1]);
        if (i > 0 && M[i - 1] == Byte)
            C -= byteHead;
        if (i + 2 < m_segmentCount && M[i + 2] == Byte)
            C -= byteHead;
        if (C >= B(M[i], L[i]) + B(M[i + 1], L[i + 1])) {
            ++i;
            continue;
        }
        if (i > 0 && M[i - 1] == Byte) {
            mergeInto(i - 1, i);
            --i;
        }
        if (i + 2 < m_segmentCount && M[i + 2] == Byte)
            mergeInto(i + 1, i + 2);
        M[i] = Byte;
        mergeInto(i, i + 1);
        if (i > 0)
            --i;
    }
    return true;
}

bool CQrCodeEncoder::writeBits(uint32_t value, int count)
{
    // A value the field cannot hold, or a stream past version 40-L, fails.
    if (count < 32 && value >> count)
        return false;
    if (m_bitCount + count > MaxDataBits)
        return false;
    for (int k = count - 1; k >= 0; --k) {
        const int byte = m_bitCount >> 3;
        const int bit = 7 - (m_bitCount & 7);
        if ((value >> k) & 1)
            m_data[byte] = uint8_t(m_data[byte] | (1 << bit));
        else
            m_data[byte] = uint8_t(m_data[byte] & ~(1 << bit));
        ++m_bitCount;
    }
    return true;
}

bool CQrCodeEncoder::writeSegments(const unsigned char *text, int group)
{
    static constexpr uint32_t Indicators[4] = {1, 2, 4, 8};
    m_bitCount = 0;
    int pos = 0;
    for (int s = 0; s < m_segmentCount; ++s) {
        const int mode = m_segmentModes[s];
        const int n = m_segmentLengths[s];
        const unsigned char *p = text + pos;
        const uint32_t count = mode == Kanji ? uint32_t(n / 2) : uint32_t(n);
        if (!writeBits(Indicators[mode], 4) || !writeBits(count, CountWidth[mode][group]))
            return false;
        bool ok = true;
        switch (mode) {
        case Numeric:
            for (int k = 0; ok && k < n; k += 3) {
                const int digits = n - k >= 3 ? 3 : n - k;
                uint32_t v = 0;
                for (int d = 0; d < digits; ++d)
                    v = v * 10 + uint32_t(p[k + d] - '0');
                ok = writeBits(v, digits == 3 ? 10 : digits == 2 ? 7 : 4);
            }
            break;
        case Alphanumeric:
            for (int k = 0; ok && k < n; k += 2) {
                if (k + 1 < n)
                    ok = writeBits(uint32_t(45 * alphanumericValue(p[k]) + alphanumericValue(p[k + 1])), 11);
                else
                    ok = writeBits(uint32_t(alphanumericValue(p[k])), 6);
            }
            break;
        case Byte:
            for (int k = 0; ok && k < n; ++k)
                ok = writeBits(p[k], 8);
            break;
        default:
            for (int k = 0; ok && k + 1 < n; k += 2) {
                uint32_t v = uint32_t(p[k]) << 8 | p[k + 1];
                v -= v <= 0x9FFC ? 0x8140 : 0xC140;
                ok = writeBits((v >> 8) * 0xC0 + (v & 0xFF), 13);
            }
            break;
        }
        if (!ok)
            return false;
        pos += n;
    }
    return true;
}

void CQrCodeEncoder::finishData(int capacity)
{
    const int room = capacity * 8 - m_bitCount;
    writeBits(0, room < 4 ? room : 4);
    while (m_bitCount & 7)
        writeBits(0, 1);
    for (int pad = 0; m_bitCount < capacity * 8; pad ^= 1)
        writeBits(pad ? 17 : 236, 8);
}

void CQrCodeEncoder::buildCodewords()
{
    const VersionEntry &e = VersionTable[size_t(version)];
    const int(&groups)[2][3] = e.groups[level];
    const int blocks = groups[0][0] + groups[1][0];
    const int shortData = groups[0][2];
    const int ec = groups[0][1] - groups[0][2];
    const int totalData = e.data[level];
    const uint8_t *generator = Generators.exponents[ec];

    m_codewordCount = e.total;
    int offset = 0;
    for (int b = 0; b < blocks; ++b) {
        const bool isLong = b >= groups[0][0];
        const int dataLength = isLong ? shortData + 1 : shortData;
        std::memcpy(m_block, m_data + offset, size_t(dataLength));
        std::memset(m_block + dataLength, 0, size_t(ec));
        // Polynomial division: the remainder builds up after the data.
        uint8_t *rem = m_block + dataLength;
        for (int k = 0; k < dataLength; ++k) {
            const uint8_t factor = uint8_t(m_block[k] ^ rem[0]);
            std::memmove(rem, rem + 1, size_t(ec - 1));
            rem[ec - 1] = 0;
            if (factor) {
                const int lf = Galois.log[factor];
                for (int j = 0; j < ec; ++j)
                    rem[j] ^= Galois.exp[(lf + generator[j]) % 255];
            }
        }
        // Interleave: data column by column over all blocks, the extra last
        // codeword of the long blocks after the common columns; then the
        // error-correction codewords column by column.
        for (int k = 0; k < dataLength; ++k) {
            const int at = k < shortData ? k * blocks + b : shortData * blocks + (b - groups[0][0]);
            m_codewords[at] = m_block[k];
        }
        for (int j = 0; j < ec; ++j)
            m_codewords[totalData + j * blocks + b] = rem[j];
        offset += dataLength;
    }
}

void CQrCodeEncoder::setFunction(int x, int y, bool dark)
{
    modules[x][y] = uint8_t(Function | (dark ? Dark : 0));
}

void CQrCodeEncoder::placeFinder(int x0, int y0)
{
    for (int dy = -1; dy <= 7; ++dy) {
        for (int dx = -1; dx <= 7; ++dx) {
            const int x = x0 + dx;
            const int y = y0 + dy;
            if (x < 0 || y < 0 || x >= symbolSize || y >= symbolSize)
                continue;
            const bool inside = dx >= 0 && dx < 7 && dy >= 0 && dy < 7;
            setFunction(x, y, inside && ((FinderRows[dy] >> (6 - dx)) & 1));
        }
    }
}

void CQrCodeEncoder::placeAlignment(int cx, int cy)
{
    for (int dy = 0; dy < 5; ++dy)
        for (int dx = 0; dx < 5; ++dx)
            setFunction(cx - 2 + dx, cy - 2 + dy, (AlignmentRows[dy] >> (4 - dx)) & 1);
}

void CQrCodeEncoder::placeVersion()
{
    if (version < 7)
        return;
    const uint32_t bits = uint32_t(version) << 12 | bchRemainder(uint32_t(version), 0x1F25, 12);
    for (int i = 0; i < 18; ++i) {
        const bool dark = (bits >> i) & 1;
        const int a = symbolSize - 11 + i % 3;
        const int b = i / 3;
        setFunction(a, b, dark);
        setFunction(b, a, dark);
    }
}

void CQrCodeEncoder::placeFormat(int mask)
{
    static constexpr uint32_t LevelBits[4] = {1, 0, 3, 2};
    const uint32_t data = LevelBits[level] << 3 | uint32_t(mask);
    const uint32_t bits = ((data << 10) | bchRemainder(data, 0x537, 10)) ^ 0x5412;
    auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
    // Beside the top-left finder: down column 8, then leftwards along row 8.
    for (int i = 0; i <= 5; ++i)
        setFunction(8, i, bit(i));
    setFunction(8, 7, bit(6));
    setFunction(8, 8, bit(7));
    setFunction(7, 8, bit(8));
    for (int i = 9; i < 15; ++i)
        setFunction(14 - i, 8, bit(i));
    // The second copy: along row 8 under the top-right finder, then down
    // column 8 beside the bottom-left one.
    for (int i = 0; i < 8; ++i)
        setFunction(symbolSize - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i)
        setFunction(8, symbolSize - 15 + i, bit(i));
    setFunction(8, symbolSize - 8, true);
}

void CQrCodeEncoder::placeFunctionPatterns()
{
    placeFinder(0, 0);
    placeFinder(symbolSize - 7, 0);
    placeFinder(0, symbolSize - 7);
    // Reserve the format areas; their bits are written with the mask.
    placeFormat(0);
    placeVersion();

    const VersionEntry &e = VersionTable[size_t(version)];
    int centres[7] = {6};
    const int count = e.alignmentCount + 1;
    for (int i = 0; i < e.alignmentCount; ++i)
        centres[i + 1] = e.alignment[i];
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
            if (!(modules[centres[a]][centres[b]] & Function))
                placeAlignment(centres[a], centres[b]);

    for (int k = 8; k <= symbolSize - 9; ++k) {
        if (!(modules[k][6] & Function))
            setFunction(k, 6, k % 2 == 0);
        if (!(modules[6][k] & Function))
            setFunction(6, k, k % 2 == 0);
    }
}

void CQrCodeEncoder::placeCodewords()
{
    const int totalBits = m_codewordCount * 8;
    int bitIndex = 0;
    for (int right = symbolSize - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5; // the vertical timing column
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < symbolSize; ++step) {
            const int y = upward ? symbolSize - 1 - step : step;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (modules[x][y] & Function)
                    continue;
                // Remainder bits stay light.
                if (bitIndex < totalBits && ((m_codewords[bitIndex >> 3] >> (7 - (bitIndex & 7))) & 1))
                    modules[x][y] = Dark;
                ++bitIndex;
            }
        }
    }
}

void CQrCodeEncoder::applyMask(int mask)
{
    for (int x = 0; x < symbolSize; ++x)
        for (int y = 0; y < symbolSize; ++y)
            if (!(modules[x][y] & Function) && maskCondition(mask, y, x))
                modules[x][y] ^= Dark;
}

void CQrCodeEncoder::buildMatrix()
{
    std::memset(modules, 0, sizeof modules);
    placeFunctionPatterns();
    placeCodewords();
    if (maskPattern < 0) {
        int best = 0;
        int bestPenalty = 0;
        for (int m = 0; m < 8; ++m) {
            applyMask(m);
            placeFormat(m);
            const int p = penalty();
            if (m == 0 || p < bestPenalty) {
                best = m;
                bestPenalty = p;
            }
            applyMask(m); // undo
        }
        maskPattern = best;
    }
    applyMask(maskPattern);
    placeFormat(maskPattern);
    for (int x = 0; x < symbolSize; ++x)
        for (int y = 0; y < symbolSize; ++y)
            modules[x][y] &= Dark;
}

int CQrCodeEncoder::penalty() const
{
    const int n = symbolSize;
    auto dark = [this, n](int x, int y) { return x >= 0 && y >= 0 && x < n && y < n && (modules[x][y] & Dark); };
    int total = 0;

    for (int line = 0; line < n; ++line) {
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            auto at = [&](int k) { return horizontal ? dark(k, line) : dark(line, k); };
            // Runs of five or more of one colour.
            int run = 1;
            for (int k = 1; k <= n; ++k) {
                if (k < n && at(k) == at(k - 1)) {
                    ++run;
                } else {
                    if (run >= 5)
                        total += run - 2;
                    run = 1;
                }
            }
            // Dark, light, dark, dark, dark, light, dark with light beside it
            // (outside counts as light) and four light on at least one side.
            static constexpr bool Pattern[7] = {true, false, true, true, true, false, true};
            for (int k = 0; k + 7 <= n; ++k) {
                bool match = true;
                for (int d = 0; match && d < 7; ++d)
                    match = at(k + d) == Pattern[d];
                if (!match || at(k - 1) || at(k + 7))
                    continue;
                const bool before = !at(k - 2) && !at(k - 3) && !at(k - 4);
                const bool after = !at(k + 8) && !at(k + 9) && !at(k + 10);
                if (before || after)
                    total += 40;
            }
        }
    }

    // 2 x 2 squares of one colour.
    for (int x = 0; x + 1 < n; ++x)
        for (int y = 0; y + 1 < n; ++y) {
            const bool c = dark(x, y);
            if (dark(x + 1, y) == c && dark(x, y + 1) == c && dark(x + 1, y + 1) == c)
                total += 3;
        }

    int light = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            light += dark(x, y) ? 0 : 1;
    const int p = 100 * light / (n * n);
    total += std::abs(50 - p) / 5 * 10;
    return total;
}
