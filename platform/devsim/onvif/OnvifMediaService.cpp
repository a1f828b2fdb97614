/*
 * Answers the ONVIF Media1, Media2 and imaging requests of a simulated camera and makes its
 * snapshot pictures. Nothing is stored per profile: tokens such as Profile_0_1 carry channel and
 * stream, and profileOf, encoderOf and wanted turn them back into numbers checked against the
 * device. The two handlers match the action's name, check its tokens, and then write the answer
 * from fixed shapes and the device's codec flags through shared writers. Snapshot addresses given
 * out here come back through snapshotPath, whose channel and stream go to snapshotJpeg. Media1
 * leaves out H.265 encoder settings, while Media2 reports them.
 */
#include "OnvifMediaService.h"

#include "DevSimClip.h"
#include "DevSimFleet.h"
#include "OnvifPtzService.h"
#include "OnvifRtspServer.h"
#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QDateTime>
#include <QXmlStreamWriter>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace devsim {
namespace OnvifMedia {
namespace {

using OnvifSoapAnswer::fault;
using OnvifSoapAnswer::ok;
using OnvifSoapAnswer::tokenIndex;
using OnvifSoapAnswer::writeRange;
const QLatin1String Trt(OnvifSoapRequest::MediaNs);
const QLatin1String Tr2(OnvifSoapRequest::Media2Ns);
const QLatin1String Tt(OnvifSoapRequest::SchemaNs);
const QLatin1String Timg("http://www.onvif.org/ver20/imaging/wsdl");
// Announced to clients, used as the key picture distance (one a second), and used by snapshotJpeg
// to turn the clock into a picture number.
constexpr int Fps = 25;

// Size in pixels, and the bitrate in kbit/s as ONVIF's BitrateLimit has it.
struct StreamShape
{
    int width, height, bitrate;
};

// The same for all devices and channels: stream 0 is the main stream, any other number gets the
// sub stream's shape.
StreamShape shapeOf(int stream)
{
    return stream == 0 ? StreamShape{1280, 720, 2048} : StreamShape{640, 360, 512};
}

// The codec is set per stream for the whole device, so its channels cannot differ from one
// another.
bool h265Of(const Device &d, int stream)
{
    return stream == 0 ? d.mainH265 : d.subH265;
}

// Namespace and element name are parameters because the same body appears inside Media1 profiles,
// in Media1 lists and in Media2 answers. Tokens count from 0 and display names from 1: channel 0
// is VideoSourceConfig_0, "source 1".
void writeSourceConfiguration(QXmlStreamWriter &w, const QLatin1String &ns, const char *element, int channel)
{
    w.writeStartElement(ns, QLatin1String(element));
    w.writeAttribute(QStringLiteral("token"), QStringLiteral("VideoSourceConfig_%1").arg(channel));
    w.writeTextElement(Tt, QStringLiteral("Name"), QStringLiteral("source %1").arg(channel + 1));
    // Two, because the main and the sub profile of a channel both refer to this configuration.
    w.writeTextElement(Tt, QStringLiteral("UseCount"), QStringLiteral("2"));
    w.writeTextElement(Tt, QStringLiteral("SourceToken"), QStringLiteral("VideoSource_%1").arg(channel));
    // The attributes written below still go to this empty element; the writeEndElement at the end
    // closes the configuration around it.
    w.writeEmptyElement(Tt, QStringLiteral("Bounds"));
    // The bounds are those of the main picture for both profiles, since they describe the source
    // and not the encoded stream.
    const StreamShape main = shapeOf(0);
    w.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("width"), QString::number(main.width));
    w.writeAttribute(QStringLiteral("height"), QString::number(main.height));
    w.writeEndElement();
}

// The zero address and port stand for no multicast being set up, in line with handleMedia2, which
// accepts only unicast protocols.
void writeMulticast(QXmlStreamWriter &w)
{
    w.writeStartElement(Tt, QStringLiteral("Multicast"));
    w.writeStartElement(Tt, QStringLiteral("Address"));
    w.writeTextElement(Tt, QStringLiteral("Type"), QStringLiteral("IPv4"));
    w.writeTextElement(Tt, QStringLiteral("IPv4Address"), QStringLiteral("0.0.0.0"));
    w.writeEndElement();
    w.writeTextElement(Tt, QStringLiteral("Port"), QStringLiteral("0"));
    w.writeTextElement(Tt, QStringLiteral("TTL"), QStringLiteral("1"));
    w.writeTextElement(Tt, QStringLiteral("AutoStart"), QStringLiteral("false"));
    w.writeEndElement();
}

// An encoder configuration element, Media1's or Media2's, opened with its token.
void startEncoder(QXmlStreamWriter &w, const QLatin1String &ns, const char *element, int channel, int stream)
{
    // Leaves the element open: the caller may add attributes, but only before the first child, and
    // has to close it.
    w.writeStartElement(ns, QLatin1String(element));
    w.writeAttribute(QStringLiteral("token"), QStringLiteral("Encoder_%1_%2").arg(channel).arg(stream));
}

void writeEncoderEntity(QXmlStreamWriter &w, int channel, int stream)
{
    // With channel 0 and stream 1 this gives "ch1 sub encoder".
    w.writeTextElement(Tt, QStringLiteral("Name"),
                       QStringLiteral("ch%1 %2 encoder").arg(channel + 1).arg(stream == 0 ? "main" : "sub"));
    w.writeTextElement(Tt, QStringLiteral("UseCount"), QStringLiteral("1"));
}

// The element name varies because a configuration has one Resolution, while the options list each
// choice as ResolutionsAvailable.
void writeResolution(QXmlStreamWriter &w, const char *element, const StreamShape &shape)
{
    w.writeStartElement(Tt, QLatin1String(element));
    w.writeTextElement(Tt, QStringLiteral("Width"), QString::number(shape.width));
    w.writeTextElement(Tt, QStringLiteral("Height"), QString::number(shape.height));
    w.writeEndElement();
}

// Media1's encodings are JPEG, MPEG4 and H264 only: an H.265 stream has no
// configuration there (the profile still has its source and its stream).
void writeEncoderConfiguration(QXmlStreamWriter &w, const QLatin1String &ns, const char *element, int channel,
                               int stream)
{
    const StreamShape shape = shapeOf(stream);
    startEncoder(w, ns, element, channel, stream);
    writeEncoderEntity(w, channel, stream);
    // Written whatever the device's codec is, so callers must leave out H.265 streams by testing
    // h265Of first.
    w.writeTextElement(Tt, QStringLiteral("Encoding"), QStringLiteral("H264"));
    writeResolution(w, "Resolution", shape);
    w.writeTextElement(Tt, QStringLiteral("Quality"), QStringLiteral("4"));
    w.writeStartElement(Tt, QStringLiteral("RateControl"));
    w.writeTextElement(Tt, QStringLiteral("FrameRateLimit"), QString::number(Fps));
    w.writeTextElement(Tt, QStringLiteral("EncodingInterval"), QStringLiteral("1"));
    w.writeTextElement(Tt, QStringLiteral("BitrateLimit"), QString::number(shape.bitrate));
    w.writeEndElement();
    w.writeStartElement(Tt, QStringLiteral("H264"));
    // As many pictures as there are in a second, so one key picture a second.
    w.writeTextElement(Tt, QStringLiteral("GovLength"), QString::number(Fps));
    w.writeTextElement(Tt, QStringLiteral("H264Profile"), QStringLiteral("Main"));
    w.writeEndElement();
    writeMulticast(w);
    w.writeTextElement(Tt, QStringLiteral("SessionTimeout"), QStringLiteral("PT60S"));
    w.writeEndElement();
}

// tt:VideoEncoder2Configuration: the encoding by its Media2 name, GOP and
// profile as attributes.
void writeEncoder2Configuration(QXmlStreamWriter &w, const char *element, const Device &d, int channel, int stream)
{
    const StreamShape shape = shapeOf(stream);
    startEncoder(w, Tr2, element, channel, stream);
    // Attributes have to be written before writeEncoderEntity adds the first child, as the stream
    // writer cannot go back to the start tag.
    w.writeAttribute(QStringLiteral("GovLength"), QString::number(Fps));
    w.writeAttribute(QStringLiteral("Profile"), QStringLiteral("Main"));
    writeEncoderEntity(w, channel, stream);
    w.writeTextElement(Tt, QStringLiteral("Encoding"),
                       h265Of(d, stream) ? QStringLiteral("H265") : QStringLiteral("H264"));
    writeResolution(w, "Resolution", shape);
    w.writeStartElement(Tt, QStringLiteral("RateControl"));
    w.writeAttribute(QStringLiteral("ConstantBitRate"), QStringLiteral("false"));
    w.writeTextElement(Tt, QStringLiteral("FrameRateLimit"), QString::number(Fps));
    w.writeTextElement(Tt, QStringLiteral("BitrateLimit"), QString::number(shape.bitrate));
    w.writeEndElement();
    writeMulticast(w);
    // Quality comes last here, while Media1 has it before RateControl. The schemas fix the order
    // of the children, so the two writers cannot share this part.
    w.writeTextElement(Tt, QStringLiteral("Quality"), QStringLiteral("4"));
    w.writeEndElement();
}

// Media1's form only; Media2 answers with a bare Uri element. Both flags false with a zero timeout
// tell the client that the address does not run out.
void writeUri(QXmlStreamWriter &w, const char *response, const QString &uri)
{
    w.writeStartElement(Trt, QLatin1String(response));
    w.writeStartElement(Trt, QStringLiteral("MediaUri"));
    w.writeTextElement(Tt, QStringLiteral("Uri"), uri);
    w.writeTextElement(Tt, QStringLiteral("InvalidAfterConnect"), QStringLiteral("false"));
    w.writeTextElement(Tt, QStringLiteral("InvalidAfterReboot"), QStringLiteral("false"));
    w.writeTextElement(Tt, QStringLiteral("Timeout"), QStringLiteral("PT0S"));
    w.writeEndElement();
    w.writeEndElement();
}

OnvifSoapAnswer::Answer imaging(const OnvifXmlNode &action, const Device &d)
{
    const int channels = qMax(1, d.channels());
    // Checked ahead of the action's name, so both imaging requests fail alike for an unknown
    // source. A device that reports no channels still has VideoSource_0.
    if (tokenIndex(action.textAt({QStringLiteral("VideoSourceToken")}), "VideoSource_", channels) < 0)
        return fault(400, "Sender", "NoSource", QStringLiteral("No such video source"));
    if (action.name == QLatin1String("GetImagingSettings"))
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Timg, QStringLiteral("GetImagingSettingsResponse"));
            w.writeStartElement(Timg, QStringLiteral("ImagingSettings"));
            // Fixed values that do not come from the device. They have to stay within the ranges
            // that GetOptions announces below: 50 lies in 0 to 100, and AUTO is one of the listed
            // modes.
            w.writeTextElement(Tt, QStringLiteral("Brightness"), QStringLiteral("50"));
            w.writeTextElement(Tt, QStringLiteral("ColorSaturation"), QStringLiteral("50"));
            w.writeTextElement(Tt, QStringLiteral("Contrast"), QStringLiteral("50"));
            w.writeTextElement(Tt, QStringLiteral("IrCutFilter"), QStringLiteral("AUTO"));
            w.writeTextElement(Tt, QStringLiteral("Sharpness"), QStringLiteral("50"));
            w.writeEndElement();
            w.writeEndElement();
        });
    // Whatever is not GetImagingSettings is answered as GetOptions; handle passes on just these
    // two names.
    return ok([&](QXmlStreamWriter &w) {
        w.writeStartElement(Timg, QStringLiteral("GetOptionsResponse"));
        w.writeStartElement(Timg, QStringLiteral("ImagingOptions"));
        writeRange(w, "Brightness", 0, 100);
        writeRange(w, "ColorSaturation", 0, 100);
        writeRange(w, "Contrast", 0, 100);
        // The modes are a repeated element, one for each value.
        for (const char *mode : {"ON", "OFF", "AUTO"})
            w.writeTextElement(Tt, QStringLiteral("IrCutFilterModes"), QLatin1String(mode));
        writeRange(w, "Sharpness", 0, 100);
        w.writeEndElement();
        w.writeEndElement();
    });
}

} // namespace

