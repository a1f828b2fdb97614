/*
 * Checks the client's small helpers, mostly with tables of inputs and expected results: device
 * text encryption, path and text splitting, playback tips, bounded copies, directory creation,
 * local time, semaphore draining and octagon geometry. Output buffers are often filled with a
 * marker beforehand, so the tests can tell a result that was written from one left alone. Some
 * rows and steps build on earlier ones, so their order matters.
 */
#include "AppPaths.h"
#include "ClientHelpers.h"
#include "DeviceCipher.h"
#include "TaskRecord.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSemaphore>

#include <cstring>

TEST(DeviceCipher, HexLengthsKeysAndRefusals)
{
    // The text is padded to blocks of 8 bytes with at least one byte added, and each byte becomes
    // two digits. Seven characters fit one block and give 16 digits, eight need a second block and
    // give 32, and 24 need four and give 64.
    struct Case
    {
        const char *text;
        int digits;
    } cases[] = {{"", 16}, {"1234567", 16}, {"12345678", 32}, {"a longer device password", 64}};
    for (const auto &c : cases) {
        char hex[128] = {};
        ASSERT_TRUE(EncryptString(c.text, hex, 1)) << c.text;
        EXPECT_EQ(int(std::strlen(hex)), c.digits) << c.text;
        char back[64] = {};
        EXPECT_TRUE(DecryptString(hex, back, 1));
        EXPECT_STREQ(back, c.text);
        char wrong[64] = {};
        DecryptString(hex, wrong, 0);
        // wrong starts out zeroed, so a text without characters could equal it whatever the key
        // did.
        if (*c.text) {
            EXPECT_STRNE(wrong, c.text) << "key B does not read key A's text";
        }
    }
    char hex[64] = {};
    ASSERT_TRUE(EncryptString("secret", hex, 1));
    // Each entry breaks one rule for the hex text: upper-case digits, an even count, and whole
    // blocks. 14 digits are 7 bytes, one short of a block.
    const struct
    {
        const char *name;
        QByteArray hex;
    } bad[] = {{"lower case", QByteArray(hex).toLower()},
               {"odd", QByteArray(hex).left(15)},
               {"not a block", QByteArray(hex).left(14)}};
    for (const auto &b : bad) {
        char out[16] = "kept";
        // DecryptString reports true even for text it refuses, so only the untouched output shows
        // the refusal. DecryptText returns false for the same input.
        EXPECT_TRUE(DecryptString(b.hex.constData(), out, 1)) << b.name << ": always true";
        EXPECT_STREQ(out, "kept") << b.name;
        QByteArray text = "kept";
        EXPECT_FALSE(DecryptText(b.hex, text, 1)) << b.name;
        EXPECT_EQ(text, "kept");
    }
    char small[16] = "kept";
    EXPECT_FALSE(EncryptString("secret", small, 1)) << "16 digits and NUL need 17 bytes";
    EXPECT_STREQ(small, "kept");

    QByteArray first, second;
    const QByteArray pair = EncryptPair("user", "pass");
    // 32 digits, as much as two texts of four characters take at 16 each. Half of that is refused
    // below.
    EXPECT_EQ(pair.size(), 32);
    ASSERT_TRUE(DecryptPair(pair, first, second));
    EXPECT_EQ(first, "user");
    EXPECT_EQ(second, "pass");
    EXPECT_FALSE(DecryptPair(pair.left(16), first, second));

    char keyA[64] = {};
    ASSERT_TRUE(EncryptWithKeyA("x", keyA, sizeof keyA));
    char out[8] = {};
    EXPECT_TRUE(DecryptWithKeyA(keyA, out, sizeof out));
    EXPECT_STREQ(out, "x");
    EXPECT_FALSE(DecryptWithKeyA("zz", out, sizeof out));
}

