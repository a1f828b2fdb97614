// GStreamer's headers come first: Qt's keyword macros clash with their member names.
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include "OnvifRtspServer.h"

#include "DevSimClip.h"
#include "DevSimFleet.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <glib-unix.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace devsim {
namespace {

constexpr int Fps = 25;

// What a media's appsrc plays: the clip, and the next picture to push.
struct Feed
{
    int deviceId = 0;
    std::shared_ptr<const Clip> clip;
    guint64 next = 0;
};

void pushNext(GstElement *src, guint, gpointer data)
{
    auto *feed = static_cast<Feed *>(data);
    // A camera that goes offline or reboots ends its streams.
    if (!Fleet::instance().online(feed->deviceId)) {
        // A stream not started yet fails at once: its preparation would wait
        // for a first picture in vain (for 20 seconds).
        if (feed->next == 0) {
            GError *error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, "camera offline");
            gst_element_post_message(src, gst_message_new_error(GST_OBJECT(src), error, nullptr));
            g_error_free(error);
        }
        gst_app_src_end_of_stream(GST_APP_SRC(src));
        return;
    }
    const auto &frames = feed->clip->frames();
    const size_t i = size_t(feed->next % frames.size());
    const Clip::Frame &f = frames[i];
    GstBuffer *b = gst_buffer_new_memdup(feed->clip->frameData(i), gsize(f.length));
    GST_BUFFER_PTS(b) = feed->next * GST_SECOND / Fps;
    GST_BUFFER_DURATION(b) = GST_SECOND / Fps;
    if (!f.key)
        GST_BUFFER_FLAG_SET(b, GST_BUFFER_FLAG_DELTA_UNIT);
    feed->next++;
    gst_app_src_push_buffer(GST_APP_SRC(src), b);
}

constexpr const char *AccountRole = "account";

// RTSP digest (and basic) with the device's users; the passwords stay in
// the server's own table and are never logged.
void requireAccount(GstRTSPServer *server, const Device &d)
{
    GstRTSPAuth *auth = gst_rtsp_auth_new();
    gst_rtsp_auth_set_supported_methods(auth, GstRTSPAuthMethod(GST_RTSP_AUTH_DIGEST | GST_RTSP_AUTH_BASIC));
    GstRTSPToken *token = gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, AccountRole, nullptr);
    for (const User &u : d.users) {
        if (u.locked)
            continue;
        const QByteArray name = u.name.toUtf8(), password = u.password.toUtf8();
        gst_rtsp_auth_add_digest(auth, name.constData(), password.constData(), token);
        gchar *basic = gst_rtsp_auth_make_basic(name.constData(), password.constData());
        gst_rtsp_auth_add_basic(auth, basic, token);
        g_free(basic);
    }
    gst_rtsp_token_unref(token);
    gst_rtsp_server_set_auth(server, auth);
    g_object_unref(auth);
}

void freeFeed(gpointer data)
{
    delete static_cast<Feed *>(data);
}

// Calls fn(data) once, from the context's loop, when it is next idle.
void runIdle(GMainContext *context, GSourceFunc fn, gpointer data, GDestroyNotify release)
{
    GSource *idle = g_idle_source_new();
    g_source_set_callback(idle, fn, data, release);
    g_source_attach(idle, context);
    g_source_unref(idle);
}

struct Spares;

struct Mount
{
    int deviceId = 0;
    int stream = 0;
    Spares *spares = nullptr;
    GstRTSPMediaFactory *factory = nullptr;    // not owned: the mount points hold it
    GstRTSPUrl *url = nullptr;                 // as the first client asked, for the spares
    GstRTSPMedia *spare = nullptr;             // under Spares::mutex
    bool wanted = false;                       // under Spares::mutex
    std::chrono::steady_clock::time_point due; // when wanted, under Spares::mutex
};

// A receiver knows that a picture is whole only when the next one begins
// (the stream carries no end-of-picture mark its parsers honour), so a
// stream paced to its timestamps shows its first picture a frame interval
// late. The camera sends every picture one interval ahead instead: the
// first two leave at once, and the pace stays even after that.
constexpr GstClockTimeDiff Lead = -GstClockTimeDiff(GST_SECOND / Fps);

// The server adds the sinks of a stream to the media's pipeline when a
// client sets it up.
void leadSink(GstBin *, GstBin *, GstElement *element, gpointer)
{
    if (GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK))
        g_object_set(element, "ts-offset", gint64(Lead), nullptr);
}

constexpr const char *FeedKey = "devsim-feed";

