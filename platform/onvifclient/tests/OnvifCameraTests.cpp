// The ONVIF client's session against the simulated ONVIF camera of the fleet:
// logins, the clock, the reboot and the fault knobs over real loopback HTTP.
#include "DevSimClip.h"
#include "DevSimFleet.h"
#include "OnvifAlarmSubscription.h"
#include "OnvifCameraServer.h"
#include "OnvifClient.h"
#include "OnvifDiscovery.h"
#include "OnvifDiscoveryResponder.h"
#include "OnvifLiveStream.h"
#include "OnvifPtzCommand.h"
#include "OnvifSession.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace devsim;

namespace {

// One camera with one channel. The second account's right password is still refused: the login
// test expects ONVIF_E_PASSWORD for old/x. The MAC, serial and uuid are what the tests look for in
// the client's answers, so a change here has to be made there too.
Device camera(const char *address, int port)
{
    Device d;
    d.name = QStringLiteral("Sim Cam");
    d.vendor = 1;
    d.kind = KindIpc;
    d.address = QString::fromLatin1(address);
    d.port = port;
    d.analog = 1;
    d.mac = QStringLiteral("00:12:41:00:00:7a");
    d.serial = QStringLiteral("SN0100000122");
    d.uuid = QStringLiteral("cam-uuid");
    d.users = {{QStringLiteral("admin"), QStringLiteral("pw"), false, 0},
               {QStringLiteral("old"), QStringLiteral("x"), true, 0}};
    return d;
}

// The luma plane of the first picture a decoder makes of these access units.
QByteArray firstLuma(const QList<QByteArray> &units, bool h265, int *width = nullptr)
{
    const AVCodec *codec = avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    avcodec_open2(ctx, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    QByteArray luma;
    // A decoder may take several units before it gives a picture out, so receive_frame fails until
    // then and the loop feeds the next unit; the callers pass several, not just the first.
    for (const QByteArray &u : units) {
        // The packet borrows the array's bytes: it has no buffer reference of its own, so
        // av_packet_free() leaves them alone.
        pkt->data = reinterpret_cast<uint8_t *>(const_cast<char *>(u.constData()));
        pkt->size = int(u.size());
        avcodec_send_packet(ctx, pkt);
        if (avcodec_receive_frame(ctx, frame) == 0)
            break;
    }
    // No picture yet after the last unit: a null packet drains the decoder, which then gives out
    // what it held back.
    if (luma.isEmpty() && frame->width == 0) {
        avcodec_send_packet(ctx, nullptr);
        avcodec_receive_frame(ctx, frame);
    }
    if (frame->width > 0) {
        // Row by row, because linesize may be wider than the picture. The result is width times
        // height bytes, 921600 for 1280 x 720, with no padding to upset a comparison.
        for (int y = 0; y < frame->height; ++y)
            luma.append(reinterpret_cast<const char *>(frame->data[0] + y * frame->linesize[0]), frame->width);
        if (width)
            *width = frame->width;
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    // Empty, with width left as it was, when nothing could be decoded.
    return luma;
}

// What a live stream delivered, filled by the stream's callbacks and read by the test. The sink
// and the stall callback keep a pointer to this object, so it is declared before the stream and
// destroyed after it; while the stream lives, its members are read and written under m.
struct Collected
{
    std::mutex m;
    std::condition_variable cv;
    QList<QByteArray> units;
    QList<OnvifLiveStream::Picture> pictures;
    bool stalled = false;
    // The condition runs with m held, so it reads the members directly and must not lock m itself.
    // The answer is false when ms pass without it coming true.
    bool wait(const std::function<bool()> &done, int ms = 8000)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, std::chrono::milliseconds(ms), done);
    }
    OnvifLiveStream::Sink sink()
    {
        return [this](const OnvifLiveStream::Picture &p) {
            std::lock_guard<std::mutex> lk(m);
            units << QByteArray(reinterpret_cast<const char *>(p.data), p.length);
            pictures << p;
            cv.notify_all();
        };
    }
    std::function<void()> onStall()
    {
        return [this] {
            std::lock_guard<std::mutex> lk(m);
            stalled = true;
            cv.notify_all();
        };
    }
};

class OnvifCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A twentieth of the real time: a scripted delay of 200 ms takes 10 ms. The Fleet is one
        // object shared by the tests, so TearDown() puts the scale back.
        Fleet::instance().setTimeScale(0.05);
        Fleet::instance().setDevices({camera("127.0.0.122", 80)});
        m_id = Fleet::instance().devices().front().id;
        m_server = std::make_unique<OnvifCameraServer>(m_id);
        // A failed assertion in SetUp() makes googletest skip the test body, so no test runs
        // without a server.
        ASSERT_TRUE(m_server->start());
    }
    void TearDown() override
    {
        m_server.reset();
        Fleet::instance().setTimeScale(1.0);
    }
    // A fresh session has read neither the clock nor the services; a test calls readClock() and
    // readServices() itself where it needs them. The port comes from the server, which may listen
    // elsewhere than the fleet asked.
    std::unique_ptr<OnvifSession> session(const char *user = "admin", const char *password = "pw")
    {
        auto s = std::make_unique<OnvifSession>(QStringLiteral("127.0.0.122"), m_server->port(), QLatin1String(user),
                                                QLatin1String(password));
        s->setTimeout(2000);
        return s;
    }
    Device device() const
    {
        Device d;
        Fleet::instance().device(m_id, &d);
        return d;
    }
    int m_id = 0;
    std::unique_ptr<OnvifCameraServer> m_server;
};

} // namespace

