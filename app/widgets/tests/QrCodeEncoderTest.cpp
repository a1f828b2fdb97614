// The QR-code encoder: segment choice, bit stream, version choice, masks and
// penalties, and symbols that a real reader (zbarimg) decodes.
#include "CQrCodeEncoder.h"
#include "QrCodeReader.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Level numbers as encode() takes them, in order of rising error correction. They are plain
// indices, not the two-bit level codes that the QR standard puts into the format information.
constexpr int L = 0, M = 1, Q = 2, H = 3;

// The module matrix is an array inside the encoder object, so the object is kept on the heap and
// off the test's stack.
std::unique_ptr<CQrCodeEncoder> makeEncoder()
{
    return std::make_unique<CQrCodeEncoder>();
}

// Version 0 and mask -1 leave the choice to the encoder; autoExtend lets it go above a requested
// version that is too small. An empty text arrives as length 0, which encode() takes as "count up
// to the NUL" and so finds nothing to encode.
bool encodeText(CQrCodeEncoder &e, int level, int version, bool autoExtend, int mask, const QByteArray &text)
{
    return e.encode(level, version, autoExtend, mask, reinterpret_cast<const unsigned char *>(text.constData()),
                    int(text.size()));
}

// The symbol at 4 pixels per module inside the standard 4-module quiet zone.
QImage render(const CQrCodeEncoder &e)
{
    constexpr int Scale = 4, Quiet = 4;
    const int n = e.symbolSize;
    // For version 1 this is (21 + 8) * 4 = 116 pixels a side.
    QImage img((n + 2 * Quiet) * Scale, (n + 2 * Quiet) * Scale, QImage::Format_Grayscale8);
    img.fill(255);
    // modules is indexed column first, then row; swapping the two would mirror the symbol along
    // its diagonal.
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (e.modules[x][y])
                for (int dy = 0; dy < Scale; ++dy)
                    for (int dx = 0; dx < Scale; ++dx)
                        img.setPixel((x + Quiet) * Scale + dx, (y + Quiet) * Scale + dy, qRgb(0, 0, 0));
    return img;
}

