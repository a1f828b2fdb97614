/*
 * Drives the exported download calls against a simulated device and checks both the events and the
 * files that result. A download is started from a record file or from a time span, and its course
 * arrives as category 3 events: codes 10 and 11 carry progress, 12 and 13 the end. In progress
 * events p3 is the download's number, which the stop calls take; in end events p3 is the result,
 * -2 for a finished or stopped download and -1 for a refused one. The texts kept under 1010 and
 * 1011 give the path being written, which the tests then probe for codec, size and frame count.
 */
#include "PlaybackTestSupport.h"

#include "FixedText.h"
#include "PlayerTestSupport.h"
#include "WarningCapture.h"
#include "media/CPlaybackSession.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

namespace {

class Download : public PlaybackFixture
{
protected:
    // The base set-up comes first and the folder is set after it. A fatal failure here makes gtest
    // skip the test body, so no test runs with another download folder.
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_EQ(Halvo_Client_SetDownloadPath(m_folder.path().toUtf8().constData()), 1);
    }

    // Asks the simulator for the channel's recordings between 09:00 and 10:00 yesterday and turns
    // the one at index into the record the download call takes. That hour must hold more than
    // index files.
    Halvo_RecordInfo File(int channel, int index = 0)
    {
        // Yesterday keeps the whole hour in the past, whatever time of day the test runs.
        const qint64 begin = QDateTime(QDate::currentDate().addDays(-1), QTime(9, 0)).toSecsSinceEpoch();
        const auto f = Sim(kMaker).recordFiles(channel, begin, begin + 3600, 0).at(index);
        Halvo_RecordInfo r;
        std::memset(&r, 0, sizeof r);
        r.DeviceID = kMaker;
        r.Channel = channel;
        r.IsDeviceFile = 1;
        // Slot 0 takes the file's kind and slot 2 its size in KB; slot 1 keeps the zero from the
        // memset.
        r.Source[0] = f.kind;
        r.Source[2] = f.sizeKB;
        FixedText::write(r.FileName, f.name);
        r.StartTime = f.begin;
        r.EndTime = f.end;
        return r;
    }

    // Six seconds of channel 1, yesterday from 09:30:03.
    static Halvo_DownloadByTimeInfo SixSecondsOfChannel1(const char *name)
    {
        const qint64 begin = QDateTime(QDate::currentDate().addDays(-1), QTime(9, 30, 3)).toSecsSinceEpoch();
        Halvo_DownloadByTimeInfo span;
        std::memset(&span, 0, sizeof span);
        span.DeviceID = kMaker;
        span.Channel = 1;
        span.BeginTime = begin;
        span.EndTime = begin + 6;
        FixedText::write(span.FileName, name);
        return span;
    }

    // Waits for a category 3 event by its code and p3. It suits the end events, where p3 is a
    // known result, and not progress, where p3 is a number the test has yet to learn.
    std::unique_ptr<ClientEvent> WaitFor(int code, int p3, int timeoutMs = 10000)
    {
        return WaitEvent([=](const ClientEvent &e) { return e.category == 3 && e.code == code && e.p3 == p3; },
                         timeoutMs);
    }

    // Values of the progress events of one download, in order.
    std::vector<int> ProgressOf(int code, int id)
    {
        std::vector<int> out;
        for (const auto &e : Events(3, code))
            if (e.p3 == id)
                out.push_back(int(e.p5));
        return out;
    }