TEST_F(OnvifCameraTest, LoginsAreCheckedByDigest)
{
    struct Case
    {
        const char *user, *password;
        int code;
    } cases[] = {{"admin", "pw", ONVIF_OK},
                 {"admin", "bad", ONVIF_E_PASSWORD},
                 {"nobody", "pw", ONVIF_E_PASSWORD},
                 {"old", "x", ONVIF_E_PASSWORD},
                 {"admin", "", ONVIF_E_PASSWORD}};
    // Each case gets a session of its own, so no login carries over. A wrong password, an unknown
    // user, a refused account and an empty password all come out as the same code.
    for (const auto &c : cases) {
        auto s = session(c.user, c.password);
        ASSERT_EQ(s->readClock(), ONVIF_OK) << "the clock needs no login";
        OnvifSession::DeviceInformation info;
        EXPECT_EQ(s->deviceInformation(&info), c.code) << c.user << "/" << c.password;
        if (c.code == ONVIF_OK) {
            EXPECT_EQ(info.serial, QStringLiteral("SN0100000122"));
            EXPECT_EQ(info.hardwareId, QStringLiteral("cam-uuid"));
            EXPECT_EQ(info.model, QStringLiteral("Sim Cam"));
        }
    }
    auto s = session();
    ASSERT_EQ(s->readServices(), ONVIF_OK);
    EXPECT_EQ(s->serviceAddress(OnvifSession::Media),
              QStringLiteral("http://127.0.0.122:%1/onvif/media_service").arg(m_server->port()));
    QString mac;
    ASSERT_EQ(s->networkMac(&mac), ONVIF_OK);
    EXPECT_EQ(mac, QStringLiteral("00:12:41:00:00:7a"));
}

// A camera whose clock is an hour off refuses tokens stamped in our clock;
// the offset read first makes them acceptable, and a session whose offset
// went stale reads the clock again once and is let in.
TEST_F(OnvifCameraTest, TokensAreStampedInTheCameraClock)
{
    Fleet::instance().update(m_id, [](Device &d) { d.clockOffset = 3600; });
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    EXPECT_NEAR(double(s->clockOffset()), 3600.0, 2.0);
    EXPECT_EQ(s->deviceInformation(nullptr), ONVIF_OK);
    // No readClock() here: the first token is an hour off and refused, and the offset near 3600
    // afterwards shows that the session read the clock by itself.
    auto stale = session();
    EXPECT_EQ(stale->clockOffset(), 0);
    EXPECT_EQ(stale->deviceInformation(nullptr), ONVIF_OK);
    EXPECT_NEAR(double(stale->clockOffset()), 3600.0, 2.0);
    auto wrong = session("admin", "bad");
    EXPECT_EQ(wrong->deviceInformation(nullptr), ONVIF_E_PASSWORD) << "a wrong password stays refused";
}

TEST_F(OnvifCameraTest, ClockIsSetAndReadBack)
{
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    // Three days back plus 17 s, so the camera's offset becomes 17 - 259200 = -259183 s. The 2 s
    // of tolerance cover the time the requests take.
    const qint64 target = QDateTime::currentSecsSinceEpoch() - 86400 * 3 + 17;
    ASSERT_EQ(s->setClock(target), ONVIF_OK);
    EXPECT_NEAR(double(device().clockOffset), -86400.0 * 3 + 17, 2.0);
    // A second session reads the clock from the camera, so the check does not rest on what the
    // first one remembers; its login then works with tokens three days back.
    auto again = session();
    qint64 camera = 0;
    ASSERT_EQ(again->readClock(&camera), ONVIF_OK);
    EXPECT_NEAR(double(camera), double(target), 2.0);
    EXPECT_EQ(again->deviceInformation(nullptr), ONVIF_OK);
}