// The first bits of the data bit stream as a string of 0 and 1.
std::string leadingBits(const CQrCodeEncoder &e, int count)
{
    // Bits are taken from the most significant end of each codeword: bit 9 is codeword 1 shifted
    // right by 6. The count must stay within the data codewords of the symbol.
    std::string bits;
    for (int i = 0; i < count; ++i)
        bits += ((e.dataCodewords()[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
    return bits;
}

QByteArray repeated(char c, int n)
{
    return QByteArray(n, c);
}

QByteArray digits(int n)
{
    // Steps of 7 modulo 10 visit all ten digits before repeating: 3, 0, 7, 4, 1, 8, 5, 2, 9, 6.
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += char('0' + (i * 7 + 3) % 10);
    return out;
}

} // namespace

TEST(QrCodeEncoder, SymbolsDecodeToTheirText)
{
    // Shift JIS "日本語" (three Kanji characters) and its UTF-8 form.
    const QByteArray kanji("\x93\xfa\x96\x7b\x8c\xea");
    const QByteArray kanjiUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
    struct Case
    {
        const char *name;
        QByteArray text;
        int level;
        int version; // requested; 0 automatic
        int expectedVersion;
        QByteArray decoded; // empty: the text itself
        bool binary;        // compare zbar's bytes without its character-set guess
    };
    // Several rows sit exactly on a capacity limit, and the version test below refuses most of
    // them with one character more. The last row takes 4 + 10 + 114 = 128 bits, which are all 16
    // data codewords of version 1-M, so the terminator has to be dropped.
    const Case cases[] = {
        {"numeric, version 1", "01234567", M, 0, 1, {}, false},
        {"alphanumeric, version 1", "HELLO WORLD", Q, 0, 1, {}, false},
        {"byte, version 1 at H", "a1b", H, 0, 1, {}, false},
        {"20-character serial needs version 2", "ab12cd34ef56gh78ij90", M, 0, 2, {}, false},
        {"mixed segments, version 2", "AB12345678901234567890abcdefghijk", L, 0, 2, {}, false},
        {"UTF-8 Cyrillic, forced version 7", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", M, 7, 7, {}, false},
        {"UTF-8 Japanese, forced version 10", kanjiUtf8, Q, 10, 10, {}, false},
        {"UTF-8 Latin, forced version 10 (bytes)",
         "Gr\xc3\xbc\xc3\x9f"
         "e aus Z\xc3\xbcrich",
         L,
         10,
         10,
         {},
         true},
        {"Kanji, forced version 27", kanji, H, 27, 27, kanjiUtf8, false},
        {"Kanji between other modes", QByteArray("AB") + kanji + "12345", M, 0, 1,
         QByteArray("AB") + kanjiUtf8 + "12345", false},
        {"URL forced version 27 at Q", "https://127.0.0.1:8080/device?id=ABC123", Q, 27, 27, {}, false},
        {"alphanumeric, version 40 forced", "TORVIN CLOUD 0123456789 $%*+-./:", H, 40, 40, {}, false},
        {"2953 lower-case letters need version 40-L", repeated('a', 2953), L, 0, 40, {}, false},
        {"7089 digits fill version 40-L", digits(7089), L, 0, 40, {}, false},
        {"4296 capitals fill version 40-L", repeated('Q', 4296), L, 0, 40, {}, false},
        {"1663 letters fill version 40-Q", repeated('z', 1663), Q, 0, 40, {}, false},
        {"34 digits fill version 1-M without terminator", digits(34), M, 0, 1, {}, false},
    };
    // One encoder serves all rows, so state left by a large symbol would spoil a smaller one after
    // it.
    auto e = makeEncoder();
    for (const Case &c : cases) {
        // autoExtend is off throughout: version 0 finds the smallest fitting version without it,
        // and a forced version must be kept.
        ASSERT_TRUE(encodeText(*e, c.level, c.version, false, -1, c.text)) << c.name;
        EXPECT_EQ(e->version, c.expectedVersion) << c.name;
        EXPECT_EQ(e->symbolSize, 4 * c.expectedVersion + 17) << c.name;
        EXPECT_EQ(e->level, c.level) << c.name;
        // The reader returns Kanji segments as UTF-8, so those rows state the decoded bytes
        // separately from the Shift JIS input.
        const QByteArray expected = c.decoded.isEmpty() ? c.text : c.decoded;
        const QByteArray read = readQrCode(render(*e), c.binary);
        EXPECT_EQ(read.size(), expected.size()) << c.name;
        // Compared inside EXPECT_TRUE so that a failure prints at most 80 bytes instead of
        // thousands of characters.
        EXPECT_TRUE(read == expected) << c.name << ": read " << read.left(80).toStdString();
    }
}

TEST(QrCodeEncoder, EveryVersionAndLevelDecodes)
{
    // A short text forced into every version and level: the function
    // patterns, version information and block structure of each.
    auto e = makeEncoder();
    // Seven bytes make 4 + 8 + 56 = 68 bits, and the terminator brings them to 72, the 9 data
    // codewords of version 1-H. The text therefore fits every other version and level too.
    const QByteArray text("Torvin1"); // fills version 1-H
    for (int v = 1; v <= 40; ++v) {
        // Version 5, for instance, is tried at level 5 % 4 = 1, which is M. Version 7 gets all
        // four levels as the first one that carries version information.
        for (int level : {L, M, Q, H}) {
            // Every version once, the levels in turn; all four for a few.
            if (level != v % 4 && v != 1 && v != 7 && v != 40)
                continue;
            ASSERT_TRUE(encodeText(*e, level, v, false, -1, text)) << v << "-" << level;
            EXPECT_EQ(readQrCode(render(*e)), text) << "version " << v << " level " << level;
        }
    }
}

TEST(QrCodeEncoder, BitStreamOfEachMode)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        int version;
        std::string bits;
    };
    // Each string is the 4-bit mode, the character count, the data and the 4-bit terminator. The
    // count field widens with the version, from 9 to 11 to 13 bits for alphanumeric text, which is
    // why short texts are forced into versions 10, 12 and 27. "AB" is 10 * 45 + 11 = 461 in 11
    // bits. Kanji 0x935F less 0x8140 is 0x121F, packed as 0x12 * 0xC0 + 0x1F = 3487 in 13 bits.
    const Case cases[] = {
        {"numeric", "01234567", 1,
         "0001"
         "0000001000"
         "0000001100"
         "0101011001"
         "1000011"
         "0000"},
        {"numeric, final single digit", "1", 1,
         "0001"
         "0000000001"
         "0001"
         "0000"},
        {"alphanumeric", "AB", 1,
         "0010"
         "000000010"
         "00111001101"
         "0000"},
        {"alphanumeric, final single character", "A", 1,
         "0010"
         "000000001"
         "001010"
         "0000"},
        {"alphanumeric in versions 10-26", "AB", 12,
         "0010"
         "00000000010"
         "00111001101"
         "0000"},
        {"alphanumeric in versions 27-40", "AB", 27,
         "0010"
         "0000000000010"
         "00111001101"
         "0000"},
        {"byte", "a", 1,
         "0100"
         "00000001"
         "01100001"
         "0000"},
        {"byte in versions 10-26", "a", 10,
         "0100"
         "0000000000000001"
         "01100001"
         "0000"},
        {"Kanji", "\x93\x5f\xe4\xaa", 1,
         "1000"
         "00000010"
         "0110110011111"
         "1101010101010"
         "0000"},
        {"Kanji in versions 10-26", "\x93\x5f", 10,
         "1000"
         "0000000001"
         "0110110011111"
         "0000"},
    };
    auto e = makeEncoder();
    for (const Case &c : cases) {
        ASSERT_TRUE(encodeText(*e, L, c.version, false, 0, c.text)) << c.name;
        EXPECT_EQ(e->version, c.version) << c.name;
        // Only the bits up to the terminator are compared; the pad codewords after it have their
        // own test.
        EXPECT_EQ(leadingBits(*e, int(c.bits.size())), c.bits) << c.name;
    }
}

TEST(QrCodeEncoder, MatchesTheWorkedExampleOfTheStandard)
{
    // 01234567 as version 1-M: data, pad and error-correction codewords.
    const uint8_t expected[26] = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                                  0x11, 0xEC, 0x11, 0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
    auto e = makeEncoder();
    // The mask may be chosen freely here, since it changes the modules and not the codewords.
    ASSERT_TRUE(encodeText(*e, M, 1, false, -1, "01234567"));
    // Version 1-M has 16 data and 10 error-correction codewords. The text takes 41 bits, 45 with
    // the terminator, and zero bits fill it up to 6 codewords; the next ten are padding.
    ASSERT_EQ(e->codewordCount(), 26);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(e->codewords()[i], expected[i]) << "codeword " << i;
}

TEST(QrCodeEncoder, EveryBlockIsAReedSolomonCodeword)
{
    // GF(256) of the symbol, written out here on its own.
    auto multiply = [](int a, int b) {
        int r = 0;
        // Shift-and-add multiplication for operands below 256. Whenever a outgrows eight bits it
        // is reduced by the polynomial 0x11D: 0x80 times 2 is 0x100, which becomes 0x1D.
        for (; b; b >>= 1) {
            if (b & 1)
                r ^= a;
            a <<= 1;
            if (a & 0x100)
                a ^= 0x11D;
        }
        return r;
    };
    // The block structure of the standard's table: (blocks, data
    // codewords) of the two groups and error-correction codewords per block.
    struct Case
    {
        const char *name;
        int version;
        int level;
        int blocks1, data1, blocks2, data2, ec;
    };
    // The rows mix both group sizes. 5-Q, for example, has 2 * 15 + 2 * 16 = 62 data codewords and
    // 4 * 18 = 72 for error correction, 134 in all.
    const Case cases[] = {
        {"5-Q", 5, Q, 2, 15, 2, 16, 18},
        {"10-H", 10, H, 6, 15, 2, 16, 28},
        {"27-M", 27, M, 22, 45, 3, 46, 28},
        {"40-L", 40, L, 19, 118, 6, 119, 30},
    };
    auto e = makeEncoder();
    for (const Case &c : cases) {
        ASSERT_TRUE(encodeText(*e, c.level, c.version, false, -1, "Reed-Solomon 0123456789")) << c.name;
        const int blocks = c.blocks1 + c.blocks2;
        const int totalData = c.blocks1 * c.data1 + c.blocks2 * c.data2;
        ASSERT_EQ(e->codewordCount(), totalData + blocks * c.ec) << c.name;
        for (int b = 0; b < blocks; ++b) {
            // Undo the interleaving for this block.
            std::vector<int> block;
            const int data = b < c.blocks1 ? c.data1 : c.data2;
            // Data codewords are stored one from each block in turn. The blocks of the second
            // group are one codeword longer, and these extra codewords follow at the end without
            // the first group. In 5-Q, block 2 finds its codeword 14 at 14 * 4 + 2 = 58 and its
            // codeword 15 at 60 + 2 - 2 = 60. The formula holds only while data2 is data1 + 1.
            for (int k = 0; k < data; ++k)
                block.push_back(e->codewords()[k < c.data1 ? k * blocks + b : c.data1 * blocks + b - c.blocks1]);
            // Error-correction codewords are equally many in both groups, so plain interleaving
            // after all the data is enough.
            for (int k = 0; k < c.ec; ++k)
                block.push_back(e->codewords()[totalData + k * blocks + b]);
            // Each root a^i, i < ec, of the generator is a root of the block.
            int root = 1;
            for (int i = 0; i < c.ec; ++i) {
                // Horner's scheme evaluates the block as a polynomial whose first codeword has the
                // highest power. A single wrong codeword, or one fetched from another block, makes
                // the value nonzero for the roots.
                int value = 0;
                for (int cw : block)
                    value = multiply(value, root) ^ cw;
                EXPECT_EQ(value, 0) << c.name << " block " << b << " root " << i;
                // The next power of a, which is 2 in this field: 1, 2, 4 and so on.
                root = multiply(root, 2);
            }
        }
    }
}

TEST(QrCodeEncoder, PadsWithAlternatingCodewords)
{
    // 40 lower-case letters need version 3-L (332 bits, 336 with the
    // terminator); asked for version 5, whose L level is a single block of
    // 108 data codewords, the rest is 236, 17, 236, ...
    auto e = makeEncoder();
    ASSERT_TRUE(encodeText(*e, L, 0, false, 0, repeated('a', 40)));
    EXPECT_EQ(e->version, 3);
    ASSERT_TRUE(encodeText(*e, L, 5, false, 0, repeated('a', 40)));
    EXPECT_EQ(e->version, 5);
    EXPECT_EQ(e->symbolSize, 37);
    // 108 data codewords and 26 for error correction.
    EXPECT_EQ(e->codewordCount(), 134);
    // The last letter's low half, then the terminator.
    EXPECT_EQ(e->codewords()[41], ('a' & 0x0F) << 4);
    // A single block is not interleaved, so the data codewords can be read in order; 42 to 107 are
    // all padding.
    for (int i = 42; i < 108; ++i)
        EXPECT_EQ(e->codewords()[i], (i - 42) % 2 ? 17 : 236) << "codeword " << i;

    // Four bits short of the capacity: the terminator, and no pad.
    ASSERT_TRUE(encodeText(*e, L, 0, false, 0, repeated('a', 17))); // 4 + 8 + 136 of 152 bits
    EXPECT_EQ(e->version, 1);
    // Index 18 is the last of the 19 data codewords of version 1-L, which 148 bits and the
    // terminator fill completely.
    EXPECT_EQ(e->codewords()[18], ('a' & 0x0F) << 4);
}

TEST(QrCodeEncoder, ChoosesAndRefusesVersions)
{
    // 60 lower-case letters need version 4-M: 4 + 8 + 480 bits, 62 codewords
    // where version 3-M holds 44 and version 4-M 64.
    const QByteArray needsV4 = repeated('x', 60);
    struct Case
    {
        const char *name;
        QByteArray text;
        int level;
        int version;
        bool autoExtend;
        bool ok;
        int expectedVersion;
        // Rows that do not test the mask leave this out and get the automatic choice.
        int mask = -1;
    };
    // The byte count field grows from 8 to 16 bits at version 10, so the needed length must be
    // worked out anew when a search crosses that border. 240 letters are more than version 9-L
    // holds; in version 10-L they take 4 + 16 + 1920 = 1940 bits.
    const Case cases[] = {
        {"empty", "", M, 0, true, false, 0},
        {"fits version 4", needsV4, M, 0, true, true, 4},
        {"requested version 2, no extension", needsV4, M, 2, false, false, 0},
        {"requested version 2, extended", needsV4, M, 2, true, true, 4},
        {"requested version 4", needsV4, M, 4, false, true, 4},
        {"requested larger version kept", needsV4, M, 9, false, true, 9},
        {"requested version 12 for a short text", "AB", M, 12, false, true, 12},
        {"requested version 9, needs the next group", repeated('x', 240), L, 9, false, false, 0},
        {"requested version 9, extended into the next group", repeated('x', 240), L, 9, true, true, 10},
        {"2953 letters at L", repeated('a', 2953), L, 0, true, true, 40},
        {"2954 letters at L", repeated('a', 2954), L, 0, true, false, 0},
        {"7090 digits at L", digits(7090), L, 0, true, false, 0},
        {"1664 letters at Q", repeated('z', 1664), Q, 0, true, false, 0},
        {"far too long", repeated('a', 100000), L, 40, true, false, 0},
        {"level out of range", "A", 4, 0, true, false, 0},
        {"version out of range", "A", M, 41, true, false, 0},
        {"mask out of range", "A", M, 0, true, false, 0, 8},
    };
    auto e = makeEncoder();
    for (const Case &c : cases) {
        // The same encoder goes on after each refusal, so a failed call must not disturb the next
        // one.
        const bool ok = encodeText(*e, c.level, c.version, c.autoExtend, c.mask, c.text);
        EXPECT_EQ(ok, c.ok) << c.name;
        // The version and size are compared only after a success that was expected; a refusal
        // promises nothing about them.
        if (ok && c.ok) {
            EXPECT_EQ(e->version, c.expectedVersion) << c.name;
            EXPECT_EQ(e->symbolSize, 4 * c.expectedVersion + 17) << c.name;
        }
    }
    // A NUL-terminated text: length 0 or less counts up to the NUL.
    const unsigned char text[] = "HELLO\0WORLD";
    ASSERT_TRUE(e->encode(M, 0, true, -1, text, 0));
    EXPECT_EQ(readQrCode(render(*e)), "HELLO");
    ASSERT_TRUE(e->encode(M, 0, true, -1, text, -5));
    EXPECT_EQ(readQrCode(render(*e)), "HELLO");
    // text + 5 points at the embedded NUL, so the counted length is zero and the call is refused
    // like the empty row above.
    EXPECT_FALSE(e->encode(M, 0, true, -1, text + 5, 0)) << "first byte NUL";
    EXPECT_FALSE(e->encode(M, 0, true, -1, nullptr, 4));
}

TEST(QrCodeEncoder, SplitsTheTextIntoSegments)
{
    using S = std::vector<std::pair<CQrCodeEncoder::Mode, int>>;
    constexpr auto N = CQrCodeEncoder::Numeric, A = CQrCodeEncoder::Alphanumeric, B = CQrCodeEncoder::Byte,
                   K = CQrCodeEncoder::Kanji;
    struct Case
    {
        const char *name;
        QByteArray text;
        S segments;
    };
    // Lengths are in bytes, so two Kanji count 4. A new segment pays only if it saves more than
    // its header. "12345678A" takes 41 + 19 = 60 bits split and 63 as one alphanumeric segment, so
    // it is split. "abc12" takes 36 + 21 = 57 bits split and 52 as bytes, so it stays whole.
    const Case cases[] = {
        {"digits", "01234567", {{N, 8}}},
        {"capitals and digits join", "AB12", {{A, 4}}},
        {"a long digit run stays numeric", "12345678A", {{N, 8}, {A, 1}}},
        {"letter, digit, letter in lower case", "a1b", {{B, 3}}},
        {"short digits join the byte text before", "abc12", {{B, 5}}},
        {"long digits after byte text stay apart", "abc0123456789", {{B, 3}, {N, 10}}},
        {"Kanji", "\x93\xfa\x96\x7b", {{K, 4}}},
        {"UTF-8 is never read as Kanji", "\xe6\x97\xa5\xe6\x9c\xac", {{B, 6}}},
        {"Kanji pair refused past 0x9FFC", "\x9f\xfd", {{B, 2}}},
        {"Kanji pair refused from 0xEBC0", "\xeb\xc0", {{B, 2}}},
    };
    auto e = makeEncoder();
    for (const Case &c : cases) {
        ASSERT_TRUE(encodeText(*e, L, 0, true, 0, c.text)) << c.name;
        S got;
        for (int i = 0; i < e->segmentCount(); ++i)
            got.push_back({e->segmentMode(i), e->segmentLength(i)});
        EXPECT_EQ(got, c.segments) << c.name;
    }
    // More segments than data bytes can never fit.
    QByteArray alternating;
    // This gives 3200 bytes, beyond the 2953 that version 40-L holds in byte mode, so the text is
    // refused even if all the runs are joined.
    for (int i = 0; i < 1600; ++i)
        alternating += "1\x80";
    EXPECT_FALSE(encodeText(*e, L, 0, true, -1, alternating));
}

TEST(QrCodeEncoder, MaskIsTheLowestPenaltyOrTheRequestedOne)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        int level;
    };
    const Case cases[] = {
        {"serial at M", "K8J2P0QX7T5R9V1M3N6", M},
        {"digits at H", digits(40), H},
        {"version 7 text", repeated('q', 120), L},
        {"single byte", "x", Q},
    };
    auto e = makeEncoder();
    for (const Case &c : cases) {
        int penalties[8];
        for (int m = 0; m < 8; ++m) {
            ASSERT_TRUE(encodeText(*e, c.level, 0, true, m, c.text)) << c.name;
            EXPECT_EQ(e->maskPattern, m) << c.name;
            EXPECT_EQ(readQrCode(render(*e)), c.text) << c.name << " mask " << m;
            // penalty() rates the symbol now held by the encoder, so it has to be read before the
            // next encode replaces it.
            penalties[m] = e->penalty();
        }
        // The strict comparison keeps the lowest mask number on a tie, and the encoder has to
        // settle ties in the same way to pass.
        int best = 0;
        for (int m = 1; m < 8; ++m)
            if (penalties[m] < penalties[best])
                best = m;
        ASSERT_TRUE(encodeText(*e, c.level, 0, true, -1, c.text)) << c.name;
        EXPECT_EQ(e->maskPattern, best) << c.name;
        EXPECT_EQ(e->penalty(), penalties[best]) << c.name;
    }
}

