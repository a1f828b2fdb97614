/*
 * Derives short text forms from MD5 digests and runs DES on arrays of single bits. Both DES entry
 * points lead to desRun, which expands the key once per call and then handles each 8-byte block on
 * its own, so equal input blocks give equal output blocks. The bit order takes effect in three
 * places, when bytes are split into bits, when bits are packed again and when S-box outputs are
 * spread, and deciphering needs the order that was used to encipher.
 */
#include "DesMd5.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstdio>
#include <cstring>

// ----- MD5 forms -----

void MD5Digest(uint8_t out[16], const void *data, size_t length)
{
    // Null data is hashed as empty input, whatever length was passed.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(static_cast<const char *>(data), qsizetype(data ? length : 0)), QCryptographicHash::Md5);
    std::memcpy(out, digest.constData(), 16);
}

void MakeDevicePasswordHash(char out[8], const char *text)
{
    uint8_t d[16];
    MD5Digest(d, text ? text : "", text ? std::strlen(text) : 0);
    for (int i = 0; i < 8; ++i) {
        // Two digest bytes of 200 and 100 add up to 300, and 300 mod 62 is 52, which lands in the
        // last range as 'a' + 16 = 'q'.
        const int v = (d[2 * i] + d[2 * i + 1]) % 62;
        out[i] = char(v < 10 ? '0' + v : v < 36 ? 'A' + (v - 10) : 'a' + (v - 36));
    }
}

bool MD5HexString(char *out, size_t outSize, const char *text, int form)
{
    if (!out || form < 0 || form > 3)
        return false;
    // Forms 0 and 1 need 17 bytes of output, 16 digits and the NUL; forms 2 and 3 need 33.
    const int first = form < 2 ? 4 : 0;
    const int count = form < 2 ? 8 : 16;
    if (outSize < size_t(count) * 2 + 1)
        return false;
    uint8_t d[16];
    MD5Digest(d, text ? text : "", text ? std::strlen(text) : 0);
    // Odd forms are the upper-case ones.
    const char *pattern = (form % 2) ? "%02X" : "%02x";
    // Each call writes two digits and a NUL that the next pair overwrites; the last NUL ends the
    // text.
    for (int i = 0; i < count; ++i)
        std::snprintf(out + 2 * i, 3, pattern, d[first + i]);
    return true;
}

char *MakeDigitCode(char *out, int n, const char *text)
{
    if (!out || !text)
        return nullptr;
    // The ninth byte stays zero, because the hash is written without a terminator yet is passed on
    // as a C string below.
    char hash[9] = {};
    MakeDevicePasswordHash(hash, text);
    int written = 0;
    // Letters are skipped, so a hash text of "a7Bc90xZ" supplies 7, 9 and 0 before the next hash
    // is needed. An n of 0 or less writes nothing and still returns out.
    while (written < n) {
        for (int i = 0; i < 8 && written < n; ++i) {
            if (hash[i] >= '0' && hash[i] <= '9')
                out[written++] = hash[i];
        }
        if (written < n) {
            char next[9] = {};
            MakeDevicePasswordHash(next, hash);
            std::memcpy(hash, next, sizeof hash);
        }
    }
    return out;
}

// ----- DES -----

namespace {

// Standard tables; positions are 1-based bit numbers as published.
const uint8_t kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
                         14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
                         27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};
// The inverse of kIp: kIp brings bit 58 to position 1, and entry 58 here takes position 1 back.
const uint8_t kFp[64] = {40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
                         62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
                         51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};
// Widens 32 bits to 48 by using the bits at the edges of each group of four twice, wrapping round
// from 32 to 1.
const uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
                        16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                        2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Bits 8, 16 and so on up to 64 do not appear, so one bit of each key byte has no effect. With