bool configured(GstRTSPMedia *media)
{
    return g_object_get_data(G_OBJECT(media), FeedKey) != nullptr;
}

void configureMedia(GstRTSPMediaFactory *, GstRTSPMedia *media, gpointer data)
{
    // A spare is configured when it is built and again when a client takes it.
    if (configured(media))
        return;
    const auto *m = static_cast<const Mount *>(data);
    Device d;
    Fleet::instance().device(m->deviceId, &d);
    const bool h265 = m->stream == 0 ? d.mainH265 : d.subH265;
    auto *feed = new Feed;
    feed->deviceId = m->deviceId;
    feed->clip = Clip::load(clipPath(h265, m->stream), h265);
    GstElement *bin = gst_rtsp_media_get_element(media);
    GstElement *src = gst_bin_get_by_name_recurse_up(GST_BIN(bin), "src");
    if (src && feed->clip && !feed->clip->frames().empty()) {
        GstCaps *caps =
            gst_caps_new_simple(h265 ? "video/x-h265" : "video/x-h264", "stream-format", G_TYPE_STRING, "byte-stream",
                                "alignment", G_TYPE_STRING, "au", "framerate", GST_TYPE_FRACTION, Fps, 1, nullptr);
        g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, "is-live", TRUE, nullptr);
        gst_caps_unref(caps);
        g_signal_connect(src, "need-data", G_CALLBACK(pushNext), feed);
        g_object_set_data_full(G_OBJECT(media), FeedKey, feed, freeFeed);
        if (GstObject *pipeline = gst_object_get_parent(GST_OBJECT(bin))) {
            g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(leadSink), nullptr);
            gst_object_unref(pipeline);
        }
    } else {
        delete feed;
    }
    if (src)
        gst_object_unref(src);
    gst_object_unref(bin);
}

// Building a media and rolling it to its first picture costs every DESCRIBE
// several milliseconds, a third of a whole open with its five round trips.
// So each mount keeps one media built and prepared ahead, from the
// first time a client asks for it on: the next client takes it, its first
// picture (the clip's key frame with the parameter sets) already waiting at
// the payloader, and another one is built in the background. The streams
// stay unshared: a client never joins another one's stream mid-group.
// The next one is built once the client that took the last one has left,
// or has played for a while: built at once, it would compete with that
// client's start for the processor.
struct Spares : std::enable_shared_from_this<Spares>
{
    GstRTSPServer *server = nullptr;
    std::vector<std::unique_ptr<Mount>> mounts;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false; // under mutex
    std::thread worker;

    GstRTSPMedia *take(Mount *m, const GstRTSPUrl *url);
    void want(Mount *m, std::chrono::milliseconds after);
    void replaceOnceTaken(Mount *m, GstRTSPMedia *taken);
    void run();
    GstRTSPMedia *build(Mount *m);
    void stop();
};

struct SpareFactory
{
    GstRTSPMediaFactory parent;
    Mount *mount;
};

struct SpareFactoryClass
{
    GstRTSPMediaFactoryClass parent;
};

G_DEFINE_TYPE(SpareFactory, spare_factory, GST_TYPE_RTSP_MEDIA_FACTORY)

GstRTSPMediaFactoryClass *baseFactory()
{
    return GST_RTSP_MEDIA_FACTORY_CLASS(spare_factory_parent_class);
}

GstRTSPMedia *constructMedia(GstRTSPMediaFactory *factory, const GstRTSPUrl *url)
{
    Mount *m = reinterpret_cast<SpareFactory *>(factory)->mount;
    if (!m)
        return baseFactory()->construct(factory, url);
    GstRTSPMedia *media = m->spares->take(m, url);
    if (!media)
        media = baseFactory()->construct(factory, url);
    if (media)
        m->spares->replaceOnceTaken(m, media);
    return media;
}

// A spare was configured when it was built; the factory configures every
// media it hands out again.
void configureOnce(GstRTSPMediaFactory *factory, GstRTSPMedia *media)
{
    if (!configured(media))
        baseFactory()->configure(factory, media);
}

void spare_factory_class_init(SpareFactoryClass *klass)
{
    klass->parent.construct = constructMedia;
    klass->parent.configure = configureOnce;
}

void spare_factory_init(SpareFactory *self)
{
    self->mount = nullptr;
}

GstElement *pipelineOf(GstRTSPMedia *media)
{
    GstElement *bin = gst_rtsp_media_get_element(media);
    GstObject *pipeline = gst_object_get_parent(GST_OBJECT(bin));
    gst_object_unref(bin);
    return pipeline ? GST_ELEMENT(pipeline) : nullptr;
}

