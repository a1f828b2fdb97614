// The ONVIF client against camera servers written the way camera firmware
// answers, not the way the simulated camera does: an RTSP server that wants
// the account by digest, canned SOAP answers in firmware's own shapes.
#include "CannedHttpServer.h"
#include "DigestRtspServer.h"
#include "OnvifClient.h"
#include "OnvifLiveStream.h"
#include "OnvifLogins.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QUrl>

#include <condition_variable>
#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {

const QByteArray Ns = " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
                      "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
                      "xmlns:tt=\"http://www.onvif.org/ver10/schema\"";

QByteArray envelopeOf(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\">\n<SOAP-ENV:Body>" +
           body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

QByteArray answer(const char *action, const QByteArray &inside)
{
    const QByteArray a(action);
    const QByteArray prefix = a.startsWith("GetProfiles") || a.startsWith("GetStreamUri") ? "trt:" : "tds:";
    return CannedHttpServer::soap(
        envelopeOf("<" + prefix + a + "Response" + Ns + ">" + inside + "</" + prefix + a + "Response>"));
}

// A one-channel camera's device and media answers; its stream is at streamUri.
QList<QPair<QByteArray, QByteArray>> firmwareCamera(const QString &streamUri, int fpsLimit = 25)
{
    return {
        {"GetSystemDateAndTime",
         answer("GetSystemDateAndTime",
                "<tds:SystemDateAndTime><tt:DateTimeType>NTP</tt:DateTimeType><tt:UTCDateTime><tt:Date><tt:Year>2026"
                "</tt:Year><tt:Month>12</tt:Month><tt:Day>27</tt:Day></tt:Date><tt:Time><tt:Hour>6</tt:Hour>"
                "<tt:Minute>0</tt:Minute><tt:Second>0</tt:Second></tt:Time></tt:UTCDateTime></tds:SystemDateAndTime>")},
        {"GetDeviceInformation",
         answer("GetDeviceInformation", "<tds:Manufacturer>Maker</tds:Manufacturer>"
                                        "<tds:Model>FW1</tds:Model><tds:SerialNumber>S1"
                                        "</tds:SerialNumber><tds:HardwareId>HW1</tds:HardwareId>")},
        {"GetCapabilities",
         answer("GetCapabilities", "<tds:Capabilities><tt:Device><tt:IO><tt:InputConnectors>1</tt:InputConnectors>"
                                   "</tt:IO></tt:Device></tds:Capabilities>")},
        {"GetProfiles",
         answer("GetProfiles",
                "<trt:Profiles token=\"P0\" fixed=\"true\"><tt:Name>main</tt:Name><tt:VideoSourceConfiguration "
                "token=\"VSC0\"><tt:Name>vs</tt:Name><tt:UseCount>1</tt:UseCount><tt:SourceToken>VS0</tt:SourceToken>"
                "</tt:VideoSourceConfiguration><tt:VideoEncoderConfiguration token=\"VEC0\"><tt:Encoding>H264"
                "</tt:Encoding><tt:Resolution><tt:Width>640</tt:Width><tt:Height>360</tt:Height></tt:Resolution>"
                "<tt:RateControl><tt:FrameRateLimit>" +
                    QByteArray::number(fpsLimit) +
                    "</tt:FrameRateLimit></tt:RateControl></tt:VideoEncoderConfiguration></trt:Profiles>")},
        {"GetStreamUri", answer("GetStreamUri", "<trt:MediaUri><tt:Uri>" + streamUri.toUtf8() +
                                                    "</tt:Uri><tt:InvalidAfterConnect>false</tt:InvalidAfterConnect>"
                                                    "</trt:MediaUri>")},
    };
}

struct Frames
{
    std::mutex m;
    std::condition_variable cv;
    QList<QByteArray> infos;
    bool wait(int count, int ms = 8000)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return infos.size() >= count; });
    }
    static void onData(int32_t, const void *info, const uint8_t *, int32_t, void *user)
    {
        auto *self = static_cast<Frames *>(user);
        std::lock_guard<std::mutex> lk(self->m);
        self->infos << QByteArray(static_cast<const char *>(info), ONVIF_FRAME_INFO_SIZE);
        self->cv.notify_all();
    }
};

// Every line libavformat logs while a test runs, to look for the password in.
struct AvLog
{
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QByteArray &lines()
    {
        static QByteArray l;
        return l;
    }
    static void capture(void *, int, const char *format, va_list args)
    {
        char line[2048];
        vsnprintf(line, sizeof line, format, args);
        std::lock_guard<std::mutex> lk(mutex());
        lines() += line;
    }
};

class FirmwareStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Onvif_Init(), 1);
        av_log_set_callback(&AvLog::capture);
        av_log_set_level(AV_LOG_DEBUG);
    }
    void TearDown() override
    {
        Onvif_Cleanup();
        av_log_set_level(AV_LOG_INFO);
        av_log_set_callback(&av_log_default_callback);
    }
};

} // namespace

// The camera's RTSP server wants the device account by digest: the stream
// opens with it (reserved characters in the password included), and a wrong
// password fails the open at once with the password code, not with a handle
// that never delivers. The password shows in no log line.
TEST_F(FirmwareStyleTest, LiveVideoLogsInToTheRtspServer)
{
    struct Case
    {
        const char *name;
        QString rtspPassword, loginPassword;
        int code;
    } cases[] = {
        {"right account", QStringLiteral("Cam-pw-1"), QStringLiteral("Cam-pw-1"), ONVIF_OK},
        {"reserved characters", QStringLiteral("p@ss:w/rd%20#?"), QStringLiteral("p@ss:w/rd%20#?"), ONVIF_OK},
        {"wrong password", QStringLiteral("Cam-pw-1"), QStringLiteral("Wrong-pw-9"), ONVIF_E_PASSWORD},
    };
    for (const auto &c : cases) {
        DigestRtspServer rtsp(QStringLiteral("admin"), c.rtspPassword, 25);
        ASSERT_GT(rtsp.port(), 0);
        CannedHttpServer camera(firmwareCamera(rtsp.uri()));
        int32_t error = 0;
        const int32_t login =
            Onvif_Login("127.0.0.1", camera.port(), "admin", c.loginPassword.toUtf8().constData(), 0, 0, 0, &error);
        ASSERT_GT(login, 0) << c.name << " " << error;
        Frames frames;
        QElapsedTimer t;
        t.start();
        const int32_t play = OnvifLogins::instance().startLive(login, 0, 0, &Frames::onData, &frames);
        if (c.code == ONVIF_OK) {
            ASSERT_GT(play, 0) << c.name << " " << play;
            EXPECT_TRUE(frames.wait(5)) << c.name << ": pictures arrive";
            EXPECT_GE(rtsp.refused(), 1) << c.name << ": the server challenged, the client answered";
            EXPECT_TRUE(OnvifLogins::instance().stopLive(play));
        } else {
            EXPECT_EQ(play, c.code) << c.name;
            EXPECT_LT(t.elapsed(), 3000) << c.name << ": a refusal is not waited out";
            OnvifPreview preview = {};
            EXPECT_EQ(Onvif_StartRealPlay(login, preview, &Frames::onData, &frames), 0) << c.name;
            std::lock_guard<std::mutex> lk(frames.m);
            EXPECT_TRUE(frames.infos.isEmpty()) << c.name;
        }
        EXPECT_EQ(Onvif_Logout(login), 1);
        std::lock_guard<std::mutex> lk(AvLog::mutex());
        EXPECT_FALSE(AvLog::lines().contains(c.loginPassword.toUtf8())) << c.name;
        EXPECT_FALSE(AvLog::lines().contains(QUrl::toPercentEncoding(c.loginPassword))) << c.name;
        AvLog::lines().clear();
    }
}

TEST(OnvifLiveStreamAccount, AccountGoesIntoTheUserInfoOnly)
{
    struct Case
    {
        const char *uri, *user, *password, *withAccount, *masked;
    } cases[] = {
        {"rtsp://10.0.0.5:554/Streaming/101", "admin", "pw", "rtsp://admin:pw@10.0.0.5:554/Streaming/101",
         "rtsp://10.0.0.5:554/Streaming/101"},
        {"rtsp://10.0.0.5/live?channel=1&subtype=0", "ad min", "a:b@c/d%e",
         "rtsp://ad%20min:a%3Ab%40c%2Fd%25e@10.0.0.5/live?channel=1&subtype=0",
         "rtsp://10.0.0.5/live?channel=1&subtype=0"},
        {"rtsp://old:secret@10.0.0.5/s", "admin", "pw", "rtsp://admin:pw@10.0.0.5/s", "rtsp://10.0.0.5/s"},
        {"rtsp://[fe80::1]:8554/s", "u", "p", "rtsp://u:p@[fe80::1]:8554/s", "rtsp://[fe80::1]:8554/s"},
        {"rtsp://10.0.0.5/s", "", "", "rtsp://10.0.0.5/s", "rtsp://10.0.0.5/s"},
    };
    for (const auto &c : cases) {
        const OnvifLiveStream::Account a{QString::fromUtf8(c.user), QString::fromUtf8(c.password)};
        EXPECT_EQ(OnvifLiveStream::withAccount(QLatin1String(c.uri), a), QByteArray(c.withAccount)) << c.uri;
        EXPECT_EQ(OnvifLiveStream::masked(QString::fromLatin1(c.withAccount)), QLatin1String(c.masked)) << c.uri;
    }
}