TEST_F(OnvifCameraTest, RebootAnswersThenGoesDownAndComesBack)
{
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    // Down for 2 s at half speed: 1 s, long enough to be seen between two
    // requests however slow a loaded machine makes them.
    Fleet::instance().setTimeScale(0.5);
    ASSERT_EQ(s->reboot(), ONVIF_OK);
    bool down = false, back = false;
    // down is latched by the first failed request, and back counts only after it, so an answer
    // given before the camera went down does not end the loop. It ends at the first good answer
    // after that, or after 15 s.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
         std::chrono::steady_clock::now() < until && !back;) {
        const int rc = s->deviceInformation(nullptr);
        // Refused, or cut off by the reboot while it was being answered.
        down = down || rc == ONVIF_E_OFFLINE || rc == ONVIF_E_BADREPLY || rc == ONVIF_E_TIMEOUT;
        back = down && rc == ONVIF_OK;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(down) << "a rebooting camera does not listen";
    EXPECT_EQ(device().log.last().type, QStringLiteral("Reboot"));
    EXPECT_TRUE(back);
}

TEST_F(OnvifCameraTest, FaultKnobsActOnTheCamera)
{
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    // The account is the right one here, so the refusal comes from the knob alone.
    Fleet::instance().update(m_id, [](Device &d) { d.faults.refuseLogin = -11301; });
    EXPECT_EQ(s->deviceInformation(nullptr), ONVIF_E_PASSWORD);
    Fleet::instance().update(m_id, [](Device &d) {
        // The refusal is lifted together with setting the new fault, so the reboot fails for the
        // forced error and not at the login.
        d.faults.refuseLogin = 0;
        d.faults.forcedErrors.insert(QStringLiteral("control"), -1);
    });
    EXPECT_EQ(s->reboot(), ONVIF_E_BADREPLY);
    EXPECT_EQ(s->deviceInformation(nullptr), ONVIF_OK) << "reads are not the forced operation";
    Fleet::instance().update(m_id, [](Device &d) { d.faults.latencyMs = 20000; }); // 1 s at the test's scale
    // 20000 ms times 0.05 is 1000 ms, well past the 300 ms the client now waits.
    s->setTimeout(300);
    EXPECT_EQ(s->deviceInformation(nullptr), ONVIF_E_TIMEOUT);
    // Cleared before the camera goes offline, and the time-out raised again, so that a slow answer
    // cannot pass for a dead camera.
    Fleet::instance().update(m_id, [](Device &d) { d.faults.latencyMs = 0; });
    Fleet::instance().setOnline(m_id, false);
    s->setTimeout(2000);
    // The camera stops listening on its own thread: a request that reached it
    // just before may still be cut off; once it is down, every request is
    // refused as offline.
    int result = ONVIF_OK;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < until && result != ONVIF_E_OFFLINE;)
        result = s->deviceInformation(nullptr);
    EXPECT_EQ(result, ONVIF_E_OFFLINE);
}

// Where the fleet's port is taken, the camera listens on the next free port
// above 8000 and the fleet shows it.
TEST_F(OnvifCameraTest, TakenPortMovesAboveEightThousand)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress(QStringLiteral("127.0.0.123")), 80));
    Fleet::instance().setDevices({camera("127.0.0.123", 80)});
    // The fleet's list now holds the new camera, so its id is read anew and m_id is not used in
    // this test.
    const int id = Fleet::instance().devices().front().id;
    OnvifCameraServer server(id);
    ASSERT_TRUE(server.start());
    EXPECT_GT(server.port(), 8000);
    Device d;
    ASSERT_TRUE(Fleet::instance().device(id, &d));
    EXPECT_EQ(d.port, server.port());
    OnvifSession s(QStringLiteral("127.0.0.123"), d.port, QStringLiteral("admin"), QStringLiteral("pw"));
    EXPECT_EQ(s.readClock(), ONVIF_OK);
    EXPECT_EQ(s.deviceInformation(nullptr), ONVIF_OK);
}

