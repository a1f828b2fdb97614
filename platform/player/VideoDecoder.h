#pragma once

#include <QByteArray>
#include <QImage>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace torvin::player {

// Picture adjustment, each 0..128 with 64 neutral.
struct ColourValues
{
    int brightness = 64;
    int contrast = 64;
    int saturation = 64;
    int hue = 64;
    bool neutral() const { return brightness == 64 && contrast == 64 && saturation == 64 && hue == 64; }
    bool operator==(const ColourValues &o) const
    {
        return brightness == o.brightness && contrast == o.contrast && saturation == o.saturation && hue == o.hue;
    }
};

// Converts a decoded YUV picture into an RGB32 image with the colour values
// applied. Keeps its scratch planes and scaler between calls; one per thread.
class PictureConverter
{
public:
    ~PictureConverter();
    // crop: part of the picture (null for all); size: size of the image made
    // of it (empty for the crop's own size).
    QImage toImage(const AVFrame *frame, const ColourValues &colour, const QRect &crop = {}, const QSize &size = {});
    // Planar 4:2:0, Y then U then V, without row padding.
    void toI420(const AVFrame *frame, QByteArray &out);

private:
    // Three planes of 4:2:0 samples: where they start, their strides and the
    // size of the luma plane.
    struct Planes
    {
        const uint8_t *data[4];
        int stride[4];
        int width;
        int height;
    };
    void halve(Planes &planes);
    void adjust(Planes &planes, const ColourValues &colour);

    SwsContext *m_sws = nullptr;
    QByteArray m_halved[2];
    QByteArray m_planes;
    ColourValues m_lutFor;
    bool m_lutValid = false;
    uint8_t m_lut[256] = {};
};

// One H.264/H.265 decoder on libavcodec. Single-threaded inside, so a frame in
// gives its picture out at once (no frame-threading delay).
class VideoDecoder
{
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    // Decodes one access unit; true when it produced a picture.
    bool decode(const QByteArray &accessUnit, int codec);
    void reset();
    // Gives back the decoder and its pictures (a closed stream keeps none);
    // the next decode makes a new decoder.
    void release();
    const AVFrame *frame() const { return m_frame; }
    int width() const;
    int height() const;
    // Frame rate the stream announces, 0 when it does not.
    int announcedFrameRate() const;

private:
    bool ensure(int codec);

    AVCodecContext *m_ctx = nullptr;
    AVFrame *m_frame = nullptr;
    AVFrame *m_spare = nullptr;
    AVPacket *m_packet = nullptr;
    int m_codec = 0;
    bool m_hasPicture = false;
};

} // namespace torvin::player
