/*
 * Decodes H.264 and H.265 access units with libavcodec and converts the pictures for callbacks and
 * display. The decoder opens its context on first use, reopens it when the codec changes and keeps
 * the newest picture. The converter either packs a picture into contiguous planes or makes an RGB
 * image by cropping, halving, adjusting colours and scaling, in that order. Its scratch planes,
 * colour table and scaler are reused between calls without a lock, so a converter serves one
 * thread at a time.
 */
#include "VideoDecoder.h"

#include "MediaUnit.h"
#include "PlaneHalver.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace torvin::player {

namespace {
uint8_t clamp8(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}
} // namespace

PictureConverter::~PictureConverter()
{
    sws_freeContext(m_sws);
}

void PictureConverter::toI420(const AVFrame *f, QByteArray &out)
{
    // Chroma sizes round up so that an odd last column or row keeps its samples: 5 x 3 pixels need
    // 15 + 2 * (3 * 2) = 27 bytes. Rows are copied one by one because the frame's line size may
    // include padding.
    const int w = f->width, h = f->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    out.resize(qsizetype(w) * h + 2 * qsizetype(cw) * ch);
    auto *dst = reinterpret_cast<uint8_t *>(out.data());
    av_image_copy_plane(dst, w, f->data[0], f->linesize[0], w, h);
    av_image_copy_plane(dst + w * h, cw, f->data[1], f->linesize[1], cw, ch);
    av_image_copy_plane(dst + w * h + cw * ch, cw, f->data[2], f->linesize[2], cw, ch);
}

namespace {
// The 8-bit 4:2:0 layouts the decoders give; their planes may be halved and
// adjusted sample by sample.
bool isPlanar420(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}
} // namespace

// Replaces the planes described by p with half-size ones in a scratch area, packed without row
// padding. They stay valid until that area is written again, so p must be used before the
// converter's next picture.
void PictureConverter::halve(Planes &p)
{
    const int w = PlaneHalver::halved(p.width), h = PlaneHalver::halved(p.height);
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    // Ping-pong between two scratch areas: a plane is never halved into itself.
    QByteArray &into =
        p.data[0] == reinterpret_cast<const uint8_t *>(m_halved[0].constData()) ? m_halved[1] : m_halved[0];
    into.resize(qsizetype(w) * h + 2 * qsizetype(cw) * ch);
    auto *y = reinterpret_cast<uint8_t *>(into.data());
    uint8_t *u = y + qsizetype(w) * h, *v = u + qsizetype(cw) * ch;
    const int pcw = (p.width + 1) / 2, pch = (p.height + 1) / 2;
    PlaneHalver::halve(p.data[0], p.stride[0], p.width, p.height, y, w);
    PlaneHalver::halve(p.data[1], p.stride[1], pcw, pch, u, cw);
    PlaneHalver::halve(p.data[2], p.stride[2], pcw, pch, v, cw);
    p = Planes{{y, u, v}, {w, cw, cw}, w, h};
}

// Points p at adjusted copies of its planes. Luma goes through a table, while the two chroma
// planes are rotated by the hue and scaled by the saturation together, as each output depends on
// both inputs.
void PictureConverter::adjust(Planes &p, const ColourValues &c)
{
    const int w = p.width, h = p.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    // Adjust a copy of the planes: the decoder's planes are its reference pictures.
    m_planes.resize(qsizetype(w) * h + 2 * qsizetype(cw) * ch);
    auto *y = reinterpret_cast<uint8_t *>(m_planes.data());
    uint8_t *u = y + qsizetype(w) * h, *v = u + qsizetype(cw) * ch;
    // The table is rebuilt only when the colour values change. Contrast 64 and brightness 64 map
    // each value to itself; contrast 96 and brightness 74 turn 200 into 108 + 128 + 20 = 256,
    // clamped to 255.
    if (!m_lutValid || !(m_lutFor == c)) {
        for (int i = 0; i < 256; ++i)
            m_lut[i] = clamp8((i - 128) * c.contrast / 64 + 128 + (c.brightness - 64) * 2);
        m_lutFor = c;
        m_lutValid = true;
    }
    for (int r = 0; r < h; ++r) {
        const uint8_t *s = p.data[0] + qsizetype(r) * p.stride[0];
        uint8_t *d = y + qsizetype(r) * w;
        for (int x = 0; x < w; ++x)
            d[x] = m_lut[s[x]];
    }
    // Hue 64 means no rotation, 96 a quarter turn. Saturation 64 gives 64 * 16 = 1024, which is
    // 1.0 after the shift by 10; at 32 the factor is 512, and a chroma offset of 40 becomes 20.
    const double angle = (c.hue - 64) / 64.0 * M_PI;
    const int cs = int(std::lround(std::cos(angle) * c.saturation * 16)); // 1/1024 fixed point
    const int sn = int(std::lround(std::sin(angle) * c.saturation * 16));
    for (int r = 0; r < ch; ++r) {
        const uint8_t *su = p.data[1] + qsizetype(r) * p.stride[1];
        const uint8_t *sv = p.data[2] + qsizetype(r) * p.stride[2];
        uint8_t *du = u + qsizetype(r) * cw, *dv = v + qsizetype(r) * cw;
        for (int x = 0; x < cw; ++x) {
            // Chroma is centred on 128, so the offset is removed before the rotation and added
            // back after it.
            const int a = su[x] - 128, b = sv[x] - 128;
            du[x] = clamp8(((a * cs - b * sn) >> 10) + 128);
            dv[x] = clamp8(((a * sn + b * cs) >> 10) + 128);
        }
    }
    p = Planes{{y, u, v}, {w, cw, cw}, w, h};
}

