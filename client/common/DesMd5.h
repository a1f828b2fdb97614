#pragma once

#include <cstddef>
#include <cstdint>

// MD5-based texts and the DES routines of the programs. MD5 is RFC 1321
// unchanged; the functions only add the text forms on top of the digest.

// MD5 of length bytes of data into out[16].
void MD5Digest(uint8_t out[16], const void *data, size_t length);

// 8 characters from "0"-"9", "A"-"Z", "a"-"z" made of the digest of the
// NUL-terminated text: character i from (d[2i] + d[2i+1]) mod 62. Writes
// exactly 8 characters; the caller supplies the terminator.
void MakeDevicePasswordHash(char out[8], const char *text);

// Hex form of the text's digest, NUL-terminated: form 0 and 1 the middle
// eight bytes (4..11) in lower / upper case, form 2 and 3 all sixteen. Any
// other form, or an output smaller than the text and its NUL, leaves out
// unchanged; returns whether out was written.
bool MD5HexString(char *out, size_t outSize, const char *text, int form);

// n decimal digits taken in order from the hash text of text, then from the
// hash text of that hash text, and so on. Writes exactly n bytes (no
// terminator); null when out or text is null.
char *MakeDigitCode(char *out, int n, const char *text);

// Bit numbering inside each byte of data and key, and of the S-box outputs.
// The programs' own DES numbers bits from the least significant bit up, so
// its cipher text differs from standard DES; MsbFirst is the standard form.
enum class DesBitOrder
{
    LsbFirst,
    MsbFirst
};

// DES over 8-byte blocks, the last partial block processed as a whole block
// of which only the given bytes are read. Key: its first 16 bytes, zero
// filled; a key of 9 bytes or more gives two-key triple DES (E1 D2 E1 to
// encipher, D1 E2 D1 to decipher), a shorter one single DES. out must have
// room for every whole block ((length + 7) / 8 * 8 bytes): false, nothing
// written, when it has not, or when out, in or key is null or length is 0.
// Safe on any thread (no shared state).
bool DesEncrypt(uint8_t *out, size_t outSize, const uint8_t *in, size_t length, const uint8_t *key, size_t keyLength,
                DesBitOrder order = DesBitOrder::LsbFirst);
bool DesDecrypt(uint8_t *out, size_t outSize, const uint8_t *in, size_t length, const uint8_t *key, size_t keyLength,
                DesBitOrder order = DesBitOrder::LsbFirst);
