#include "AviConverter.h"

#include "FileSource.h"
#include "VideoDecoder.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
}

namespace torvin::player {

namespace {

// The picture size comes from decoding the first frames; AVI needs it up front.
bool probeSize(const FileSource &file, int &width, int &height)
{
    VideoDecoder decoder;
    for (int i = 0; i < file.videoCount() && i < 50; ++i) {
        const MediaUnit unit = file.unit(file.videoEntry(i));
        if (decoder.decode(unit.payload, unit.codec)) {
            width = decoder.width();
            height = decoder.height();
            return true;
        }
    }
    return false;
}

} // namespace

bool convertToAvi(const QString &source, const QString &target, const std::function<void(int, int)> &progress)
{
    FileSource file;
    if (!file.open(source))
        return false;
    int width = 0, height = 0;
    if (!probeSize(file, width, height))
        return false;
    const int codec = file.unit(file.videoEntry(0)).codec;
    const QByteArray path = QFile::encodeName(target);

    AVFormatContext *out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "avi", path.constData()) < 0 || !out)
        return false;
    bool ok = false;
    AVStream *stream = avformat_new_stream(out, nullptr);
    AVPacket *packet = av_packet_alloc();
    if (stream && packet) {
        stream->time_base = AVRational{1, file.frameRate()};
        stream->avg_frame_rate = AVRational{file.frameRate(), 1};
        AVCodecParameters *par = stream->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = codec == 5 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
        par->codec_tag = 0;
        par->width = width;
        par->height = height;
        ok = avio_open(&out->pb, path.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
        const int total = file.videoCount();
        for (int i = 0; ok && i < total; ++i) {
            const MediaUnit unit = file.unit(file.videoEntry(i));
            if (av_new_packet(packet, int(unit.payload.size())) < 0) {
                ok = false;
                break;
            }
            memcpy(packet->data, unit.payload.constData(), size_t(unit.payload.size()));
            packet->stream_index = stream->index;
            packet->pts = packet->dts = i;
            packet->duration = 1;
            packet->flags = unit.key ? AV_PKT_FLAG_KEY : 0;
            av_packet_rescale_ts(packet, AVRational{1, file.frameRate()}, stream->time_base);
            ok = av_interleaved_write_frame(out, packet) >= 0;
            if (progress && ok && i + 1 < total && (i % 25) == 0)
                progress(i + 1, total);
        }
        ok = ok && av_write_trailer(out) >= 0;
        if (ok && progress)
            progress(total, total);
    }
    av_packet_free(&packet);
    if (out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    if (!ok)
        QFile::remove(target);
    return ok;
}

} // namespace torvin::player