// Splits "Profile_1_0" into channel 1 and stream 0. The outputs are written before the checks, so
// they may have changed even when the result is false: "Profile_7_0" on a device with one channel
// leaves 7 in channel.
bool profileOf(const QString &token, const Device &d, int *channel, int *stream)
{
    // value() gives an empty string for a missing part, and toInt then reports failure, so a short
    // token needs no length check first. parts[0] is read only once the size is known to be 3.
    const QStringList parts = token.split(QLatin1Char('_'));
    bool ok1 = false, ok2 = false;
    *channel = parts.value(1).toInt(&ok1);
    *stream = parts.value(2).toInt(&ok2);
    return parts.size() == 3 && parts[0] == QLatin1String("Profile") && ok1 && ok2 && *channel >= 0 &&
           *channel < qMax(1, d.channels()) && (*stream == 0 || *stream == 1);
}

// The reverse of snapshotUri; the two must keep the same path format.
bool snapshotPath(const QString &path, const Device &d, int *channel, int *stream)
{
    const QString prefix = QStringLiteral("/onvif/snapshot/");
    // "/onvif/snapshot/Profile_0_1.jpg" loses its prefix and the four characters of ".jpg", which
    // leaves "Profile_0_1". The prefix ends in a slash, so it cannot overlap the suffix and
    // chopped(4) has its four characters.
    return path.startsWith(prefix) && path.endsWith(QLatin1String(".jpg")) &&
           profileOf(path.mid(prefix.size()).chopped(4), d, channel, stream);
}

