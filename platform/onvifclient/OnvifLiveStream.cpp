#include "OnvifLiveStream.h"

#include "OnvifClient.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

namespace {

int64_t nowMs()
{
    return av_gettime_relative() / 1000;
}

// The library's code for a failed open.
int openCode(int averror)
{
    if (averror == AVERROR_HTTP_UNAUTHORIZED)
        return ONVIF_E_PASSWORD;
    if (averror == AVERROR(ECONNREFUSED))
        return ONVIF_E_OFFLINE;
    if (averror == AVERROR_EXIT || averror == AVERROR(ETIMEDOUT) || averror == AVERROR(EAGAIN))
        return ONVIF_E_TIMEOUT;
    return ONVIF_E_BADREPLY;
}

} // namespace

OnvifLiveStream::OnvifLiveStream(QString uri, Sink sink, std::function<void()> stalled, int openTimeoutMs, int stallMs,
                                 int fps, Account account)
    : m_state(std::make_shared<State>())
{
    m_state->account = std::move(account);
    m_state->uri = std::move(uri);
    m_state->sink = std::move(sink);
    m_state->stalled = std::move(stalled);
    m_state->openTimeoutMs = qMax(100, openTimeoutMs);
    m_state->stallMs = qMax(100, stallMs);
    m_state->fps = qBound(0, fps, 240);
    m_state->lastActivity = nowMs();
    m_thread = std::thread([state = m_state] { run(state); });
}

OnvifLiveStream::~OnvifLiveStream()
{
    stop();
}

QByteArray OnvifLiveStream::withAccount(const QString &uri, const Account &account)
{
    QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || (account.user.isEmpty() && account.password.isEmpty()))
        return uri.toUtf8();
    // Every byte outside the unreserved set is escaped, so ':' and '@' in a
    // password cannot be read as the end of the user-info; libavformat
    // decodes them again before it answers the challenge.
    url.setUserInfo(QString());
    QByteArray out = url.toEncoded();
    const qsizetype at = out.indexOf("://");
    if (at < 0)
        return uri.toUtf8();
    return out.left(at + 3) + QUrl::toPercentEncoding(account.user) + ':' + QUrl::toPercentEncoding(account.password) +
           '@' + out.mid(at + 3);
}

int OnvifLiveStream::waitOpen(int ms)
{
    std::unique_lock<std::mutex> lk(m_state->openMutex);
    if (!m_state->opened.wait_for(lk, std::chrono::milliseconds(qMax(0, ms)), [&] { return m_state->openDone; }))
        return ONVIF_E_TIMEOUT;
    return m_state->openResult;
}

void OnvifLiveStream::finishOpen(State &s, int result)
{
    std::lock_guard<std::mutex> lk(s.openMutex);
    if (s.openDone)
        return;
    s.openDone = true;
    s.openResult = result;
    s.opened.notify_all();
}

