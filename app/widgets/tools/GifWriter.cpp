/*
 * Builds the bytes of an animated GIF in memory, in the order the format demands: header, colour
 * table, loop block, then for each frame a control block, an image block and its pixel codes.
 * encodePixels() feeds 9-bit codes to a BitPacker, which turns them into bytes. The size comes
 * from the first frame and is reused for the rest, so frames must share it.
 */
#include "GifWriter.h"

namespace {

// Low byte first, as GIF stores its numbers: 300 becomes 0x2C, 0x01.
void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

class BitPacker
{
public:
    // Packs codes from the lowest bit up. Fewer than 8 bits remain between calls, so a 9-bit code
    // fits easily: 256 as the first code emits 0x00 and leaves a single 1 bit waiting.
    void put(int code, int width)
    {
        m_acc |= quint32(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes.append(char(m_acc & 0xff));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray finish()
    {
        if (m_bits > 0)
            m_bytes.append(char(m_acc & 0xff));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_acc = 0;
    int m_bits = 0;
};

QByteArray encodePixels(const QImage &frame)
{
    // A decoder adds a table entry for each code after the first following a clear, starting at
    // 258. After 250 codes it has reached 258 + 249 = 507, below the 512 at which codes would grow
    // to 10 bits.
    constexpr int kClear = 256, kEnd = 257, kWidth = 9, kRun = 250;
    BitPacker bits;
    // Starting at the limit forces a clear code before the first pixel.
    int sinceClear = kRun;
    for (int y = 0; y < frame.height(); ++y) {
        const uchar *line = frame.constScanLine(y);
        for (int x = 0; x < frame.width(); ++x) {
            if (sinceClear >= kRun) {
                bits.put(kClear, kWidth);
                sinceClear = 0;
            }
            bits.put(line[x], kWidth);
            ++sinceClear;
        }
    }
    bits.put(kEnd, kWidth);
    return bits.finish();
}

} // namespace

QByteArray GifWriter::write(const QList<QImage> &frames, const QVector<QRgb> &palette, int delayCs)
{
    QByteArray out("GIF89a");
    const int w = frames.isEmpty() ? 1 : frames.first().width();
    const int h = frames.isEmpty() ? 1 : frames.first().height();
    put16(out, w);
    put16(out, h);
    out.append(char(0xF7)); // global colour table of 256 entries
    out.append(char(0));
    out.append(char(0));
    // The header promises 256 entries, so a shorter palette is filled up with black.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Loop forever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    put16(out, 0);
    out.append(char(0));
    for (const QImage &frame : frames) {
        out.append("\x21\xF9\x04", 3);
        out.append(char(0x04)); // dispose: leave nothing behind; no transparency
        put16(out, delayCs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, w);
        put16(out, h);
        out.append(char(0));
        out.append(char(8)); // minimum code size
        const QByteArray data = encodePixels(frame);
        // A sub-block states its length in one byte: 600 bytes go out as 255, 255 and 90, and the
        // zero byte after the loop ends the chain.
        for (int at = 0; at < data.size(); at += 255) {
            const int n = qMin(255, int(data.size()) - at);
            out.append(char(n));
            out.append(data.constData() + at, n);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}