GstClockTime runningTime(GstElement *pipeline)
{
    GstClock *clock = gst_element_get_clock(pipeline);
    if (!clock)
        return GST_CLOCK_TIME_NONE;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    return now - gst_element_get_base_time(pipeline);
}

// The pipeline gives its base time to its elements only when its state
// changes; elements added later take the pipeline's.
void setBaseTime(GstElement *pipeline, GstClockTime base)
{
    gst_element_set_base_time(pipeline, base);
    GstIterator *it = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue v = G_VALUE_INIT;
    while (gst_iterator_next(it, &v) == GST_ITERATOR_OK) {
        gst_element_set_base_time(GST_ELEMENT(g_value_get_object(&v)), base);
        g_value_reset(&v);
    }
    g_value_unset(&v);
    gst_iterator_free(it);
}

constexpr const char *PreparedAtKey = "devsim-prepared-at";

void discard(GstRTSPMedia *media)
{
    if (!media)
        return;
    gst_rtsp_media_unprepare(media);
    g_object_unref(media);
}

GstRTSPMedia *Spares::take(Mount *m, const GstRTSPUrl *url)
{
    // The client's request is served from a source of its thread's context.
    GSource *serving = g_main_current_source();
    GMainContext *context = serving ? g_source_get_context(serving) : nullptr;
    GstRTSPMedia *media = nullptr;
    {
        std::lock_guard<std::mutex> lk(mutex);
        if (!m->url)
            m->url = gst_rtsp_url_copy(url);
        if (context)
            std::swap(media, m->spare);
    }
    if (!media)
        return nullptr;
    // A camera gone offline since the spare was made has no stream to give.
    if (!Fleet::instance().online(m->deviceId)) {
        discard(media);
        return nullptr;
    }
    // A live media's clock runs from its preparation on: the pictures after
    // the first would go out in a burst to catch up with the time the spare
    // waited. Its clock is set back to where it was when it was prepared, as
    // if the client had had it built now. (Paused instead, it would take a
    // millisecond longer to start at PLAY.)
    if (GstElement *pipeline = pipelineOf(media)) {
        const auto preparedAt = GstClockTime(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(media), PreparedAtKey)));
        const GstClockTime now = runningTime(pipeline);
        if (GST_CLOCK_TIME_IS_VALID(now) && GST_CLOCK_TIME_IS_VALID(preparedAt) && now > preparedAt)
            setBaseTime(pipeline, gst_element_get_base_time(pipeline) + (now - preparedAt));
        gst_object_unref(pipeline);
    }
    // The client prepares the media it is given once more, and unprepares it
    // once when it is done with it: the spare's own preparation is undone as
    // soon as the client's request has been served, so that the media goes
    // when its client does.
    runIdle(
        context,
        [](gpointer data) -> gboolean {
            gst_rtsp_media_unprepare(static_cast<GstRTSPMedia *>(data));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(media), g_object_unref);
    return media;
}

void Spares::want(Mount *m, std::chrono::milliseconds after)
{
    {
        std::lock_guard<std::mutex> lk(mutex);
        const auto due = std::chrono::steady_clock::now() + after;
        if (!m->wanted || due < m->due)
            m->due = due;
        m->wanted = true;
    }
    wake.notify_one();
}

// A client's stream is under way this long after it plays.
constexpr std::chrono::milliseconds Settle{1000};

// What a media handed to a client tells its mount's spares, which may be
// gone before the media is.
struct Taken
{
    std::weak_ptr<Spares> spares;
    Mount *mount;
    // GLib frees a handler's data on whichever thread drops the media's last
    // reference, after the handler's last call on another; the closure's
    // reference count that orders the two lives in GLib, out of a thread
    // checker's sight. Every call marks its end here and the release reads
    // the mark first, so that the order is one the checker sees too.
    mutable std::atomic<unsigned> calls{0};

    static void release(gpointer data, GClosure *)
    {
        auto *t = static_cast<Taken *>(data);
        (void)t->calls.load(std::memory_order_acquire);
        delete t;
    }
    void want(std::chrono::milliseconds after) const
    {
        if (const std::shared_ptr<Spares> s = spares.lock())
            s->want(mount, after);
        calls.fetch_add(1, std::memory_order_release);
    }
};