TEST(QrCodeEncoder, PenaltyRules)
{
    // 21 x 21 fixtures whose penalty is worked out by hand.
    struct Case
    {
        const char *name;
        std::function<bool(int x, int y)> dark;
        int penalty;
    };
    const auto rowOf = [](std::initializer_list<int> columns) {
        const std::vector<int> c(columns);
        // The columns are copied into a vector that the returned lambda owns, because the array
        // behind an initializer_list does not outlive the call to rowOf.
        return [c](int x, int y) { return y == 10 && std::find(c.begin(), c.end(), x) != c.end(); };
    };
    // A run of five or more equal modules costs 3 plus one for each module past five, so a full
    // line of 21 costs 19. Each 2 x 2 square of one colour costs 3. Balance costs 10 for each full
    // 5 % away from half: 98 % light is 48 off, nine steps, 90. The checkerboard has no runs or
    // squares and 221 light modules of 441, so it costs nothing.
    const Case cases[] = {
        // runs 42 x 19, squares 400 x 3, balance 100 % light: 10 x 10
        {"all light", [](int, int) { return false; }, 798 + 1200 + 100},
        {"checkerboard", [](int x, int y) { return (x + y) % 2 == 1; }, 0},
        // Row 10 holds 1011101 at columns 7-13: its runs 5 + 5 and the
        // finder-like pattern 40; 20 light rows 380; five columns broken at
        // row 10, 16 each; 16 light columns 304; 384 light squares 1152;
        // 436 of 441 light (98 %) 90.
        {"finder-like row", rowOf({7, 9, 10, 11, 13}), 50 + 380 + 80 + 304 + 1152 + 90},
        // A dark module right after the pattern: no 40; runs 5 + 4; six
        // broken columns 96, 15 light ones 285; 382 light squares 1146.
        {"finder-like row without its light border", rowOf({7, 9, 10, 11, 13, 14}), 9 + 380 + 96 + 285 + 1146 + 90},
    };
    auto e = makeEncoder();
    // No symbol is encoded here; penalty() works on the size and the modules, which the test fills
    // in directly.
    e->symbolSize = 21;
    for (const Case &c : cases) {
        // All 441 modules are written for each row, so nothing carries over from the fixture
        // before.
        for (int x = 0; x < 21; ++x)
            for (int y = 0; y < 21; ++y)
                e->modules[x][y] = c.dark(x, y) ? 1 : 0;
        EXPECT_EQ(e->penalty(), c.penalty) << c.name;
    }
}

TEST(QrCodeEncoder, SameInputGivesTheSameSymbol)
{
    auto a = makeEncoder();
    auto b = makeEncoder();
    const QByteArray text("Device 1234567890 ABCDEFGH");
    ASSERT_TRUE(encodeText(*a, Q, 0, true, -1, text));
    // A different symbol in between must leave nothing behind.
    ASSERT_TRUE(encodeText(*b, H, 40, true, 5, repeated('z', 900)));
    ASSERT_TRUE(encodeText(*b, Q, 0, true, -1, text));
    EXPECT_EQ(a->symbolSize, b->symbolSize);
    EXPECT_EQ(a->maskPattern, b->maskPattern);
    // The whole array is compared and not just the symbol's own square, so modules of the version
    // 40 symbol left outside it would be found as well.
    EXPECT_EQ(std::memcmp(a->modules, b->modules, sizeof a->modules), 0);
}