TEST_F(OnvifCameraTest, ProfilesAndLiveVideoMatchTheClip)
{
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    ASSERT_EQ(s->readServices(), ONVIF_OK);
    QList<OnvifSession::Profile> profiles;
    ASSERT_EQ(s->profiles(&profiles), ONVIF_OK);
    ASSERT_EQ(profiles.size(), 2) << "main and sub stream of the one channel";
    EXPECT_EQ(profiles[0].source, profiles[1].source);
    EXPECT_EQ(profiles[0].width, 1280);
    EXPECT_EQ(profiles[1].height, 360);
    EXPECT_EQ(profiles[0].fps, 25);
    EXPECT_FALSE(profiles[0].h265);
    EXPECT_FALSE(profiles[0].ptz.isEmpty());
    QString uri;
    EXPECT_EQ(s->streamUri(QStringLiteral("Profile_9_0"), &uri), ONVIF_E_PARAM);
    ASSERT_EQ(s->streamUri(profiles[0].token, &uri), ONVIF_OK);
    EXPECT_TRUE(uri.startsWith(QStringLiteral("rtsp://127.0.0.122:"))) << qPrintable(uri);

    Collected got;
    auto live =
        std::make_unique<OnvifLiveStream>(uri, got.sink(), got.onStall(), 3000, 1500, 0,
                                          OnvifLiveStream::Account{QStringLiteral("admin"), QStringLiteral("pw")});
    ASSERT_TRUE(got.wait([&] { return got.units.size() >= 30; })) << "pictures arrive";
    {
        std::lock_guard<std::mutex> lk(got.m);
        EXPECT_TRUE(got.pictures[0].key) << "every client starts at a key picture";
        EXPECT_EQ(got.pictures[0].width, 1280);
        EXPECT_EQ(got.pictures[0].height, 720);
        EXPECT_FALSE(got.pictures[0].h265);
    }
    const auto clip = devsim::Clip::load(devsim::clipPath(false, 0), false);
    ASSERT_TRUE(clip);
    QList<QByteArray> clipUnits;
    for (size_t i = 0; i < 5 && i < clip->frames().size(); ++i)
        clipUnits << QByteArray(clip->frameData(i), clip->frames()[i].length);
    int width = 0;
    QByteArray sent;
    {
        std::lock_guard<std::mutex> lk(got.m);
        // Under the lock, as the stream is still running and its sink keeps adding to units.
        sent = firstLuma(got.units, false, &width);
    }
    EXPECT_EQ(width, 1280);
    EXPECT_FALSE(sent.isEmpty());
    // Byte for byte: the same coded picture through the same decoder gives the same luma, so a
    // stream that started later in the clip would show here.
    EXPECT_TRUE(sent == firstLuma(clipUnits, false)) << "the first picture is the clip's first picture";

    QElapsedTimer t;
    t.start();
    live.reset();
    EXPECT_LT(t.elapsed(), 500) << "closing does not wait for a socket time-out";
    EXPECT_FALSE(got.stalled) << "a stop is not a stall";
}

// An H.265 main stream is told through Media2 (Media1 has no such
// encoding): the profile says H.265 and the pictures are H.265.
TEST_F(OnvifCameraTest, AnH265ProfileIsReadThroughMedia2)
{
    // The RTSP server takes each stream's codec as it starts.
    m_server.reset();
    Fleet::instance().update(m_id, [](Device &x) { x.mainH265 = true; });
    // Built after the update, and the session after the server, because the new server may have
    // another port.
    m_server = std::make_unique<OnvifCameraServer>(m_id);
    ASSERT_TRUE(m_server->start());
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    ASSERT_EQ(s->readServices(), ONVIF_OK);
    EXPECT_TRUE(s->hasMedia2());
    QList<OnvifSession::Profile> profiles;
    ASSERT_EQ(s->profiles(&profiles), ONVIF_OK);
    ASSERT_EQ(profiles.size(), 2);
    EXPECT_TRUE(profiles[0].h265);
    EXPECT_FALSE(profiles[1].h265);
    EXPECT_EQ(profiles[0].width, 1280);
    EXPECT_EQ(profiles[0].fps, 25);
    EXPECT_EQ(profiles[0].bitrate, 2048);
    EXPECT_FALSE(profiles[0].ptz.isEmpty());
    EXPECT_EQ(profiles[0].source, profiles[1].source);
    QString uri;
    ASSERT_EQ(s->streamUri(profiles[0].token, &uri), ONVIF_OK);
    Collected got;
    auto live =
        std::make_unique<OnvifLiveStream>(uri, got.sink(), got.onStall(), 3000, 1500, 0,
                                          OnvifLiveStream::Account{QStringLiteral("admin"), QStringLiteral("pw")});
    ASSERT_TRUE(got.wait([&] { return !got.pictures.isEmpty(); })) << "pictures arrive";
    // Declared after live, so it is released before live is destroyed and a sink waiting for the
    // lock can finish.
    std::lock_guard<std::mutex> lk(got.m);
    EXPECT_TRUE(got.pictures[0].h265);
}

