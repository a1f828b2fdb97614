// The decode channels and their manager, without a device.
#include "HalvoClient.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "media/CDecodeSoftChannel.h"
#include "media/CMonitorMdl.h"
#include "media/LiveTask.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstring>
#include <thread>

namespace {
// A video window that takes the fisheye-type signal.
class FishTypeWidget : public QWidget
{
    Q_OBJECT
signals:
    // Has the name and the three int arguments of the channel's own signal, so one can be
    // forwarded to the other.
    void sig_setVRFishType(int lensType, int mount, int shape);
};

// The same window, noting on which thread it was inspected.
class FishTypeWindow : public FishTypeWidget
{
public:
    // Code that asks a QObject for its class goes through this virtual call, so it reveals the
    // thread that looks at the window. The class has no Q_OBJECT of its own, as the macro would
    // declare this function itself.
    const QMetaObject *metaObject() const override
    {
        inspectedOn.store(QThread::currentThread());
        return FishTypeWidget::metaObject();
    }
    // Mutable because metaObject is const, and atomic because the writer may be on another thread
    // than the test that reads it.
    mutable std::atomic<QThread *> inspectedOn{nullptr};
};

// The manager is shared by the whole process, so channels a test leaves behind stay for later
// tests. The tests therefore use ports of their own.
CDecodeChannelManager *Manager()
{
    CDecodeChannelManager *m = CDecodeChannelManager::Instance();
    m->Init(CDecodeChannelManager::kDefaultChannels);
    return m;
}
} // namespace

TEST(DecodeChannelManager, PortsItServesAndTheSharedChannel)
{
    CDecodeChannelManager *m = Manager();
    EXPECT_FALSE(m->Init(449)) << "more than 448 ports are refused";
    struct Case
    {
        int port;
        bool served;
    };
    // Covers both sides of the limits: 0 and 447 are served, while -1, 448 and 489, just below the
    // shared port 490, are not.
    for (const Case &c : {Case{-1, false}, Case{448, false}, Case{447, true}, Case{0, true}, Case{489, false}}) {
        CDecodeChannel *channel = m->getChannel(c.port);
        EXPECT_EQ(channel != nullptr, c.served) << "port " << c.port;
        if (channel) {
            EXPECT_EQ(channel->GetPort(), c.port);
            EXPECT_EQ(m->getChannel(c.port), channel) << "port " << c.port << " is handed out again";
        }
    }
    CDecodeChannel *shared = m->getChannel(490);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetPort(), 490);
    m->releaseChannel(490);
    EXPECT_EQ(m->getChannel(490), shared) << "the shared channel is never released";
}

TEST(DecodeChannelManager, AReleasedPortGetsAFreshChannel)
{
    CDecodeChannelManager *m = Manager();
    CDecodeChannel *first = m->getChannel(40);
    ASSERT_NE(first, nullptr);
    // Vendor and open state are changed first, so the empty values checked after the release can
    // only come from a fresh channel.
    first->SetVendorType(HalvoVendor_Dahua);
    ASSERT_TRUE(first->open(7, true));
    m->releaseChannel(40);
    CDecodeChannel *fresh = m->getChannel(40);
    ASSERT_NE(fresh, nullptr);
    // State is compared rather than pointers, because a new object may be placed at the address of
    // an old one.
    EXPECT_EQ(fresh->GetPlayWnd(), 0u);
    EXPECT_EQ(fresh->VendorType(), 0);
    EXPECT_FALSE(fresh->IsOpened());
}

TEST(DecodeChannelManager, TalkCallsServeOnlyTheirVendors)
{
    CDecodeChannelManager *m = Manager();
    const uint8_t audio[4] = {0xD5, 0xD5, 0xD5, 0xD5};
    struct Case
    {
        int vendor;
        bool input, capture;
    };
    // Opening, input and capture are separate abilities: vendor 1 takes input but has no capture,
    // vendor 10 opens yet refuses input, and vendor 2 is refused throughout.
    for (const Case &c : {Case{0, true, true}, Case{1, true, false}, Case{10, false, true}, Case{2, false, false}}) {
        const int port = 470;
        const bool opened = m->openTalkPlayer(port, c.vendor);
        EXPECT_EQ(opened, c.vendor != 2) << "vendor " << c.vendor;
        EXPECT_EQ(m->inputTalkData(port, c.vendor, audio, sizeof audio), c.input && opened) << "vendor " << c.vendor;
        if (opened) {
            EXPECT_TRUE(m->closeTalkPlayer(port, c.vendor)) << "vendor " << c.vendor;
        }
        // Only the refusals are checked; the vendors that can capture are not tried here.
        if (!c.capture) {
            EXPECT_FALSE(m->startTalkCapture(nullptr, 16, 8000, 640, nullptr, c.vendor)) << "vendor " << c.vendor;
            EXPECT_FALSE(m->stopTalkCapture(c.vendor)) << "vendor " << c.vendor;
        }
    }
}