    // The answers are texts, which is why the tests turn expected frame counts into strings before
    // comparing.
    static std::map<QString, QString> Probe(const QString &path) { return torvin::player::test::probe(path); }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(Download, TheDownloadFolderIsReadWithinTheCallersRoom)
{
    const QByteArray folder = m_folder.path().toUtf8();
    char buffer[300];
    ASSERT_LT(folder.size(), 200);
    const struct
    {
        // The room includes the terminator: a length of 5 gives four characters and a zero, and a
        // length of 1 gives the empty text. Zero and negative lengths are answered with -1.
        int length;
        int result;
        QByteArray text;
    } cases[] = {
        {int(sizeof buffer), 1, folder}, {5, 1, folder.left(4)}, {1, 1, QByteArray()}, {0, -1, {}}, {-3, -1, {}}};
    for (const auto &c : cases) {
        // The filler makes a write past the given length visible. With length 5 the text takes
        // indexes 0 to 3 and the terminator index 4, so index 5 must still hold 'z'.
        std::memset(buffer, 'z', sizeof buffer);
        EXPECT_EQ(Halvo_Client_GetDownloadPath(buffer, c.length), c.result) << c.length;
        if (c.result == 1) {
            EXPECT_EQ(QByteArray(buffer), c.text) << c.length;
            // For the full-size case the index would lie one past the end of the buffer, so the
            // check is left out there.
            if (c.length < int(sizeof buffer)) {
                EXPECT_EQ(buffer[c.length], 'z') << "nothing written past the length";
            }
        }
    }
    EXPECT_EQ(Halvo_Client_GetDownloadPath(nullptr, 10), -1);
    EXPECT_EQ(Halvo_Client_SetDownloadPath(nullptr), -1);
}

// The download folder reaches the download whole, whatever room the getter's
// callers have; one that would not fit the download task is refused, said in
// the log and answered with the download's end, never cut into another folder.
TEST_F(Download, ALongDownloadFolderIsTakenWholeOrRefused)
{
    const Halvo_RecordInfo file = File(0);
    // 240: the folder fits, but the file's whole path inside it would not
    // fit the progress reports, which would name another file.
    const struct
    {
        int length;
        bool downloads;
        const char *warning;
    } cases[] = {{200, true, nullptr},
                 {240, false, "download's path is not shorter than"},
                 {300, false, "download folder is not shorter than"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        QString folder = m_folder.path();
        // Builds a path of exactly c.length characters from parts of at most 200, since file
        // systems limit a single name. From a 20-character temporary path and a target of 300, one
        // round gives 220, and the last part then gets 300 - 220 - 1 = 79 characters. The loop
        // stops early enough that the last part has at least one character.
        while (folder.size() + 201 < c.length)
            folder += "/" + QString(199, 'l');
        folder += "/" + QString(c.length - folder.size() - 1, 'd');
        // The limit under test counts bytes, while QString counts UTF-16 units; a temporary path
        // with non-ASCII characters would make the two differ.
        ASSERT_EQ(folder.toUtf8().size(), c.length);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(Halvo_Client_SetDownloadPath(folder.toUtf8().constData()), 1);
        // Progress left over from the 200 case would break the check below that nothing was
        // downloaded.
        ClearEvents();
        // Lives for one case, so the single warning counted below belongs to this folder length.
        Warnings warnings;
        ASSERT_EQ(Halvo_Client_StartDownloadRecordFile(&file, nullptr, nullptr), 1);
        // A refused folder ends with -2 here too, the same as a finished download, so the written
        // files and the progress events have to tell the two apart.
        auto ended = WaitFor(12, -2);
        ASSERT_TRUE(ended) << "the download's end";
        EXPECT_EQ(ended->p1, kMaker);
        const QStringList written = QDir(folder).entryList({"*.h264"}, QDir::Files);
        if (c.downloads) {
            ASSERT_EQ(written.size(), 1) << "into the folder as it was set";
            EXPECT_EQ(Probe(folder + "/" + written[0]).at("nb_read_frames"), QString::number(kFileSeconds * 25));
            const auto paths = Texts(3, 1010);
            ASSERT_FALSE(paths.empty());
            EXPECT_EQ(QString::fromStdString(paths.back()), folder + "/" + written[0]) << "the progress names it whole";
        } else {
            EXPECT_TRUE(written.isEmpty());
            EXPECT_TRUE(Events(3, 10).empty()) << "nothing downloaded";
            EXPECT_EQ(warnings.Lines().filter(c.warning).size(), 1);
        }
    }
}

TEST_F(Download, AFileDownloadReportsProgressThenItsEndAndIsAWholeStream)
{
    const Halvo_RecordInfo file = File(0);
    EXPECT_EQ(Halvo_Client_StartDownloadRecordFile(nullptr, nullptr, nullptr), 1) << "a null record posts nothing";
    ASSERT_EQ(Halvo_Client_StartDownloadRecordFile(&file, nullptr, nullptr), 1);
    // Progress runs up to 1000, not 100.
    ASSERT_TRUE(WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 10 && e.p5 == 1000; }));
    auto ended = WaitFor(12, -2);
    ASSERT_TRUE(ended) << "the finished download is stopped and reported";
    EXPECT_EQ(ended->p1, kMaker);
    EXPECT_EQ(ended->p2, 0);
    const auto progress = Events(3, 10);
    ASSERT_FALSE(progress.empty());
    const int id = progress.front().p3;
    EXPECT_GT(id, 0) << "the download's number";
    const auto values = ProgressOf(10, id);
    // Progress may repeat a value but must not fall. The loop starts at 1, so a single report
    // passes it and is judged by the check for 1000.
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]);
    EXPECT_EQ(values.back(), 1000);
    const auto names = Texts(3, 10);
    ASSERT_FALSE(names.empty());
    // The text that comes with code 10 is the record's name on the device, while the one under
    // 1010 is the local path.
    EXPECT_EQ(QString::fromStdString(names.back()), FixedText::read(file.FileName));
    const auto paths = Texts(3, 1010);
    ASSERT_FALSE(paths.empty());
    const QString path = QString::fromStdString(paths.back());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(m_folder.path()).absoluteFilePath());
    // The record's channel 0 appears as 1 in the file name, so the name counts channels from one.
    EXPECT_TRUE(QRegularExpression("^Yard Nvr_1_\\d{14}\\.h264$").match(QFileInfo(path).fileName()).hasMatch())
        << qPrintable(path);
    const auto probe = Probe(path);
    EXPECT_EQ(probe.at("codec_name"), "h264");
    EXPECT_EQ(probe.at("width"), "1280");
    EXPECT_EQ(probe.at("height"), "720");
    EXPECT_EQ(probe.at("nb_read_frames"), QString::number(kFileSeconds * 25)) << "the file's whole span";
}