TEST_F(OnvifCameraTest, StreamOfAnOfflineCameraIsReportedOnce)
{
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    QString uri;
    ASSERT_EQ(s->streamUri(QStringLiteral("Profile_0_1"), &uri), ONVIF_OK);
    Collected got;
    OnvifLiveStream live(uri, got.sink(), got.onStall(), 3000, 1000, 0,
                         OnvifLiveStream::Account{QStringLiteral("admin"), QStringLiteral("pw")});
    // Pictures have to flow first, so that the stall reported below comes from a running stream
    // being cut and not from a failed start.
    ASSERT_TRUE(got.wait([&] { return got.units.size() >= 5; }));
    Fleet::instance().setOnline(m_id, false);
    EXPECT_TRUE(got.wait([&] { return got.stalled; }, 5000));
    EXPECT_FALSE(live.running());
    // Nothing of the offline camera waits for a picture that cannot come.
    QElapsedTimer t;
    t.start();
    m_server.reset();
    EXPECT_LT(t.elapsed(), 5000) << "the camera's servers stop at once";
}

TEST_F(OnvifCameraTest, PtzMovesAndPresetsReachTheCamera)
{
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    ASSERT_EQ(s->readServices(), ONVIF_OK);
    const QString profile = QStringLiteral("Profile_0_0");
    // Each row is a command and the direction in which pan, tilt and zoom should change: 1 up, -1
    // down, 0 not at all.
    struct Move
    {
        int command;
        int pan, tilt, zoom; // sign of the change
    } moves[] = {{ONVIF_PTZ_RIGHT, 1, 0, 0},
                 {ONVIF_PTZ_UP, 0, 1, 0},
                 {ONVIF_PTZ_ZOOM_IN, 0, 0, 1},
                 {ONVIF_PTZ_DOWN_LEFT, -1, -1, 0},
                 {ONVIF_PTZ_ZOOM_OUT, 0, 0, -1}};
    // Changes within 1e-6 count as none, so rounding does not look like a move: 0.02 gives 1,
    // -0.02 gives -1 and 0 gives 0.
    auto sign = [](double d) { return d > 1e-6 ? 1 : d < -1e-6 ? -1 : 0; };
    for (const auto &m : moves) {
        const auto before = m_server->ptz().head(0);
        // The last argument false starts the move and true stops it; the camera moves in between,
        // and the pause gives it time to cover a distance.
        ASSERT_EQ(OnvifPtzCommand::run(*s, profile, m.command, 4, false), ONVIF_OK) << m.command;
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        ASSERT_EQ(OnvifPtzCommand::run(*s, profile, m.command, 4, true), ONVIF_OK) << m.command;
        const auto after = m_server->ptz().head(0);
        EXPECT_EQ(sign(after.pan - before.pan), m.pan) << m.command;
        EXPECT_EQ(sign(after.tilt - before.tilt), m.tilt) << m.command;
        EXPECT_EQ(sign(after.zoom - before.zoom), m.zoom) << m.command;
        EXPECT_EQ(after.vPan, 0.0) << "stopped";
    }
    // One for each command started; the five stops are not counted.
    EXPECT_EQ(m_server->ptz().head(0).moves, 5);

    // The position the preset keeps. The camera is moved away from it below, so that going to the
    // preset has something to undo.
    const auto at = m_server->ptz().head(0);
    ASSERT_EQ(OnvifPtzCommand::run(*s, profile, ONVIF_PTZ_SET_PRESET, 7, false), ONVIF_OK);
    ASSERT_EQ(OnvifPtzCommand::run(*s, profile, ONVIF_PTZ_SET_PRESET, 7, false), ONVIF_OK);
    ASSERT_EQ(m_server->ptz().head(0).presets.size(), 1) << "setting a number again overwrites its preset";
    EXPECT_EQ(m_server->ptz().head(0).presets[0].name, QStringLiteral("7"));
    ASSERT_EQ(OnvifPtzCommand::run(*s, profile, ONVIF_PTZ_RIGHT, 8, false), ONVIF_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(OnvifPtzCommand::run(*s, profile, ONVIF_PTZ_RIGHT, 8, true), ONVIF_OK);
    EXPECT_GT(m_server->ptz().head(0).pan, at.pan);
    ASSERT_EQ(OnvifPtzCommand::run(*s, profile, ONVIF_PTZ_GOTO_PRESET, 7, false), ONVIF_OK);
    EXPECT_DOUBLE_EQ(m_server->ptz().head(0).pan, at.pan) << "back at the preset";
    // 8 is a proper number with no preset behind it, so it is not found, while 0 and 256 are
    // refused as numbers.
    EXPECT_EQ(OnvifPtzCommand::run(*s, profile, ONVIF_PTZ_GOTO_PRESET, 8, false), ONVIF_E_NOTFOUND);
    EXPECT_EQ(OnvifPtzCommand::run(*s, profile, ONVIF_PTZ_SET_PRESET, 0, false), ONVIF_E_PARAM);
    EXPECT_EQ(OnvifPtzCommand::run(*s, profile, ONVIF_PTZ_SET_PRESET, 256, false), ONVIF_E_PARAM);
    ASSERT_EQ(OnvifPtzCommand::run(*s, profile, ONVIF_PTZ_REMOVE_PRESET, 7, false), ONVIF_OK);
    EXPECT_TRUE(m_server->ptz().head(0).presets.isEmpty());
    // An unknown command is not supported; an unknown profile with a known command is a wrong
    // parameter.
    EXPECT_EQ(OnvifPtzCommand::run(*s, profile, 40, 1, false), ONVIF_E_NOTSUPPORT);
    EXPECT_EQ(OnvifPtzCommand::run(*s, QStringLiteral("Profile_5_0"), ONVIF_PTZ_UP, 1, false), ONVIF_E_PARAM);
}

// The camera's alarm script plays when a subscription starts; the pulls bring
// each change with its channel and kind, and a stop unsubscribes.
TEST_F(OnvifCameraTest, AlarmsFromTheScriptArePulled)
{
    Fleet::instance().update(m_id, [](Device &d) {
        // Each entry is a time, a kind, a channel and on or off. As the checks below show, kind 4
        // arrives as motion and kind 0 as an input: motion on, input on, motion off.
        d.alarmScript = {{200, 4, 0, 1}, {400, 0, 0, 1}, {600, 4, 0, 0}};
    }); // 10, 20 and 30 ms at the test's scale
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    ASSERT_EQ(s->readServices(), ONVIF_OK);
    struct Got
    {
        int channel;
        bool motion, active;
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<Got> got;
    // The session moves into the subscription, so s is empty from here. The callback is called
    // while this thread waits, so it locks m; m, cv and got are declared first and outlive sub.
    OnvifAlarmSubscription sub(std::move(s), {QStringLiteral("VideoSource_0")}, [&](int c, bool motion, bool active) {
        std::lock_guard<std::mutex> lk(m);
        got.push_back({c, motion, active});
        cv.notify_all();
    });
    ASSERT_EQ(sub.start(), ONVIF_OK);
    EXPECT_EQ(m_server->events().subscriptions(), 1);
    {
        std::unique_lock<std::mutex> lk(m);
        ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(5), [&] { return got.size() >= 3; }));
        EXPECT_TRUE(got[0].motion && got[0].active && got[0].channel == 0);
        EXPECT_TRUE(!got[1].motion && got[1].active && got[1].channel == 0);
        EXPECT_TRUE(got[2].motion && !got[2].active);
    }
    QElapsedTimer t;
    t.start();
    // Called after the block above has let go of m, so a callback waiting for the lock cannot hold
    // the stop up.
    sub.stop();
    EXPECT_LT(t.elapsed(), 1000) << "a stop does not wait out the pull";
    EXPECT_EQ(m_server->events().subscriptions(), 0) << "unsubscribed";
}