void OnvifLiveStream::stop()
{
    m_state->stop = true;
    if (!m_thread.joinable())
        return;
    // Stopped from its own callback: the thread ends by itself once the callback returns.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

// The stream's frame rate from its first timestamps, for streams whose
// session description tells none: the median of the first pictures' time
// steps, so that one jump (the sender's report re-basing the clock) does not
// count.
class OnvifLiveStream::MeasuredRate
{
public:
    static constexpr int Steps = 7; // measured over this many, then kept

    void add(int64_t pts, AVRational timeBase, Picture *p)
    {
        if (pts == AV_NOPTS_VALUE || timeBase.num <= 0 || timeBase.den <= 0 || m_steps.size() >= size_t(Steps))
            return;
        const int64_t last = m_last;
        m_last = pts;
        // The first time, a repeated or reordered one, or a jump too wide to
        // subtract (the times are the camera's) says nothing.
        int64_t step = 0;
        if (last == AV_NOPTS_VALUE || __builtin_sub_overflow(pts, last, &step) || step <= 0)
            return;
        m_steps.push_back(step);
        std::vector<int64_t> sorted = m_steps;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double median = double(sorted[sorted.size() / 2]);
        const AVRational r = nominal(double(timeBase.den) / (median * timeBase.num));
        if (r.num > 0 && r.den > 0 && r.num / r.den <= 240) {
            p->fpsNum = r.num;
            p->fpsDen = r.den;
        }
    }

    // Encoders stamp pictures in a clock of their own, rounded: the measure is
    // taken as the nominal rate it is within 1 % of (a whole number, or one
    // of the 1000/1001 rates), else as it is.
    static AVRational nominal(double fps)
    {
        if (!(fps > 0))
            return AVRational{0, 1};
        const double whole = std::round(fps);
        const double ntsc = std::round(fps * 1.001);
        const double ntscRate = ntsc * 1000 / 1001;
        if (whole >= 1 && std::abs(fps - whole) <= 0.01 * whole &&
            std::abs(fps - whole) <= std::abs(fps - ntscRate) + 1e-9)
            return AVRational{int(whole), 1};
        if (ntsc >= 1 && std::abs(fps - ntscRate) <= 0.01 * ntscRate)
            return AVRational{int(ntsc) * 1000, 1001};
        return av_d2q(fps, 1001);
    }

private:
    int64_t m_last = AV_NOPTS_VALUE;
    std::vector<int64_t> m_steps;
};

// Reads the picture size from the sequence parameter sets of whole access
// units (or of the session's parameter sets) with the codec's parser.
class OnvifLiveStream::PictureSize
{
public:
    explicit PictureSize(AVCodecID codec) : m_parser(av_parser_init(codec)), m_ctx(avcodec_alloc_context3(nullptr))
    {
        if (m_parser)
            m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    }
    ~PictureSize()
    {
        if (m_parser)
            av_parser_close(m_parser);
        avcodec_free_context(&m_ctx);
    }
    PictureSize(const PictureSize &) = delete;
    PictureSize &operator=(const PictureSize &) = delete;

    void read(const uint8_t *data, int length, Picture *p)
    {
        if (!m_parser || !m_ctx || !data || length <= 0)
            return;
        uint8_t *out = nullptr;
        int outLength = 0;
        av_parser_parse2(m_parser, m_ctx, &out, &outLength, data, length, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (m_parser->width > 0 && m_parser->height > 0) {
            p->width = m_parser->width;
            p->height = m_parser->height;
        }
    }

private:
    AVCodecParserContext *m_parser;
    AVCodecContext *m_ctx;
};

int OnvifLiveStream::interrupt(void *state)
{
    auto *s = static_cast<State *>(state);
    return s->stop.load() || nowMs() - s->lastActivity.load() > s->stallMs;
}

void OnvifLiveStream::run(const std::shared_ptr<State> &s)
{
    AVFormatContext *ctx = avformat_alloc_context();
    ctx->interrupt_callback.callback = &OnvifLiveStream::interrupt;
    ctx->interrupt_callback.opaque = s.get();
    AVDictionary *options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    av_dict_set(&options, "allowed_media_types", "video", 0);
    // Socket time-out in microseconds, only a backstop behind the interrupt callback.
    av_dict_set(&options, "timeout", QByteArray::number(qint64(s->openTimeoutMs) * 1000).constData(), 0);
    // The stall clock starts with the open: it must be done within its own time-out.
    const int stall = s->stallMs;
    s->stallMs = qMax(s->stallMs, s->openTimeoutMs);
    s->lastActivity = nowMs();
    int rc = avformat_open_input(&ctx, withAccount(s->uri, s->account).constData(), nullptr, &options);
    av_dict_free(&options);
    int video = -1;
    if (rc >= 0) {
        // The session description names the codec. The stream is not
        // probed for its picture size (probing waits for half a second of
        // stream): the size is read from the parameter sets as they come.
        video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    }
    s->stallMs = stall;
    const bool usable = video >= 0 && (ctx->streams[video]->codecpar->codec_id == AV_CODEC_ID_H264 ||
                                       ctx->streams[video]->codecpar->codec_id == AV_CODEC_ID_HEVC);
    finishOpen(*s, rc < 0 ? openCode(rc) : usable ? ONVIF_OK : ONVIF_E_BADREPLY);
    if (usable) {
        const AVStream *st = ctx->streams[video];
        const AVCodecID codec = st->codecpar->codec_id;
        Picture p;
        p.h265 = codec == AV_CODEC_ID_HEVC;
        p.width = st->codecpar->width;
        p.height = st->codecpar->height;
        // The session description's rate (a=framerate) where it gives one;
        // else the rate measured from the first timestamps, with the
        // profile's rate standing in for the pictures before that.
        const AVRational rate = st->avg_frame_rate;
        const bool described = rate.num > 0 && rate.den > 0 && rate.num / rate.den <= 240;
        if (described) {
            p.fpsNum = rate.num;
            p.fpsDen = rate.den;
        } else if (s->fps > 0) {
            p.fpsNum = s->fps;
            p.fpsDen = 1;
        }
        MeasuredRate measured;
        {
            PictureSize size(codec);
            if (p.width <= 0 || p.height <= 0)
                size.read(st->codecpar->extradata, st->codecpar->extradata_size, &p);
            AVPacket *pkt = av_packet_alloc();
            s->lastActivity = nowMs();
            while (!s->stop.load() && av_read_frame(ctx, pkt) >= 0) {
                s->lastActivity = nowMs();
                if (pkt->stream_index == video && pkt->size > 0) {
                    if (p.width <= 0 || p.height <= 0)
                        size.read(pkt->data, pkt->size, &p);
                    if (!described)
                        measured.add(pkt->pts, st->time_base, &p);
                    p.data = pkt->data;
                    p.length = pkt->size;
                    p.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
                    s->sink(p);
                }
                av_packet_unref(pkt);
            }
            av_packet_free(&pkt);
        }
    }
    avformat_close_input(&ctx);
    s->ended = true;
    // A stream that never opened was told through waitOpen.
    if (usable && !s->stop.load() && s->stalled)
        s->stalled();
}