// LsbFirst that is the top bit of the byte, with MsbFirst the lowest.
const uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                          35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                          46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, so each key half is back at its starting position after the last round.
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Indexed by box, then row, then column, as feistel computes them.
const uint8_t kSBox[8][4][16] = {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
                                  {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
                                  {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
                                  {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
                                 {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
                                  {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
                                  {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
                                  {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
                                 {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
                                  {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
                                  {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
                                  {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
                                 {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
                                  {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
                                  {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
                                  {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
                                 {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
                                  {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
                                  {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
                                  {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
                                 {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
                                  {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
                                  {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
                                  {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
                                 {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
                                  {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
                                  {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
                                  {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
                                 {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
                                  {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
                                  {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
                                  {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

using Bits64 = bool[64];
using RoundKeys = bool[16][48];

// Byte 0x01 sets bits[0] with LsbFirst and bits[7] with MsbFirst.
void toBits(bool *bits, const uint8_t *bytes, int count, DesBitOrder order)
{
    for (int i = 0; i < count; ++i) {
        const int shift = order == DesBitOrder::LsbFirst ? (i & 7) : 7 - (i & 7);
        bits[i] = (bytes[i >> 3] >> shift) & 1;
    }
}

void fromBits(uint8_t *bytes, const bool *bits, int count, DesBitOrder order)
{
    // Cleared first because the bits are only ORed in.
    std::memset(bytes, 0, size_t(count / 8));
    for (int i = 0; i < count; ++i) {
        const int shift = order == DesBitOrder::LsbFirst ? (i & 7) : 7 - (i & 7);
        bytes[i >> 3] |= uint8_t(bits[i] << shift);
    }
}

void permute(bool *out, const bool *in, const uint8_t *table, int count)
{
    // Collecting into a temporary lets out and in be the same array, which desBlock relies on. It
    // limits count to 64.
    bool tmp[64];
    for (int i = 0; i < count; ++i)
        tmp[i] = in[table[i] - 1];
    std::memcpy(out, tmp, size_t(count) * sizeof(bool));
}

void makeRoundKeys(RoundKeys keys, const uint8_t key[8], DesBitOrder order)
{
    Bits64 bits;
    toBits(bits, key, 64, order);
    bool cd[56];
    permute(cd, bits, kPc1, 56);
    // The rotations build on each other: cd keeps its rotated state from round to round, and each
    // round key is picked from the state reached so far.
    for (int round = 0; round < 16; ++round) {
        for (int half = 0; half < 2; ++half) {
            bool *h = cd + half * 28;
            bool rotated[28];
            for (int i = 0; i < 28; ++i)
                rotated[i] = h[(i + kShifts[round]) % 28];
            std::memcpy(h, rotated, sizeof rotated);
        }
        permute(keys[round], cd, kPc2, 48);
    }
}

void feistel(bool out[32], const bool right[32], const bool key[48], DesBitOrder order)
{
    bool x[48];
    permute(x, right, kE, 48);
    for (int i = 0; i < 48; ++i)
        x[i] ^= key[i];
    bool s[32];
    for (int box = 0; box < 8; ++box) {
        const bool *in = x + box * 6;
        // The outer two of the six bits select the row and the middle four the column. Bits 1 0 1
        // 1 0 1 give row 3, column 6, which in the first box holds 1; that is spread as 1 0 0 0
        // with LsbFirst and as 0 0 0 1 with MsbFirst.
        const int row = in[0] << 1 | in[5];
        const int col = in[1] << 3 | in[2] << 2 | in[3] << 1 | in[4];
        const int v = kSBox[box][row][col];
        for (int j = 0; j < 4; ++j)
            s[box * 4 + j] = order == DesBitOrder::LsbFirst ? (v >> j) & 1 : (v >> (3 - j)) & 1;
    }
    permute(out, s, kP, 32);
}

// Works in place. Deciphering runs the same sixteen rounds with the round keys taken in reverse
// order.
void desBlock(uint8_t block[8], const RoundKeys keys, bool encrypt, DesBitOrder order)
{
    Bits64 bits;
    toBits(bits, block, 64, order);
    permute(bits, bits, kIp, 64);
    bool *left = bits, *right = bits + 32;
    for (int i = 0; i < 16; ++i) {
        bool f[32];
        feistel(f, right, keys[encrypt ? i : 15 - i], order);
        // The new right half is kept aside because the old right half must first move to the left.
        bool next[32];
        for (int j = 0; j < 32; ++j)
            next[j] = left[j] ^ f[j];
        std::memcpy(left, right, 32 * sizeof(bool));
        std::memcpy(right, next, 32 * sizeof(bool));
    }
    // The halves are exchanged after the last round, which is what lets the same routine undo
    // itself with reversed keys.
    Bits64 swapped;
    std::memcpy(swapped, right, 32 * sizeof(bool));
    std::memcpy(swapped + 32, left, 32 * sizeof(bool));
    permute(swapped, swapped, kFp, 64);
    fromBits(block, swapped, 64, order);
}

bool desRun(bool encrypt, uint8_t *out, size_t outSize, const uint8_t *in, size_t length, const uint8_t *key,
            size_t keyLength, DesBitOrder order)
{
    if (!out || !in || !key || length == 0)
        return false;
    // Rounds up to whole blocks: 13 bytes make 2 blocks and need 16 bytes of output. The true
    // length is not recorded, so a caller that wants it back must keep it.
    const size_t blocks = (length + 7) / 8;
    if (outSize < blocks * 8)
        return false;
    // A key of 9 to 15 bytes selects triple DES with the rest of its second half zero.
    uint8_t k[16] = {};
    std::memcpy(k, key, keyLength < 16 ? keyLength : 16);
    const bool triple = keyLength > 8;
    RoundKeys first, second;
    makeRoundKeys(first, k, order);
    if (triple)
        makeRoundKeys(second, k + 8, order);
    for (size_t b = 0; b < blocks; ++b) {
        // Zeroed on each pass, so a short last block is padded with zeros; of 13 bytes the second
        // block takes 5.
        uint8_t block[8] = {};
        const size_t n = length - b * 8 < 8 ? length - b * 8 : 8;
        std::memcpy(block, in + b * 8, n); // never read past the data
        desBlock(block, first, encrypt, order);
        if (triple) {
            // The middle step runs the opposite way, so if both key halves are equal it cancels
            // the first and the result equals single DES.
            desBlock(block, second, !encrypt, order);
            desBlock(block, first, encrypt, order);
        }
        // Written only after this block's input has been copied, so out may be the same buffer as
        // in.
        std::memcpy(out + b * 8, block, 8);
    }
    return true;
}

} // namespace

bool DesEncrypt(uint8_t *out, size_t outSize, const uint8_t *in, size_t length, const uint8_t *key, size_t keyLength,
                DesBitOrder order)
{
    return desRun(true, out, outSize, in, length, key, keyLength, order);
}

bool DesDecrypt(uint8_t *out, size_t outSize, const uint8_t *in, size_t length, const uint8_t *key, size_t keyLength,
                DesBitOrder order)
{
    return desRun(false, out, outSize, in, length, key, keyLength, order);
}