TEST_F(Download, ATimeSpanDownloadCoversExactlyTheSpan)
{
    Halvo_DownloadByTimeInfo span = SixSecondsOfChannel1("gate at half past nine");
    // Unlike the file download, which answers 1 to a null record, the time-span call answers -1.
    EXPECT_EQ(Halvo_Client_DownloadByTime(nullptr, 0, 0), -1);
    ASSERT_EQ(Halvo_Client_DownloadByTime(&span, 0, 0), 1);
    ASSERT_TRUE(WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 11 && e.p5 == 1000; }));
    ASSERT_TRUE(WaitFor(13, -2));
    const auto names = Texts(3, 11);
    ASSERT_FALSE(names.empty());
    // A span has no file on the device, so the progress carries the name the caller put into the
    // request.
    EXPECT_EQ(names.back(), "gate at half past nine");
    const auto paths = Texts(3, 1011);
    ASSERT_FALSE(paths.empty());
    const QString path = QString::fromStdString(paths.back());
    ASSERT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    EXPECT_TRUE(path.startsWith(m_folder.path()));
    const auto probe = Probe(path);
    EXPECT_EQ(probe.at("codec_name"), "h264");
    // Six seconds at 25 frames a second are 150 frames; a span rounded out to whole recordings
    // would give more.
    EXPECT_EQ(probe.at("nb_read_frames"), QString::number(6 * 25));
}

// A time-span download names its file once it starts: a folder whose file
// path the progress reports would cut is refused then, with the span's end.
TEST_F(Download, ATimeSpanWhoseFilePathWouldBeCutIsRefused)
{
    QString folder = m_folder.path();
    // One part is enough to reach 240: from a 20-character temporary path it gets 219 characters,
    // within the usual limit of 255 for a name.
    folder += "/" + QString(240 - folder.size() - 1, 'd');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(Halvo_Client_SetDownloadPath(folder.toUtf8().constData()), 1);
    Halvo_DownloadByTimeInfo span = SixSecondsOfChannel1("gate");
    Warnings warnings;
    ASSERT_EQ(Halvo_Client_DownloadByTime(&span, 0, 0), 1);
    // This refusal is -1, whereas a record file refused for its path length ends with -2.
    auto ended = WaitFor(13, -1);
    ASSERT_TRUE(ended) << "the span's end";
    EXPECT_EQ(ended->p1, kMaker);
    EXPECT_TRUE(Events(3, 11).empty()) << "nothing reported under a cut name";
    EXPECT_EQ(warnings.Lines().filter("download's path is not shorter than").size(), 1);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << "no file left behind";
}

