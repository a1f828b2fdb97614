// The live display of a live-view page over the facade and the real library
// with the simulated fleet: the rate text shows what the library measured,
// and that matches the clip the device streams; the window's sound, colour,
// zoom, full-screen, snapshot and close controls reach the library and come
// back.
#include "AppPaths.h"
#include "CCaptureDialog.h"
#include "CColorControlWidget.h"
#include "CDisplayWidget.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMonitorWidget.h"
#include "CRealPlayWidget.h"
#include "CVToolBtnPanel.h"
#include "CVideoFrame.h"
#include "CVideoWnd.h"
#include "DisplayDraw.h"
#include "FleetFacade.h"
#include "LiveCalls.h"
#include "PlayerTestSupport.h"
#include "PrivateFrame.h"
#include "QSubWidget.h"
#include "SimulatedGrid.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// What the library last handed the page's draw callback.
struct DrawSeen
{
    std::atomic<int> port{-1};
    std::atomic<int> pictureWidth{0};
    std::atomic<int> frameRate{0};
    std::atomic<int> bitRate{0};
    std::atomic<int> draws{0};
    std::atomic<int> drawn{0};
    // While summing: the rates of every draw, added up.
    std::atomic<bool> summing{false};
    std::atomic<int> summed{0};
    std::atomic<long long> frameRateSum{0};
    std::atomic<long long> bitRateSum{0};
};
DrawSeen g_seen;

// Sits between the library and the display's callback: records the values
// the library measured, then lets the display draw as usual.
int recordingDraw(int port, void *dc, void *window, int pictureWidth, int pictureHeight, int frameRate, int bitRate,
                  void *user)
{
    g_seen.port = port;
    g_seen.pictureWidth = pictureWidth;
    g_seen.frameRate = frameRate;
    g_seen.bitRate = bitRate;
    ++g_seen.draws;
    if (g_seen.summing) {
        g_seen.frameRateSum += frameRate;
        g_seen.bitRateSum += bitRate;
        ++g_seen.summed;
    }
    const int result =
        DisplayDrawState::drawCallback(port, dc, window, pictureWidth, pictureHeight, frameRate, bitRate, user);
    if (result == 1)
        ++g_seen.drawn;
    return result;
}

class LiveFleetChecks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen.port = -1;
        g_seen.draws = 0;
        g_seen.drawn = 0;
        g_seen.summing = false;
        live = std::make_unique<SimulatedGrid>();
        ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
        dvr = live->deviceId();

        facade = fleetfacade::start();

        CMainIni::setShowBitRate(true);
        LiveCalls calls = LiveCalls::library();
        calls.toast = [this](const QString &text) { toasts << text; };
        calls.registerDraw = [real = calls.registerDraw](int slot, void *callback, void *user) {
            return real(slot, callback ? reinterpret_cast<void *>(&recordingDraw) : nullptr, user);
        };
        setLiveCalls(calls);
        page = std::make_unique<CRealPlayWidget>(nullptr, 1);
        page->resize(1000, 700);
        page->show();
        display = page->display();
    }

    void TearDown() override
    {
        if (page)
            page->hide();
        page.reset();
        fleetfacade::detach();
        live.reset();
        fleetfacade::stop();
    }

    // Opens the DVR's channel 0 into the page's first window (64) and waits
    // until the library draws its frames there. Two logins of the device can
    // cross (the added device is queued for one, the grid asks for another):
    // the connection that loses is dropped, which takes the handle away for
    // a moment, and an open in that moment is refused. Then it opens again
    // once the device is logged in again.
    bool openFirstWindow()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            SimulatedGrid::waitFor([&] { return live->isLoggedIn(); }, 8000);
            page->setCurrentWnd(64);
            page->onRealPlay(dvr, 0, 1, 1);
            if (SimulatedGrid::waitFor(
                    [&] { return display->getWndValue(0) == int(dvr) && g_seen.drawn.load() > 0 && g_seen.port == 64; },
                    5000))
                return true;
        }
        return false;
    }

    CMonitorWidget *window(int position) const
    {
        return qobject_cast<CMonitorWidget *>(display->grid()->FindWnd(display->grid()->GetWnd(position)));
    }

    std::unique_ptr<SimulatedGrid> live;
    long dvr = 0;
    CGlobalLogic *facade = nullptr;
    std::unique_ptr<CRealPlayWidget> page;
    CDisplayWidget *display = nullptr;
    QStringList toasts;
};

// What the library counts per second of the clip: every byte it hands its
// decoder, which is the clip's video, the A-law audio streamed beside it
// and the private frame headers around each, in kbit (1024 bits).
struct ClipRates
{
    double fps = 0;
    int frames = 0; // of the clip, which the device sends over and over
    double videoKbit = 0;
    double audioKbit = 0;
    double headerKbit = 0;
    double total() const { return videoKbit + audioKbit + headerKbit; }
};

