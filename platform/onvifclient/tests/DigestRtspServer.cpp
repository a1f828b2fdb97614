// GStreamer's headers come first: Qt's keyword macros clash with their member names.
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include "DigestRtspServer.h"

#include "DevSimClip.h"
#include "DevSimDevice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The playing position of one media. next counts the pictures sent since the start and does not go
// back to 0 when the clip repeats.
struct Feed
{
    std::shared_ptr<const devsim::Clip> clip;
    int fpsNum = 25, fpsDen = 1;
    guint64 next = 0;
};

// Answers appsrc's need-data signal with one picture. The clip repeats by the modulo while the
// time stamps go on: with 100 frames at 25/1, picture 100 is frame 0 again, stamped 4 s.
// configure() connects this only for a clip that has frames, so the modulo never divides by zero.
void pushNext(GstElement *src, guint, gpointer data)
{
    auto *feed = static_cast<Feed *>(data);
    const auto &frames = feed->clip->frames();
    const size_t i = size_t(feed->next % frames.size());
    GstBuffer *b = gst_buffer_new_memdup(feed->clip->frameData(i), gsize(frames[i].length));
    // Scaled from the picture's number instead of adding up durations, so rounding does not pile
    // up: at 30000/1001, picture 30 is at 1.001 s.
    GST_BUFFER_PTS(b) = gst_util_uint64_scale(feed->next, GST_SECOND * guint64(feed->fpsDen), guint64(feed->fpsNum));
    GST_BUFFER_DURATION(b) = gst_util_uint64_scale(1, GST_SECOND * guint64(feed->fpsDen), guint64(feed->fpsNum));
    if (!frames[i].key)
        GST_BUFFER_FLAG_SET(b, GST_BUFFER_FLAG_DELTA_UNIT);
    feed->next++;
    gst_app_src_push_buffer(GST_APP_SRC(src), b);
}

} // namespace

// All the state the GLib callbacks reach through their raw data pointer, held apart from the
// public class so that it can be left alive when a client does not end.
struct DigestRtspServer::Loop
{
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    GstRTSPServer *server = nullptr;
    GSource *source = nullptr;
    std::thread thread;
    int port = 0;
    int fpsNum = 25, fpsDen = 1;
    std::atomic<int> refused{0};
    // The threads that serve the clients are started by GLib, whose own
    // ordering of them after their creator is out of a thread checker's
    // sight. The constructor marks the loop built as its last step and every
    // callback reads the mark first, which orders it for the checker too.
    std::atomic<bool> built{false};
    // Connected clients: each runs on a thread of its own and may still be
    // answering (a TEARDOWN the client did not wait for) when the test ends.
    std::mutex clientsMutex;
    std::condition_variable clientsGone;
    int clients = 0; // under clientsMutex

    static Loop *of(gpointer data)
    {
        auto *l = static_cast<Loop *>(data);
        (void)l->built.load(std::memory_order_acquire);
        return l;
    }

    // Runs for each new media. The factory is not shared, so each media gets a Feed of its own and
    // starts at the clip's first picture.
    static void configure(GstRTSPMediaFactory *, GstRTSPMedia *media, gpointer data)
    {
        Loop *l = of(data);
        auto *feed = new Feed;
        feed->clip = devsim::Clip::load(devsim::clipPath(false, 1), false);
        feed->fpsNum = l->fpsNum;
        feed->fpsDen = l->fpsDen;
        GstElement *bin = gst_rtsp_media_get_element(media);
        GstElement *src = gst_bin_get_by_name_recurse_up(GST_BIN(bin), "src");
        if (src && feed->clip && !feed->clip->frames().empty()) {
            GstCaps *caps = gst_caps_new_simple("video/x-h264", "stream-format", G_TYPE_STRING, "byte-stream",
                                                "alignment", G_TYPE_STRING, "au", nullptr);
            g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, "is-live", TRUE, nullptr);
            gst_caps_unref(caps);
            g_signal_connect(src, "need-data", G_CALLBACK(pushNext), feed);
            // The media owns the feed from here and deletes it when it goes.
            g_object_set_data_full(G_OBJECT(media), "test-feed", feed,
                                   [](gpointer f) { delete static_cast<Feed *>(f); });
        } else {
            delete feed;
        }
        if (src)
            gst_object_unref(src);
        gst_object_unref(bin);
    }

    // Counts the challenges: a client that never logs in sees only these.
    static void clientConnected(GstRTSPServer *, GstRTSPClient *client, gpointer data)
    {
        {
            Loop *l = of(data);
            std::lock_guard<std::mutex> lk(l->clientsMutex);
            l->clients++;
        }
        g_signal_connect(client, "closed", G_CALLBACK(+[](GstRTSPClient *, gpointer d) {
                             Loop *l = of(d);
                             std::lock_guard<std::mutex> lk(l->clientsMutex);
                             l->clients--;
                             // Notified with the mutex still held: the destructor cannot see zero
                             // and free the condition variable before this call is done.
                             l->clientsGone.notify_all();
                         }),
                         data);
        g_signal_connect(client, "send-message",
                         G_CALLBACK(+[](GstRTSPClient *, GstRTSPContext *, GstRTSPMessage *m, gpointer d) {
                             GstRTSPStatusCode code;
                             if (gst_rtsp_message_get_type(m) == GST_RTSP_MESSAGE_RESPONSE &&
                                 gst_rtsp_message_parse_response(m, &code, nullptr, nullptr) == GST_RTSP_OK &&
                                 code == GST_RTSP_STS_UNAUTHORIZED)
                                 of(d)->refused++;
                         }),
                         data);
    }
};

