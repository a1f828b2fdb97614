/*
 * Plays a three-byte A-law file through a capture and checks the samples handed to its callback,
 * then checks that a missing or empty file yields no capture at all. The callback fills a list
 * under a mutex and wakes the waiting test.
 */
#include "AudioOutput.h"
#include "MediaFileCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace torvin::player;

namespace {

// The talk capture of a machine without microphone plays the A-law file in
// a loop, as 16-bit samples, block by block.
TEST(MediaFileCapture, PlaysTheFileInALoopAsPcmBlocks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("voice.alaw");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The codes decode to 8, -8 and 32256. Two blocks hold eight samples, so the file wraps after
    // the third and the sixth, inside the compared range.
    const QByteArray codes("\xD5\x55\xAA", 3);
    f.write(codes);
    f.close();

    auto capture = makeMediaFileCapture(path);
    ASSERT_TRUE(capture);
    std::mutex m;
    std::condition_variable cv;
    QList<QByteArray> blocks;
    ASSERT_TRUE(capture->start(16, 8000, 8, [&](const QByteArray &b) {
        std::lock_guard<std::mutex> lock(m);
        blocks.append(b);
        cv.notify_all();
    }));
    {
        std::unique_lock<std::mutex> lock(m);
        // The predicate also counts blocks that arrived before the wait began.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return blocks.size() >= 2; }));
    }
    // From here the list is read without the lock, which relies on no callback running after
    // stop().
    capture->stop();
    const int16_t expected[] = {8, -8, 32256, 8, -8, 32256, 8, -8};
    QByteArray joined = blocks[0] + blocks[1];
    ASSERT_EQ(joined.size(), 16);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(reinterpret_cast<const int16_t *>(joined.constData())[i], expected[i]) << "sample " << i;
        EXPECT_EQ(expected[i], alawToLinear(uint8_t(codes[i % 3]))) << "sample " << i;
    }
}

TEST(MediaFileCapture, AMissingOrEmptyFileGivesNoCapture)
{
    QTemporaryDir dir;
    EXPECT_FALSE(makeMediaFileCapture(dir.filePath("none.alaw")));
    QFile f(dir.filePath("empty.alaw"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(makeMediaFileCapture(f.fileName()));
}

} // namespace