// An input the camera has on when the subscription starts is an alarm that
// is on: it comes first, once; the idle motion the camera reports beside it
// raises nothing, and the script's change follows.
TEST_F(OnvifCameraTest, AnInputOnAtTheStartIsRaisedOnceAndIdleSourcesNot)
{
    Fleet::instance().update(m_id, [](Device &d) {
        d.alarmIn = 3;
        d.alarmScript = {{200, 4, 0, 1}};
    });
    // Raised before the subscription exists, so the client can learn of it only from the state the
    // camera reports at the start. It comes back as channel 2 with motion false.
    Fleet::instance().raiseAlarm(m_id, 1, 2, 1);
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    ASSERT_EQ(s->readServices(), ONVIF_OK);
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::tuple<int, bool, bool>> got;
    OnvifAlarmSubscription sub(std::move(s), {QStringLiteral("VideoSource_0")}, [&](int c, bool motion, bool active) {
        std::lock_guard<std::mutex> lk(m);
        got.emplace_back(c, motion, active);
        cv.notify_all();
    });
    ASSERT_EQ(sub.start(), ONVIF_OK);
    std::unique_lock<std::mutex> lk(m);
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(5), [&] { return got.size() >= 2; }));
    // The whole list is compared, so a repeated input or a motion event from an idle source would
    // fail it as well as a wrong order.
    EXPECT_EQ(got, (std::vector<std::tuple<int, bool, bool>>{{2, false, true}, {0, true, true}}));
}