void Spares::replaceOnceTaken(Mount *m, GstRTSPMedia *taken)
{
    const std::weak_ptr<Spares> self = weak_from_this();
    g_signal_connect_data(taken, "target-state", G_CALLBACK(+[](GstRTSPMedia *, gint state, gpointer data) {
                              if (state == GST_STATE_PLAYING)
                                  static_cast<const Taken *>(data)->want(Settle);
                          }),
                          new Taken{self, m}, Taken::release, GConnectFlags(0));
    g_signal_connect_data(taken, "unprepared", G_CALLBACK(+[](GstRTSPMedia *, gpointer data) {
                              static_cast<const Taken *>(data)->want(std::chrono::milliseconds(0));
                          }),
                          new Taken{self, m}, Taken::release, GConnectFlags(0));
}

GstRTSPMedia *Spares::build(Mount *m)
{
    if (!Fleet::instance().online(m->deviceId))
        return nullptr;
    GstRTSPMediaFactory *f = m->factory;
    GstRTSPMedia *media = baseFactory()->construct(f, m->url);
    if (!media)
        return nullptr;
    baseFactory()->configure(f, media);
    g_signal_emit_by_name(f, "media-configure", media);
    GstRTSPThreadPool *pool = gst_rtsp_server_get_thread_pool(server);
    GstRTSPContext ctx = {};
    ctx.server = server;
    GstRTSPThread *thread = gst_rtsp_thread_pool_get_thread(pool, GST_RTSP_THREAD_TYPE_MEDIA, &ctx);
    g_object_unref(pool);
    if (!thread || !gst_rtsp_media_prepare(media, thread)) {
        g_object_unref(media);
        return nullptr;
    }
    if (GstElement *pipeline = pipelineOf(media)) {
        g_object_set_data(G_OBJECT(media), PreparedAtKey, GSIZE_TO_POINTER(gsize(runningTime(pipeline))));
        gst_object_unref(pipeline);
    }
    return media;
}

void Spares::run()
{
    std::unique_lock<std::mutex> lk(mutex);
    while (!stopping) {
        Mount *next = nullptr;
        for (const auto &m : mounts) {
            // A spare still there serves the next client: nothing more is wanted until one takes it.
            if (m->spare)
                m->wanted = false;
            if (m->wanted && (!next || m->due < next->due))
                next = m.get();
        }
        if (!next) {
            wake.wait(lk);
            continue;
        }
        if (std::chrono::steady_clock::now() < next->due) {
            wake.wait_until(lk, next->due);
            continue;
        }
        next->wanted = false;
        lk.unlock();
        GstRTSPMedia *media = build(next);
        lk.lock();
        if (stopping || next->spare) {
            lk.unlock();
            discard(media);
            lk.lock();
        } else {
            next->spare = media;
        }
    }
}