TEST(VendorDecodeChannel, EachVendorFamilyAnswersAsItsPlayerCan)
{
    struct Case
    {
        const char *name;
        int vendor;
        bool open, sound, colour, size, fisheye, render;
    };
    // The rows differ only in whether the open succeeds. The remaining answers are the same for
    // all four, so they do not depend on a successful open.
    const Case cases[] = {
        {"Hikvision", HalvoVendor_Hikvision, true, false, false, false, true, false},
        {"null decoder", 7, true, false, false, false, true, false},
        {"no player", 4, false, false, false, false, true, false},
        {"beyond the known ids", 11, false, false, false, false, true, false},
    };
    int port = 200;
    for (const Case &c : cases) {
        CDecodeSoftChannel channel(port++);
        EXPECT_EQ(channel.open(c.vendor, true), c.open) << c.name;
        EXPECT_EQ(channel.VendorType(), c.vendor) << c.name << ": kept even when the open fails";
        EXPECT_EQ(channel.OpenSound(), c.sound) << c.name;
        EXPECT_EQ(channel.SetColor(64, 64, 64, 64), c.colour) << c.name;
        int w = 0, h = 0;
        EXPECT_EQ(channel.GetPictureSize(&w, &h), c.size) << c.name;
        EXPECT_EQ(channel.SetFisheyeMode(1), c.fisheye) << c.name;
        EXPECT_EQ(channel.SetRenderStatus(false), c.render) << c.name;
        // The null decoder takes a preview start and any bytes, here three that form no complete
        // frame.
        if (c.vendor == 7) {
            EXPECT_TRUE(channel.StartPreview()) << c.name;
            const uint8_t bytes[3] = {0, 0, 1};
            EXPECT_TRUE(channel.InputData(bytes, 3)) << c.name;
        }
        channel.CloseStream();
    }
}

TEST(VendorDecodeChannel, MakerPlayerStreamAndPlayInfo)
{
    CDecodeSoftChannel channel(210);
    ASSERT_TRUE(channel.open(HalvoVendor_Korvel, true));
    EXPECT_TRUE(channel.IsOpened());
    EXPECT_TRUE(channel.open(HalvoVendor_Korvel, true)) << "an open channel opens again without the player";
    int w = 0, h = 0;
    EXPECT_FALSE(channel.GetPictureSize(nullptr, &h));
    EXPECT_FALSE(channel.GetPictureSize(&w, &h)) << "no picture yet";
    uint8_t info[24] = {};
    int length = 0;
    // The needed length is reported even when the call fails, so a caller can learn the size from
    // the refusal.
    EXPECT_FALSE(channel.QueryPlayInfo(1, info, 20, &length)) << "a buffer shorter than 24 bytes";
    EXPECT_EQ(length, 24);
    EXPECT_TRUE(channel.QueryPlayInfo(1, info, 24, &length));
    EXPECT_FALSE(channel.QueryPlayInfo(2, info, 24, &length)) << "only kind 1";
    EXPECT_TRUE(channel.CloseStream());
    EXPECT_FALSE(channel.IsOpened());
    CDecodeSoftChannel onvif(211);
    ASSERT_TRUE(onvif.open(HalvoVendor_Onvif, true));
    EXPECT_FALSE(onvif.GetPictureSize(&w, &h)) << "the ONVIF variant reports no size";
    onvif.CloseStream();
}

TEST(MonitorSessions, KeysHoldTheWindowClass)
{
    struct Case
    {
        int window, cls;
    };
    // Windows 320 to 383 are class 1 and 384 to 447 class 2; all others tried give 0, including
    // 448 and -1 just outside the limits.
    for (const Case &c : {Case{0, 0}, Case{255, 0}, Case{490, 0}, Case{300, 0}, Case{320, 1}, Case{383, 1},
                          Case{384, 2}, Case{447, 2}, Case{448, 0}, Case{-1, 0}})
        EXPECT_EQ(CMonitorMdl::WindowClass(c.window), c.cls) << "window " << c.window;
    EXPECT_EQ(CMonitorMdl::SessionKey(12, 3, 2), "12:3:2");
}

TEST(MonitorSessions, TaskTextsPointsAndTheEleventhArgument)
{
    TaskRecord r = TaskRecord::zeroed();
    // The argument and the points are written before the long text, so a text running too far
    // would damage the argument and show in the later check.
    LiveTask::SetArg11(r, 0x12345678);
    LiveTask::SetPoint(r, 0, QPoint(-5, 8192));
    LiveTask::SetPoint(r, 1, QPoint(4096, 7));
    EXPECT_EQ(LiveTask::Arg11(r), 0x12345678);
    EXPECT_EQ(LiveTask::Point(r, 0), QPoint(-5, 8192));
    EXPECT_EQ(LiveTask::Point(r, 1), QPoint(4096, 7));
    const QString longPath = QString(600, QChar(0x00E4)); // two bytes each in UTF-8
    LiveTask::SetText(r, longPath);
    EXPECT_EQ(LiveTask::Arg11(r), 0x12345678) << "a long text stops before the eleventh argument";
    // Of 512 bytes one is for the NUL. The 511 left hold 255 characters of two bytes, 510 in all,
    // and the odd byte stays unused rather than taking half a character.
    EXPECT_EQ(LiveTask::Text(r).size(), 255) << "cut at a character boundary inside 512 bytes";
}

