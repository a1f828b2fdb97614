/*
 * Supplies the player tests with input and with yardsticks. Clips are decoded and cut by the
 * FFmpeg libraries directly, so results can be compared without going through the player's own
 * code. The cut units can be wrapped again as a private stream with headers, times and sound. The
 * remaining helpers measure pictures, wait on the event loop and ask ffprobe about a file.
 */
#include "PlayerTestSupport.h"

#include "AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace torvin::player::test {

QString clipPath(const QString &name)
{
    return AppPaths::appDir() + "/media/" + name;
}

// A file that can't be opened gives an empty array, just like an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes stream 0 as the video and returns an empty list when the file can't be opened. Packets are
// read only until maxPictures is reached, so a small limit saves decoding the rest of the clip.
std::vector<QImage> referencePictures(const QString &path, int maxPictures)
{
    std::vector<QImage> out;
    AVFormatContext *fmt = nullptr;
    if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return out;
    avformat_find_stream_info(fmt, nullptr);
    const AVCodec *codec = avcodec_find_decoder(fmt->streams[0]->codecpar->codec_id);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fmt->streams[0]->codecpar);
    // One thread avoids the extra output delay of frame threading.
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    SwsContext *sws = nullptr;
    auto drain = [&] {
        // A packet may give no picture or several, so this reads until the decoder wants more
        // input or the limit is reached.
        while (avcodec_receive_frame(ctx, frame) == 0 && int(out.size()) < maxPictures) {
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            // Format_RGB32 lies in memory as B, G, R and a filler byte on little-endian machines,
            // so swscale can write BGRA straight into the image.
            QImage image(frame->width, frame->height, QImage::Format_RGB32);
            uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
            int stride[4] = {int(image.bytesPerLine()), 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
            out.push_back(image);
        }
    };
    while (int(out.size()) < maxPictures && av_read_frame(fmt, pkt) >= 0) {
        avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        drain();
    }
    // The null packet starts draining: the decoder hands out pictures it was holding back for
    // reordering.
    avcodec_send_packet(ctx, nullptr);
    drain();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return out;
}