// Picks the clip's current picture, decodes up to it, converts it to full-range YUV and encodes it
// as JPEG. Each failure on the way gives an empty array. The channel plays no part, so all
// channels show the same picture for the same stream.
QByteArray snapshotJpeg(const Device &d, int channel, int stream)
{
    Q_UNUSED(channel);
    const bool h265 = h265Of(d, stream);
    const auto clip = Clip::load(clipPath(h265, stream), h265);
    if (!clip || clip->frames().empty())
        return QByteArray();
    // The picture the loop shows now: decoded from the key picture before it.
    const auto &frames = clip->frames();
    // The picture number follows the wall clock and wraps at the clip's length: with 100 pictures,
    // 10000 ms gives 250, and 250 % 100 = 50.
    size_t at = size_t(QDateTime::currentMSecsSinceEpoch() * Fps / 1000 % qint64(frames.size()));
    size_t key = at;
    // Pictures between keys depend on earlier ones, so decoding cannot begin at the wanted one.
    // With keys at 0 and 50, picture 60 is reached by decoding 50 to 60.
    while (key > 0 && !frames[key].key)
        --key;
    // With no key picture at or before the chosen one, both indexes go back to the first picture,
    // and the loop below sends just that one.
    if (!frames[key].key)
        at = key = 0;
    // FFmpeg's free functions take the address of a pointer, while unique_ptr passes the pointer
    // itself; each lambda hands on the address of its own parameter. With these deleters, every
    // early return below releases what was allocated so far.
    auto freeCodec = [](AVCodecContext *c) { avcodec_free_context(&c); };
    auto freeFrame = [](AVFrame *f) { av_frame_free(&f); };
    auto freePacket = [](AVPacket *p) { av_packet_free(&p); };
    // If FFmpeg lacks the decoder, the context is created without a codec and avcodec_open2 fails,
    // which ends in the empty result.
    std::unique_ptr<AVCodecContext, decltype(freeCodec)> dec(
        avcodec_alloc_context3(avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264)), freeCodec);
    std::unique_ptr<AVFrame, decltype(freeFrame)> picture(av_frame_alloc(), freeFrame);
    std::unique_ptr<AVPacket, decltype(freePacket)> packet(av_packet_alloc(), freePacket);
    if (!dec || !picture || !packet || avcodec_open2(dec.get(), dec->codec, nullptr) < 0)
        return QByteArray();
    // picture is allocated from the start, so its pointer does not tell whether it holds an image;
    // this flag does.
    bool have = false;
    std::unique_ptr<AVFrame, decltype(freeFrame)> next(av_frame_alloc(), freeFrame);
    // A failed receive clears the frame it is given: the last good picture is kept apart.
    auto drain = [&] {
        while (next && avcodec_receive_frame(dec.get(), next.get()) == 0) {
            // av_frame_move_ref overwrites its target without releasing it, so the previous
            // picture must be let go first or its buffers would leak.
            av_frame_unref(picture.get());
            av_frame_move_ref(picture.get(), next.get());
            have = true;
        }
    };
    for (size_t i = key; i <= at; ++i) {
        // The packet only borrows the clip's bytes, so clip has to stay alive through the loop.
        // The cast is needed because AVPacket has no const data pointer; the decoder does not
        // write through it.
        packet->data = reinterpret_cast<uint8_t *>(const_cast<char *>(clip->frameData(i)));
        packet->size = frames[i].length;
        // Reading after each packet keeps the decoder from refusing the next one because its
        // output is full.
        if (avcodec_send_packet(dec.get(), packet.get()) == 0)
            drain();
    }
    // A null packet tells the decoder that the input has ended, so it gives out the pictures it
    // was still holding back. The last one to come out is the one kept.
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    // Reached when the decoder took the data but gave no picture at all, or when next could not be
    // allocated.
    if (!have)
        return QByteArray();
    std::unique_ptr<AVCodecContext, decltype(freeCodec)> enc(
        avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_MJPEG)), freeCodec);
    std::unique_ptr<AVFrame, decltype(freeFrame)> yuvj(av_frame_alloc(), freeFrame);
    if (!enc || !yuvj)
        return QByteArray();
    // The size comes from the decoded picture and not from shapeOf, so the JPEG has the clip's
    // real dimensions.
    enc->width = picture->width;
    enc->height = picture->height;
    // Full-range 4:2:0, said by the range rather than by the old "J" formats.
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->color_range = AVCOL_RANGE_JPEG;
    // The encoder does not open without a time base, even though a single picture has no use for
    // one.
    enc->time_base = {1, Fps};
    if (avcodec_open2(enc.get(), enc->codec, nullptr) < 0)
        return QByteArray();
    // Format and size have to be set before av_frame_get_buffer, which works out the planes from
    // them.
    yuvj->format = AV_PIX_FMT_YUV420P;
    yuvj->color_range = AVCOL_RANGE_JPEG;
    yuvj->width = picture->width;
    yuvj->height = picture->height;
    if (av_frame_get_buffer(yuvj.get(), 0) < 0)
        return QByteArray();
    // Both sides have the same size, so only the pixel format and the range change. The context
    // has no owner object: a return added before sws_freeContext would leak it.
    SwsContext *sws = sws_getContext(picture->width, picture->height, AVPixelFormat(picture->format), yuvj->width,
                                     yuvj->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws)
        return QByteArray();
    int *inTable = nullptr, *outTable = nullptr, inFull = 0, outFull = 0, brightness = 0, contrast = 0, saturation = 0;
    // Reads the current settings so that only the two range flags change and the rest goes back as
    // it was. Video range luma of 16 to 235 is stretched to 0 to 255; without this, black would
    // come out as dark grey. If the settings cannot be read, the scaler keeps its defaults.
    if (sws_getColorspaceDetails(sws, &inTable, &inFull, &outTable, &outFull, &brightness, &contrast, &saturation) >= 0)
        sws_setColorspaceDetails(sws, inTable, picture->color_range == AVCOL_RANGE_JPEG, outTable, 1, brightness,
                                 contrast, saturation);
    sws_scale(sws, picture->data, picture->linesize, 0, picture->height, yuvj->data, yuvj->linesize);
    sws_freeContext(sws);
    QByteArray jpeg;
    // The packet still points at clip data from the decoding loop. It does not own those bytes, so
    // reusing it for the encoder's output frees nothing of the clip.
    if (avcodec_send_frame(enc.get(), yuvj.get()) == 0 && avcodec_receive_packet(enc.get(), packet.get()) == 0) {
        // QByteArray copies the bytes here, which has to happen before the packet is released.
        jpeg = QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
        av_packet_unref(packet.get());
    }
    return jpeg;
}