void Spares::stop()
{
    {
        std::lock_guard<std::mutex> lk(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (worker.joinable())
        worker.join();
    for (const auto &m : mounts) {
        discard(m->spare);
        m->spare = nullptr;
        if (m->url)
            gst_rtsp_url_free(m->url);
        m->url = nullptr;
    }
}

// The listening socket and the server its connections go to.
struct Listener
{
    GstRTSPServer *server;
    GSocket *socket;
};

gboolean acceptClient(gint, GIOCondition condition, gpointer data)
{
    const auto *l = static_cast<const Listener *>(data);
    return gst_rtsp_server_io_func(l->socket, condition, l->server);
}

void freeListener(gpointer data)
{
    auto *l = static_cast<Listener *>(data);
    g_object_unref(l->socket);
    g_object_unref(l->server);
    delete l;
}

// Pictures go out in many small interleaved writes right after the PLAY
// answer; held back until the previous segment is acknowledged, the first
// picture would wait for the receiver's delayed acknowledgement (40 ms).
// Accepted connections inherit the option from the listening socket.
GSource *listenWithoutDelay(GstRTSPServer *server, GSocket *socket)
{
    gint fd = -1;
    g_object_get(socket, "fd", &fd, nullptr);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    GSource *source = g_unix_fd_source_new(fd, GIOCondition(G_IO_IN | G_IO_PRI));
    g_source_set_callback(source, GSourceFunc(reinterpret_cast<void (*)()>(&acceptClient)),
                          new Listener{GST_RTSP_SERVER(g_object_ref(server)), socket}, freeListener);
    return source;
}

} // namespace

struct OnvifRtspServer::Loop
{
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    GstRTSPServer *server = nullptr;
    GSource *source = nullptr;
    std::shared_ptr<Spares> spares = std::make_shared<Spares>();
};

OnvifRtspServer::OnvifRtspServer(int deviceId) : m_deviceId(deviceId) {}

OnvifRtspServer::~OnvifRtspServer()
{
    stop();
}

QString OnvifRtspServer::mountPath(int channel, int stream)
{
    return QStringLiteral("/onvif/profile%1_%2").arg(channel).arg(stream);
}

bool OnvifRtspServer::start(int port)
{
    if (m_loop)
        return true;
    static std::once_flag once;
    std::call_once(once, [] { gst_init_check(nullptr, nullptr, nullptr); });
    Device d;
    if (!Fleet::instance().device(m_deviceId, &d))
        return false;
    auto l = std::make_unique<Loop>();
    l->context = g_main_context_new();
    l->loop = g_main_loop_new(l->context, FALSE);
    l->server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(l->server, d.address.toUtf8().constData());
    GstRTSPMountPoints *mounts = gst_rtsp_server_get_mount_points(l->server);
    const int channels = qMax(1, d.channels());
    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < 2; ++s) {
            const bool h265 = s == 0 ? d.mainH265 : d.subH265;
            auto *f = GST_RTSP_MEDIA_FACTORY(g_object_new(spare_factory_get_type(), nullptr));
            const QByteArray launch = QByteArray("( appsrc name=src ! ") + (h265 ? "h265parse" : "h264parse") +
                                      " ! identity sync=true ts-offset=" + QByteArray::number(qint64(Lead)) + " ! " +
                                      (h265 ? "rtph265pay" : "rtph264pay") + " name=pay0 pt=96 config-interval=-1 )";
            gst_rtsp_media_factory_set_launch(f, launch.constData());
            gst_rtsp_media_factory_set_shared(f, FALSE);
            // RTP over UDP and interleaved in the RTSP connection; RTSP over
            // HTTP is tunnelled on the same port by the server itself.
            gst_rtsp_media_factory_set_protocols(
                f, GstRTSPLowerTrans(GST_RTSP_LOWER_TRANS_TCP | GST_RTSP_LOWER_TRANS_UDP));
            // Only the camera's accounts may open a stream, as on real cameras.
            gst_rtsp_media_factory_add_role(f, AccountRole, GST_RTSP_PERM_MEDIA_FACTORY_ACCESS, G_TYPE_BOOLEAN, TRUE,
                                            GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, G_TYPE_BOOLEAN, TRUE, nullptr);
            l->spares->mounts.push_back(std::make_unique<Mount>());
            Mount *mount = l->spares->mounts.back().get();
            mount->deviceId = m_deviceId;
            mount->stream = s;
            mount->spares = l->spares.get();
            mount->factory = f;
            reinterpret_cast<SpareFactory *>(f)->mount = mount;
            g_signal_connect(f, "media-configure", G_CALLBACK(configureMedia), mount);
            gst_rtsp_mount_points_add_factory(mounts, mountPath(c, s).toUtf8().constData(), f);
        }
    g_object_unref(mounts);
    requireAccount(l->server, d);
    int bound = 0;
    for (int p = port; p < 65536 && !bound; p = p < 8001 ? 8001 : p + 1) {
        gst_rtsp_server_set_service(l->server, QByteArray::number(p).constData());
        GError *error = nullptr;
        if (GSocket *socket = gst_rtsp_server_create_socket(l->server, nullptr, &error)) {
            l->source = listenWithoutDelay(l->server, socket);
            bound = p;
        }
        if (error)
            g_error_free(error);
    }
    if (!bound) {
        g_object_unref(l->server);
        g_main_loop_unref(l->loop);
        g_main_context_unref(l->context);
        return false;
    }
    g_source_attach(l->source, l->context);
    m_port = bound;
    m_loop = std::move(l);
    Loop *raw = m_loop.get();
    raw->spares->server = raw->server;
    raw->spares->worker = std::thread([raw] { raw->spares->run(); });
    m_thread = std::thread([raw] {
        g_main_context_push_thread_default(raw->context);
        g_main_loop_run(raw->loop);
        g_main_context_pop_thread_default(raw->context);
    });
    return true;
}

void OnvifRtspServer::stop()
{
    if (!m_loop)
        return;
    Loop *l = m_loop.get();
    // Quit from inside the loop, so that it is surely running when asked.
    runIdle(
        l->context,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop *>(loop));
            return G_SOURCE_REMOVE;
        },
        l->loop, nullptr);
    m_thread.join();
    l->spares->stop();
    // Sessions and their media go with the server.
    GstRTSPSessionPool *pool = gst_rtsp_server_get_session_pool(l->server);
    gst_rtsp_session_pool_cleanup(pool);
    g_object_unref(pool);
    g_source_destroy(l->source);
    g_source_unref(l->source);
    g_object_unref(l->server);
    g_main_loop_unref(l->loop);
    g_main_context_unref(l->context);
    m_loop.reset();
    m_port = 0;
}

} // namespace devsim
