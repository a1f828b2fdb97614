// The simulated ONVIF camera driven by software nobody here wrote: the npm
// clients "onvif" and "node-onvif" (installed by `npm ci` in tests/onvifpeers)
// and ffprobe playing its streams with the camera's account.
#include "DevSimFleet.h"
#include "OnvifCameraFleet.h"
#include "OnvifCameraServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

using namespace devsim;

namespace {

// One address per test: ctest runs them side by side, and a camera that
// reboots gives its port up for a while.
const char *const ClientsAddress = "127.0.47.1";
const char *const FfprobeAddress = "127.0.47.2";
const char *const H265Address = "127.0.47.5";
// No colon: node-onvif splits its account on the first one.
const char *const Password = "Peer-pass@7";

class OnvifPeers : public ::testing::Test
{
protected:
    // h265: the main streams are H.265.
    void serve(const char *address, bool h265 = false)
    {
        m_address = QString::fromLatin1(address);
        Device d;
        d.name = QStringLiteral("peer-cam");
        d.vendor = 1;
        d.kind = KindIpc;
        d.address = m_address;
        d.port = 8080;
        d.analog = 1;
        d.alarmIn = 2;
        d.mainH265 = h265;
        d.users = {{QStringLiteral("admin"), QString::fromLatin1(Password), false, 0},
                   {QStringLiteral("guest"), QString::fromLatin1(Password), false, 0}};
        // A motion and a digital input come after each new subscription.
        d.alarmScript = {{1500, 4, 0, 1, 1, 0}, {2000, 1, 1, 1, 1, 0}};
        Fleet::instance().setDevices({d});
        OnvifCameraFleet::instance().serveFleet();
        m_id = Fleet::instance().devices().value(0).id;
        ASSERT_NE(server(), nullptr);
    }
    void TearDown() override { OnvifCameraFleet::instance().stopAll(); }
    OnvifCameraServer *server() { return OnvifCameraFleet::instance().server(m_id); }

    // Runs a program to its end; its output, both channels.
    static QString run(const QString &program, const QStringList &args, int *status,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            *status = -1;
        } else {
            *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        }
        return QString::fromUtf8(p.readAll());
    }

    static QString peersFolder() { return QStringLiteral(TORVIN_ONVIF_PEERS_DIR); }

    void requireClients()
    {
        m_node = QStandardPaths::findExecutable(QStringLiteral("node"));
        ASSERT_FALSE(m_node.isEmpty()) << "node is not installed (scripts/setup-deps.sh)";
        ASSERT_TRUE(QFileInfo::exists(peersFolder() + QStringLiteral("/node_modules/onvif")) &&
                    QFileInfo::exists(peersFolder() + QStringLiteral("/node_modules/node-onvif")))
            << "run `npm ci` in " << qPrintable(peersFolder()) << " (scripts/test.sh does)";
    }
    // Runs drive.js with one client to its end: it must finish without an error or a warning.
    void drive(const char *client, const char *mode = nullptr)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CAM_ADDRESS"), m_address);
        env.insert(QStringLiteral("CAM_PORT"), QString::number(server()->port()));
        env.insert(QStringLiteral("CAM_USER"), QStringLiteral("admin"));
        env.insert(QStringLiteral("CAM_PASS"), QString::fromLatin1(Password));
        env.insert(QStringLiteral("CAM_OTHER_USER"), QStringLiteral("guest"));
        QStringList args{peersFolder() + QStringLiteral("/drive.js"), QString::fromLatin1(client)};
        if (mode)
            args << QString::fromLatin1(mode);
        int status = 0;
        const QString out = run(m_node, args, &status, env);
        EXPECT_EQ(status, 0) << qPrintable(out);
        EXPECT_TRUE(out.contains(QLatin1String("\nDONE"))) << qPrintable(out);
        EXPECT_FALSE(out.contains(QLatin1String("warning"), Qt::CaseInsensitive)) << qPrintable(out);
    }

    int m_id = 0;
    QString m_address;
    QString m_node;
};

TEST_F(OnvifPeers, EachClientDrivesTheCameraWithoutErrorOrWarning)
{
    ASSERT_NO_FATAL_FAILURE(serve(ClientsAddress));
    ASSERT_NO_FATAL_FAILURE(requireClients());
    for (const char *client : {"onvif", "node-onvif"}) {
        SCOPED_TRACE(client);
        ASSERT_NO_FATAL_FAILURE(drive(client));
        // The wrong password counted against the other account only.
        Device d;
        ASSERT_TRUE(Fleet::instance().device(m_id, &d));
        EXPECT_EQ(d.findUser(QStringLiteral("admin"))->failures, 0);
        EXPECT_GE(d.findUser(QStringLiteral("guest"))->failures, 1);
        Fleet::instance().update(m_id, [](Device &x) {
            x.findUser(QStringLiteral("guest"))->failures = 0;
            x.findUser(QStringLiteral("guest"))->locked = false;
        });
    }
}

// An H.265 camera: "onvif" sees the H.265 encoding through Media2,
// "node-onvif" (Media1 only) the profile with its streams and no encoder.
TEST_F(OnvifPeers, AnH265CameraIsToldThroughMedia2AndStaysUsableThroughMedia1)
{
    ASSERT_NO_FATAL_FAILURE(serve(H265Address, true));
    ASSERT_NO_FATAL_FAILURE(requireClients());
    for (const char *client : {"onvif", "node-onvif"}) {
        SCOPED_TRACE(client);
        ASSERT_NO_FATAL_FAILURE(drive(client, "h265"));
    }
}

TEST_F(OnvifPeers, FfprobePlaysTheStreamOverTcpUdpAndHttpWithTheAccountOnly)
{
    ASSERT_NO_FATAL_FAILURE(serve(FfprobeAddress));
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    ASSERT_FALSE(ffprobe.isEmpty());
    struct Case
    {
        const char *transport;
        bool account;
        bool plays;
    };
    const Case cases[] = {{"tcp", true, true}, {"udp", true, true}, {"http", true, true}, {"tcp", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.transport);
        QUrl uri(QStringLiteral("rtsp://%1:%2/onvif/profile0_0").arg(m_address).arg(server()->rtspPort()));
        if (c.account) {
            uri.setUserName(QStringLiteral("admin"));
            uri.setPassword(QString::fromLatin1(Password));
        }
        int status = 0;
        const QString out = run(ffprobe,
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-rtsp_transport"),
                                 QLatin1String(c.transport), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                 QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,width"),
                                 QStringLiteral("-of"), QStringLiteral("csv=p=0"), uri.toString(QUrl::FullyEncoded)},
                                &status);
        if (c.plays) {
            EXPECT_EQ(status, 0) << qPrintable(out);
            EXPECT_TRUE(out.contains(QLatin1String("h264,1280"))) << qPrintable(out);
        } else {
            EXPECT_NE(status, 0) << qPrintable(out);
            EXPECT_TRUE(out.contains(QLatin1String("401"))) << qPrintable(out);
        }
    }
}

} // namespace
