#include "VideoDecoder.h"

#include "MediaUnit.h"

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
    const int w = f->width, h = f->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    out.resize(qsizetype(w) * h + 2 * qsizetype(cw) * ch);
    auto *dst = reinterpret_cast<uint8_t *>(out.data());
    av_image_copy_plane(dst, w, f->data[0], f->linesize[0], w, h);
    av_image_copy_plane(dst + w * h, cw, f->data[1], f->linesize[1], cw, ch);
    av_image_copy_plane(dst + w * h + cw * ch, cw, f->data[2], f->linesize[2], cw, ch);
}

QImage PictureConverter::toImage(const AVFrame *f, const ColourValues &c, const QRect &crop, const QSize &size)
{
    const int w = f->width, h = f->height;
    if (w <= 0 || h <= 0)
        return {};
    const uint8_t *src[4] = {f->data[0], f->data[1], f->data[2], nullptr};
    int stride[4] = {f->linesize[0], f->linesize[1], f->linesize[2], 0};
    if (!c.neutral()) {
        // Adjust a copy of the planes: the decoder's planes are its reference pictures.
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        m_planes.resize(qsizetype(w) * h + 2 * qsizetype(cw) * ch);
        auto *y = reinterpret_cast<uint8_t *>(m_planes.data());
        uint8_t *u = y + w * h, *v = u + cw * ch;
        if (!m_lutValid || !(m_lutFor == c)) {
            for (int i = 0; i < 256; ++i)
                m_lut[i] = clamp8((i - 128) * c.contrast / 64 + 128 + (c.brightness - 64) * 2);
            m_lutFor = c;
            m_lutValid = true;
        }
        for (int r = 0; r < h; ++r) {
            const uint8_t *s = f->data[0] + r * f->linesize[0];
            uint8_t *d = y + r * w;
            for (int x = 0; x < w; ++x)
                d[x] = m_lut[s[x]];
        }
        const double angle = (c.hue - 64) / 64.0 * M_PI;
        const int cs = int(std::lround(std::cos(angle) * c.saturation * 16)); // 1/1024 fixed point
        const int sn = int(std::lround(std::sin(angle) * c.saturation * 16));
        for (int r = 0; r < ch; ++r) {
            const uint8_t *su = f->data[1] + r * f->linesize[1];
            const uint8_t *sv = f->data[2] + r * f->linesize[2];
            uint8_t *du = u + r * cw, *dv = v + r * cw;
            for (int x = 0; x < cw; ++x) {
                const int a = su[x] - 128, b = sv[x] - 128;
                du[x] = clamp8(((a * cs - b * sn) >> 10) + 128);
                dv[x] = clamp8(((a * sn + b * cs) >> 10) + 128);
            }
        }
        src[0] = y;
        src[1] = u;
        src[2] = v;
        stride[0] = w;
        stride[1] = stride[2] = cw;
    }
    // A crop starts on even pixels so the half-size chroma planes line up.
    QRect part = crop.isValid() ? crop.intersected(QRect(0, 0, w, h)) : QRect(0, 0, w, h);
    if (part.isEmpty())
        part = QRect(0, 0, w, h);
    part.setLeft(part.left() & ~1);
    part.setTop(part.top() & ~1);
    src[0] += part.top() * stride[0] + part.left();
    src[1] += (part.top() / 2) * stride[1] + part.left() / 2;
    src[2] += (part.top() / 2) * stride[2] + part.left() / 2;
    // Pictures scaled for a window take the fast filter: the colour
    // conversion is most of the cost of drawing beyond decoding.
    const QSize out = size.isEmpty() ? part.size() : size;
    const int flags = out == part.size() ? SWS_BILINEAR : SWS_FAST_BILINEAR;
    m_sws = sws_getCachedContext(m_sws, part.width(), part.height(), AVPixelFormat(f->format), out.width(),
                                 out.height(), AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
    if (!m_sws)
        return {};
    QImage image(out, QImage::Format_RGB32);
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_sws, src, stride, 0, part.height(), dst, dstStride);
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
    avcodec_free_context(&m_ctx);
    m_hasPicture = false;
    const AVCodec *dec = avcodec_find_decoder(codec == CodecH265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!dec)
        return false;
    m_ctx = avcodec_alloc_context3(dec);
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
    while (avcodec_receive_frame(m_ctx, m_spare) == 0) {
        av_frame_unref(m_frame);
        av_frame_move_ref(m_frame, m_spare);
        got = true;
        m_hasPicture = true;
    }
    return got;
}

void VideoDecoder::reset()
{
    if (m_ctx)
        avcodec_flush_buffers(m_ctx);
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
    return int(std::lround(double(m_ctx->framerate.num) / m_ctx->framerate.den));
}

} // namespace torvin::player