double ratio(const QString &rational)
{
    const QStringList parts = rational.split('/');
    const double num = parts.value(0).toDouble();
    const double den = parts.size() > 1 ? parts[1].toDouble() : 1.0;
    return den > 0 ? num / den : 0;
}

ClipRates probeClip(const QString &clip)
{
    using torvin::player::test::probe;
    ClipRates r;
    auto video = probe(clip, QStringLiteral("stream=r_frame_rate,avg_frame_rate,nb_read_frames,bit_rate"));
    r.fps = ratio(video["avg_frame_rate"]);
    if (r.fps <= 0)
        r.fps = ratio(video["r_frame_rate"]);
    const double frames = video["nb_read_frames"].toDouble();
    if (r.fps <= 0 || frames <= 0)
        return r;
    r.frames = int(frames);
    const double seconds = frames / r.fps;
    const double videoBits =
        video["bit_rate"].toDouble() > 0 ? video["bit_rate"].toDouble() : QFileInfo(clip).size() * 8.0 / seconds;
    r.videoKbit = videoBits / 1024;
    const double keys =
        probe(clip, QStringLiteral("stream=nb_read_frames"), {"-skip_frame", "nokey"})["nb_read_frames"].toDouble();
    const double keysPerSecond = keys / seconds;
    const QString audio = AppPaths::appDir() + "/media/audio.alaw";
    r.audioKbit =
        probe(audio, QStringLiteral("stream=bit_rate"), {"-f", "alaw", "-sample_rate", "8000"})["bit_rate"].toDouble() /
        1024;
    // One header per video frame (a longer one on key frames) and one per
    // audio share, which goes out with every video frame.
    const double headerBytes = keysPerSecond * PrivateFrame::KeyHeaderSize +
                               (r.fps - keysPerSecond) * PrivateFrame::ShortHeaderSize +
                               r.fps * PrivateFrame::ShortHeaderSize;
    r.headerKbit = headerBytes * 8 / 1024;
    return r;
}

// Pixels of the overlay's text colour in the top-left corner of a window's
// picture, where the rate text goes.
int greenTextPixels(const QImage &image, int width)
{
    int n = 0;
    for (int y = 0; y < qMin(20, image.height()); ++y)
        for (int x = 0; x < qMin(width, image.width()); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60)
                ++n;
        }
    return n;
}