namespace {

// An "Encoder_<channel>_<stream>" token of the device.
bool encoderOf(const QString &token, const Device &d, int *channel, int *stream)
{
    // Swaps the eight characters of "Encoder_" for "Profile_" and leaves the number checks to
    // profileOf: "Encoder_1_0" is read as "Profile_1_0". With another prefix the outputs stay
    // untouched.
    return token.startsWith(QLatin1String("Encoder_")) &&
           profileOf(QStringLiteral("Profile_") + token.mid(8), d, channel, stream);
}

// Built in the form that snapshotPath takes apart, on the HTTP port and not the RTSP one.
QString snapshotUri(const Device &d, int httpPort, int channel, int stream)
{
    return QStringLiteral("http://%1:%2/onvif/snapshot/Profile_%3_%4.jpg")
        .arg(d.address)
        .arg(httpPort)
        .arg(channel)
        .arg(stream);
}

// RTSP over HTTP is tunnelled on the RTSP server's own port.
QString streamUri(const Device &d, int rtspPort, int channel, int stream, bool overHttp)
{
    // Only the scheme differs between the two transports; address, port and mount path stay the
    // same.
    return QStringLiteral("%1://%2:%3%4")
        .arg(overHttp ? QStringLiteral("http") : QStringLiteral("rtsp"), d.address)
        .arg(rtspPort)
        .arg(OnvifRtspServer::mountPath(channel, stream));
}

OnvifSoapAnswer::Answer synchronizationPoint(const OnvifXmlNode &action, const Device &d, const QLatin1String &ns)
{
    // The clips are encoded beforehand: the request is kept in the log,
    // and every new RTSP client starts at a key picture anyway.
    int c = 0, s = 0;
    // The numbers are needed only to check the token; the log entry keeps the token's text.
    const QString token = action.textAt({QStringLiteral("ProfileToken")});
    if (!profileOf(token, d, &c, &s))
        return fault(400, "Sender", "NoProfile", QStringLiteral("No such profile"));
    // d is read-only here, so the log is extended through the fleet, by the device's id. The
    // entry's time is in seconds on the camera's own clock.
    Fleet::instance().update(d.id, [&](Device &x) {
        x.log.append(
            {QDateTime::currentSecsSinceEpoch() + x.clockOffset, QStringLiteral("KeyFrame"), QString(), token});
    });
    // Media1 and Media2 share this answer apart from the namespace, which the caller passes in.
    return ok([&](QXmlStreamWriter &w) { w.writeEmptyElement(ns, QStringLiteral("SetSynchronizationPointResponse")); });
}

// What a Media2 configuration request names: its ConfigurationToken and
// ProfileToken, each optional, narrow the answer to the (channel, stream)
// pairs both name; encoders are one per stream, video sources one per
// channel (stream 0). False when a token names nothing on the device.
bool wanted(const OnvifXmlNode &action, const Device &d, bool encoder, QList<QPair<int, int>> *out)
{
    const int channels = qMax(1, d.channels());
    const QString config = action.textAt({QStringLiteral("ConfigurationToken")});
    const QString profile = action.textAt({QStringLiteral("ProfileToken")});
    // Profile and configuration numbers are kept apart, since a request may give both. A pair
    // stays -1 when its token is absent, and the isEmpty tests below then skip it.
    int pc = -1, ps = -1, cc = -1, cs = -1;
    if (!profile.isEmpty() && !profileOf(profile, d, &pc, &ps))
        return false;
    if (!config.isEmpty()) {
        // An encoder token gives channel and stream; a video source token gives the channel alone,
        // so cs stays -1 and is not compared.
        if (encoder ? !encoderOf(config, d, &cc, &cs)
                    : (cc = OnvifSoapAnswer::tokenIndex(config, "VideoSourceConfig_", channels)) < 0)
            return false;
    }
    // Cleared only once both tokens have passed, so the list is left as it was when the result is
    // false.
    out->clear();
    // With two channels and no tokens, encoders give (0,0), (0,1), (1,0), (1,1). "Profile_1_1"
    // alone gives (1,1) for encoders but (1,0) for sources, where the stream does not count. Two
    // valid tokens that name different streams give an empty list and still true, so the answer is
    // an empty response and not a fault.
    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < (encoder ? 2 : 1); ++s)
            if ((profile.isEmpty() || (pc == c && (!encoder || ps == s))) &&
                (config.isEmpty() || (cc == c && (!encoder || cs == s))))
                out->append({c, s});
    return true;
}