TEST(OnvifAlarmSubscriptionChannels, SourceTokensNameChannels)
{
    const QStringList sources = {QStringLiteral("VS_A"), QStringLiteral("VS_B")};
    // A token in the list gives its position, so VS_B is 1. Otherwise the number at its end is
    // used, 3 for DigitalInput_3, and 0 when there is none. The overlong number comes out as 9999.
    struct Case
    {
        const char *token;
        int channel;
    } cases[] = {{"VS_B", 1}, {"VS_A", 0}, {"DigitalInput_3", 3}, {"input", 0}, {"x99999999", 9999}, {"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(OnvifAlarmSubscription::channelOf(QLatin1String(c.token), sources), c.channel) << c.token;
}

// A probe pointed at a loopback responder finds every camera it lists, with
// address, port, MAC and name; answers to another probe are not taken.
TEST_F(OnvifCameraTest, SearchFindsTheCamerasWithMacAndName)
{
    Device second = camera("127.0.0.124", 8080);
    second.uuid = QStringLiteral("second-uuid");
    second.hostName = QStringLiteral("Yard camera");
    second.mac = QStringLiteral("00:12:41:00:00:7c");
    // The second camera is only in this list and has no server: the search needs the responder's
    // answer, not a working camera.
    devsim::OnvifDiscoveryResponder responder([&] { return QList<Device>{device(), second}; });
    ASSERT_TRUE(responder.start(QStringLiteral("127.0.0.1"), 0));
    const auto found = OnvifDiscovery::search(QStringLiteral("127.0.0.1"), responder.port(), 800, 10);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].address, QStringLiteral("127.0.0.122"));
    EXPECT_EQ(found[0].port, m_server->port());
    EXPECT_EQ(found[0].mac, QStringLiteral("00:12:41:00:00:7a"));
    EXPECT_EQ(found[1].name, QStringLiteral("Yard camera"));
    EXPECT_EQ(found[1].port, 8080);
    EXPECT_EQ(found[1].endpoint, QStringLiteral("urn:uuid:second-uuid"));
    EXPECT_EQ(OnvifDiscovery::search(QStringLiteral("127.0.0.1"), responder.port(), 500, 1).size(), 1)
        << "no more than the room given";

    QList<OnvifDiscovery::Match> out;
    // The remaining checks feed parse() directly, without the network. The id names the probe
    // being answered, and only the matching one adds an entry.
    const QByteArray answer = devsim::OnvifDiscoveryResponder::probeMatch(device(), QStringLiteral("uuid:mine"));
    EXPECT_FALSE(OnvifDiscovery::parse(answer, QStringLiteral("uuid:other"), &out)) << "not an answer to our probe";
    EXPECT_TRUE(OnvifDiscovery::parse(answer, QStringLiteral("uuid:mine"), &out));
    // One byte over the limit is refused; the check after it gives XML that breaks off.
    EXPECT_FALSE(
        OnvifDiscovery::parse(QByteArray(OnvifDiscovery::MaxDatagram + 1, '<'), QStringLiteral("uuid:mine"), &out));
    EXPECT_FALSE(OnvifDiscovery::parse("<Envelope><Body>", QStringLiteral("uuid:mine"), &out));
    // Only the one good answer was added; the refused ones left the list as it was.
    EXPECT_EQ(out.size(), 1);
}