TEST(ClientHelpers, TextAndPathCases)
{
    // The drive is whatever stands before the colon, of any length, and a path without a colon has
    // none.
    struct Drive
    {
        QString path, drive;
    } drives[] = {{"D:/records/x", "D"}, {"/mnt/disk/x", ""}, {"", ""}, {"usb:", "usb"}};
    for (const auto &d : drives)
        EXPECT_EQ(GetDrivePart(d.path), d.drive) << d.path.toStdString();

    // The folder keeps its closing slash, so folder and file joined give the path again.
    struct Split
    {
        QString path, folder, file;
    } splits[] = {{"/a/b/c.avi", "/a/b/", "c.avi"}, {"c.avi", "", "c.avi"}, {"/a/b/", "/a/b/", ""}};
    for (const auto &s : splits) {
        QString folder, file;
        SplitFileName(s.path, folder, file);
        EXPECT_EQ(folder, s.folder) << s.path.toStdString();
        EXPECT_EQ(file, s.file) << s.path.toStdString();
    }

    // The first colon splits, and later ones stay in the right part. The left part must not be
    // empty, the right part may be.
    struct Colon
    {
        QString text;
        int result;
        QString left, right;
    } colons[] = {{"", -1, "", ""},     {":x", -1, "", ""},       {"abc", -1, "", ""},
                  {"a:b", 0, "a", "b"}, {"a:b:c", 0, "a", "b:c"}, {"host:", 0, "host", ""}};
    for (const auto &c : colons) {
        QString left, right;
        EXPECT_EQ(SplitAtColon(c.text, left, right), c.result) << c.text.toStdString();
        EXPECT_EQ(left, c.left) << c.text.toStdString();
        EXPECT_EQ(right, c.right) << c.text.toStdString();
    }

    // For code 403 the result picks the text, with 9 standing for results that have no text of
    // their own. Code 7 has one fixed text.
    struct Tip
    {
        int code, result;
        const char *text;
    } tips[] = {{7, 0, "Tip.Playback or download error!"},
                {403, 2, "Tip.The channel is opened!"},
                {403, 3, "Tip.Open file failed!"},
                {403, 4, "Tip.No power!"},
                {403, 5, "Tip.The device is removed!"},
                {403, 9, "Tip.Unknown error!"},
                {404, 2, ""}};
    for (const auto &t : tips) {
        TaskRecord task{};
        task.Code = t.code;
        task.Result = t.result;
        EXPECT_EQ(GetPlaybackErrorTip(task), QString(t.text)) << t.code << "/" << t.result;
    }

    // The index is the command code. Texts are matched with their spelling and final newline, so a
    // change here has to be made in the helper as well.
    const char *commands[] = {"qprocess::start\n", "qprocess::pause\n", "qprocess::resum\n", "qprocess::quite\n",
                              "qprocess::restart\n"};
    for (int code = 0; code < 5; ++code) {
        QString text;
        ProcessCommandText(code, text);
        EXPECT_EQ(text, QString(commands[code]));
        EXPECT_EQ(ProcessCommandCode(text), code);
    }
    // Code 5 is the first one past the table and leaves the text alone.
    QString unchanged = "same";
    ProcessCommandText(5, unchanged);
    EXPECT_EQ(unchanged, QString("same"));
    EXPECT_EQ(ProcessCommandCode("qprocess::stop\n"), -1);

    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    // The text takes 8 bytes and the buffer has 7 beside the NUL. Seven would cut the two-byte
    // last character in half, so 6 are copied.
    EXPECT_EQ(CopyToLocal8Bit(QString::fromUtf8("abcdef\xC3\xA9"), buffer, 8), 6) << "cut before a split character";
    EXPECT_STREQ(buffer, "abcdef");

    QDir app(AppPaths::appDir());
    // Paths below the parent of the application folder become relative with "../", and others come
    // back unchanged.
    app.cdUp();
    EXPECT_EQ(MakeRelativeToParent(app.absolutePath() + "/media/main.h264"), QString("../media/main.h264"));
    EXPECT_EQ(MakeRelativeToParent("/elsewhere/x"), QString("/elsewhere/x"));
}

