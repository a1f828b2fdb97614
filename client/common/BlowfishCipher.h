#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// The published Blowfish block cipher with a small buffer interface. A block
// is 8 bytes read as two big-endian 32-bit halves. Buffer operations handle
// whole blocks only; every call starts its chain again from the initial
// block, so calls carry no chaining state between them.
class BlowfishCipher
{
public:
    enum Mode
    {
        Ecb = 0,
        Cbc = 1,
        Cfb = 2
    };

    // Raised for a key the cipher cannot use (none, or empty) and for an
    // unknown mode; the text wrappers catch it and report failure.
    class Error : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    static constexpr size_t kMaxKeyBytes = 56;
    static constexpr size_t kBlockBytes = 8;

    // Key bytes beyond the 56th are ignored. initialBlock may be null (zero).
    BlowfishCipher(const uint8_t *key, size_t keyLength, const uint8_t *initialBlock = nullptr);

    void setKey(const uint8_t *key, size_t keyLength, const uint8_t *initialBlock = nullptr);

    void encryptBlock(uint8_t block[kBlockBytes]) const;
    void decryptBlock(uint8_t block[kBlockBytes]) const;

    // A length of 0 or one that is not a multiple of 8 leaves the output
    // untouched. in and out may be the same buffer.
    void encrypt(uint8_t *buffer, size_t length, int mode = Ecb) const { encrypt(buffer, buffer, length, mode); }
    void decrypt(uint8_t *buffer, size_t length, int mode = Ecb) const { decrypt(buffer, buffer, length, mode); }
    void encrypt(const uint8_t *in, uint8_t *out, size_t length, int mode = Ecb) const;
    void decrypt(const uint8_t *in, uint8_t *out, size_t length, int mode = Ecb) const;

private:
    uint32_t f(uint32_t x) const;
    void encryptHalves(uint32_t &left, uint32_t &right) const;
    void decryptHalves(uint32_t &left, uint32_t &right) const;

    uint8_t m_initialBlock[kBlockBytes] = {};
    uint32_t m_p[18] = {};
    uint32_t m_s[4][256] = {};
};

// The name under which the programs' own code knows the cipher object.
using CBlowfish = BlowfishCipher;