// The library's callers may stop a stream from its own data callback: the
// reading thread outlives the stream object without touching it.
TEST_F(OnvifCameraTest, AStreamMayBeStoppedFromItsOwnSink)
{
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    QString uri;
    ASSERT_EQ(s->streamUri(QStringLiteral("Profile_0_1"), &uri), ONVIF_OK);
    std::mutex m;
    std::condition_variable cv;
    bool gone = false;
    std::unique_ptr<OnvifLiveStream> live;
    {
        // Held while the stream is made: its sink may run before live is assigned, and then waits
        // at its own lock until there is something to take.
        std::lock_guard<std::mutex> lk(m);
        live = std::make_unique<OnvifLiveStream>(
            uri,
            [&](const OnvifLiveStream::Picture &) {
                // The first call takes the stream out of live under the lock and destroys it
                // outside; a later call finds live empty and returns.
                std::unique_ptr<OnvifLiveStream> mine;
                {
                    std::lock_guard<std::mutex> l(m);
                    mine = std::move(live);
                }
                if (!mine)
                    return;
                mine.reset();
                std::lock_guard<std::mutex> l(m);
                // Set after the reset, so gone means that the destructor has returned on the
                // stream's own thread.
                gone = true;
                cv.notify_all();
            },
            nullptr, 3000, 1500, 0, OnvifLiveStream::Account{QStringLiteral("admin"), QStringLiteral("pw")});
    }
    std::unique_lock<std::mutex> lk(m);
    EXPECT_TRUE(cv.wait_for(lk, std::chrono::seconds(8), [&] { return gone; }));
}

// The camera keeps a stream of each profile ready for the next client: every
// client, whenever it comes, still starts at the clip's first picture, a key
// picture with its parameter sets, and gets it paced in real time (a stream
// made ready long before is not sent in a burst to catch up).
TEST_F(OnvifCameraTest, EveryClientStartsAtTheFirstPictureInRealTime)
{
    auto s = session();
    ASSERT_EQ(s->readClock(), ONVIF_OK);
    QString uri;
    ASSERT_EQ(s->streamUri(QStringLiteral("Profile_0_0"), &uri), ONVIF_OK);
    const auto clip = devsim::Clip::load(devsim::clipPath(false, 0), false);
    ASSERT_TRUE(clip);
    QList<QByteArray> clipUnits;
    for (size_t i = 0; i < 5 && i < clip->frames().size(); ++i)
        clipUnits << QByteArray(clip->frameData(i), clip->frames()[i].length);
    const QByteArray clipFirst = firstLuma(clipUnits, false);
    ASSERT_FALSE(clipFirst.isEmpty());
    const OnvifLiveStream::Account account{QStringLiteral("admin"), QStringLiteral("pw")};

    struct Client
    {
        Collected got;
        QElapsedTimer clock;
        std::vector<qint64> arrivals;          // under got.m
        std::unique_ptr<OnvifLiveStream> live; // last: stopped before what its sink fills goes
    };
    auto open = [&](Client &c) {
        // Started before the stream, because the sink reads the clock from the stream's thread as
        // soon as a picture comes.
        c.clock.start();
        c.live = std::make_unique<OnvifLiveStream>(
            uri,
            [&c](const OnvifLiveStream::Picture &p) {
                std::lock_guard<std::mutex> lk(c.got.m);
                c.got.units << QByteArray(reinterpret_cast<const char *>(p.data), p.length);
                c.got.pictures << p;
                c.arrivals.push_back(c.clock.elapsed());
                c.got.cv.notify_all();
            },
            c.got.onStall(), 3000, 1500, 0, account);
    };
    // 25 pictures a second: 25 steps take about a second; a burst takes none.
    constexpr int Steps = 25;
    auto check = [&](Client &c, const char *who) {
        SCOPED_TRACE(who);
        // More than 25 units means at least 26, so arrivals[25], the end of the 25th step, exists.
        ASSERT_TRUE(c.got.wait([&] { return c.got.units.size() > Steps; })) << "pictures arrive";
        std::lock_guard<std::mutex> lk(c.got.m);
        EXPECT_TRUE(c.got.pictures[0].key);
        EXPECT_TRUE(firstLuma(c.got.units, false) == clipFirst) << "the clip's first picture";
        // 25 steps of 40 ms are 1000 ms; 700 leaves room for a late first picture, while a burst
        // would come out near 0.
        EXPECT_GE(c.arrivals[Steps] - c.arrivals[0], 700) << "paced in real time";
    };

    Client first, second, third, late;
    open(first);
    // A fatal check inside the lambda only leaves the lambda; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(check(first, "the first client"));
    open(second);
    ASSERT_NO_FATAL_FAILURE(check(second, "a second client while the first plays"));
    first.live.reset();
    second.live.reset();
    open(third);
    ASSERT_NO_FATAL_FAILURE(check(third, "a client after the others left"));
    third.live.reset();
    // The stream made ready for the next client waits that long.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    open(late);
    ASSERT_NO_FATAL_FAILURE(check(late, "a client long after"));
}