void writeEncoder2Options(QXmlStreamWriter &w, bool h265, const QList<int> &streams)
{
    w.writeStartElement(Tr2, QStringLiteral("Options"));
    // A list of lowest and highest value, separated by a space: 1 to 250 pictures. The
    // configurations report 25, which lies inside.
    w.writeAttribute(QStringLiteral("GovLengthRange"), QStringLiteral("1 250"));
    w.writeAttribute(QStringLiteral("FrameRatesSupported"), QStringLiteral("25 20 15 10 5 1"));
    w.writeAttribute(QStringLiteral("ProfilesSupported"), QStringLiteral("Main"));
    w.writeAttribute(QStringLiteral("ConstantBitRateSupported"), QStringLiteral("false"));
    w.writeTextElement(Tt, QStringLiteral("Encoding"), h265 ? QStringLiteral("H265") : QStringLiteral("H264"));
    writeRange(w, "QualityRange", 1, 6);
    // One entry per stream that uses this encoding: with H.264 on both, a single Options element
    // lists 1280x720 and 640x360.
    for (const int s : streams)
        writeResolution(w, "ResolutionsAvailable", shapeOf(s));
    // Has to take in the bitrates of shapeOf, now 2048 and 512.
    writeRange(w, "BitrateRange", 64, 8192);
    w.writeEndElement();
}

} // namespace

