/*
 * Enciphers and deciphers buffers with Blowfish, a 16-round Feistel cipher on blocks of 8 bytes.
 * setKey mixes the key into the round keys and substitution boxes, which the other methods only
 * read. The buffer methods cut the input into blocks, run each through the block methods and link
 * them by mode. Each call starts again from m_initialBlock, so no chain carries over from one call
 * to the next.
 */
#include "BlowfishCipher.h"

#include <cstring>
#include <utility>

namespace {

#include "BlowfishTables.inc"

// The shifts make the result independent of the host's byte order: 01 02 03 04 gives 0x01020304.
// Widening each byte first keeps the shift by 24 out of signed arithmetic.
uint32_t loadBigEndian(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void storeBigEndian(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Works byte by byte, so dst may be the same block as a, which several callers use.
void xorBlock(uint8_t *dst, const uint8_t *a, const uint8_t *b)
{
    for (size_t i = 0; i < BlowfishCipher::kBlockBytes; ++i)
        dst[i] = a[i] ^ b[i];
}

// Buffer operations run only over whole blocks; an unknown mode is an error.
bool wholeBlocks(const uint8_t *in, const uint8_t *out, size_t length, int mode)
{
    // The mode is tested first, so an unknown one throws even for a null or empty buffer.
    // Otherwise unfit input gives false and the caller returns with out untouched: of 12 bytes,
    // not even the first 8 are processed.
    if (mode != BlowfishCipher::Ecb && mode != BlowfishCipher::Cbc && mode != BlowfishCipher::Cfb)
        throw BlowfishCipher::Error("Blowfish: unknown mode");
    return in && out && length != 0 && length % BlowfishCipher::kBlockBytes == 0;
}

} // namespace

BlowfishCipher::BlowfishCipher(const uint8_t *key, size_t keyLength, const uint8_t *initialBlock)
{
    setKey(key, keyLength, initialBlock);
}

void BlowfishCipher::setKey(const uint8_t *key, size_t keyLength, const uint8_t *initialBlock)
{
    // Tested before a member changes, so a refused key leaves the earlier one in force. A length
    // of 0 would also break the modulo below.
    if (!key || keyLength == 0)
        throw Error("Blowfish: empty key");
    // Key bytes beyond the maximum are ignored.
    if (keyLength > kMaxKeyBytes)
        keyLength = kMaxKeyBytes;
    if (initialBlock)
        std::memcpy(m_initialBlock, initialBlock, kBlockBytes);
    else
        std::memset(m_initialBlock, 0, kBlockBytes);

    std::memcpy(m_p, kInitP, sizeof m_p);
    std::memcpy(m_s, kInitS, sizeof m_s);
    size_t k = 0;
    for (uint32_t &word : m_p) {
        uint32_t data = 0;
        for (int i = 0; i < 4; ++i) {
            // A short key is repeated until all 18 words are covered: the bytes A B C give ABCA,
            // BCAB, CABC and so on.
            data = data << 8 | key[k];
            k = (k + 1) % keyLength;
        }
        word ^= data;
    }
    // Each encryption takes the previous output as input and runs on the tables as changed so far.
    // The halves must therefore not be reset between pairs or loops, and m_p has to be filled
    // before m_s.
    uint32_t left = 0, right = 0;
    for (size_t i = 0; i < 18; i += 2) {
        encryptHalves(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto &box : m_s) {
        for (size_t i = 0; i < 256; i += 2) {
            encryptHalves(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

uint32_t BlowfishCipher::f(uint32_t x) const
{
    // Each byte of x indexes its own box. The sums wrap modulo 2^32, and the order of add, XOR,
    // add is part of the cipher.
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

void BlowfishCipher::encryptHalves(uint32_t &left, uint32_t &right) const
{
    for (int i = 0; i < 16; ++i) {
        left ^= m_p[i];
        right ^= f(left);
        std::swap(left, right);
    }
    // Undoes the swap of the last round before the two remaining round keys are applied.
    std::swap(left, right);
    right ^= m_p[16];
    left ^= m_p[17];
}

// Runs the same rounds with the round keys in reverse, 17 down to 2 and then 1 and 0, which undoes
// encryptHalves.
void BlowfishCipher::decryptHalves(uint32_t &left, uint32_t &right) const
{
    for (int i = 17; i > 1; --i) {
        left ^= m_p[i];
        right ^= f(left);
        std::swap(left, right);
    }
    std::swap(left, right);
    right ^= m_p[1];
    left ^= m_p[0];
}

void BlowfishCipher::encryptBlock(uint8_t block[kBlockBytes]) const
{
    uint32_t left = loadBigEndian(block), right = loadBigEndian(block + 4);
    encryptHalves(left, right);
    storeBigEndian(block, left);
    storeBigEndian(block + 4, right);
}

void BlowfishCipher::decryptBlock(uint8_t block[kBlockBytes]) const
{
    uint32_t left = loadBigEndian(block), right = loadBigEndian(block + 4);
    decryptHalves(left, right);
    storeBigEndian(block, left);
    storeBigEndian(block + 4, right);
}

void BlowfishCipher::encrypt(const uint8_t *in, uint8_t *out, size_t length, int mode) const
{
    if (!wholeBlocks(in, out, length, mode))
        return;
    // Holds what the next block is linked with: the initial block at first, then the latest cipher
    // block. Ecb leaves it unused.
    uint8_t chain[kBlockBytes];
    std::memcpy(chain, m_initialBlock, kBlockBytes);
    for (size_t pos = 0; pos < length; pos += kBlockBytes) {
        uint8_t block[kBlockBytes];
        switch (mode) {
        case Ecb:
            std::memcpy(block, in + pos, kBlockBytes);
            encryptBlock(block);
            break;
        case Cbc:
            // The plain block is mixed with the previous cipher block before it is enciphered, so
            // the blocks must be handled in order.
            xorBlock(block, in + pos, chain);
            encryptBlock(block);
            std::memcpy(chain, block, kBlockBytes);
            break;
        default: // Cfb over whole blocks
            // Here the cipher runs over the chain and the plain text is only XORed on top; the
            // result is the next chain.
            std::memcpy(block, chain, kBlockBytes);
            encryptBlock(block);
            xorBlock(block, block, in + pos);
            std::memcpy(chain, block, kBlockBytes);
            break;
        }
        // Written after the block's input has been read, so out may be the same buffer as in.
        std::memcpy(out + pos, block, kBlockBytes);
    }
}

void BlowfishCipher::decrypt(const uint8_t *in, uint8_t *out, size_t length, int mode) const
{
    if (!wholeBlocks(in, out, length, mode))
        return;
    uint8_t chain[kBlockBytes];
    std::memcpy(chain, m_initialBlock, kBlockBytes);
    for (size_t pos = 0; pos < length; pos += kBlockBytes) {
        uint8_t cipher[kBlockBytes];
        // With one buffer for both, the write below replaces the cipher text that the next block
        // still needs as its chain, hence the copy.
        std::memcpy(cipher, in + pos, kBlockBytes); // in may be out
        uint8_t block[kBlockBytes];
        switch (mode) {
        case Ecb:
            std::memcpy(block, cipher, kBlockBytes);
            decryptBlock(block);
            break;
        case Cbc:
            std::memcpy(block, cipher, kBlockBytes);
            decryptBlock(block);
            xorBlock(block, block, chain);
            break;
        default: // Cfb: the keystream is the enciphered chain
            std::memcpy(block, chain, kBlockBytes);
            // Deciphering uses encryptBlock too: XOR with the same keystream a second time gives
            // the plain text back.
            encryptBlock(block);
            xorBlock(block, block, cipher);
            break;
        }
        std::memcpy(chain, cipher, kBlockBytes);
        std::memcpy(out + pos, block, kBlockBytes);
    }
}
