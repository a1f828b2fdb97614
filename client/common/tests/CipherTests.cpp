/*
 * Compares the ciphers and hashes with outside references: some tests run openssl or md5sum on the
 * same input, others hold fixed vectors in their case tables. The tests walk such a table and name
 * the case when a check fails. Output buffers are often filled with 'Z' first, so that a write
 * past the end, or one made on a failure, can be seen. The key tests share the settings file that
 * CipherKeys names, so entries written there must be removed again before other tests read the
 * default keys.
 */
#include "BlowfishCipher.h"
#include "CipherKeys.h"
#include "DesMd5.h"
#include "StringCipher.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>

#include <cstring>
#include <memory>

namespace {

// Runs openssl (or another tool) with input on stdin; returns stdout, or a
// null array when the tool failed.
QByteArray runTool(const QString &program, const QStringList &args, const QByteArray &input)
{
    // No event loop runs here, so the blocking waitFor calls drive the process. A tool that does
    // not start gives a null array without a failure of its own; the callers' comparisons then
    // fail, since they expect output.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {};
    p.write(input);
    // Closing stdin gives the tool its end of input. Without it the tool would go on reading and
    // the wait below would run into its ten seconds.
    p.closeWriteChannel();
    if (!p.waitForFinished(10000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// openssl's enc takes a 16-byte Blowfish key; an 8-byte key repeated twice
// cycles over the P-array exactly as the 8-byte key itself does.
QByteArray opensslBlowfish(const QByteArray &key, const QString &mode, const QByteArray &iv, const QByteArray &plain,
                           bool decrypt = false)
{
    const QByteArray key16 = key.size() == 8 ? key + key : key;
    // The callers pass whole blocks, so -nopad keeps openssl from adding a padding block that our
    // cipher does not write. Blowfish sits in the legacy provider, and once a provider is named
    // the default one is no longer loaded by itself, so both are listed.
    QStringList args{"enc",       "-bf-" + mode, "-nopad",
                     "-provider", "legacy",      "-provider",
                     "default",   "-K",          QString::fromLatin1(key16.toHex())};
    // ECB does not chain, so it takes no initial block.
    if (mode != "ecb")
        args << "-iv" << QString::fromLatin1(iv.toHex());
    if (decrypt)
        args << "-d";
    return runTool("openssl", args, plain);
}

// Builds the padding that encipher is expected to apply, independently of it. The count runs from
// 1 to 8, never 0: seven bytes get one zero, while "12345678" gets eight and becomes two blocks.
QByteArray zeroPadded(const QByteArray &text)
{
    QByteArray padded = text;
    padded.append(QByteArray(8 - text.size() % 8, '\0'));
    return padded;
}

// Changes one entry of the settings file that the keys are read from. A null QString removes the
// entry, which brings the built-in default back; the value outlives the test otherwise.
void setSetting(const char *key, const QString &value)
{
    QSettings settings(CipherKeys::settingsFile(), QSettings::IniFormat);
    if (value.isNull())
        settings.remove(key);
    else
        settings.setValue(key, value);
}

} // namespace

// Encrypts in place, compares with openssl, then decrypts into a second buffer and expects the
// plain text back.
TEST(Blowfish, AgreesWithOpensslInEveryMode)
{
    struct Case
    {
        const char *name;
        QByteArray key;
        int mode;
        QByteArray iv;
        QByteArray plain;
    } cases[] = {
        {"ecb zero key zero block", QByteArray(8, '\0'), BlowfishCipher::Ecb, {}, QByteArray(8, '\0')},
        {"ecb 8-byte key two blocks",
         QByteArray::fromHex("0123456789abcdef"),
         BlowfishCipher::Ecb,
         {},
         "sixteen bytes!!!"},
        {"ecb 16-byte key",
         QByteArray::fromHex("00112233445566778899aabbccddeeff"),
         BlowfishCipher::Ecb,
         {},
         QByteArray::fromHex("fedcba9876543210ffffffffffffffff")},
        {"cbc chains from the initial block", QByteArray::fromHex("7eeab8ab23c2aba8"), BlowfishCipher::Cbc,
         QByteArray::fromHex("0102030405060708"), "three blocks of plain text here!"},
        {"cfb whole blocks", QByteArray::fromHex("a430f71c3a319685"), BlowfishCipher::Cfb,
         QByteArray::fromHex("f0e1d2c3b4a59687"), "cipher feedback.over two blocks"},
    };
    // Indexed by the mode value of a case, so the order must follow the values of Ecb, Cbc and
    // Cfb.
    const char *modeNames[] = {"ecb", "cbc", "cfb"};
    for (const auto &c : cases) {
        // Cases without an initial block get eight zero bytes, so the constructor is handed a full
        // block in every case.
        const QByteArray iv = c.iv.isEmpty() ? QByteArray(8, '\0') : c.iv;
        QByteArray plain = c.plain;
        // Neither side pads here, so the text is cut to whole blocks: the 31 bytes of the cfb case
        // become 24.
        plain.resize(plain.size() - plain.size() % 8);
        const BlowfishCipher cipher(reinterpret_cast<const uint8_t *>(c.key.constData()), size_t(c.key.size()),
                                    reinterpret_cast<const uint8_t *>(iv.constData()));
        QByteArray ours = plain;
        cipher.encrypt(reinterpret_cast<uint8_t *>(ours.data()), size_t(ours.size()), c.mode);
        EXPECT_EQ(ours.toHex(), opensslBlowfish(c.key, modeNames[c.mode], iv, plain).toHex()) << c.name;

        QByteArray back(ours.size(), '\0');
        // The same const object serves both directions. Decryption has to begin at the initial
        // block again, so encrypt may not leave a moved chain block behind, or the chained modes
        // would not give the text back.
        cipher.decrypt(reinterpret_cast<const uint8_t *>(ours.constData()), reinterpret_cast<uint8_t *>(back.data()),
                       size_t(back.size()), c.mode);
        EXPECT_EQ(back, plain) << c.name << ": decrypt";
    }
}

// Compares keys of 57, 56 and 55 bytes made from one buffer. The first two must act alike and the
// third must not, which fixes the cut at exactly 56.
TEST(Blowfish, KeyCutAt56BytesAndPartialLengthUntouched)
{
    QByteArray key57;
    // The values make a wrong cut visible. Byte 56 is 393 modulo 256, or 137, whereas a key cut at
    // 56 bytes starts over there with byte 0, which is 1. Byte 55 is 130, so a key of 55 bytes
    // differs as well.
    for (int i = 0; i < 57; ++i)
        key57.append(char(i * 7 + 1));
    const auto *k = reinterpret_cast<const uint8_t *>(key57.constData());
    const BlowfishCipher longKey(k, 57), cutKey(k, 56), shorterKey(k, 55);
    // encryptBlock overwrites its argument, so each key needs its own copy of the same block.
    uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8], c[8];
    std::memcpy(b, a, 8);
    std::memcpy(c, a, 8);
    longKey.encryptBlock(a);
    cutKey.encryptBlock(b);
    shorterKey.encryptBlock(c);
    EXPECT_EQ(0, std::memcmp(a, b, 8));
    EXPECT_NE(0, std::memcmp(a, c, 8)) << "the 56th byte must still count";

    // Twelve bytes are one block and a half. The comparison covers all twelve, so even the first,
    // complete block must stay unencrypted.
    uint8_t odd[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const uint8_t copy[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    longKey.encrypt(odd, sizeof odd);
    EXPECT_EQ(0, std::memcmp(odd, copy, sizeof odd)) << "a length that is not whole blocks is left alone";
    // An empty key has no bytes to cycle over the P-array, so the constructor throws instead of
    // making a cipher.
    EXPECT_THROW(BlowfishCipher(k, 0), BlowfishCipher::Error);
}

// Runs every key over texts on both sides of a block boundary, checking the exact hex text and the
// way back.
TEST(StringCipher, HexCipherAgreesWithOpensslForEveryKey)
{
    struct Key
    {
        const char *name;
        QByteArray bytes;
    } keys[] = {
        {"device key choice 1 (A)", CipherKeys::devicePasswordKey(1)},
        {"device key choice 0 (B)", CipherKeys::devicePasswordKey(0)},
        {"user-password key", CipherKeys::userPasswordKey()},
    };
    // These are the defaults, which hold while the settings file has no entries for the keys.
    // KeysAreInstallationSettings therefore removes its entries at the end.
    ASSERT_EQ(keys[0].bytes.toHex(), "5e3c8a4f27d6b91e");
    ASSERT_EQ(keys[1].bytes.toHex(), "a430f71c3a319685");
    ASSERT_EQ(keys[2].bytes.toHex(), "7eeab8ab23c2aba8");
    const QByteArray texts[] = {"",         "a",         "1234567",
                                "12345678", "admin123!", QByteArray("p\xC3\xA4sswort \xE2\x82\xAC 2024")};
    for (const auto &key : keys) {
        for (const QByteArray &text : texts) {
            const std::string name = std::string(key.name) + " / \"" + text.toStdString() + "\"";
            QByteArray hex;
            ASSERT_TRUE(StringCipher::encipher(key.bytes, text, hex)) << name;
            // Two digits per byte and at least one zero byte of padding: the nine bytes of
            // "admin123!" fill two blocks and give 32 digits, and the eight of "12345678" also
            // give 32.
            EXPECT_EQ(hex.size(), (text.size() / 8 + 1) * 16) << name;
            EXPECT_EQ(hex, opensslBlowfish(key.bytes, "ecb", {}, zeroPadded(text)).toHex().toUpper()) << name;
            EXPECT_EQ(hex, hex.toUpper()) << name;
            // Starts with other content, so a decipher that returned true without writing anything
            // would fail the comparison below.
            QByteArray back = "unchanged";
            EXPECT_TRUE(StringCipher::decipher(key.bytes, hex, back)) << name;
            EXPECT_EQ(back, text) << name;
        }
    }
}

// Covers the user-password functions: the fit of the output buffer, the hex texts that are
// accepted or refused, and the Qt forms.
TEST(StringCipher, UserPasswordWrappersRoundTripAndRefuseMalformedText)
{
    char hex[256] = {};
    // The array form takes the size, 256, from the type. The six bytes of "secret" make one block,
    // so 17 bytes are needed with the NUL.
    ASSERT_TRUE(EncryptUserPassword("secret", hex));
    EXPECT_EQ(QByteArray(hex),
              opensslBlowfish(CipherKeys::userPasswordKey(), "ecb", {}, zeroPadded("secret")).toHex().toUpper());
    char small[16];
    std::memset(small, 'Z', sizeof small);
    EXPECT_FALSE(EncryptUserPassword("secret", small)) << "16 digits and a NUL do not fit in 16 bytes";
    EXPECT_EQ(small[0], 'Z');

    const QByteArray tooLong = QByteArray(194, '0'); // 97 bytes: past the 96-byte work area
    // 192 digits are 96 bytes, or twelve whole blocks, exactly the limit.
    const QByteArray longest = QByteArray(192, '0');
    struct Case
    {
        const char *name;
        QByteArray hex;
        bool ok;
    } cases[] = {
        {"own cipher text", hex, true},
        {"empty text", "", true},
        {"lower case", QByteArray(hex).toLower(), false},
        {"odd length", QByteArray(hex).left(15), false},
        {"not a whole block", QByteArray(hex).left(14), false},
        {"not hex", "GG00000000000000", false},
        {"longest accepted", longest, true},
        {"one block too many", tooLong, false},
        {"far too long", QByteArray(100000, 'A'), false},
    };
    for (const auto &c : cases) {
        // Eight bytes more than the size passed below, so out[64] shows a write past the end. The
        // size is given by hand because the array form would pass 72.
        char out[72];
        std::memset(out, 'Z', sizeof out);
        const bool ok = DecryptUserPassword(c.hex.constData(), out, 64);
        EXPECT_EQ(ok, c.ok) << c.name;
        if (!c.ok) {
            // A refused text must leave the caller's buffer alone, without even a NUL in the first
            // byte.
            EXPECT_EQ(out[0], 'Z') << c.name << ": output must stay as it was";
        }
        EXPECT_EQ(out[64], 'Z') << c.name << ": wrote past the output";
    }
    char out[64] = {};
    ASSERT_TRUE(DecryptUserPassword(hex, out));
    EXPECT_STREQ(out, "secret");

    // The text has four characters but six UTF-8 bytes, so a Qt form that took the character count
    // for the byte count would lose its end.
    QString qtHex, qtBack;
    ASSERT_TRUE(EncryptUserPassword(QString::fromUtf8("gr\xC3\xBC\xC3\x9F"), qtHex));
    ASSERT_TRUE(DecryptUserPassword(qtHex, qtBack));
    EXPECT_EQ(qtBack, QString::fromUtf8("gr\xC3\xBC\xC3\x9F"));
}

// Shows that the keys are looked up again at each call: a changed entry takes effect at once, with
// no restart.
TEST(StringCipher, KeysAreInstallationSettings)
{
    char before[256] = {};
    ASSERT_TRUE(EncryptUserPassword("secret", before));

    setSetting(CipherKeys::kUserPasswordKey.name, "00112233445566AA");
    EXPECT_EQ(CipherKeys::userPasswordKey().toHex(), "00112233445566aa");
    char after[256] = {};
    ASSERT_TRUE(EncryptUserPassword("secret", after));
    EXPECT_STRNE(before, after);
    char out[64] = {};
    // The cipher text carries no check value, so deciphering with another key succeeds and gives
    // other bytes. Callers cannot take true as proof that the key was right.
    ASSERT_TRUE(DecryptUserPassword(before, out)) << "a wrong key does not fail";
    EXPECT_STRNE(out, "secret");

    setSetting(CipherKeys::kUserPasswordKey.name, "not a key");
    EXPECT_EQ(CipherKeys::userPasswordKey().toHex(), "7eeab8ab23c2aba8") << "malformed value falls back";
    // Choice 1 follows the entry for key A, while choice 0 keeps its default, so the two device
    // keys are set independently.
    setSetting(CipherKeys::kDeviceKeyA.name, "0102030405060708");
    EXPECT_EQ(CipherKeys::devicePasswordKey(1).toHex(), "0102030405060708");
    EXPECT_EQ(CipherKeys::devicePasswordKey(0).toHex(), "a430f71c3a319685");
    // The null value removes both entries, so tests that run later in this process or the next see
    // the defaults again.
    setSetting(CipherKeys::kUserPasswordKey.name, QString());
    setSetting(CipherKeys::kDeviceKeyA.name, QString());
}

// Derives the four output forms from what md5sum prints: 0 and 1 are the middle 16 digits, 2 and 3
// all 32, and the odd forms are upper case.
TEST(Md5, HexFormsAgreeWithMd5sum)
{
    const QByteArray texts[] = {"", "a", "00:12:34:AB:CD:EF", QByteArray("caf\xC3\xA9")};
    for (const QByteArray &text : texts) {
        // md5sum prints a file name after the digest, so just the first 32 characters are kept.
        const QByteArray full = runTool("md5sum", {}, text).left(32);
        ASSERT_EQ(full.size(), 32) << text.toStdString();
        struct Form
        {
            int form;
            QByteArray expected;
        } forms[] = {{0, full.mid(8, 16)}, {1, full.mid(8, 16).toUpper()}, {2, full}, {3, full.toUpper()}};
        for (const auto &f : forms) {
            char out[40];
            // With this fill a missing terminator would show up as extra characters in the
            // comparison.
            std::memset(out, 'Z', sizeof out);
            ASSERT_TRUE(MD5HexString(out, sizeof out, text.constData(), f.form));
            EXPECT_EQ(QByteArray(out), f.expected) << "form " << f.form << " of " << text.toStdString();
        }
        char out[40] = "kept";
        // Forms outside 0 to 3 are refused, and the buffer must then keep its text.
        EXPECT_FALSE(MD5HexString(out, sizeof out, text.constData(), 4));
        EXPECT_STREQ(out, "kept");
        EXPECT_FALSE(MD5HexString(out, 32, text.constData(), 2)) << "32 digits need 33 bytes";
        EXPECT_STREQ(out, "kept");
    }
}

// For "a" the digest starts 0c c1 75 b9. The first pair gives 12 + 193 = 205, modulo 62 is 19,
// which is J; the second gives 117 + 185 = 302, modulo 62 is 54, which is s. The hash thus begins
// "Js".
TEST(Md5, DevicePasswordHashAndDigitCode)
{
    // Computed independently with Python's hashlib:
    //   d = hashlib.md5(t.encode()).digest(); v = (d[2i] + d[2i+1]) % 62 -> 0-9 A-Z a-z
    struct Case
    {
        const char *text;
        const char *hash;
    } cases[] = {
        {"", "tlJwpbo6"},
        {"a", "Jszew7cB"},
        {"admin", "6QNMIQGe"},
        {"What is your pet's name?", "mCGeQrv0"},
        {"\xC3\xA9t\xC3\xA9", "PCi8f0do"},
    };
    for (const auto &c : cases) {
        char out[9];
        std::memset(out, 'Z', sizeof out);
        MakeDevicePasswordHash(out, c.text);
        // The hash has no terminator, so the length must be given.
        EXPECT_EQ(QByteArray(out, 8), QByteArray(c.hash)) << c.text;
        EXPECT_EQ(out[8], 'Z') << "writes exactly 8 characters";
    }
    // Same Python, then digits of each hash text and of the hash of that text
    // until 12 are collected ("admin" has one digit in its first hash text).
    struct Code
    {
        const char *text;
        const char *code;
    } codes[] = {{"", "687120102302"}, {"admin", "617920538604"}, {"seed", "125602861702"}};
    // For "admin" the first hash text, 6QNMIQGe, yields the single digit 6, the first of the
    // expected code. The other eleven come from hashing that text and its successors.
    for (const auto &c : codes) {
        char out[13];
        std::memset(out, 'Z', sizeof out);
        EXPECT_EQ(MakeDigitCode(out, 12, c.text), out);
        EXPECT_EQ(QByteArray(out, 12), QByteArray(c.code)) << c.text;
        EXPECT_EQ(out[12], 'Z') << "no terminator";
    }
    char out[4] = "xyz";
    // A null buffer or text returns null. A count of zero is no error: it returns the buffer and
    // writes nothing, as the last check confirms.
    EXPECT_EQ(MakeDigitCode(nullptr, 3, "a"), nullptr);
    EXPECT_EQ(MakeDigitCode(out, 3, nullptr), nullptr);
    EXPECT_EQ(MakeDigitCode(out, 0, "a"), out);
    EXPECT_STREQ(out, "xyz");
}

// Passes MsbFirst explicitly, the numbering of the DES standard, since openssl can check no other.
// The key length picks the cipher: 8 bytes give single DES, 16 give two-key triple DES.
TEST(Des, StandardBitOrderAgreesWithOpenssl)
{
    struct Case
    {
        const char *name;
        const char *cipher;
        QByteArray key;
        QByteArray plain;
    } cases[] = {
        {"single textbook vector", "des-ecb", QByteArray::fromHex("133457799BBCDFF1"),
         QByteArray::fromHex("0123456789ABCDEF")},
        {"single two blocks", "des-ecb", "key12345", "sixteen bytes!!!"},
        {"two-key triple", "des-ede", "key12345key67890", "triple DES, two keys, 3 blocks"},
    };
    for (const auto &c : cases) {
        QByteArray plain = c.plain;
        // openssl runs with -nopad and needs whole blocks, so the 30 bytes of the triple case are
        // cut to 24.
        plain.resize(plain.size() - plain.size() % 8);
        QByteArray ours(plain.size(), '\0');
        ASSERT_TRUE(DesEncrypt(reinterpret_cast<uint8_t *>(ours.data()), size_t(ours.size()),
                               reinterpret_cast<const uint8_t *>(plain.constData()), size_t(plain.size()),
                               reinterpret_cast<const uint8_t *>(c.key.constData()), size_t(c.key.size()),
                               DesBitOrder::MsbFirst))
            << c.name;
        const QByteArray expected = runTool("openssl",
                                            {"enc", QString("-") + c.cipher, "-nopad", "-provider", "legacy",
                                             "-provider", "default", "-K", QString::fromLatin1(c.key.toHex())},
                                            plain);
        EXPECT_EQ(ours.toHex(), expected.toHex()) << c.name;
        QByteArray back(plain.size(), '\0');
        ASSERT_TRUE(DesDecrypt(reinterpret_cast<uint8_t *>(back.data()), size_t(back.size()),
                               reinterpret_cast<const uint8_t *>(ours.constData()), size_t(ours.size()),
                               reinterpret_cast<const uint8_t *>(c.key.constData()), size_t(c.key.size()),
                               DesBitOrder::MsbFirst));
        EXPECT_EQ(back, plain) << c.name;
    }
}

// Leaves the bit order argument out, so the default order is what these vectors test.
TEST(Des, ProgramsBitOrderVectorsAndNoOverrun)
{
    // Vectors of an independent Python DES that numbers the bits of every
    // byte and of every S-box output from the least significant bit up.
    struct Case
    {
        const char *name;
        const char *plain;
        const char *key;
        const char *cipher;
    } cases[] = {
        {"textbook inputs", "0123456789ABCDEF", "133457799BBCDFF1", "E2B15123A7ECC76B"},
        {"all zero", "0000000000000000", "0000000000000000", "5CDC63E65BC03C64"},
        {"10 bytes: partial last block", "4C6F67696E2031323300", "6B65793132333435",
         "8FDEDA2B804D43EFA15D9198912EB49D"},
        {"16-byte key: triple", "48656C6C6F2C20776F726C642100", "6B657931323334356B65793637383930",
         "46B3B1591223E44B0FFD6C5F49F93171"},
        {"24-byte key used to byte 15", "41", "000102030405060708090A0B0C0D0E0F1011121314151617", "976408C34BEFFD35"},
    };
    for (const auto &c : cases) {
        const QByteArray plain = QByteArray::fromHex(c.plain);
        const QByteArray key = QByteArray::fromHex(c.key);
        // Exact-size heap copies, so a read past the data is caught by ASan.
        std::unique_ptr<uint8_t[]> in(new uint8_t[size_t(plain.size())]);
        std::memcpy(in.get(), plain.constData(), size_t(plain.size()));
        // Rounds up to whole blocks: 10 bytes give (10 + 7) / 8 = 2 blocks, so 16 bytes of output.
        const size_t blocks = (size_t(plain.size()) + 7) / 8;
        std::unique_ptr<uint8_t[]> out(new uint8_t[blocks * 8]);
        ASSERT_TRUE(DesEncrypt(out.get(), blocks * 8, in.get(), size_t(plain.size()),
                               reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size())))
            << c.name;
        // The whole output is compared, so the vectors also settle how a partial last block is
        // filled up.
        EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out.get()), int(blocks * 8)).toHex().toUpper(),
                  QByteArray(c.cipher))
            << c.name;
        std::unique_ptr<uint8_t[]> back(new uint8_t[blocks * 8]);
        ASSERT_TRUE(DesDecrypt(back.get(), blocks * 8, out.get(), blocks * 8,
                               reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size())));
        // Decryption returns whole blocks and does not know the original length, so the comparison
        // stops at the plain text's size.
        EXPECT_EQ(QByteArray(reinterpret_cast<char *>(back.get()), plain.size()), plain) << c.name;
        // A last partial block needs room for the whole block.
        EXPECT_EQ(DesEncrypt(out.get(), size_t(plain.size()), in.get(), size_t(plain.size()),
                             reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size())),
                  plain.size() % 8 == 0)
            << c.name;
    }
    // An empty input, a null input and a null key are each refused.
    uint8_t buf[8] = {};
    EXPECT_FALSE(DesEncrypt(buf, 8, buf, 0, buf, 8));
    EXPECT_FALSE(DesEncrypt(buf, 8, nullptr, 8, buf, 8));
    EXPECT_FALSE(DesEncrypt(buf, 8, buf, 8, nullptr, 8));
}