// Answers Media1 and imaging requests by name. handled stays true for faults as well; it turns
// false only when no name matches, and the returned answer then carries nothing.
OnvifSoapAnswer::Answer handle(const OnvifXmlNode &action, const Device &d, const QString &path, int httpPort,
                               int rtspPort, bool *handled)
{
    *handled = true;
    const int channels = qMax(1, d.channels());
    const QString &name = action.name;
    // Matched by name alone and ahead of the Media1 actions, so a GetOptions that reaches this
    // function is taken as the imaging one.
    if (name == QLatin1String("GetImagingSettings") || name == QLatin1String("GetOptions"))
        return imaging(action, d);
    if (name == QLatin1String("GetProfiles")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Trt, QStringLiteral("GetProfilesResponse"));
            // Each channel has a main and a sub profile, so four channels give eight. The order
            // and the token format match what profileOf accepts.
            for (int c = 0; c < channels; ++c)
                for (int s = 0; s < 2; ++s) {
                    w.writeStartElement(Trt, QStringLiteral("Profiles"));
                    w.writeAttribute(QStringLiteral("token"), QStringLiteral("Profile_%1_%2").arg(c).arg(s));
                    w.writeAttribute(QStringLiteral("fixed"), QStringLiteral("true"));
                    w.writeTextElement(Tt, QStringLiteral("Name"),
                                       QStringLiteral("ch%1 %2").arg(c + 1).arg(s == 0 ? "main" : "sub"));
                    writeSourceConfiguration(w, Tt, "VideoSourceConfiguration", c);
                    // Media1 clients still see the profile of an H.265 stream and can ask for its
                    // address; only the encoder element is missing.
                    if (!h265Of(d, s))
                        writeEncoderConfiguration(w, Tt, "VideoEncoderConfiguration", c, s);
                    // Only this kind of device has PTZ; Media2's GetProfiles makes the same test,
                    // so the two answers agree.
                    if (d.kind == KindIpc)
                        OnvifPtzService::writeConfiguration(w, Tt, "PTZConfiguration", c);
                    w.writeEndElement();
                }
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetVideoSources")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Trt, QStringLiteral("GetVideoSourcesResponse"));
            for (int c = 0; c < channels; ++c) {
                // A source has a single resolution, the main stream's; the smaller sub picture
                // shows up only in the encoder settings.
                const StreamShape main = shapeOf(0);
                w.writeStartElement(Trt, QStringLiteral("VideoSources"));
                w.writeAttribute(QStringLiteral("token"), QStringLiteral("VideoSource_%1").arg(c));
                w.writeTextElement(Tt, QStringLiteral("Framerate"), QString::number(Fps));
                w.writeStartElement(Tt, QStringLiteral("Resolution"));
                w.writeTextElement(Tt, QStringLiteral("Width"), QString::number(main.width));
                w.writeTextElement(Tt, QStringLiteral("Height"), QString::number(main.height));
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetVideoSourceConfigurations") || name == QLatin1String("GetVideoSourceConfiguration")) {
        // The plural name asks for the whole list, the singular for one token. The same difference
        // decides the name of the element in the response.
        const bool one = !name.endsWith(QLatin1Char('s'));
        // -1 means an unknown token for the singular request; for the plural one it is just a
        // filler that is not looked at.
        const int only =
            one ? tokenIndex(action.textAt({QStringLiteral("ConfigurationToken")}), "VideoSourceConfig_", channels)
                : -1;
        if (one && only < 0)
            return fault(400, "Sender", "NoConfig", QStringLiteral("No such configuration"));
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Trt, name + QStringLiteral("Response"));
            for (int c = 0; c < channels; ++c)
                if (!one || c == only)
                    writeSourceConfiguration(w, Trt, one ? "Configuration" : "Configurations", c);
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetVideoEncoderConfigurations") ||
        name == QLatin1String("GetVideoEncoderConfiguration")) {
        const bool one = !name.endsWith(QLatin1Char('s'));
        const QString token = action.textAt({QStringLiteral("ConfigurationToken")});
        int oc = -1, os = -1;
        // encoderOf must run first because it fills in os. An H.265 encoder is refused like an
        // unknown one, as the list leaves it out too.
        if (one && (!encoderOf(token, d, &oc, &os) || h265Of(d, os)))
            return fault(400, "Sender", "NoConfig", QStringLiteral("No such configuration"));
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Trt, name + QStringLiteral("Response"));
            // Both forms run through the same loop, the singular one keeping a single pair. If
            // both streams are H.265, the list is an empty response.
            for (int c = 0; c < channels; ++c)
                for (int s = 0; s < 2; ++s)
                    if ((!one || (c == oc && s == os)) && !h265Of(d, s))
                        writeEncoderConfiguration(w, Trt, one ? "Configuration" : "Configurations", c, s);
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetVideoSourceConfigurationOptions")) {
        return ok([&](QXmlStreamWriter &w) {
            const StreamShape main = shapeOf(0);
            w.writeStartElement(Trt, QStringLiteral("GetVideoSourceConfigurationOptionsResponse"));
            w.writeStartElement(Trt, QStringLiteral("Options"));
            w.writeStartElement(Tt, QStringLiteral("BoundsRange"));
            // Lowest and highest are equal in all four ranges, which tells the client that the
            // bounds cannot be changed.
            writeRange(w, "XRange", 0, 0);
            writeRange(w, "YRange", 0, 0);
            writeRange(w, "WidthRange", main.width, main.width);
            writeRange(w, "HeightRange", main.height, main.height);
            w.writeEndElement();
            for (int c = 0; c < channels; ++c)
                w.writeTextElement(Tt, QStringLiteral("VideoSourceTokensAvailable"),
                                   QStringLiteral("VideoSource_%1").arg(c));
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetVideoEncoderConfigurationOptions")) {
        int c = 0, s = 0;
        const QString profile = action.textAt({QStringLiteral("ProfileToken")});
        const QString token = action.textAt({QStringLiteral("ConfigurationToken")});
        // A ProfileToken takes precedence, and the ConfigurationToken is read only without one.
        // With neither, the options are those of channel 0's main stream.
        if (!profile.isEmpty())
            profileOf(profile, d, &c, &s);
        else if (!token.isEmpty() && (!encoderOf(token, d, &c, &s) || h265Of(d, s)))
            return fault(400, "Sender", "NoConfig", QStringLiteral("No such configuration"));
        return ok([&](QXmlStreamWriter &w) {
            const StreamShape shape = shapeOf(s);
            w.writeStartElement(Trt, QStringLiteral("GetVideoEncoderConfigurationOptionsResponse"));
            w.writeStartElement(Trt, QStringLiteral("Options"));
            writeRange(w, "QualityRange", 1, 6);
            // An H.265 stream gets the quality range alone, since the rest of these options sits
            // inside the H264 element.
            if (!h265Of(d, s)) {
                w.writeStartElement(Tt, QStringLiteral("H264"));
                writeResolution(w, "ResolutionsAvailable", shape);
                writeRange(w, "GovLengthRange", 1, 250);
                writeRange(w, "FrameRateRange", 1, Fps);
                writeRange(w, "EncodingIntervalRange", 1, 1);
                w.writeTextElement(Tt, QStringLiteral("H264ProfilesSupported"), QStringLiteral("Main"));
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetStreamUri") || name == QLatin1String("GetSnapshotUri")) {
        int c = 0, s = 0;
        if (!profileOf(action.textAt({QStringLiteral("ProfileToken")}), d, &c, &s))
            return fault(400, "Sender", "NoProfile", QStringLiteral("No such profile"));
        if (name == QLatin1String("GetSnapshotUri"))
            return ok(
                [&](QXmlStreamWriter &w) { writeUri(w, "GetSnapshotUriResponse", snapshotUri(d, httpPort, c, s)); });
        // Only the exact value HTTP selects the tunnel; any other transport, or none, gets the
        // rtsp address.
        const QString protocol =
            action.textAt({QStringLiteral("StreamSetup"), QStringLiteral("Transport"), QStringLiteral("Protocol")});
        const QString uri = streamUri(d, rtspPort, c, s, protocol == QLatin1String("HTTP"));
        return ok([&](QXmlStreamWriter &w) { writeUri(w, "GetStreamUriResponse", uri); });
    }
    if (name == QLatin1String("SetSynchronizationPoint"))
        return synchronizationPoint(action, d, Trt);
    Q_UNUSED(path);
    *handled = false;
    return OnvifSoapAnswer::Answer();
}

// Answers Media2 requests. Unlike handle it has no handled flag: a name it does not know gets the
// ActionNotSupported fault at the end.
OnvifSoapAnswer::Answer handleMedia2(const OnvifXmlNode &action, const Device &d, int httpPort, int rtspPort)
{
    const int channels = qMax(1, d.channels());
    const QString &name = action.name;
    if (name == QLatin1String("GetProfiles")) {
        // Without a Type the profiles come with their names only; "All" or
        // the configuration types asked add the configurations.
        QStringList types;
        // Type may be repeated, so all of them are collected; a request can ask for VideoSource
        // and PTZ together.
        for (const OnvifXmlNode *t : action.all(QStringLiteral("Type")))
            types << t->text.trimmed();
        const auto asked = [&](const char *type) {
            return types.contains(QLatin1String("All")) || types.contains(QLatin1String(type));
        };
        // Token is optional: without it all profiles are listed, with it only the one it names,
        // and an unknown one is a fault.
        const QString only = action.textAt({QStringLiteral("Token")});
        int oc = -1, os = -1;
        if (!only.isEmpty() && !profileOf(only, d, &oc, &os))
            return fault(400, "Sender", "NoProfile", QStringLiteral("No such profile"));
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tr2, QStringLiteral("GetProfilesResponse"));
            for (int c = 0; c < channels; ++c)
                for (int s = 0; s < 2; ++s) {
                    if (!only.isEmpty() && (c != oc || s != os))
                        continue;
                    w.writeStartElement(Tr2, QStringLiteral("Profiles"));
                    w.writeAttribute(QStringLiteral("token"), QStringLiteral("Profile_%1_%2").arg(c).arg(s));
                    w.writeAttribute(QStringLiteral("fixed"), QStringLiteral("true"));
                    w.writeTextElement(Tr2, QStringLiteral("Name"),
                                       QStringLiteral("ch%1 %2").arg(c + 1).arg(s == 0 ? "main" : "sub"));
                    // Worked out before the element is opened, so that asking a device without PTZ
                    // for PTZ alone does not leave an empty Configurations element.
                    const bool ptz = d.kind == KindIpc && asked("PTZ");
                    if (asked("VideoSource") || asked("VideoEncoder") || ptz) {
                        w.writeStartElement(Tr2, QStringLiteral("Configurations"));
                        if (asked("VideoSource"))
                            writeSourceConfiguration(w, Tr2, "VideoSource", c);
                        // No codec test here, unlike Media1: the Media2 form can name H.265 as the
                        // encoding.
                        if (asked("VideoEncoder"))
                            writeEncoder2Configuration(w, "VideoEncoder", d, c, s);
                        if (ptz)
                            OnvifPtzService::writeConfiguration(w, Tr2, "PTZ", c);
                        w.writeEndElement();
                    }
                    w.writeEndElement();
                }
            w.writeEndElement();
        });
    }
    const bool sources = name == QLatin1String("GetVideoSourceConfigurations");
    const bool encoders = name == QLatin1String("GetVideoEncoderConfigurations");
    const bool options = name == QLatin1String("GetVideoEncoderConfigurationOptions");
    if (sources || encoders || options) {
        QList<QPair<int, int>> pairs;
        // Configurations and options of encoders both need (channel, stream) pairs; only the
        // source request asks for one pair per channel.
        if (!wanted(action, d, !sources, &pairs))
            return fault(400, "Sender", "NoConfig", QStringLiteral("No such configuration"));
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tr2, name + QStringLiteral("Response"));
            // For an options request neither branch applies, so this loop writes nothing and the
            // next one does the work.
            for (const auto &[c, s] : pairs) {
                if (sources)
                    writeSourceConfiguration(w, Tr2, "Configurations", c);
                else if (encoders)
                    writeEncoder2Configuration(w, "Configurations", d, c, s);
            }
            // Options of each encoding the configurations asked for use.
            for (const bool h265 : {false, true}) {
                QList<int> streams;
                // Channels repeat the same stream numbers, so duplicates are dropped. With H.265
                // main and H.264 sub, H.264 comes first with 640x360, then H.265 with 1280x720.
                // For the other two requests the options test keeps the list empty.
                for (const auto &pair : pairs)
                    if (options && h265Of(d, pair.second) == h265 && !streams.contains(pair.second))
                        streams << pair.second;
                if (!streams.isEmpty())
                    writeEncoder2Options(w, h265, streams);
            }
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetStreamUri") || name == QLatin1String("GetSnapshotUri")) {
        int c = 0, s = 0;
        if (!profileOf(action.textAt({QStringLiteral("ProfileToken")}), d, &c, &s))
            return fault(400, "Sender", "NoProfile", QStringLiteral("No such profile"));
        QString uri;
        // A snapshot request carries no protocol, so the protocol check applies to streams only.
        if (name == QLatin1String("GetSnapshotUri")) {
            uri = snapshotUri(d, httpPort, c, s);
        } else {
            // RTSP is interleaved TCP, RtspUnicast RTP over UDP: the camera
            // serves both on one address. It sends no multicast.
            const QString protocol = action.textAt({QStringLiteral("Protocol")});
            // A missing Protocol is an empty string and is refused here, while Media1's
            // GetStreamUri falls back to rtsp.
            if (protocol != QLatin1String("RTSP") && protocol != QLatin1String("RtspUnicast") &&
                protocol != QLatin1String("RtspOverHttp"))
                return fault(400, "Sender", "InvalidArgVal", QStringLiteral("Protocol not supported"));
            uri = streamUri(d, rtspPort, c, s, protocol == QLatin1String("RtspOverHttp"));
        }
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tr2, name + QStringLiteral("Response"));
            // Media2 gives the address directly, without the MediaUri wrapper and validity fields
            // that writeUri adds for Media1.
            w.writeTextElement(Tr2, QStringLiteral("Uri"), uri);
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("SetSynchronizationPoint"))
        return synchronizationPoint(action, d, Tr2);
    return fault(500, "Receiver", "ActionNotSupported", QStringLiteral("Optional action not implemented"));
}

} // namespace OnvifMedia
} // namespace devsim
