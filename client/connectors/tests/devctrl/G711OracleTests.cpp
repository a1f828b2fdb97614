// The talk encoders against outside judges over every input: Python's
// audioop for all 65,536 samples (A-law throughout; mu-law for the
// non-negative ones, the negative ones through the one's-complement
// symmetry of the ITU's reference code), and ffmpeg's G.711 decoders for
// the 256 codes, which must encode back to themselves.
#include "DevCtrlTestSupport.h"

#include "connectors/CTalkSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

using namespace devctrltest;

namespace {

std::vector<int16_t> EverySample()
{
    std::vector<int16_t> all;
    for (int v = -32768; v <= 32767; ++v)
        all.push_back(int16_t(v));
    return all;
}

// Runs a program with arguments and input; its output, or a null array
// when it could not run or failed.
QByteArray RunTool(const QString &program, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return QByteArray();
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

// The audioop codes of samples (16-bit little endian on standard input).
QByteArray Audioop(const char *function, const std::vector<int16_t> &samples)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3.11"));
    if (python.isEmpty())
        return QByteArray();
    const QString script = QStringLiteral("import sys, audioop, warnings\n"
                                          "warnings.simplefilter('ignore')\n"
                                          "sys.stdout.buffer.write(audioop.%1(sys.stdin.buffer.read(), 2))\n")
                               .arg(QLatin1String(function));
    return RunTool(python, {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"), script},
                   QByteArray(reinterpret_cast<const char *>(samples.data()), int(samples.size() * 2)));
}

std::vector<uint8_t> Encode(bool alaw, const std::vector<int16_t> &samples)
{
    std::vector<uint8_t> out(samples.size());
    int n = 0;
    if (alaw)
        CTalkSession::EncodeAlaw(samples.data(), out.data(), int(samples.size() * 2), &n);
    else
        CTalkSession::EncodeUlaw(samples.data(), out.data(), int(samples.size() * 2), &n);
    EXPECT_EQ(n, int(samples.size()));
    return out;
}

} // namespace

TEST(G711Oracles, AudioopOverEveryInput)
{
    const std::vector<int16_t> all = EverySample();
    const QByteArray alaw = Audioop("lin2alaw", all);
    if (alaw.isEmpty())
        GTEST_SKIP() << "Python 3.11 with audioop is not on this machine";
    ASSERT_EQ(alaw.size(), 65536);
    const std::vector<uint8_t> ours = Encode(true, all);
    int differ = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (ours[i] != uint8_t(alaw[int(i)]) && differ++ < 5)
            ADD_FAILURE() << "A-law of " << all[i] << ": " << int(ours[i]) << " vs " << int(uint8_t(alaw[int(i)]));
    EXPECT_EQ(differ, 0);

    // audioop negates a negative sample for mu-law; the ITU's code takes its
    // one's complement: code(x) = code(~x) without the sign bit.
    std::vector<int16_t> mirrored(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        mirrored[i] = all[i] < 0 ? int16_t(~all[i]) : all[i];
    const QByteArray ulaw = Audioop("lin2ulaw", mirrored);
    ASSERT_EQ(ulaw.size(), 65536);
    const std::vector<uint8_t> oursU = Encode(false, all);
    differ = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const uint8_t expected = all[i] < 0 ? uint8_t(ulaw[int(i)]) & 0x7F : uint8_t(ulaw[int(i)]);
        if (oursU[i] != expected && differ++ < 5)
            ADD_FAILURE() << "mu-law of " << all[i] << ": " << int(oursU[i]) << " vs " << int(expected);
    }
    EXPECT_EQ(differ, 0);
}

TEST(G711Oracles, FfmpegDecodedCodesEncodeBack)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is part of the build's tools";
    QByteArray codes(256, '\0');
    for (int c = 0; c < 256; ++c)
        codes[c] = char(c);
    for (const bool alaw : {true, false}) {
        const QByteArray decoded =
            RunTool(ffmpeg,
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                     alaw ? QStringLiteral("alaw") : QStringLiteral("mulaw"), QStringLiteral("-ar"),
                     QStringLiteral("8000"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-i"),
                     QStringLiteral("pipe:0"), QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("pipe:1")},
                    codes);
        ASSERT_EQ(decoded.size(), 512) << (alaw ? "A-law" : "mu-law");
        std::vector<int16_t> samples(256);
        std::memcpy(samples.data(), decoded.constData(), 512);
        const std::vector<uint8_t> back = Encode(alaw, samples);
        for (int c = 0; c < 256; ++c) {
            // mu-law's negative zero decodes to 0, whose code is the positive one.
            const uint8_t expected = !alaw && c == 0x7F ? 0xFF : uint8_t(c);
            EXPECT_EQ(back[size_t(c)], expected)
                << (alaw ? "A-law" : "mu-law") << " code " << c << " decoded to " << samples[size_t(c)];
        }
    }
}