QImage PictureConverter::toImage(const AVFrame *f, const ColourValues &c, const QRect &crop, const QSize &size)
{
    const int w = f->width, h = f->height;
    if (w <= 0 || h <= 0)
        return {};
    // A crop starts on even pixels so the half-size chroma planes line up.
    QRect part = crop.isValid() ? crop.intersected(QRect(0, 0, w, h)) : QRect(0, 0, w, h);
    // A region wholly outside the picture shows the whole picture instead of nothing.
    if (part.isEmpty())
        part = QRect(0, 0, w, h);
    // Moving the left or top edge keeps the opposite one, so the part grows: left 101 with width
    // 50 becomes left 100 with width 51.
    part.setLeft(part.left() & ~1);
    part.setTop(part.top() & ~1);
    // The planes point into the frame without a copy, so they must only be read.
    Planes p{{f->data[0] + qsizetype(part.top()) * f->linesize[0] + part.left(),
              f->data[1] + qsizetype(part.top() / 2) * f->linesize[1] + part.left() / 2,
              f->data[2] + qsizetype(part.top() / 2) * f->linesize[2] + part.left() / 2},
             {f->linesize[0], f->linesize[1], f->linesize[2]},
             part.width(),
             part.height()};
    const QSize out = size.isEmpty() ? part.size() : size;
    // A picture at least twice the window's size is halved until it is not:
    // the colour conversion then works on about the pixels the window shows
    // instead of scaling the whole picture down on its way to RGB.
    if (isPlanar420(f->format)) {
        // Both sides must be at least double: 3840 x 2160 for a 900 x 500 window is halved to 1920
        // x 1080 and then 960 x 540, where it stops.
        while (p.width >= 2 * out.width() && p.height >= 2 * out.height())
            halve(p);
    }
    // Adjusting after the halving leaves fewer samples to work on.
    if (!c.neutral())
        adjust(p, c);
    // Pictures scaled for a window take the fast filter; one already of the
    // window's size takes the conversion without scaling.
    const bool sameSize = out == QSize(p.width, p.height);
    const int flags = sameSize ? SWS_BILINEAR : SWS_FAST_BILINEAR;
    // Reuses the scaler while sizes, format and flags stay the same, otherwise replaces it. A
    // failure leaves a null pointer, from which the next call starts afresh.
    m_sws = sws_getCachedContext(m_sws, p.width, p.height, AVPixelFormat(f->format), out.width(), out.height(),
                                 AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
    if (!m_sws)
        return {};
    // RGB32 holds blue in the lowest byte of each pixel, which on a little-endian machine matches
    // the BGRA byte order asked of the scaler.
    QImage image(out, QImage::Format_RGB32);
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_sws, p.data, p.stride, 0, p.height, dst, dstStride);
    return image;
}

VideoDecoder::VideoDecoder()
{
    m_frame = av_frame_alloc();
    m_spare = av_frame_alloc();
    m_packet = av_packet_alloc();
}

VideoDecoder::~VideoDecoder()
{
    avcodec_free_context(&m_ctx);
    av_frame_free(&m_frame);
    av_frame_free(&m_spare);
    av_packet_free(&m_packet);
}

bool VideoDecoder::ensure(int codec)
{
    if (m_ctx && codec == m_codec)
        return true;
    // Freeing also nulls the context, so a failed open is tried again at the next decode. The old
    // codec's picture no longer counts.
    avcodec_free_context(&m_ctx);
    m_hasPicture = false;
    const AVCodec *dec = avcodec_find_decoder(codec == CodecH265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!dec)
        return false;
    m_ctx = avcodec_alloc_context3(dec);
    // One thread, because frame threading would hold pictures back and add delay.
    m_ctx->thread_count = 1;
    m_ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(m_ctx, dec, nullptr) < 0) {
        avcodec_free_context(&m_ctx);
        return false;
    }
    m_codec = codec;
    return true;
}

bool VideoDecoder::decode(const QByteArray &au, int codec)
{
    if (codec != CodecH264 && codec != CodecH265)
        return false;
    if (!ensure(codec) || au.isEmpty())
        return false;
    m_packet->data = reinterpret_cast<uint8_t *>(const_cast<char *>(au.constData()));
    m_packet->size = int(au.size());
    if (avcodec_send_packet(m_ctx, m_packet) < 0)
        return false;
    bool got = false;
    // Drains the decoder and keeps the newest picture. Receiving clears its target even when
    // nothing comes out, so the spare frame protects the last good picture.
    while (avcodec_receive_frame(m_ctx, m_spare) == 0) {
        av_frame_unref(m_frame);
        av_frame_move_ref(m_frame, m_spare);
        got = true;
        m_hasPicture = true;
    }
    return got;
}

// Forgets the reference pictures but keeps the context open and the last picture readable;
// decoding should resume at a key frame.
void VideoDecoder::reset()
{
    if (m_ctx)
        avcodec_flush_buffers(m_ctx);
}

void VideoDecoder::release()
{
    avcodec_free_context(&m_ctx);
    // Only the picture data is released; the frame structures stay allocated for a later decode,
    // which opens a new context.
    av_frame_unref(m_frame);
    av_frame_unref(m_spare);
    m_hasPicture = false;
}

int VideoDecoder::width() const
{
    return m_hasPicture ? m_frame->width : 0;
}
int VideoDecoder::height() const
{
    return m_hasPicture ? m_frame->height : 0;
}

int VideoDecoder::announcedFrameRate() const
{
    if (!m_ctx || m_ctx->framerate.den <= 0 || m_ctx->framerate.num <= 0)
        return 0;
    // Rounds to whole frames: 30000/1001 gives 30.
    return int(std::lround(double(m_ctx->framerate.num) / m_ctx->framerate.den));
}

} // namespace torvin::player