// The path's ending picks the parser: "265" means H.265, anything else H.264.
std::vector<QByteArray> accessUnits(const QString &path)
{
    std::vector<QByteArray> out;
    const QByteArray data = readFile(path);
    const AVCodecID id = path.endsWith("265") ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    AVCodecParserContext *parser = av_parser_init(id);
    AVCodecContext *ctx = avcodec_alloc_context3(avcodec_find_decoder(id));
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
    int left = int(data.size());
    uint8_t *unit = nullptr;
    int unitSize = 0;
    while (left > 0) {
        // The parser may take only part of the input, and unitSize stays 0 until a unit is
        // complete. The unit is copied at once because the pointer is only good until the next
        // call.
        const int used = av_parser_parse2(parser, ctx, &unit, &unitSize, p, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        p += used;
        left -= used;
        if (unitSize > 0)
            out.emplace_back(reinterpret_cast<const char *>(unit), unitSize);
    }
    // The parser knows a unit has ended when the next one starts, so an empty input is needed to
    // get the last one out.
    av_parser_parse2(parser, ctx, &unit, &unitSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (unitSize > 0)
        out.emplace_back(reinterpret_cast<const char *>(unit), unitSize);
    av_parser_close(parser);
    avcodec_free_context(&ctx);
    return out;
}

// From the lowest bit: six bits each for second and minute, five each for hour and day, four for
// the month, six for the years since 2000. 2016-05-17 10:20:30 packs to 4162A51E. Nothing is
// masked, so values must fit their fields and the year must lie in 2000 to 2063.
unsigned packStamp(int year, int month, int day, int hour, int minute, int second)
{
    return unsigned(second) | unsigned(minute) << 6 | unsigned(hour) << 12 | unsigned(day) << 17 |
           unsigned(month) << 22 | unsigned(year - 2000) << 26;
}

namespace {
void put32(QByteArray &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
// Looks at the type in the byte after each 00 00 01, which also finds four-byte start codes by
// their last three bytes. For H.265 (codec 5) type 32 is a video parameter set: 40 shifted right
// by one is 32. For H.264 type 7 is a sequence parameter set: 67 & 1F is 7.
bool hasParameterSet(const QByteArray &u, int codec)
{
    for (int i = 0; i + 4 < u.size(); ++i) {
        if (u[i] == 0 && u[i + 1] == 0 && u[i + 2] == 1) {
            const uint8_t a = uint8_t(u[i + 3]);
            if (codec == 5 ? ((a >> 1) & 0x3F) == 32 : (a & 0x1F) == 7)
                return true;
        }
    }
    return false;
}
} // namespace

QByteArray privateStream(const std::vector<QByteArray> &units, int codec, int width, int height, const QByteArray &alaw,
                         unsigned stamp)
{
    QByteArray out;
    qsizetype audioPos = 0;
    for (const QByteArray &u : units) {
        if (hasParameterSet(u, codec)) {
            // Sizes travel in eighths, so they should be multiples of 8. The low eight bits get a
            // byte each, and the top two share the codec byte: a width of 4096 gives 512, which is
            // 2 in bits 4 and 5 and a low byte of 0.
            const int w8 = width / 8, h8 = height / 8;
            out.append("\x00\x00\x01\xFC", 4);
            out.append(char(codec | ((w8 >> 8) & 3) << 4 | ((h8 >> 8) & 3) << 6));
            out.append(char(25));
            out.append(char(w8 & 0xFF));
            out.append(char(h8 & 0xFF));
            put32(out, stamp);
            put32(out, uint32_t(u.size()));
            stamp += 1; // one key frame per second in the clips
        } else {
            out.append("\x00\x00\x01\xFD", 4);
            put32(out, uint32_t(u.size()));
        }
        out.append(u);
        // One audio frame follows each unit while a full 320 bytes remain; a shorter rest is left
        // out. At 8000 samples a second that is 40 ms, one picture's time at 25 a second.
        if (audioPos + 320 <= alaw.size()) {
            out.append("\x00\x00\x01\xFA\x0E\x02\x40\x01", 8);
            out.append(alaw.mid(audioPos, 320));
            audioPos += 320;
        }
    }
    return out;
}

// Pictures of different size, or an area without pixels, give 255, the largest difference, so a
// comparison against a limit fails. A valid area must lie inside the picture.
double meanDifference(const QImage &a0, const QImage &b0, const QRect &area)
{
    const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return 255.0;
    const QRect r = area.isValid() ? area : a.rect();
    double sum = 0;
    qint64 n = 0;
    // QRect's bottom() and right() are the last row and column inside, hence <=.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                   std::abs(qBlue(pa[x]) - qBlue(pb[x]));
            // Each channel counts by itself: a pixel that differs by 10 in red alone adds 10 to
            // the sum and 3 to the count, a mean of 3.33.
            n += 3;
        }
    }
    return n ? sum / double(n) : 255.0;
}

// The image must have pixels, since the sums are divided by their number.
void meanColour(const QImage &image0, double &r, double &g, double &b)
{
    const QImage image = image0.convertToFormat(QImage::Format_RGB32);
    double sr = 0, sg = 0, sb = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            sr += qRed(p[x]);
            sg += qGreen(p[x]);
            sb += qBlue(p[x]);
        }
    }
    const double n = double(image.width()) * image.height();
    r = sr / n;
    g = sg / n;
    b = sb / n;
}

// Asks done() before looking at the clock, so a condition that already holds succeeds even with a
// time-out of 0. Events are processed on the calling thread between checks, and the short sleep
// keeps the loop from using a whole core.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

std::map<QString, QString> probe(const QString &path, const QString &entries, const QStringList &inputOptions)
{
    QProcess p;
    // The nw=1 option drops the section wrappers, which leaves plain key=value lines to split.
    p.start("ffprobe", QStringList{"-v", "error", "-count_frames", "-show_entries", entries, "-of", "default=nw=1"} +
                           inputOptions + QStringList{path});
    p.waitForFinished(15000);
    std::map<QString, QString> out;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const int eq = line.indexOf('=');
        // The first value of a key wins, so with several streams the map keeps what was printed
        // first. If ffprobe prints nothing, the map is empty.
        if (eq > 0 && !out.count(line.left(eq)))
            out[line.left(eq)] = line.mid(eq + 1).trimmed();
    }
    return out;
}

} // namespace torvin::player::test