TEST_F(Download, ASecondDownloadOnTheSameChannelIsRefused)
{
    // Longer recordings keep the first download running while the competing ones are asked for.
    // The change comes before the File calls because they read the simulator's list.
    devsim::Fleet::instance().update(m_simIds[kMaker], [](devsim::Device &d) { d.recordFileSeconds = 120; });
    const Halvo_RecordInfo first = File(2, 0), second = File(2, 1);
    Halvo_DownloadByTimeInfo span;
    std::memset(&span, 0, sizeof span);
    span.DeviceID = kMaker;
    span.Channel = 2;
    span.BeginTime = first.StartTime;
    span.EndTime = first.StartTime + 60;
    FixedText::write(span.FileName, "span");

    ASSERT_EQ(Halvo_Client_StartDownloadRecordFile(&first, nullptr, nullptr), 1);
    // The return value is left unchecked; the refusal is awaited as an event.
    Halvo_Client_StartDownloadRecordFile(&second, nullptr, nullptr);
    auto refused = WaitFor(12, -1);
    ASSERT_TRUE(refused) << "a second file download";
    EXPECT_EQ(refused->p1, kMaker);
    EXPECT_EQ(refused->p2, 2);
    EXPECT_EQ(Texts(3, 12).front(), FixedText::read(second.FileName).toStdString());
    Halvo_Client_DownloadByTime(&span, 0, 0);
    ASSERT_TRUE(WaitFor(13, -1)) << "a time span while a file downloads";

    // The stop call needs the download's number, and the progress events are where the test learns
    // it.
    auto running = WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 10; });
    ASSERT_TRUE(running);
    // Drops the refusals seen so far, so the -1 awaited later for a file can only come from the
    // attempt made during the time span.
    ClearEvents();
    Halvo_Client_StopDownloadRecordFile(running->p3);
    ASSERT_TRUE(WaitFor(12, -2)) << "the stop is reported";

    // The channel is free again only after the first download's end, which is why that end is
    // awaited before the same span is tried again.
    ASSERT_EQ(Halvo_Client_DownloadByTime(&span, 0, 0), 1);
    ASSERT_TRUE(WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 11; }));
    Halvo_Client_StartDownloadRecordFile(&first, nullptr, nullptr);
    ASSERT_TRUE(WaitFor(12, -1)) << "a file while a time span downloads";
    const int spanId = Events(3, 11).front().p3;
    Halvo_Client_StopDownloadRecordByTime(spanId);
    ASSERT_TRUE(WaitFor(13, -2)) << "the time-span stop is reported";
}

TEST_F(Download, ADownloadConvertsToAnAviThatFfprobeReads)
{
    const Halvo_RecordInfo file = File(3);
    ASSERT_EQ(Halvo_Client_StartDownloadRecordFile(&file, nullptr, nullptr), 1);
    ASSERT_TRUE(WaitFor(12, -2));
    const QString source = QString::fromStdString(Texts(3, 1010).back());
    const QString target = QDir(m_folder.path()).filePath("converted.avi");
    ClearEvents();
    // The answer 1 means the conversion was taken on; its completion arrives later as code 26.
    EXPECT_EQ(
        Halvo_Client_ChangedRecordFormatFromH264ToAVI(source.toUtf8().constData(), target.toUtf8().constData(), 1), 1);
    auto done = WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 26; }, 20000);
    ASSERT_TRUE(done);
    ASSERT_FALSE(Texts(3, 26).empty());
    EXPECT_EQ(QString::fromStdString(Texts(3, 26).back()), source) << "the kept path";
    const auto probe = Probe(target);
    EXPECT_EQ(probe.at("codec_name"), "h264");
    EXPECT_EQ(probe.at("width"), "1280");
    // The same frame count as the downloaded stream shows that the conversion lost no pictures.
    EXPECT_EQ(probe.at("nb_read_frames"), QString::number(kFileSeconds * 25));
}

TEST_F(Download, AStalledDownloadIsStoppedAndReportedAsStopped)
{
    // The limit is a static setting that outlasts this test object, so it is put back before the
    // result is asserted.
    CPlaybackSession::SetStallSeconds(2);
    devsim::Fleet::instance().update(m_simIds[kMaker], [](devsim::Device &d) { d.recordFileSeconds = 120; });
    const Halvo_RecordInfo file = File(1);
    ASSERT_EQ(Halvo_Client_StartDownloadRecordFile(&file, nullptr, nullptr), 1);
    // Waits for real progress first, so that the device goes silent in the middle of a transfer
    // and not before it began.
    ASSERT_TRUE(WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 10 && e.p5 > 0; }));
    devsim::Fleet::instance().setOnline(m_simIds[kMaker], false); // the device stops sending
    auto stopped = WaitFor(12, -2, 8000);
    devsim::Fleet::instance().setOnline(m_simIds[kMaker], true);
    CPlaybackSession::SetStallSeconds(30);
    ASSERT_TRUE(stopped) << "the stalled download is stopped";
    // A stalled and a finished download both end with -2; the missing 1000 is what tells them
    // apart.
    for (const auto &e : Events(3, 10))
        EXPECT_LT(e.p5, 1000) << "never reported finished";
}