TEST(ClientHelpers, Utf8ToAnsiCopiesValidSequencesWithinTheBuffer)
{
    struct Case
    {
        const char *name;
        QByteArray in;
        size_t size;
        QByteArray out;
    } cases[] = {
        {"ascii byte for byte", "C:/records/cam1.avi", 64, "C:/records/cam1.avi"},
        {"multi-byte kept", "caf\xC3\xA9 \xE5\xBD\x95", 64, "caf\xC3\xA9 \xE5\xBD\x95"},
        {"stray continuation skipped", "a\x80z", 64, "az"},
        {"bad lead bytes skipped", "a\xFE\xFFz", 64, "az"},
        {"cut-off sequence skipped", "ab\xE5\xBD", 64, "ab"},
        {"bounded by the buffer", "abcdefgh", 5, "abcd"},
        {"no split character at the end", "abc\xC3\xA9", 5, "abc"},
    };
    for (const auto &c : cases) {
        char buffer[64] = {};
        // The bytes behind the stated size are set to Z, so a write past the limit shows up at
        // buffer[c.size]. With size 64 there is no such byte, hence the condition below.
        std::memset(buffer + c.size, 'Z', sizeof buffer - c.size);
        const size_t n = Utf8ToAnsi(c.in.constData(), buffer, c.size);
        EXPECT_EQ(QByteArray(buffer, int(n)), c.out) << c.name;
        // Size 5 leaves 4 bytes for text: "abcdefgh" becomes "abcd", and "abc" plus a two-byte
        // character becomes "abc".
        EXPECT_EQ(buffer[c.size - 1], '\0') << c.name << ": the zero-filled buffer stays terminated";
        if (c.size < sizeof buffer) {
            EXPECT_EQ(buffer[c.size], 'Z') << c.name;
        }
    }
    EXPECT_EQ(AnsiToUtf8Text("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
}

TEST(ClientHelpers, CreateDirectoryPathMakesEveryLevel)
{
    const QString root = AppPaths::inDataRoot("dirs");
    // The last row relies on the first one having created /a.
    struct Case
    {
        const char *name;
        QByteArray path;
        QString expected;
    } cases[] = {
        {"three missing levels", (root + "/a/b/c").toLocal8Bit(), root + "/a/b/c"},
        {"trailing backslash", (root + "/d/e\\").toLocal8Bit(), root + "/d/e"},
        {"existing", (root + "/a").toLocal8Bit(), root + "/a"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(CreateDirectoryPath(c.path)) << c.name;
        EXPECT_TRUE(QDir(c.expected).exists()) << c.name;
    }
    // The trailing backslash ended the path and did not become a directory name inside e.
    EXPECT_FALSE(QDir(root + "/d/e/").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    EXPECT_FALSE(CreateDirectoryPath(QByteArray(500, 'x'))) << "longer than 499 bytes";
    // On Linux, /proc accepts no new directories.
    EXPECT_FALSE(CreateDirectoryPath("/proc/no-such-level/x")) << "a level that cannot be made";
}

TEST(ClientHelpers, LocalTimeFieldsAndNextDay)
{
    // Berlin has a summer time change, which the last row needs: 12:00 on 30 March is 11:00 UTC,
    // and 86400 seconds later the clock is at UTC+2 and shows 13:00.
    torvin::test::setTimeZone("Europe/Berlin");
    struct Case
    {
        const char *name;
        TimeFields in;
        TimeFields next;
    } cases[] = {
        {"plain day", {2024, 5, 10, 0, 12, 30, 15}, {2024, 5, 11, 0, 12, 30, 15}},
        {"end of year", {2023, 12, 31, 0, 23, 0, 0}, {2024, 1, 1, 0, 23, 0, 0}},
        {"leap day", {2024, 2, 28, 0, 8, 0, 0}, {2024, 2, 29, 0, 8, 0, 0}},
        // 86400 s across the spring change land one hour later on the clock.
        {"into summer time", {2024, 3, 30, 0, 12, 0, 0}, {2024, 3, 31, 0, 13, 0, 0}},
    };
    for (const auto &c : cases) {
        TimeFields out{};
        EXPECT_EQ(GetNextDay(c.in, out), 0);
        // The fourth member is left out of the comparison.
        const auto tie = [](const TimeFields &f) {
            return std::vector<int>{f.year, f.month, f.day, f.hour, f.minute, f.second};
        };
        EXPECT_EQ(tie(out), tie(c.next)) << c.name;
        EXPECT_EQ(TimeToFields(FieldsToTime(c.in)).hour, c.in.hour) << c.name;
    }
    EXPECT_EQ(FieldsToTime({1970, 1, 1, 0, 1, 0, 0}), 0) << "01:00 in Berlin is the epoch";
    // Keeps the Berlin zone from carrying over into the tests that follow.
    torvin::test::setTimeZone("UTC");
}

TEST(ClientHelpers, SemaphoreDrainAndOctagon)
{
    // Draining takes all three permits without blocking the semaphore for later releases.
    QSemaphore s(3);
    DrainSemaphore(s);
    EXPECT_EQ(s.available(), 0);
    EXPECT_FALSE(s.tryAcquire(1, 0));
    s.release();
    EXPECT_TRUE(s.tryAcquire(1, 0)) << "a new release is seen";

    QPoint points[8];
    OctagonPoints(30, points); // b = 20, f = sqrt(900 - 400) = 22.36 -> 22
    // The points start at the upper left and run clockwise on a screen where y grows downwards.
    const QPoint expected[8] = {{-20, -22}, {0, -30}, {20, -22}, {30, 0}, {20, 22}, {0, 30}, {-20, 22}, {-30, 0}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(points[i], expected[i]) << "point " << i;
    QPoint sector[4];
    // The sector is the center followed by three neighbouring points, all moved by 5. Sector 3
    // begins at point 6, (-20, 22), which becomes (-15, 27), and ends at point 0, which becomes
    // (-15, -17).
    OctagonSector(3, 5, sector, points);
    EXPECT_EQ(sector[0], QPoint(5, 5));
    EXPECT_EQ(sector[1], QPoint(-15, 27));
    EXPECT_EQ(sector[3], QPoint(-15, -17)) << "sector 3 wraps to point 0";
}
