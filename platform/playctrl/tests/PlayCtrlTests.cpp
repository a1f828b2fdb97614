/*
 * Drives the C interface end to end: header checks on opening, a pushed H.265 stream compared with
 * reference pictures and exported as a bitmap, and record files opened and closed. Each test uses
 * a port number of its own, so a port left in a bad state by one does not disturb the others. The
 * stream test needs a window, since it grabs what was drawn there.
 */
#include "PlayCtrl.h"
#include "PlayerTestSupport.h"

#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

using namespace torvin::player::test;

namespace {

// The stream header the decode channel hands to PlayM4_OpenStream.
const uint8_t kHeader[40] = {0x34, 0x48, 0x4B, 0x48, 0xFE, 0xB3, 0xD0, 0xD6, 0x08, 0x03, 0x04, 0x20, 0x00, 0x00,
                             0x00, 0x00, 0x03, 0x10, 0x01, 0x10, 0x01, 0x10, 0x10, 0x00, 0x80, 0x3E, 0x00, 0x00,
                             0x60, 0x01, 0x20, 0x01, 0x11, 0x10, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};

// Pushes the stream in pieces that ignore frame borders, so the port has to find the units itself.
// A failed ASSERT leaves this helper only; the calling test carries on.
void feed(int port, const QByteArray &stream, uint32_t chunk)
{
    const auto *p = reinterpret_cast<const uint8_t *>(stream.constData());
    for (qsizetype off = 0; off < stream.size(); off += chunk) {
        // The last piece may be shorter: 10000 bytes in chunks of 4096 go in as 4096, 4096 and
        // 1808.
        const uint32_t n = uint32_t(std::min<qsizetype>(chunk, stream.size() - off));
        ASSERT_EQ(PlayM4_InputData(port, p + off, n), 1);
        QThread::msleep(1);
    }
}

} // namespace

TEST(PlayCtrl, OpenStreamNeedsTheFortyByteHeader)
{
    struct Case
    {
        const char *name;
        const uint8_t *header;
        uint32_t size;
        int32_t result;
    };
    // The other 36 bytes are zero. Pointer and length are valid, so this case can fail on the
    // content of the header alone.
    uint8_t foreign[40] = {0x00, 0x00, 0x01, 0xFC};
    const Case cases[] = {{"with the header", kHeader, 40, 1},
                          {"no header", nullptr, 0, 0},
                          {"short header", kHeader, 39, 0},
                          {"foreign header", foreign, 40, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlayM4_OpenStream(1, c.header, c.size, 4096000), c.result);
        // Port 1 serves all the cases, so a successful open is closed again before the next one.
        if (c.result)
            EXPECT_EQ(PlayM4_CloseStream(1), 1);
        else
            EXPECT_NE(PlayM4_GetLastError(1), 0u);
    }
}

TEST(PlayCtrl, StreamDrawsIntoTheWindowAndGivesABitmap)
{
    const auto reference = referencePictures(clipPath("sub.h265"));
    QWidget window;
    window.resize(640, 360);
    window.show();
    ASSERT_EQ(PlayM4_OpenStream(2, kHeader, 40, 4096000), 1);
    ASSERT_EQ(PlayM4_SetStreamOpenMode(2, PLAYM4_STREAM_REALTIME), 1);
    ASSERT_EQ(PlayM4_Play(2, uintptr_t(window.winId())), 1);
    // The stream as the device sends it: its header again, then the pictures.
    const QByteArray stream = QByteArray(reinterpret_cast<const char *>(kHeader), 40) + readFile(clipPath("sub.h265"));
    feed(2, stream, 4096);
    QImage shown;
    // Drawing lags behind the input calls, so the window is grabbed again until it matches the
    // reference picture at index 98 or the time runs out.
    ASSERT_TRUE(waitFor(
        [&] {
            shown = window.grab().toImage();
            return meanDifference(shown, reference[98]) < 3.0;
        },
        8000))
        << meanDifference(shown, reference[98]);

    std::vector<uint8_t> buffer(35389440);
    uint32_t size = 0;
    ASSERT_EQ(PlayM4_GetBMP(2, buffer.data(), uint32_t(buffer.size()), &size), 1);
    // 640 * 360 * 3 is 691200 bytes of pixels; the file headers must come on top of that.
    ASSERT_GT(size, 640u * 360u * 3u);
    QTemporaryDir dir;
    QFile file(dir.filePath("hik.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(buffer.data()), size);
    file.close();
    auto info = probe(file.fileName());
    EXPECT_EQ(info["codec_name"], "bmp");
    EXPECT_EQ(info["width"], "640");
    EXPECT_EQ(info["height"], "360");
    uint32_t small = 0;
    EXPECT_EQ(PlayM4_GetBMP(2, buffer.data(), 1000, &small), 0) << "a buffer too small is refused";
    // The refused call still reports the length needed, so a caller can allocate that much and try
    // again.
    EXPECT_EQ(small, size);
    EXPECT_EQ(PlayM4_Stop(2), 1);
    EXPECT_EQ(PlayM4_CloseStream(2), 1);
}

TEST(PlayCtrl, FilesOpenAndCloseAndUnknownFilesFail)
{
    EXPECT_EQ(PlayM4_OpenFile(3, QFile::encodeName(clipPath("main.h264")).constData()), 1);
    // Window 0 plays without showing, so no widget is needed here.
    EXPECT_EQ(PlayM4_Play(3, 0), 1);
    EXPECT_EQ(PlayM4_Stop(3), 1);
    EXPECT_EQ(PlayM4_CloseFile(3), 1);
    EXPECT_EQ(PlayM4_OpenFile(3, "/nonexistent/x.mp4"), 0);
    // The failed open left nothing on the port, so closing must fail too.
    EXPECT_EQ(PlayM4_CloseFile(3), 0);
}
