/*
 * Puts finished access units into an AVI through libavformat, without decoding. open() sets up one
 * video stream and writes the header, write() adds one packet per picture, and close() writes the
 * trailer and frees everything. A failed write is remembered and makes close() return false.
 */
#include "AviMuxer.h"

#include <QFile>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

namespace torvin::player {

AviMuxer::~AviMuxer()
{
    close();
}

bool AviMuxer::open(const QString &path, int codec, int width, int height, int frameRate)
{
    close();
    // Codec 5 is written as HEVC and 2 as H.264; other values are refused before a file is made.
    if (width <= 0 || height <= 0 || (codec != 2 && codec != 5))
        return false;
    const QByteArray file = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&m_out, nullptr, "avi", file.constData()) < 0 || !m_out)
        return false;
    m_frameRate = frameRate > 0 ? frameRate : 25;
    AVStream *stream = avformat_new_stream(m_out, nullptr);
    m_packet = av_packet_alloc();
    bool ok = stream && m_packet;
    if (ok) {
        stream->time_base = AVRational{1, m_frameRate};
        stream->avg_frame_rate = AVRational{m_frameRate, 1};
        AVCodecParameters *par = stream->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = codec == 5 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
        par->width = width;
        par->height = height;
        m_stream = stream->index;
        ok =
            avio_open(&m_out->pb, file.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(m_out, nullptr) >= 0;
    }
    if (!ok) {
        m_failed = true;
        close();
        QFile::remove(path);
        return false;
    }
    m_next = 0;
    m_failed = false;
    return true;
}

bool AviMuxer::write(const QByteArray &au, bool key)
{
    if (!m_out || au.isEmpty() || av_new_packet(m_packet, int(au.size())) < 0)
        return false;
    std::memcpy(m_packet->data, au.constData(), size_t(au.size()));
    m_packet->stream_index = m_stream;
    // The frame counter serves as both timestamps, so pictures are shown in the order they are
    // written, one frame period apart.
    m_packet->pts = m_packet->dts = m_next++;
    m_packet->duration = 1;
    m_packet->flags = key ? AV_PKT_FLAG_KEY : 0;
    // avformat_write_header may change the stream's time base, so the counter is converted from
    // 1/m_frameRate to the present one.
    av_packet_rescale_ts(m_packet, AVRational{1, m_frameRate}, m_out->streams[m_stream]->time_base);
    // This call takes over the packet's data and leaves m_packet blank for the next frame.
    const bool ok = av_interleaved_write_frame(m_out, m_packet) >= 0;
    m_failed = m_failed || !ok;
    return ok;
}

bool AviMuxer::close()
{
    if (!m_out)
        return false;
    bool ok = !m_failed;
    if (m_out->pb) {
        ok = av_write_trailer(m_out) >= 0 && ok;
        avio_closep(&m_out->pb);
    }
    avformat_free_context(m_out);
    m_out = nullptr;
    av_packet_free(&m_packet);
    return ok;
}

} // namespace torvin::player