DigestRtspServer::DigestRtspServer(const QString &user, const QString &password, int fpsNum, int fpsDen)
    : m_loop(new Loop)
{
    gst_init_check(nullptr, nullptr, nullptr);
    Loop *l = m_loop.get();
    // The two numbers are taken or replaced together: 30/0 becomes 25/1, not 30/1.
    l->fpsNum = fpsNum > 0 && fpsDen > 0 ? fpsNum : 25;
    l->fpsDen = fpsNum > 0 && fpsDen > 0 ? fpsDen : 1;
    l->context = g_main_context_new();
    l->loop = g_main_loop_new(l->context, FALSE);
    l->server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(l->server, "127.0.0.1");
    // Service 0 asks for any free port; it can be read only after the source, and with it the
    // socket, is created.
    gst_rtsp_server_set_service(l->server, "0");
    GstRTSPMediaFactory *f = gst_rtsp_media_factory_new();
    // identity with sync=true holds each picture until its time stamp is due, which paces the
    // stream; config-interval=-1 repeats the parameter sets with every key picture. The factory
    // finds the payloader by the name pay0.
    gst_rtsp_media_factory_set_launch(f, "( appsrc name=src ! h264parse ! identity sync=true ! "
                                         "rtph264pay name=pay0 pt=96 config-interval=-1 )");
    gst_rtsp_media_factory_set_shared(f, FALSE);
    gst_rtsp_media_factory_set_protocols(f, GST_RTSP_LOWER_TRANS_TCP);
    g_signal_connect(f, "media-configure", G_CALLBACK(&Loop::configure), l);
    if (!user.isEmpty()) {
        GstRTSPAuth *auth = gst_rtsp_auth_new();
        gst_rtsp_auth_set_supported_methods(auth, GST_RTSP_AUTH_DIGEST);
        // The role name ties the login to the mount: it must be the same here and in the add_role
        // call below, which grants both access to the media and building it.
        GstRTSPToken *token = gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, "viewer", nullptr);
        gst_rtsp_auth_add_digest(auth, user.toUtf8().constData(), password.toUtf8().constData(), token);
        gst_rtsp_token_unref(token);
        gst_rtsp_server_set_auth(l->server, auth);
        g_object_unref(auth);
        gst_rtsp_media_factory_add_role(f, "viewer", GST_RTSP_PERM_MEDIA_FACTORY_ACCESS, G_TYPE_BOOLEAN, TRUE,
                                        GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, G_TYPE_BOOLEAN, TRUE, nullptr);
    }
    GstRTSPMountPoints *mounts = gst_rtsp_server_get_mount_points(l->server);
    gst_rtsp_mount_points_add_factory(mounts, "/stream", f);
    g_object_unref(mounts);
    g_signal_connect(l->server, "client-connected", G_CALLBACK(&Loop::clientConnected), l);
    l->source = gst_rtsp_server_create_source(l->server, nullptr, nullptr);
    // Without a source there is no thread and the port stays 0; the destructor allows for a
    // missing thread and source.
    if (!l->source)
        return;
    l->port = gst_rtsp_server_get_bound_port(l->server);
    g_source_attach(l->source, l->context);
    l->built.store(true, std::memory_order_release);
    l->thread = std::thread([l] {
        g_main_context_push_thread_default(l->context);
        g_main_loop_run(l->loop);
        g_main_context_pop_thread_default(l->context);
    });
    // A quit sent before the loop runs would be lost, as g_main_loop_run() marks the loop running
    // again, and the destructor's join would then never return.
    while (!g_main_loop_is_running(l->loop))
        std::this_thread::yield();
}

DigestRtspServer::~DigestRtspServer()
{
    Loop *l = m_loop.get();
    // The clients are closed and gone before the loop their callbacks use is.
    GList *open = gst_rtsp_server_client_filter(
        l->server, [](GstRTSPServer *, GstRTSPClient *, gpointer) { return GST_RTSP_FILTER_REF; }, nullptr);
    // The filter returned a reference to each client, so closing one, which drops it from the
    // server, leaves this list valid.
    for (GList *c = open; c; c = c->next)
        gst_rtsp_client_close(GST_RTSP_CLIENT(c->data));
    g_list_free_full(open, g_object_unref);
    {
        std::unique_lock<std::mutex> lk(l->clientsMutex);
        if (!l->clientsGone.wait_for(lk, std::chrono::seconds(10), [l] { return l->clients == 0; })) {
            // A client that never ends keeps its callbacks' loop.
            lk.unlock();
            (void)m_loop.release();
            // The released Loop also keeps its running thread: destroying a joinable std::thread
            // would end the program.
            return;
        }
    }
    if (l->thread.joinable()) {
        g_main_loop_quit(l->loop); // the loop runs: the constructor waited for it
        l->thread.join();
    }
    GstRTSPSessionPool *pool = gst_rtsp_server_get_session_pool(l->server);
    gst_rtsp_session_pool_cleanup(pool);
    g_object_unref(pool);
    if (l->source) {
        // The thread has been joined, so nothing dispatches the source any more; destroying it
        // detaches it from the context and the unref drops our own reference.
        g_source_destroy(l->source);
        g_source_unref(l->source);
    }
    g_object_unref(l->server);
    g_main_loop_unref(l->loop);
    g_main_context_unref(l->context);
}

int DigestRtspServer::port() const
{
    return m_loop->port;
}

QString DigestRtspServer::uri() const
{
    return QStringLiteral("rtsp://127.0.0.1:%1/stream").arg(m_loop->port);
}

// Digest needs a 401 to hand out its nonce, so even a right login usually adds one here.
int DigestRtspServer::refused() const
{
    return m_loop->refused.load();
}
