/*
 * Wraps a raw H.264 clip in AVI files built in memory, writes them to a temporary directory and
 * checks what FileSource reads back. The builder helpers nest chunks inside lists inside the RIFF
 * header, so each size is known before the bytes that follow it are appended. The first test
 * follows the index to single units and decodes them against reference pictures. The second feeds
 * in files that hold no picture, or whose chunk sizes lead nowhere, and expects open() to fail.
 */
#include "FileSource.h"
#include "PlayerTestSupport.h"
#include "VideoDecoder.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace torvin::player;
using namespace torvin::player::test;

namespace {

// Appends v lowest byte first, the order RIFF sizes and frame header fields use: 56 becomes 38 00
// 00 00.
void put32(QByteArray &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// The size field counts the data alone, not the pad byte. With 641 bytes of sound it says 641 in
// both layouts, and a reader of the padded one has to step 642.
void chunk(QByteArray &movi, const char *id, const QByteArray &data, bool pad)
{
    movi.append(id, 4);
    put32(movi, uint32_t(data.size()));
    movi.append(data);
    if (pad && (data.size() & 1))
        movi.append('\0');
}

// An AVI laid out as the library's recorder writes it: key-frame chunks start
// with 00 00 00 FD and the packed time, info frames held back go in front of
// the next picture, sound is 16-bit PCM, chunks are not padded. With pad set,
// chunks are padded to even sizes as other writers do.
QByteArray recorderAvi(const std::vector<QByteArray> &units, unsigned stamp, bool pad)
{
    QByteArray movi("movi");
    // The last two bytes of the header are the payload length, 4, which matches the four bytes
    // appended after it.
    const QByteArray info = QByteArray::fromHex("000001F904000400") + QByteArray(4, 'i');
    for (size_t i = 0; i < units.size(); ++i) {
        // A hundred units give key frames at 0, 25, 50 and 75.
        const bool key = i % 25 == 0;
        QByteArray data;
        if (key) {
            data = QByteArray::fromHex("000000FD");
            // Seconds sit in the lowest bits of the packed time, so adding 1 moves it on by one
            // second as long as the seconds stay below 60.
            put32(data, stamp + unsigned(i / 25));
        } else if (i % 10 == 3) {
            data = info;
        }
        chunk(movi, "00dc", data + units[i], pad);
        chunk(movi, "01wb", QByteArray(641, '\x10'), pad); // odd on purpose
    }
    QByteArray avih(56, '\0');
    // The explicit length is needed because the bytes include zeros. 1,000,000 / 40,000 gives the
    // 25 pictures a second expected below.
    avih.replace(0, 4, QByteArray::fromRawData("\x40\x9c\x00\x00", 4)); // 40000 us per frame
    QByteArray hdrl("hdrl");
    hdrl.append("avih", 4);
    put32(hdrl, 56);
    hdrl.append(avih);
    QByteArray body("AVI ");
    body.append("LIST", 4);
    // A list's size includes its four-letter type: 4 + 8 + 56 = 68 bytes here.
    put32(body, uint32_t(hdrl.size()));
    body.append(hdrl);
    body.append("LIST", 4);
    put32(body, uint32_t(movi.size()));
    body.append(movi);
    QByteArray file("RIFF");
    // The RIFF size counts from "AVI " onwards and leaves out the eight bytes before it.
    put32(file, uint32_t(body.size()));
    return file + body;
}

} // namespace

TEST(FileSource, RecorderAviFilesIndexEveryPictureWithItsTime)
{
    const auto units = accessUnits(clipPath("sub.h264"));
    const auto reference = referencePictures(clipPath("sub.h264"));
    const unsigned stamp = packStamp(2026, 3, 1, 8, 0, 0);
    const qint64 start = QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0), Qt::LocalTime).toSecsSinceEpoch();
    QTemporaryDir dir;
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "padded chunks" : "unpadded chunks");
        const QString path = dir.filePath(pad ? "padded.avi" : "plain.avi");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(recorderAvi(units, stamp, pad));
        // Closing flushes the buffered bytes, so FileSource sees the whole file.
        f.close();
        FileSource file;
        ASSERT_TRUE(file.open(path));
        EXPECT_EQ(file.videoCount(), 100);
        EXPECT_EQ(file.frameRate(), 25);
        int keys = 0, audio = 0;
        for (const auto &e : file.entries()) {
            keys += e.key ? 1 : 0;
            audio += e.type == MediaUnit::Audio ? 1 : 0;
        }
        EXPECT_EQ(keys, 4);
        EXPECT_EQ(audio, 100);
        const auto &last = file.entries()[size_t(file.videoEntry(99))];
        // Picture 99 follows the key frame at 75, whose stamp is three seconds after the first.
        // Its own time counts pictures: 99 * 40 ms = 3960 ms.
        EXPECT_EQ(last.stamp, start + 3);
        EXPECT_EQ(last.timeMs, 3960);
        // Every picture decodes to what bare libavcodec makes of the clip.
        VideoDecoder decoder;
        PictureConverter converter;
        for (int i = 0; i < 100; ++i) {
            const MediaUnit u = file.unit(file.videoEntry(i));
            ASSERT_TRUE(decoder.decode(u.payload, u.codec)) << i;
            // Every unit is decoded in order because later pictures build on earlier ones, but
            // only 0, 33, 66 and 99 are compared.
            if (i % 33 == 0) {
                EXPECT_LT(meanDifference(converter.toImage(decoder.frame(), {}), reference[size_t(i)]), 1.0) << i;
            }
        }
    }
}

// In 32 bits, FFFFFFF8 plus the 8-byte chunk header is 0. FFFFFFF7 plus 8 is FFFFFFFF, and the pad
// byte for an odd size brings that to 0 as well, so a reader stepping that way would stay in
// place. The last case claims 256 bytes where four are left.
TEST(FileSource, FilesWithoutPicturesAreRefused)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"empty", {}},
                 {"text", "no pictures in here at all"},
                 {"sound only", QByteArray::fromHex("000001FA0E020400") + QByteArray(4, 'a')},
                 {"AVI without movi", QByteArray("RIFF\x04\x00\x00\x00"
                                                 "AVI ",
                                                 12)},
                 // Chunk sizes that wrap a 32-bit step to zero, and one that leaves the file.
                 {"chunk size FFFFFFF8", QByteArray("RIFF\x10\x00\x00\x00"
                                                    "AVI JUNK\xF8\xFF\xFF\xFFxxxx",
                                                    24)},
                 {"chunk size FFFFFFF7", QByteArray("RIFF\x10\x00\x00\x00"
                                                    "AVI JUNK\xF7\xFF\xFF\xFFxxxx",
                                                    24)},
                 {"chunk past the end", QByteArray("RIFF\x10\x00\x00\x00"
                                                   "AVI JUNK\x00\x01\x00\x00xxxx",
                                                   24)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases get the same extension, so the outcome depends on the bytes and not on the
        // file name.
        const QString path = dir.filePath(QString(c.name) + ".h264");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        FileSource file;
        EXPECT_FALSE(file.open(path));
        EXPECT_FALSE(file.isOpen());
    }
}