QToolButton *buttonWithText(QWidget &parent, const QString &text)
{
    for (QToolButton *b : parent.findChildren<QToolButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST_F(LiveFleetChecks, RateTextShowsTheMeasuredRatesOfTheStreamedClip)
{
    ASSERT_TRUE(openFirstWindow()) << "window 64 holds " << display->getWndValue(0) << ", draws "
                                   << g_seen.draws.load();
    // The picture size tells which of the device's streams plays.
    ASSERT_TRUE(SimulatedGrid::waitFor([] { return g_seen.pictureWidth > 0; }, 8000));
    const QString clip = AppPaths::appDir() + (g_seen.pictureWidth == 640 ? "/media/sub.h264" : "/media/main.h264");
    const ClipRates expected = probeClip(clip);
    ASSERT_GT(expected.fps, 0) << clip.toStdString();
    ASSERT_GT(expected.videoKbit, 0) << clip.toStdString();
    ASSERT_GT(expected.audioKbit, 0);

    // At least one full measuring period after the first one (which starts
    // with the stream) has ended: 1.5 s of frames at the clip's rate.
    const int start = g_seen.draws.load();
    ASSERT_TRUE(SimulatedGrid::waitFor(
        [&] { return g_seen.draws.load() - start >= int(expected.fps * 1.5) && g_seen.frameRate > 0; }, 10000))
        << "draws " << g_seen.draws.load() - start << ", frame rate " << g_seen.frameRate.load();
    // Each period sees its own part of the clip, whose parts differ in size:
    // the rates drawn over one whole pass of the clip average to the clip's.
    g_seen.summed = 0;
    g_seen.frameRateSum = 0;
    g_seen.bitRateSum = 0;
    g_seen.summing = true;
    const bool passed = SimulatedGrid::waitFor([&] { return g_seen.summed.load() >= expected.frames; }, 15000);
    g_seen.summing = false;
    ASSERT_TRUE(passed) << "draws " << g_seen.summed.load() << " of " << expected.frames;
    const double meanFrameRate = double(g_seen.frameRateSum.load()) / g_seen.summed.load();
    const double meanBitRate = double(g_seen.bitRateSum.load()) / g_seen.summed.load();
    EXPECT_NEAR(meanFrameRate, expected.fps, expected.fps * 0.1) << clip.toStdString();
    EXPECT_NEAR(meanBitRate, expected.total(), expected.total() * 0.1)
        << clip.toStdString() << ": the clip has video " << expected.videoKbit << " + audio " << expected.audioKbit
        << " + headers " << expected.headerKbit << " kbit/s";
    const int frameRate = g_seen.frameRate;
    const int bitRate = g_seen.bitRate;

    // The text of those values is drawn into the window's picture.
    const QString text = DisplayDrawState::rateText(frameRate, bitRate);
    EXPECT_TRUE(text.contains(QString("%1FPS").arg(frameRate))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString("%1Mb/s").arg(bitRate / 1024.0, 0, 'g', 3))) << text.toStdString();
    int green = 0;
    EXPECT_TRUE(SimulatedGrid::waitFor(
        [&] {
            green = greenTextPixels(SimulatedGrid::frameImage(*display->grid(), 0), 10 * int(text.size()));
            return green > 20;
        },
        8000))
        << "text pixels " << green;
}

TEST_F(LiveFleetChecks, WindowControlsReachTheLibraryAndComeBack)
{
    ASSERT_TRUE(openFirstWindow()) << "window 64 holds " << display->getWndValue(0) << ", device " << dvr << ", draws "
                                   << g_seen.draws.load() << " at " << g_seen.port.load();
    CVideoWnd *grid = display->grid();
    CMonitorWidget *first = window(0);
    ASSERT_TRUE(first);

    // Sound on and off by the window's button.
    first->audioButton()->click();
    EXPECT_TRUE(SimulatedGrid::waitFor([] { return Halvo_Client_isSounding(64) == 1; }, 8000)) << "sound not on";
    first->audioButton()->click();
    EXPECT_TRUE(SimulatedGrid::waitFor([] { return Halvo_Client_isSounding(64) == 0; }, 8000)) << "sound not off";

    // Colour through the panel's sliders; the library keeps it, and the
    // panel shows it again when the window becomes active once more.
    struct Slider
    {
        const char *name;
        int position;
    };
    const Slider sliders[] = {
        {"m_chromaSlider", 25}, {"m_contrastSlider", 75}, {"m_saturationSlider", 100}, {"m_hueSlider", 10}};
    for (const Slider &s : sliders) {
        QSlider *slider = grid->colorPanel()->findChild<QSlider *>(s.name);
        ASSERT_TRUE(slider) << s.name;
        slider->setValue(s.position);
    }
    const Halvo_ColorInfo set{CColorControlWidget::toValue(25), CColorControlWidget::toValue(75),
                              CColorControlWidget::toValue(100), CColorControlWidget::toValue(10)};
    Halvo_ColorInfo got{};
    EXPECT_TRUE(SimulatedGrid::waitFor(
        [&] {
            got = Halvo_ColorInfo{};
            Halvo_Client_GetColorInfo(64, &got);
            return got.Brightness == set.Brightness && got.Contrast == set.Contrast &&
                   got.Saturation == set.Saturation && got.Hue == set.Hue;
        },
        8000))
        << "library colour " << got.Brightness << " " << got.Contrast << " " << got.Saturation << " " << got.Hue;
    // Made active by a click, an idle window shows the neutral colour, then
    // the first its own again.
    QTest::mouseClick(window(1)->surface(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    for (const Slider &s : sliders)
        EXPECT_EQ(grid->colorPanel()->findChild<QSlider *>(s.name)->value(), CColorControlWidget::toPosition(64))
            << s.name;
    QTest::mouseClick(first->surface(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Slider steps and colour values do not map one to one: the slider
    // stands where the library's value puts it.
    for (const Slider &s : sliders)
        EXPECT_EQ(grid->colorPanel()->findChild<QSlider *>(s.name)->value(),
                  CColorControlWidget::toPosition(CColorControlWidget::toValue(s.position)))
            << s.name;

    // Digital zoom: the menu's mode, a selection the library accepts, and
    // back to the whole picture.
    void *handle = grid->GetWnd(0);
    std::unique_ptr<QMenu> menu(display->contextMenu(handle));
    QAction *zoom = nullptr;
    for (QAction *a : menu->actions())
        if (a->data().toInt() == 2)
            zoom = a;
    ASSERT_TRUE(zoom) << "no Digital Zoom in the menu of a playing window";
    zoom->setChecked(true);
    display->onMenuTriggered(zoom);
    const QSize frame = first->frame()->size();
    const QPoint from(frame.width() / 4, frame.height() / 4);
    const QPoint to(frame.width() * 3 / 4, frame.height() * 3 / 4);
    display->slot_SelectRegion(handle, from, to, frame.width(), frame.height());
    EXPECT_EQ(first->surface()->zoomRegion(), zoomRegion(from, to, frame.width(), frame.height(), QRect()))
        << "the library refused the region";
    zoom->setChecked(false);
    display->onMenuTriggered(zoom);
    EXPECT_TRUE(first->surface()->zoomRegion().isEmpty());

    // Full screen and back by Escape.
    QSignalSpy left(display, &CDisplayWidget::setWndModeNum);
    display->onShowFullScreen(true);
    EXPECT_TRUE(grid->isWindow());
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return grid->isMaximized(); }, 8000));
    EXPECT_TRUE(toasts.contains("Press the key 'ESC' to exit the full screen")) << toasts.join('|').toStdString();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(grid->isWindow());
    EXPECT_EQ(grid->parentWidget(), display);

    // Snapshots by the window's button: the file lands in the capture
    // folder and its report reaches the dialog, which shows the details.
    // The page factory keeps the file on Save and deletes it otherwise.
    char folder[512] = {};
    ASSERT_GT(Halvo_Client_GetCapturePath(folder, int(sizeof folder)), 0);
    const QString captureFolder = QDir::cleanPath(QString::fromLocal8Bit(folder));
    struct Shot
    {
        const char *name;
        bool save;
    };
    const Shot shots[] = {{"saved", true}, {"cancelled", false}};
    QStringList kept;
    for (const Shot &s : shots) {
        // The facade reports on the library's thread: the report is taken
        // over to this thread, as the program's own receivers take it, before
        // the test looks at it.
        QList<QVariantList> reports;
        QObject receiver;
        QObject::connect(facade, &CGlobalLogic::capturePicture, &receiver,
                         [&reports](long device, int channel, int window, const QString &path) {
                             reports << QVariantList{qlonglong(device), channel, window, path};
                         });
        first->snapshotButton()->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !reports.isEmpty(); }, 8000)) << s.name;
        const QVariantList report = reports.takeFirst();
        const QString path = report.value(3).toString();
        EXPECT_EQ(report.value(0).toLongLong(), dvr) << s.name;
        EXPECT_EQ(report.value(1).toInt(), 0) << s.name;
        EXPECT_EQ(QDir::cleanPath(QFileInfo(path).absolutePath()), captureFolder) << s.name;
        ASSERT_TRUE(QFileInfo::exists(path)) << s.name << " " << path.toStdString();
        const QImage picture(path);

        CCaptureDialog dialog(nullptr);
        ASSERT_EQ(
            dialog.setCapture(report.value(0).toLongLong(), report.value(1).toInt(), report.value(2).toInt(), path), 0)
            << s.name;
        EXPECT_EQ(dialog.deviceText(), "Demo DVR") << s.name;
        EXPECT_EQ(dialog.channelText(), "1") << s.name;
        EXPECT_EQ(dialog.formatText(), "BMP") << s.name;
        EXPECT_EQ(dialog.sizeText(), QString("%1*%2").arg(picture.width()).arg(picture.height())) << s.name;
        EXPECT_EQ(QDir::cleanPath(dialog.savePathText()), captureFolder) << s.name;
        EXPECT_EQ(dialog.titleText(), QFileInfo(path).fileName()) << s.name;
        dialog.show();
        QToolButton *answer = buttonWithText(dialog, s.save ? "Save" : "Cancel");
        ASSERT_TRUE(answer) << s.name;
        answer->click();
        EXPECT_EQ(dialog.result(), s.save ? 1 : 0) << s.name;
        // What the page factory does with the answer.
        if (dialog.result() != 1)
            QFile::remove(path);
        EXPECT_EQ(QFileInfo::exists(path), s.save) << s.name;
    }

    // The window's close button stops the stream in the library.
    first->closeButton()->click();
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return display->getWndValue(0) == 0; }, 8000))
        << "window 64 still holds " << display->getWndValue(0);
    int device = 0, channel = -1;
    EXPECT_NE(Halvo_Client_GetWndChannelInfo(64, &device, &channel), 1);
}

TEST_F(LiveFleetChecks, VolumeControlShowsTheActiveCamerasVolume)
{
    // The library serves the volume of single-channel devices: a camera.
    ASSERT_TRUE(live->addDevice("127.0.0.13", 34567, "Demo IPC", 10000));
    dvr = live->deviceId();
    ASSERT_TRUE(openFirstWindow());
    CVToolBtnPanel *panel = page->toolPanel();
    EXPECT_FALSE(panel->volumeGroup()->isVisible());
    QTest::mouseClick(window(0)->surface(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return panel->volumeGroup()->isVisible(); }, 8000));
    EXPECT_EQ(panel->volumeSlider()->value(), 50) << "the camera's factory volume";
    EXPECT_EQ(panel->volumeLabel()->text(), "50");
}