namespace {
// The clock is handed over as a plain function pointer, which cannot capture anything, so its time
// lives in a global that only the test moves.
int64_t g_drawClockMs = 0;
int64_t DrawClock()
{
    return g_drawClockMs;
}
int CountingDraw(int, void *, void *, int, int, int, int, void *)
{
    return 1;
}
} // namespace

TEST(VendorDecodeChannel, DrawRatesCountEachPeriodsOwnFrames)
{
    // Frames of 4096 bytes, each fed, decoded and drawn at its own time; the
    // rates read after the second period (the first one also holds the frame
    // that opened it).
    struct Case
    {
        const char *name;
        int intervalMs;
        int frameRate;
        int bitRate;
    };
    // A frame is 4096 * 8 = 32768 bits, or 32 units of 1024. 25 frames a second give 800 and 10
    // give 320. At 80 ms a period closes after 13 frames, 1040 ms: 12.5 a second, shown as 12,
    // while the bit rate keeps the fraction, 12.5 * 32 = 400.
    const Case cases[] = {
        {"25 fps: periods of exactly 1000 ms", 40, 25, 800},
        {"10 fps", 100, 10, 320},
        {"12.5 fps: periods of 1040 ms", 80, 12, 400},
    };
    std::vector<uint8_t> frame(4096, 0);
    int port = 220;
    for (const Case &c : cases) {
        CDecodeSoftChannel channel(port++);
        channel.SetStatisticsClock(&DrawClock);
        channel.SetInfoFrameCallback(2, reinterpret_cast<void *>(&CountingDraw), nullptr);
        // Runs just past the end of the second period, which is at 2000 ms or, for the 80 ms case,
        // 2080 ms, and stops well before a third could close.
        for (int t = 0; t <= 2100; t += c.intervalMs) {
            g_drawClockMs = t;
            channel.InputData(frame.data(), int(frame.size()));
            // The player's callbacks are called by hand, with the channel as their user pointer,
            // in the order a real frame takes: fed, decoded, drawn.
            CDecodeSoftChannel::OnDecodedFrame(channel.GetPort(), nullptr, 0, 0, 0, 0, 0, &channel);
            CDecodeSoftChannel::OnDraw(channel.GetPort(), nullptr, &channel);
        }
        EXPECT_EQ(channel.FrameRate(), c.frameRate) << c.name;
        EXPECT_EQ(channel.BitRate(), c.bitRate) << c.name;
    }
}

TEST(DecodeChannel, AWindowSetOnAModuleThreadIsConnectedOnTheGuiThread)
{
    CDecodeChannel *channel = Manager()->getChannel(42);
    ASSERT_NE(channel, nullptr);
    FishTypeWindow first, second;
    QSignalSpy toFirst(&first, &FishTypeWidget::sig_setVRFishType);
    QSignalSpy toSecond(&second, &FishTypeWidget::sig_setVRFishType);
    const uintptr_t firstId = first.winId(), secondId = second.winId();
    // Creating the windows and asking for their ids may already have inspected them on this
    // thread, so the note is cleared before the part under test.
    first.inspectedOn.store(nullptr);

    std::thread([&] { channel->SetPlayWnd(firstId); }).join();
    EXPECT_EQ(channel->GetPlayWnd(), firstId) << "the render target is set at once";
    // Waiting this way keeps the event loop running, which work queued for the GUI thread needs in
    // order to be carried out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.inspectedOn.load() != nullptr; }, 5000));
    EXPECT_EQ(first.inspectedOn.load(), qApp->thread()) << "widgets are touched only on the GUI thread";
    emit channel->sig_setVRFishType(1, 0, 0);
    EXPECT_EQ(toFirst.size(), 1);

    // A window set on a module thread and then, before the GUI thread got to
    // it, another one on the GUI thread: the later one keeps the signal.
    std::thread([&] { channel->SetPlayWnd(firstId); }).join();
    // No events are processed between the two calls, so the first window's connection is still
    // pending when the second is set. It runs only in processEvents and must then give way.
    channel->SetPlayWnd(secondId);
    QCoreApplication::processEvents();
    emit channel->sig_setVRFishType(2, 0, 0);
    // Still 1 from the earlier emit: the signal with lens type 2 went to the second window alone.
    EXPECT_EQ(toFirst.size(), 1);
    EXPECT_EQ(toSecond.size(), 1);
    EXPECT_EQ(channel->GetPlayWnd(), secondId);
    // Released while both windows still exist, so the shared manager does not keep a channel that
    // targets a destroyed window.
    Manager()->releaseChannel(42);
}

#include "DecodeChannelTests.moc"
